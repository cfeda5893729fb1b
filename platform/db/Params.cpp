/*
 * Keeps a statement's named parameters, each with one or more rows of values, and converts a value
 * to its parameter's type when it is asked for. Setting a value stores it as given, so a value of
 * the wrong kind is reported only by CheckedParamValue. The list owns its parameters through
 * pointers, which keeps references to them valid while it grows. It also remembers the array size,
 * so that parameters added later get as many rows as the others.
 */
#include "platform/db/Params.h"

#include "platform/db/DBFormat.h"
#include "platform/db/SqlErrors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

TParam::TParam(const QString &name, TFieldType dataType, TParamType paramType)
    : FName(name)
    , FDataType(dataType)
    , FParamType(paramType)
{}

QVariant TParam::Values(int row) const
{
    if (row < 0 || row >= ArraySize())
        throw EListError(
            QStringLiteral("Parameter \"%1\": row %2 out of range").arg(FName).arg(row));
    return FValues[static_cast<size_t>(row)];
}

// One flag covers the whole parameter: setting a single row marks it bound, and rows left unset
// are then read as nulls. An explicit null counts as a value too.
void TParam::SetValues(int row, const QVariant &value)
{
    if (row < 0 || row >= ArraySize())
        throw EListError(
            QStringLiteral("Parameter \"%1\": row %2 out of range").arg(FName).arg(row));
    FValues[static_cast<size_t>(row)] = value;
    FBound = true;
}

// There is at least one row, even for a size of 0 or less. Growing adds null rows and shrinking
// drops the last ones; the bound flag stays as it was.
void TParam::SetArraySize(int size)
{
    FValues.resize(static_cast<size_t>(std::max(size, 1)));
}

// A type already declared wins over the one that comes with the value; CheckedParamValue converts
// to the declared type later.
void TParam::SetTyped(TFieldType type, const QVariant &value)
{
    if (FDataType == ftUnknown)
        FDataType = type;
    SetValue(value);
}

TParam &TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Parameter index out of range (%1)").arg(index));
    return *FItems[static_cast<size_t>(index)];
}

// Ignores case and answers the first match, or nullptr when there is none.
TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &item : FItems) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

// For callers that need the parameter to exist: SQLError does not return, so the reference always
// refers to one.
TParam &TParams::ParamByName(const QString &name) const
{
    if (TParam *const param = FindParam(name))
        return *param;
    SQLError(TSQLErrorCode::UnknownParam, QStringLiteral("Parameter \"%1\" not found").arg(name));
}

// Names are not checked for duplicates; FindParam goes on finding the earlier parameter of the
// same name.
TParam &TParams::Add(const QString &name, TFieldType dataType, TParamType paramType)
{
    FItems.push_back(std::make_unique<TParam>(name, dataType, paramType));
    FItems.back()->SetArraySize(FArraySize);
    return *FItems.back();
}

QStringList TParams::Names() const
{
    QStringList names;
    for (const auto &item : FItems)
        names << item->Name();
    return names;
}

// Puts the list in the order of `names`. A parameter whose name is still present is moved over
// with its type, values and bound flag, under the spelling it had; the others are destroyed when
// the list is replaced, which ends any reference to them.
void TParams::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TParam>> items;
    for (const QString &name : names) {
        // Entries already moved out are null and must be skipped. If a name is listed twice, the
        // first takes the old parameter, and the second takes another of that name or a new one.
        auto found = std::find_if(FItems.begin(), FItems.end(), [&](const auto &item) {
            return item && item->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != FItems.end()) {
            items.push_back(std::move(*found));
        } else {
            items.push_back(std::make_unique<TParam>(name));
            items.back()->SetArraySize(FArraySize);
        }
    }
    FItems = std::move(items);
}

void TParams::SetArraySize(int size)
{
    // Kept for Add and Rebuild, which give new parameters the same number of rows.
    FArraySize = std::max(size, 1);
    for (const auto &item : FItems)
        item->SetArraySize(FArraySize);
}

