/*
 * Converts values between what callers pass and the form a field's type is stored in, and keeps
 * the ordered list of a dataset's fields. A TField holds no value of its own: GetData and SetData
 * read and write through its dataset. A general write runs through Coerce, which converts with
 * CoerceTo and checks the range, then SetData, which validates and hands the value to the dataset.
 * Typed setters skip the conversion when the value already has the stored form, and typed readers
 * convert back with ConvertForRead. While a value is being validated, FValidating makes the
 * readers return the proposed value instead of the stored one.
 */
#include "platform/db/Field.h"

#include "platform/db/DBFormat.h"
#include "platform/db/DataSet.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <QFile>

#include <array>
#include <cmath>

namespace {

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint || type == ftByte;
}

bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// Bool, text and TBcd are left out on purpose of the list; CoerceTo tests for them separately
// where it takes them.
bool IsNumberVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// Cuts a text to `size` UTF-16 units without splitting a surrogate pair.
QString CutToSize(const QString &text, int size)
{
    // A size of zero or less means no limit.
    if (size <= 0 || text.size() <= size)
        return text;
    qsizetype length = size;
    // If the last unit kept is the first half of a pair, it goes too: two letters and one emoji
    // are 4 units, and cutting them to 3 leaves the 2 letters.
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

std::array<TFieldClass, FieldTypeCount> &FieldClasses()
{
    // Built on the first call, and returned by reference so that SetDefaultFieldClass can replace
    // an entry in place. A new field type needs a line here to get a default class.
    static std::array<TFieldClass, FieldTypeCount> classes = [] {
        std::array<TFieldClass, FieldTypeCount> c;
        c[ftString] = [](TComponent *o) -> TField * { return new TStringField(o); };
        c[ftWideString] = [](TComponent *o) -> TField * { return new TWideStringField(o); };
        c[ftSmallint] = [](TComponent *o) -> TField * { return new TSmallintField(o); };
        c[ftInteger] = [](TComponent *o) -> TField * { return new TIntegerField(o); };
        c[ftLargeint] = [](TComponent *o) -> TField * { return new TLargeintField(o); };
        c[ftByte] = [](TComponent *o) -> TField * { return new TByteField(o); };
        c[ftFloat] = [](TComponent *o) -> TField * { return new TFloatField(o); };
        c[ftBCD] = [](TComponent *o) -> TField * { return new TBCDField(o); };
        c[ftFMTBcd] = [](TComponent *o) -> TField * { return new TFMTBCDField(o); };
        c[ftBoolean] = [](TComponent *o) -> TField * { return new TBooleanField(o); };
        c[ftDate] = [](TComponent *o) -> TField * { return new TDateField(o); };
        c[ftTime] = [](TComponent *o) -> TField * { return new TTimeField(o); };
        c[ftDateTime] = [](TComponent *o) -> TField * { return new TDateTimeField(o); };
        c[ftTimeStamp] = [](TComponent *o) -> TField * { return new TSQLTimeStampField(o); };
        c[ftMemo] = [](TComponent *o) -> TField * { return new TMemoField(o); };
        c[ftWideMemo] = [](TComponent *o) -> TField * { return new TWideMemoField(o); };
        c[ftBlob] = [](TComponent *o) -> TField * { return new TBlobField(o); };
        return c;
    }();
    return classes;
}

QString TypeWord(TFieldType FDataType)
{
    if (IsIntegerType(FDataType))
        return QStringLiteral("integer");
    if (FDataType == ftFloat)
        return QStringLiteral("floating point");
    if (FDataType == ftBCD || FDataType == ftFMTBcd)
        return QStringLiteral("BCD");
    if (FDataType == ftBoolean)
        return QStringLiteral("boolean");
    if (FDataType == ftTime)
        return QStringLiteral("time");
    if (FDataType == ftDate)
        return QStringLiteral("date");
    // What remains is ftDateTime and ftTimeStamp; CoerceTo raises no conversion error for text and
    // blob fields.
    return QStringLiteral("date and time");
}

// Being noreturn, it may end a branch of CoerceTo that has no value to go on with.
[[noreturn]] void ConvertFail(const QString &text, TFieldType type, const QString &fieldName)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                            .arg(text, TypeWord(type), fieldName));
}

