#include "platform/db/MemTableStorage.h"

#include "platform/db/Bcd.h"
#include "platform/rtl/Exceptions.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace MemTableStorage {

namespace {

constexpr char Magic[8] = {'K', 'X', 'M', 'E', 'M', 'T', 'B', 'L'};
constexpr quint16 Version = 1;
constexpr quint16 FlagChangeLog = 1;
constexpr quint32 MaxFields = 4096;
constexpr quint32 MaxIndexes = 1024;

// The type codes are part of the file format; the enumeration must not drift from them.
static_assert(ftString == 1 && ftWideString == 2 && ftSmallint == 3 && ftInteger == 4 &&
              ftLargeint == 5 && ftByte == 6 && ftFloat == 7 && ftBCD == 8 && ftFMTBcd == 9 &&
              ftBoolean == 10 && ftDate == 11 && ftTime == 12 && ftDateTime == 13 &&
              ftTimeStamp == 14 && ftMemo == 15 && ftWideMemo == 16 && ftBlob == 17);

class Writer
{
public:
    QByteArray Bytes;

    template<typename T>
    void Put(T value)
    {
        T little = qToLittleEndian(value);
        Bytes.append(reinterpret_cast<const char *>(&little), sizeof(T));
    }
    void PutDouble(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put(bits);
    }
    void PutBytes(const QByteArray &bytes)
    {
        Put(static_cast<quint32>(bytes.size()));
        Bytes.append(bytes);
    }
    void PutText(const QString &text) { PutBytes(text.toUtf8()); }

    void PutValues(const TFieldDefs &defs, const TRowValues &values)
    {
        const int count = defs.Count();
        const qsizetype mapAt = Bytes.size();
        Bytes.append((count + 7) / 8, '\0');
        for (int i = 0; i < count; ++i) {
            const QVariant &value = static_cast<size_t>(i) < values.size()
                                        ? values[static_cast<size_t>(i)]
                                        : QVariant();
            if (value.isNull()) {
                Bytes[mapAt + i / 8] = static_cast<char>(Bytes[mapAt + i / 8] | (1 << (i % 8)));
                continue;
            }
            PutValue(defs[i].DataType, value);
        }
    }

private:
    void PutValue(TFieldType type, const QVariant &value)
    {
        switch (type) {
        case ftSmallint:
            Put(static_cast<qint16>(value.toInt()));
            break;
        case ftInteger:
            Put(static_cast<qint32>(value.toInt()));
            break;
        case ftLargeint:
            Put(static_cast<qint64>(value.toLongLong()));
            break;
        case ftByte:
            Put(static_cast<quint8>(value.toUInt()));
            break;
        case ftBoolean:
            Put(static_cast<quint8>(value.toBool() ? 1 : 0));
            break;
        case ftBCD:
        case ftFMTBcd:
            PutText(value.value<TBcd>().ToString());
            break;
        case ftBlob:
            PutBytes(value.toByteArray());
            break;
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            PutDouble(value.toDouble());
            break;
        default:
            PutText(value.toString());
            break;
        }
    }
};

class Reader
{
public:
    Reader(const char *data, qsizetype size)
        : FData(data)
        , FSize(size)
    {}

    [[noreturn]] static void Fail(const QString &reason) { throw EDatabaseError(reason); }

    qsizetype Remaining() const { return FSize - FPos; }