namespace {

// Being noreturn, it lets the conversions below end a branch without a result.
[[noreturn]] void TypeError(const TParam &param, const QVariant &value)
{
    SQLError(TSQLErrorCode::ParamType,
             QStringLiteral("Parameter \"%1\": value '%2' is not a valid %3")
                 .arg(param.Name(), value.toString(), FieldTypeName(param.DataType())));
}

// Answers a date as the double that date fields store.
double DateValue(const TParam &param, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DBFormat::ToDateTime(value.toDateTime());
    case QMetaType::QDate:
        // A date without a time stands for the start of that day.
        return DBFormat::ToDateTime(value.toDate().startOfDay());
    case QMetaType::QTime:
        // A time is the fraction of a day that has passed, out of 86400000 milliseconds: 06:00
        // gives 0.25.
        return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QString: {
        double result = 0;
        // The ISO form is tried first, whatever the parameter's type; only then is the text read
        // according to that type.
        const QDateTime iso = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (iso.isValid())
            return DBFormat::ToDateTime(iso);
        if (DBFormat::TextToDateTime(value.toString(), param.DataType(), result))
            return result;
        TypeError(param, value);
    }
    // Other kinds must convert to a number, which is taken as a date already in that form.
    default: {
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok)
            TypeError(param, value);
        return result;
    }
    }
}

} // namespace

// The order of the tests matters: first the row's range, then whether a value was set, then null,
// and only then the type. A null thus passes for every type.
QVariant CheckedParamValue(const TParam &param, int row)
{
    const QVariant value = param.Values(row);
    // Output parameters may be left without a value, as they are not asked for one here.
    if (!param.Bound() && (param.ParamType() == ptInput || param.ParamType() == ptUnknown))
        SQLError(TSQLErrorCode::ParamNoValue,
                 QStringLiteral("Parameter \"%1\" has no value").arg(param.Name()));
    if (value.isNull())
        return {};
    bool ok = true;
    switch (param.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte: {
        // A double is accepted only when it is whole: 3.0 gives 3, while 3.5 is an error instead
        // of being rounded.
        if (value.typeId() == QMetaType::Double) {
            const double real = value.toDouble();
            if (real != static_cast<double>(static_cast<qint64>(real)))
                TypeError(param, value);
            return QVariant::fromValue<qint64>(static_cast<qint64>(real));
        }
        if (value.typeId() == QMetaType::Bool)
            return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
        // Blanks around a number in a text are allowed, so " 42 " gives 42.
        const qint64 result = value.typeId() == QMetaType::QString
                                  ? value.toString().trimmed().toLongLong(&ok)
                                  : value.toLongLong(&ok);
        if (!ok)
            TypeError(param, value);
        // The 0 stands for no further test: toLongLong has already refused what does not fit in 64
        // bits. For ftSmallint the test below admits -32768 to 32767.
        const qint64 limit = param.DataType() == ftSmallint  ? 32767
                             : param.DataType() == ftInteger ? 2147483647LL
                             : param.DataType() == ftByte    ? 255
                                                             : 0;
        if (limit != 0 && (result > limit || result < -limit - 1))
            TypeError(param, value);
        return QVariant::fromValue<qint64>(result);
    }
    case ftFloat: {
        const double result = value.typeId() == QMetaType::QString
                                  ? value.toString().trimmed().toDouble(&ok)
                                  : value.toDouble(&ok);
        if (!ok)
            TypeError(param, value);
        return result;
    }
    case ftBCD:
    case ftFMTBcd: {
        if (value.canConvert<TBcd>() && value.userType() == qMetaTypeId<TBcd>())
            return value;
        TBcd result;
        // A double goes through FromDouble, as it does when a row is packed, and not through its
        // text.
        if (value.typeId() == QMetaType::Double)
            return QVariant::fromValue(TBcd::FromDouble(value.toDouble()));
        if (!TBcd::TryParse(value.toString().trimmed(), result))
            TypeError(param, value);
        return QVariant::fromValue(result);
    }
    case ftBoolean: {
        // QVariant would read nearly any non-empty text as true, "no" included, so only these
        // spellings are accepted and others raise an error.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed().toLower();
            if (text == u"true" || text == u"t" || text == u"1")
                return true;
            if (text == u"false" || text == u"f" || text == u"0")
                return false;
            TypeError(param, value);
        }
        return value.toBool();
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return DateValue(param, value);
    case ftBlob:
        return value.toByteArray();
    // With no declared type the value's own type decides. Integers are widened to qint64; doubles,
    // Booleans, byte arrays and decimals stay as they are, and the rest becomes text.
    case ftUnknown:
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            return QVariant::fromValue<qint64>(value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Bool:
        case QMetaType::QByteArray:
            return value;
        default:
            if (value.userType() == qMetaTypeId<TBcd>())
                return value;
            return value.toString();
        }
    default:
        return value.toString();
    }
}