// The value in the stored form of a field of `FDataType`.
QVariant CoerceTo(const QVariant &value, TFieldType FDataType, int FSize, const QString &fieldName)
{
    const bool blob = FDataType == ftBlob || FDataType == ftMemo || FDataType == ftWideMemo;
    const bool isText = value.typeId() == QMetaType::QString;
    // Blank text means null for a type that cannot hold it: two spaces written to an integer field
    // clear it, while a string field keeps them and ftBlob stores their bytes.
    if (isText && !IsStringType(FDataType) && FDataType != ftBlob &&
        value.toString().trimmed().isEmpty())
        return {};
    const bool isBcd = value.userType() == qMetaTypeId<TBcd>();
    switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: {
        QString text;
        // Numbers are written with the separator and format of DBFormat, the same that the text
        // branches below parse with, and bytes are read as UTF-8.
        if (isText)
            text = value.toString();
        else if (isBcd)
            text = value.value<TBcd>().ToString(DBFormat::DecimalSeparator());
        else if (value.typeId() == QMetaType::Double)
            text = DBFormat::FloatToText(value.toDouble());
        else if (value.typeId() == QMetaType::Bool)
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (value.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(value.toByteArray());
        else
            text = value.toString();
        // Memos are not cut, whatever the size; other text is cut to FSize.
        return blob ? text : CutToSize(text, FSize);
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte: {
        qint64 number = 0;
        if (isText) {
            bool ok = false;
            // The whole text must be an integer, so "12.5" is refused here although the double
            // 12.5 would be rounded.
            number = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                ConvertFail(value.toString(), FDataType, fieldName);
        } else if (isBcd) {
            number = value.value<TBcd>().ToInt64();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double real = value.toDouble();
            // The limit lies just under the largest qint64, about 9.223e18, so llround below
            // cannot overflow. Infinities and NaN are refused as well.
            if (!std::isfinite(real) || std::fabs(real) > 9.2e18)
                ConvertFail(DBFormat::FloatToText(real), FDataType, fieldName);
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            number = std::llround(real);
        } else if (IsNumberVariant(value) || value.typeId() == QMetaType::Bool) {
            number = value.toLongLong();
        } else {
            ConvertFail(value.toString(), FDataType, fieldName);
        }
        // The result is 64 bits wide for all four types; CheckRange checks the smaller ones and
        // narrows them to int.
        return QVariant(number);
    }
    case ftFloat: {
        double real = 0;
        if (isText) {
            if (!DBFormat::TextToFloat(value.toString(), real))
                ConvertFail(value.toString(), FDataType, fieldName);
        } else if (isBcd) {
            real = value.value<TBcd>().ToDouble();
        } else if (IsNumberVariant(value) || value.typeId() == QMetaType::Bool) {
            real = value.toDouble();
        } else {
            ConvertFail(value.toString(), FDataType, fieldName);
        }
        return real;
    }
    case ftBCD:
    case ftFMTBcd: {
        TBcd number;
        if (isText) {
            if (!TBcd::TryParse(value.toString(), number, DBFormat::DecimalSeparator()))
                ConvertFail(value.toString(), FDataType, fieldName);
        } else if (isBcd) {
            number = value.value<TBcd>();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // A double has no decimal scale of its own, so one has to be given: the field's, or 15
            // when the field sets none.
            number = TBcd::FromDouble(value.toDouble(), FSize > 0 ? FSize : 15);
        } else if (IsNumberVariant(value) || value.typeId() == QMetaType::Bool) {
            number = TBcd::FromInt(value.toLongLong());
        } else {
            ConvertFail(value.toString(), FDataType, fieldName);
        }
        // With a size the number is brought to exactly that scale; without one it keeps the scale
        // it came with.
        return QVariant::fromValue(FSize > 0 ? number.Rescaled(FSize) : number);
    }
    case ftBoolean: {
        if (isText) {
            // Accepts True and False in any case, and 1 and 0. Other text, such as "yes", is an
            // error and does not count as false.
            const QString text = value.toString().trimmed();
            if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text == u"1")
                return true;
            if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == u"0")
                return false;
            ConvertFail(value.toString(), FDataType, fieldName);
        }
        if (IsNumberVariant(value) || value.typeId() == QMetaType::Bool)
            return value.toDouble() != 0;
        ConvertFail(value.toString(), FDataType, fieldName);
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        // Dates and times are stored as a double: whole days, with the time of day as the
        // fraction.
        double days = 0;
        if (isText) {
            if (!DBFormat::TextToDateTime(value.toString(), FDataType, days))
                ConvertFail(value.toString(), FDataType, fieldName);
        } else if (value.typeId() == QMetaType::QDateTime) {
            days = DBFormat::ToDateTime(value.toDateTime());
        } else if (value.typeId() == QMetaType::QDate) {
            days = DBFormat::ToDateTime(value.toDate().startOfDay());
        } else if (value.typeId() == QMetaType::QTime) {
            // Milliseconds over the 86400000 of a day: 06:00 is 21600000 of them, which gives
            // 0.25.
            days = value.toTime().msecsSinceStartOfDay() / 86400000.0;
        } else if (IsNumberVariant(value)) {
            days = value.toDouble();
        } else {
            ConvertFail(value.toString(), FDataType, fieldName);
        }
        // The number branch above lets NaN and infinity through, so they are stopped here, before
        // the arithmetic.
        if (!std::isfinite(days))
            ConvertFail(value.toString(), FDataType, fieldName);
        // A date field drops the time and a time field drops the day: 45000.75 becomes 45000 or
        // 0.75. The fraction counts forward even before day zero, so -1.25 gives a time of 0.25.
        if (FDataType == ftDate)
            days = std::trunc(days);
        else if (FDataType == ftTime)
            days = std::fabs(days - std::trunc(days));
        return days;
    }
    case ftBlob:
        // Text goes in as UTF-8, which is how GetAsString decodes a blob.
        return value.typeId() == QMetaType::QString ? value.toString().toUtf8()
                                                    : value.toByteArray();
    default:
        throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(fieldName));
    }
}

} // namespace