    const char *Take(qsizetype count)
    {
        if (count < 0 || count > Remaining())
            Fail(QStringLiteral("the file is truncated"));
        const char *const at = FData + FPos;
        FPos += count;
        return at;
    }
    template<typename T>
    T Get()
    {
        T value;
        std::memcpy(&value, Take(sizeof(T)), sizeof(T));
        return qFromLittleEndian(value);
    }
    double GetDouble()
    {
        const quint64 bits = Get<quint64>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray GetBytes()
    {
        const quint32 size = Get<quint32>();
        const char *const at = Take(static_cast<qsizetype>(size));
        return QByteArray(at, static_cast<qsizetype>(size));
    }
    QString GetText()
    {
        const quint32 size = Get<quint32>();
        const char *const at = Take(static_cast<qsizetype>(size));
        return QString::fromUtf8(at, static_cast<qsizetype>(size));
    }

    TRowValues GetValues(const std::vector<TFieldType> &types)
    {
        const auto count = static_cast<qsizetype>(types.size());
        const char *const nulls = Take((count + 7) / 8);
        TRowValues values(types.size());
        for (qsizetype i = 0; i < count; ++i) {
            if (nulls[i / 8] & (1 << (i % 8)))
                continue;
            values[static_cast<size_t>(i)] = GetValue(types[static_cast<size_t>(i)]);
        }
        return values;
    }

private:
    QVariant GetValue(TFieldType type)
    {
        switch (type) {
        case ftSmallint:
            return static_cast<int>(Get<qint16>());
        case ftInteger:
            return static_cast<int>(Get<qint32>());
        case ftLargeint:
            return static_cast<qlonglong>(Get<qint64>());
        case ftByte:
            return static_cast<int>(Get<quint8>());
        case ftBoolean: {
            const quint8 flag = Get<quint8>();
            if (flag > 1)
                Fail(QStringLiteral("a Boolean value is neither 0 nor 1"));
            return flag == 1;
        }
        case ftBCD:
        case ftFMTBcd: {
            TBcd number;
            if (!TBcd::TryParse(GetText(), number))
                Fail(QStringLiteral("a decimal value is not a number"));
            return QVariant::fromValue(number);
        }
        case ftBlob:
            return GetBytes();
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return GetDouble();
        default:
            return GetText();
        }
    }

    const char *FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

std::unique_ptr<TDataPacket> DecodeBody(const char *data, qsizetype size)
{
    Reader reader(data, size);
    reader.Take(sizeof Magic);
    reader.Get<quint16>(); // version, checked by the caller
    const quint16 flags = reader.Get<quint16>();
    auto packet = std::make_unique<TDataPacket>();
    packet->HasChangeLog = (flags & FlagChangeLog) != 0;

    const quint32 fieldCount = reader.Get<quint32>();
    if (fieldCount == 0 || fieldCount > MaxFields)
        Reader::Fail(QStringLiteral("the field count %1 is out of range").arg(fieldCount));
    std::vector<TFieldType> types;
    for (quint32 i = 0; i < fieldCount; ++i) {
        TFieldDef def;
        def.Name = reader.GetText();
        const quint8 type = reader.Get<quint8>();
        if (type == ftUnknown || type >= FieldTypeCount)
            Reader::Fail(
                QStringLiteral("field '%1' has the unknown type %2").arg(def.Name).arg(type));
        def.DataType = static_cast<TFieldType>(type);
        const quint32 fieldSize = reader.Get<quint32>();
        if (fieldSize > 1u << 30)
            Reader::Fail(QStringLiteral("field '%1' has the size %2").arg(def.Name).arg(fieldSize));
        def.Size = static_cast<int>(fieldSize);
        def.Precision = reader.Get<quint16>();
        def.Attributes =
            TFieldAttributes(reader.Get<quint8>() & (faRequired | faReadonly | faHiddenCol));
        packet->FieldDefs.AddFieldDef(def);
        types.push_back(def.DataType);
    }

    const quint32 indexCount = reader.Get<quint32>();
    if (indexCount > MaxIndexes)
        Reader::Fail(QStringLiteral("the index count %1 is out of range").arg(indexCount));
    for (quint32 i = 0; i < indexCount; ++i) {
        const QString name = reader.GetText();
        const QString fields = reader.GetText();
        const QString descFields = reader.GetText();
        const QString caseInsFields = reader.GetText();
        const TIndexOptions options(static_cast<int>(reader.Get<quint32>() & 0x3f));
        for (const QString &field :
             SplitFieldNames(fields + u';' + descFields + u';' + caseInsFields)) {
            if (packet->FieldDefs.IndexOf(field) < 0)
                Reader::Fail(
                    QStringLiteral("index '%1' names the missing field '%2'").arg(name, field));
        }
        packet->IndexDefs.Add(name, fields, options, descFields, caseInsFields);
    }

    const quint64 rowCount = reader.Get<quint64>();
    const qsizetype minimumRowSize =
        (static_cast<qsizetype>(fieldCount) + 7) / 8 + (packet->HasChangeLog ? 1 : 0);
    if (rowCount > static_cast<quint64>(reader.Remaining() / minimumRowSize))
        Reader::Fail(QStringLiteral("the row count %1 does not fit the file").arg(rowCount));
    packet->Rows.reserve(static_cast<size_t>(rowCount));
    for (quint64 i = 0; i < rowCount; ++i) {
        TDataPacket::Row row;
        if (packet->HasChangeLog) {
            const quint8 status = reader.Get<quint8>();
            if (status > usDeleted)
                Reader::Fail(
                    QStringLiteral("row %1 has the unknown status %2").arg(i + 1).arg(status));
            row.Status = static_cast<TUpdateStatus>(status);
        }
        row.Values = reader.GetValues(types);
        if (row.Status == usModified)
            row.Original = reader.GetValues(types);
        packet->Rows.push_back(std::move(row));
    }
    if (reader.Remaining() != 0)
        Reader::Fail(QStringLiteral("%1 bytes follow the last row").arg(reader.Remaining()));
    return packet;
}

void CheckHeader(const QByteArray &bytes)
{
    constexpr qsizetype headerSize = sizeof Magic + 2;
    if (bytes.size() < headerSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        Reader::Fail(QStringLiteral("it is not a memory table file"));
    Reader reader(bytes.constData() + sizeof Magic, 2);
    const quint16 version = reader.Get<quint16>();
    if (version > Version)
        Reader::Fail(QStringLiteral(
                         "it was written in format version %1; this program reads up to version %2")
                         .arg(version)
                         .arg(Version));
    if (version == 0)
        Reader::Fail(QStringLiteral("its format version 0 is not valid"));
}

} // namespace

quint32 Checksum(const char *data, qsizetype size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<quint32>(crc);
}

QByteArray Encode(const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs,
                  const std::vector<TRowRef> &rows, bool withChangeLog)
{
    Writer writer;
    writer.Bytes.reserve(64 + static_cast<qsizetype>(rows.size()) * 16 * (fieldDefs.Count() + 1));
    writer.Bytes.append(Magic, sizeof Magic);
    writer.Put(Version);
    writer.Put(static_cast<quint16>(withChangeLog ? FlagChangeLog : 0));
    writer.Put(static_cast<quint32>(fieldDefs.Count()));
    for (int i = 0; i < fieldDefs.Count(); ++i) {
        const TFieldDef &def = fieldDefs[i];
        writer.PutText(def.Name);
        writer.Put(static_cast<quint8>(def.DataType));
        writer.Put(static_cast<quint32>(std::max(def.Size, 0)));
        writer.Put(static_cast<quint16>(std::clamp(def.Precision, 0, 65535)));
        writer.Put(static_cast<quint8>(def.Attributes.toInt()));
    }
    writer.Put(static_cast<quint32>(indexDefs.Count()));
    for (int i = 0; i < indexDefs.Count(); ++i) {
        const TIndexDef &def = indexDefs[i];
        writer.PutText(def.Name);
        writer.PutText(def.Fields);
        writer.PutText(def.DescFields);
        writer.PutText(def.CaseInsFields);
        writer.Put(static_cast<quint32>(def.Options.toInt()));
    }
    writer.Put(static_cast<quint64>(rows.size()));
    for (const TRowRef &row : rows) {
        if (withChangeLog)
            writer.Put(static_cast<quint8>(row.Status));
        writer.PutValues(fieldDefs, *row.Values);
        if (withChangeLog && row.Status == usModified)
            writer.PutValues(fieldDefs, row.Original ? *row.Original : *row.Values);
    }
    writer.Put(Checksum(writer.Bytes.constData(), writer.Bytes.size()));
    return writer.Bytes;
}

std::unique_ptr<TDataPacket> Decode(const QByteArray &bytes)
{
    CheckHeader(bytes);
    if (bytes.size() < static_cast<qsizetype>(sizeof Magic) + 8)
        Reader::Fail(QStringLiteral("the file is truncated"));
    const qsizetype bodySize = bytes.size() - 4;
    Reader trailer(bytes.constData() + bodySize, 4);
    if (trailer.Get<quint32>() != Checksum(bytes.constData(), bodySize))
        Reader::Fail(QStringLiteral("the file is damaged or truncated (checksum mismatch)"));
    return DecodeBody(bytes.constData(), bodySize);
}

std::unique_ptr<TDataPacket> DecodeUnchecked(const QByteArray &bytes)
{
    CheckHeader(bytes);
    return DecodeBody(bytes.constData(), bytes.size());
}

} // namespace MemTableStorage