TFieldClass DefaultFieldClass(TFieldType type)
{
    // The type indexes the table, so a value outside it must be caught first; the caller then gets
    // an empty class.
    if (type <= ftUnknown || type >= FieldTypeCount)
        return {};
    return FieldClasses()[type];
}

void SetDefaultFieldClass(TFieldType type, TFieldClass fieldClass)
{
    // A type outside the table is ignored without an error.
    if (type > ftUnknown && type < FieldTypeCount)
        FieldClasses()[type] = std::move(fieldClass);
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent *owner, TFieldType dataType)
    : TComponent(owner)
    , FDataType(dataType)
{}

TField::~TField()
{
    // Leaves the dataset, so that its field list does not keep a pointer to a destroyed field.
    SetDataSet(nullptr);
}

TDataSet *TField::DataSet() const
{
    return FDataSet;
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (FDataSet == dataSet)
        return;
    // The old dataset is told while DataSet() still returns it, the new one once DataSet() returns
    // that. The early return above keeps a field from being removed and added again to the same
    // dataset.
    if (FDataSet)
        FDataSet->FieldRemoved(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FieldAdded(this);
}

void TField::SetFieldName(const QString &name)
{
    // The name is settled while the dataset is open; close it, or take the field out of it, before
    // renaming.
    if (FDataSet && FDataSet->Active())
        DatabaseError(QStringLiteral("Cannot rename a field of an open dataset"), FDataSet);
    FFieldName = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (FDataSet && FDataSet->Active())
        DatabaseError(QStringLiteral("Cannot change the kind of a field of an open dataset"),
                      FDataSet);
    FFieldKind = kind;
}

int TField::Index() const
{
    return FDataSet ? FDataSet->Fields().IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (!FDataSet)
        return;
    // Move brings an index outside the list to its nearest end, so any value is accepted here.
    FDataSet->Fields().Move(this, index);
    PropertyChanged();
}

bool TField::IsBlob() const
{
    return FDataType == ftBlob || FDataType == ftMemo || FDataType == ftWideMemo;
}

TFieldDisplaySettings TField::DisplaySettings() const
{
    // Filled by position, so the order must follow the members of TFieldDisplaySettings. The data
    // type travels along for the reader's use; SetDisplaySettings does not apply it.
    return {FDataType, FDisplayLabel, FDisplayWidth,  FDisplayFormat, FEditFormat,
            FEditMask, FAlignment,    FHasValidChars, FValidChars};
}

void TField::SetDisplaySettings(const TFieldDisplaySettings &settings)
{
    FDisplayLabel = settings.DisplayLabel;
    FDisplayWidth = settings.DisplayWidth;
    FDisplayFormat = settings.DisplayFormat;
    FEditFormat = settings.EditFormat;
    FEditMask = settings.EditMask;
    FAlignment = settings.Alignment;
    FHasValidChars = settings.HasValidChars;
    FValidChars = settings.ValidChars;
    // Called once, after the whole set is in place, so an open dataset reports a single layout
    // change and nobody sees half of the settings.
    PropertyChanged();
}

void TField::PropertyChanged()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->FieldLayoutChanged();
}

QVariant TField::GetData() const
{
    // Lets an OnValidate handler read the proposed value through the usual readers before it
    // reaches the dataset. IsNull follows the same rule.
    if (FValidating)
        return *FValidating;
    return FDataSet ? FDataSet->FieldValue(this) : QVariant();
}

bool TField::IsNull() const
{
    if (FValidating)
        return FValidating->isNull();
    return FDataSet ? FDataSet->FieldIsNull(this) : true;
}

// Expects a value already in the stored form; it converts nothing, so callers go through Coerce or
// make sure of the form themselves.
void TField::SetData(const QVariant &value)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    const TDataSetState state = FDataSet->State();
    // Read-only does not bar entering key values or filling calculated fields, which are not edits
    // of the record.
    if (FReadOnly && state != dsSetKey && state != dsCalcFields)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()), FDataSet);
    if (state == dsEdit || state == dsInsert) {
        // Points at the caller's value without copying it, so it must not outlive this call. The
        // catch clears it, or later reads would follow a dangling pointer.
        FValidating = &value;
        try {
            Validate();
        } catch (...) {
            FValidating = nullptr;
            throw;
        }
        FValidating = nullptr;
    }
    // An exception from Validate never gets here, so a refused value leaves the dataset as it was.
    FDataSet->SetFieldValue(this, value);
}

void TField::Validate()
{
    if (OnValidate)
        OnValidate(this);
}

void TField::Change()
{
    if (OnChange)
        OnChange(this);
}

QVariant TField::Coerce(const QVariant &value) const
{
    // Null is allowed for any type and skips both the conversion and the range check.
    if (value.isNull() || !value.isValid())
        return {};
    // A text into a text field, what every key lookup by name makes, is only cut to size; the
    // general way below builds the field's display name for an error that cannot come.
    if (value.typeId() == QMetaType::QString &&
        (FDataType == ftString || FDataType == ftWideString))
        return CutToSize(value.toString(), FSize);
    return CheckRange(CoerceTo(value, FDataType, FSize, DisplayName()));
}

QVariant TField::CheckRange(const QVariant &value) const
{
    if (value.isNull())
        return value;
    switch (FDataType) {
    case ftSmallint:
    case ftByte:
    case ftInteger:
        break;
    case ftBCD:
    case ftFMTBcd: {
        const TBcd number = value.value<TBcd>();
        // Compares digits before the decimal point. With a precision of 10 and a size of 2 there
        // is room for 8, so a number of precision 11 and scale 2, having 9, is refused. A
        // precision of zero sets no limit.
        if (FPrecision > 0 && number.Precision() - number.Scale() > FPrecision - std::max(FSize, 0))
            throw EDatabaseError(
                QStringLiteral("Value %1 exceeds the precision of field '%2'")
                    .arg(number.ToString(DBFormat::DecimalSeparator()), DisplayName()));
        return value;
    }
    default:
        return value;
    }
    // Just the three small integer types come this far. ftLargeint left by the default branch and
    // stays a qint64, the others become an int, which the check has shown to be wide enough.
    const qint64 number = value.toLongLong();
    CheckIntegerRange(number);
    return static_cast<int>(number);
}

void TField::CheckIntegerRange(qint64 number) const
{
    // ftByte sets only the upper bound and relies on this zero for the lower one.
    qint64 low = 0;
    qint64 high = 0;
    switch (FDataType) {
    case ftSmallint:
        low = -32768;
        high = 32767;
        break;
    case ftByte:
        high = 255;
        break;
    case ftInteger:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        break;
    default:
        // For any other type, ftLargeint among them, there is nothing to check.
        return;
    }
    if (number < low || number > high)
        throw EDatabaseError(
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(number)
                .arg(DisplayName())
                .arg(low)
                .arg(high));
}

QVariant TField::AsVariant() const
{
    return GetData();
}

void TField::SetAsVariant(const QVariant &value)
{
    SetData(Coerce(value));
}

QString TField::AsString() const
{
    // Null must be caught here, since GetAsString would turn it into a text such as "0" or
    // "False".
    return IsNull() ? QString() : GetAsString();
}

QString TField::GetAsString() const
{
    // Takes the text straight from the dataset, without a QVariant. During validation the dataset
    // still has the old value, so the way through GetData is needed then.
    if (IsStringType(FDataType) && FDataSet && !FValidating)
        return FDataSet->FieldText(this);
    const QVariant value = GetData();
    switch (FDataType) {
    case ftFloat:
        return DBFormat::FloatToText(value.toDouble());
    case ftBCD:
    case ftFMTBcd:
        return value.value<TBcd>().ToString(DBFormat::DecimalSeparator());
    case ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return DBFormat::DateTimeToText(value.toDouble(), FDataType);
    case ftBlob:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// The typed setters store a value that is already in the field's own form straight away: what
// Coerce would make of it is known without wrapping it in a QVariant and converting it back.
// Every other combination takes the general conversion.

void TField::SetAsStringValue(const QString &text)
{
    if (IsStringType(FDataType)) {
        // Goes past Coerce, so the cut to the field's size is made by FittedText.
        SetData(QVariant(FittedText(text)));
        return;
    }
    SetData(Coerce(text));
}

QString TField::FittedText(const QString &text) const
{
    return TextFits(text) ? text : CutToSize(text, FSize);
}

void TField::SetAsInteger(int value)
{
    // Widened to qint64, because that is the form Coerce gives an ftLargeint field; the smaller
    // types below are stored as int.
    if (FDataType == ftLargeint) {
        SetData(QVariant(static_cast<qint64>(value)));
        return;
    }
    if (IsIntegerType(FDataType)) {
        // This way skips CheckRange, so the bounds are checked here: 300 is refused for an ftByte
        // field.
        CheckIntegerRange(value);
        SetData(QVariant(value));
        return;
    }
    SetAsVariant(value);
}

void TField::SetAsFloat(double value)
{
    if (FDataType == ftFloat) {
        SetData(QVariant(value));
        return;
    }
    SetAsVariant(value);
}

void TField::SetAsBoolean(bool value)
{
    if (FDataType == ftBoolean) {
        SetData(QVariant(value));
        return;
    }
    SetAsVariant(value);
}

// The As... readers follow the same conversion rules as the writers (and raise the same errors).
namespace {

QVariant ConvertForRead(const TField *field, TFieldType target)
{
    const QVariant value = field->GetData();
    const TFieldType source = field->DataType();
    if (value.isNull() || source == target || (IsIntegerType(source) && IsIntegerType(target)))
        return value;
    const bool textual = IsStringType(source) || source == ftBlob;
    // Text and blobs are parsed from their string form. The size of 0 keeps CoerceTo from cutting
    // a text or rescaling a BCD to the scale of this field.
    return CoerceTo(textual ? QVariant(field->AsString()) : value, target, 0, field->DisplayName());
}

} // namespace

int TField::AsInteger() const
{
    return static_cast<int>(ConvertForRead(this, ftLargeint).toLongLong());
}

qint64 TField::AsLargeInt() const
{
    return ConvertForRead(this, ftLargeint).toLongLong();
}

double TField::AsFloat() const
{
    if (IsDateType(FDataType) || FDataType == ftBoolean)
        return GetData().toDouble();
    return ConvertForRead(this, ftFloat).toDouble();
}

TBcd TField::AsBCD() const
{
    return ConvertForRead(this, ftBCD).value<TBcd>();
}

bool TField::AsBoolean() const
{
    return ConvertForRead(this, ftBoolean).toBool();
}

double TField::AsDateTime() const
{
    return ConvertForRead(this, ftDateTime).toDouble();
}

void TField::SetAsDateTime(double value)
{
    if (IsDateType(FDataType)) {
        // A value that is no number goes the general way, which words the error.
        if (!std::isfinite(value)) {
            SetData(Coerce(value));
            return;
        }
        // Does to the value what CoerceTo does for these types, and must stay in step with it:
        // 45000.75 is stored as 45000 in a date field and 0.75 in a time field.
        double days = value;
        if (FDataType == ftDate)
            days = std::trunc(days);
        else if (FDataType == ftTime)
            days = std::fabs(days - std::trunc(days));
        SetData(QVariant(days));
        return;
    }
    // Other types get the date as text, which Coerce then converts: a string field holds the
    // readable date and not a count of days.
    SetData(Coerce(DBFormat::DateTimeToText(value, ftDateTime)));
}

QByteArray TField::AsBytes() const
{
    const QVariant value = GetData();
    // Stored bytes come back untouched; a value of another type is given as its text in UTF-8.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : AsString().toUtf8();
}

QString TField::Text() const
{
    QString text;
    // A handler replaces GetText completely, and if it leaves the text alone the result is empty.
    // The false asks for the text to edit, where DisplayText passes true for the text to show.
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, false);
    else
        GetText(text, false);
    return text;
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, true);
    else
        GetText(text, true);
    return text;
}

void TField::SetText(const QString &text)
{
    // With a handler set, nothing is stored here; the handler has to write the value itself.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

void TField::GetText(QString &text, bool) const
{
    text = AsString();
}

bool TField::IsValidChar(QChar c) const
{
    // The separate flag tells a field without restriction from one whose set of valid characters
    // is empty and which therefore accepts none.
    return !FHasValidChars || FValidChars.contains(c);
}

int TField::DefaultWidth() const
{
    // Widths count characters: 6 holds -32768, 11 holds -2147483648 and 5 holds "False". A BCD of
    // precision 10 gets 12.
    switch (FDataType) {
    case ftString:
    case ftWideString:
        return FSize > 0 ? FSize : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftByte:
        return 3;
    case ftBCD:
    case ftFMTBcd:
        return FPrecision > 0 ? FPrecision + 2 : 10;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
    case ftTimeStamp:
        return 19;
    default:
        return 10;
    }
}

// ---------------------------------------------------------------------------------------------

TNumericField::TNumericField(TComponent *owner, TFieldType type)
    : TField(owner, type)
{
    SetAlignment(taRightJustify);
}

bool TNumericField::IsValidChar(QChar c) const
{
    // A set given for the field replaces the rule for numbers instead of adding to it.
    if (HasValidChars())
        return ValidChars().contains(c);
    if (c.isDigit() || c == u'+' || c == u'-')
        return true;
    const bool integral = IsIntegerType(DataType());
    // Each character is judged alone, so "1-2" can be typed here and is refused only when the text
    // is converted.
    return !integral && (c == DBFormat::DecimalSeparator() || c == u'e' || c == u'E');
}

void TNumericField::GetText(QString &text, bool displayText) const
{
    // Without this a null would be formatted as a zero.
    if (IsNull()) {
        text.clear();
        return;
    }
    // Text for editing falls back to the display format when there is no edit format. With
    // neither, AsString supplies the text; with one, the value passes through a double, also for
    // BCD fields.
    const QString format = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    text = format.isEmpty() ? AsString() : DBFormat::FormatNumber(format, AsFloat());
}

void TDateTimeField::GetText(QString &text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    // The display format applies only to text that is shown; text for editing is made without it.
    const QString format = displayText ? DisplayFormat() : QString();
    text = DBFormat::DateTimeToText(GetData().toDouble(), DataType(), format);
}

// ---------------------------------------------------------------------------------------------
// TFields

TField *TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[static_cast<size_t>(index)];
}

TField *TFields::FindField(const QString &name) const
{
    for (TField *field : FList) {
        // Letter case is ignored, and of several matching fields the first in list order wins.
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField *TFields::FieldByName(const QString &name) const
{
    TField *const field = FindField(name);
    // Unlike FindField, a missing name is an error here, so callers may use the result without
    // testing it.
    if (!field)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), FDataSet);
    return field;
}

TField *TFields::FieldByNumber(int fieldNo) const
{
    for (TField *field : FList) {
        // The field's own number counts here, not its place in the list, which Move can change.
        if (field->FieldNo() == fieldNo)
            return field;
    }
    return nullptr;
}

int TFields::IndexOf(const TField *field) const
{
    const auto it = std::find(FList.begin(), FList.end(), field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TFields::Add(TField *field)
{
    // Adding a field twice leaves the list alone, though Changed is called either way.
    if (IndexOf(field) < 0)
        FList.push_back(field);
    Changed();
}

void TFields::Remove(TField *field)
{
    const int index = IndexOf(field);
    if (index >= 0)
        FList.erase(FList.begin() + index);
    Changed();
}

void TFields::Move(TField *field, int newIndex)
{
    const int index = IndexOf(field);
    if (index < 0)
        return;
    FList.erase(FList.begin() + index);
    // Clamped after the removal, when Count() is one lower and stands for the end. Moving A to 2
    // in A, B, C leaves B, C and inserts at 2, giving B, C, A; an index of 9 ends in the same
    // place.
    newIndex = std::clamp(newIndex, 0, Count());
    FList.insert(FList.begin() + newIndex, field);
    Changed();
}

// --- blob streams and files ------------------------------------------------------------------

void TBlobField::LoadFromStream(QIODevice &stream)
{
    // Reads from the stream's current position to its end. No bytes make the field null, so an
    // empty blob is not told apart from a missing one.
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    // SetData converts nothing, so the form is chosen here: raw bytes for ftBlob, text decoded
    // from UTF-8 for the memo types.
    SetData(DataType() == ftBlob ? QVariant(bytes) : QVariant(QString::fromUtf8(bytes)));
}

void TBlobField::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // Checked before anything is loaded, so a file that cannot be opened leaves the field as it
    // was.
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TBlobField::SaveToStream(QIODevice &stream) const
{
    // A null field writes nothing at all, which LoadFromStream turns back into null.
    if (IsNull())
        return;
    const QByteArray bytes = AsBytes();
    // A write that stops short counts as a failure just like an error, since the stream would hold
    // only part of the value.
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(
            QStringLiteral("Cannot write field '%1': %2").arg(DisplayName(), stream.errorString()));
}

void TBlobField::SaveToFile(const QString &fileName) const
{
    // Null is written as an empty array, so LoadFromFile brings it back as null.
    AtomicWriteFile(fileName, IsNull() ? QByteArray() : AsBytes());
}
