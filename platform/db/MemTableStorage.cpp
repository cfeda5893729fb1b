#include "platform/db/MemTableStorage.h"

#include "platform/db/Bcd.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <zlib.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// How each field of a row is copied between a file and a packed row, worked out once per
// file: a row is then read or written with a test or two per value and no look at the
// field's type beyond its kind.
class TRowPlan
{
public:
    enum TKind : quint8 { kFixed1, kFixed2, kFixed4, kFixed8, kBoolean, kText, kDecimal, kBlob };
    struct TField
    {
        quint32 Offset;
        quint32 Size; // of a value kept in its slot; 0 for one kept after the slots
        TKind Kind;
    };

    // Copies a value kept in its slot, in a size the compiler knows.
    static void CopyFixed(TKind kind, char *to, const char *from)
    {
        switch (kind) {
        case kFixed2:
            std::memcpy(to, from, 2);
            break;
        case kFixed4:
            std::memcpy(to, from, 4);
            break;
        case kFixed8:
            std::memcpy(to, from, 8);
            break;
        default:
            *to = *from;
            break;
        }
    }

    explicit TRowPlan(const TRowLayout &layout)
        : Layout(layout)
        , NullBytes(layout.NullMapSize())
    {
        layout.Begin(Blank);
        for (int i = 0; i < layout.FieldCount(); ++i) {
            const TRowLayout::TSlot &slot = layout.Slot(i);
            TKind kind = kText;
            switch (slot.Size) {
            case 1:
                kind = slot.Type == ftBoolean ? kBoolean : kFixed1;
                break;
            case 2:
                kind = kFixed2;
                break;
            case 4:
                kind = kFixed4;
                break;
            case 8:
                kind = kFixed8;
                break;
            default:
                kind = slot.Type == ftBlob                           ? kBlob
                       : slot.Type == ftBCD || slot.Type == ftFMTBcd ? kDecimal
                                                                     : kText;
                TextsOnly = TextsOnly && kind == kText;
                break;
            }
            Fields.push_back({slot.Offset, slot.Size, kind});
        }
    }

    const TRowLayout &Layout;
    const quint32 NullBytes;
    std::vector<char> Blank; // the fixed part of a row with every field null
    std::vector<TField> Fields;
    // Every value after the slots is a text: a row's texts, side by side in the packed row,
    // are checked for ASCII together.
    bool TextsOnly = true;
};

// Encodes into a block of about a megabyte that is handed to the sink whenever it fills, with
// the running checksum kept up to date: a table of any size is written through the same few
// pages of memory, which stay in the cache, instead of a second copy of the whole file.
class Writer
{
public:
    explicit Writer(const TByteSink &sink)
        : FSink(sink)
    {
        FBytes.resize(BlockSize);
    }

    void Flush()
    {
        FCrc = UpdateChecksum(FCrc, FBytes.constData(), FSize);
        FSink(FBytes.constData(), FSize);
        FSize = 0;
    }
    // Flushes and writes the checksum of everything written before it.
    void Finish()
    {
        Flush();
        const quint32 crc = qToLittleEndian(FCrc);
        FSink(reinterpret_cast<const char *>(&crc), sizeof crc);
    }

    template<typename T>
    void Put(T value)
    {
        const T little = qToLittleEndian(value);
        std::memcpy(Grow(sizeof(T)), &little, sizeof(T));
    }
    void PutDouble(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put(bits);
    }
    void PutRaw(const char *data, qsizetype size)
    {
        if (size > 0)
            std::memcpy(Grow(size), data, static_cast<size_t>(size));
    }
    void PutBytes(const QByteArray &bytes)
    {
        Put(static_cast<quint32>(bytes.size()));
        PutRaw(bytes.constData(), bytes.size());
    }
    void PutText(const QString &text)
    {
        // Most texts are ASCII: narrow them straight into the buffer, and only when a wider
        // character turns up go back and encode the text through a temporary UTF-8 array.
        const qsizetype size = text.size();
        // Length and text in one piece, so that no flush comes between them and the length
        // can be taken back when the text turns out not to be ASCII.
        char *const at = Grow(4 + size);
        const quint32 length = qToLittleEndian(static_cast<quint32>(size));
        std::memcpy(at, &length, sizeof length);
        char *const out = at + 4;
        const ushort *const chars = text.utf16();
        ushort wide = 0;
        for (qsizetype i = 0; i < size; ++i) {
            wide |= chars[i];
            out[i] = static_cast<char>(chars[i]);
        }
        if (wide < 0x80)
            return;
        FSize -= 4 + size;
        PutBytes(text.toUtf8());
    }

    // A row as the file has it: the null map, then the values that are not null. The file's
    // form of a row is never longer than its packed form, so the row is written straight into
    // room of that size and the rest handed back.
    void PutRow(const TRowPlan &plan, const char *row)
    {
        const quint32 room = TRowLayout::SizeOf(row);
        char *const start = Grow(room);
        char *out = start;
        std::memcpy(out, row + TRowLayout::NullMapOffset, plan.NullBytes);
        out += plan.NullBytes;
        const int fieldCount = static_cast<int>(plan.Fields.size());
        for (int i = 0; i < fieldCount; ++i) {
            if (TRowLayout::IsNull(row, i))
                continue;
            const TRowPlan::TField &field = plan.Fields[static_cast<size_t>(i)];
            if (field.Size > 0) {
                TRowPlan::CopyFixed(field.Kind, out, row + field.Offset);
                out += field.Size;
                continue;
            }
            // The slot holds the bytes' place in the row and their length, the length
            // already in the file's byte order.
            quint32 place[2];
            std::memcpy(place, row + field.Offset, sizeof place);
            const quint32 length = qFromLittleEndian(place[1]);
            std::memcpy(out, &place[1], sizeof length);
            std::memcpy(out + sizeof length, row + qFromLittleEndian(place[0]), length);
            out += sizeof length + length;
        }
        FSize -= room - (out - start);
    }

private:
    static constexpr qsizetype BlockSize = qsizetype(1) << 20;

    char *Grow(qsizetype count)
    {
        if (FSize + count > FBytes.size()) {
            Flush();
            if (count > FBytes.size())
                FBytes.resize(count);
        }
        char *const at = FBytes.data() + FSize;
        FSize += count;
        return at;
    }

    const TByteSink &FSink;
    QByteArray FBytes;
    qsizetype FSize = 0;
    quint32 FCrc = 0;
};

[[noreturn]] void Fail(const QString &reason)
{
    throw EDatabaseError(reason);
}

// Reads the first `size` bytes of a device through a block of about a megabyte, with the
// checksum running over them as they come in: a file of any size is decoded through the same
// few pages of memory instead of a fresh copy of the whole file. A value is handed out as a
// pointer into the block that holds until the next Take.
class Reader
{
public:
    Reader(QIODevice &device, qint64 size)
        : FDevice(device)
        , FUnread(size)
        , FBuffer(std::make_unique_for_overwrite<char[]>(BlockSize))
        , FCapacity(BlockSize)
    {}

    qint64 Remaining() const { return FUnread + (FEnd - FPos); }

    // Inline for what the block holds already, which is nearly every value.
    const char *Take(qint64 count)
    {
        if (count < 0 || count > FEnd - FPos) [[unlikely]]
            Fetch(count);
        const char *const at = FBuffer.get() + FPos;
        FPos += static_cast<qsizetype>(count);
        return at;
    }
    // Reads what is left, so that the checksum covers every byte.
    void SkipRest()
    {
        FPos = FEnd;
        while (FUnread > 0) {
            Refill(0);
            FPos = FEnd;
        }
    }
    quint32 Checksum() const { return FCrc; }
    template<typename T>
    T Get()
    {
        T value;
        std::memcpy(&value, Take(sizeof(T)), sizeof(T));
        return qFromLittleEndian(value);
    }
    QString GetText()
    {
        const quint32 size = Get<quint32>();
        const char *const at = Take(static_cast<qsizetype>(size));
        return QString::fromUtf8(at, static_cast<qsizetype>(size));
    }

    // A row of the file packed into `out`, its values checked as they are copied. Nearly
    // every row lies in the block whole and is read there with a bounds check per value; one
    // that runs past the block is read again value by value, the block refilled as it goes.
    void GetRow(const TRowLayout &layout, std::vector<char> &out)
    {
        const char *at = FBuffer.get() + FPos;
        const char *const end = FBuffer.get() + FEnd;
        const auto inBlock = [&](qint64 count) -> const char * {
            if (count > end - at)
                return nullptr;
            const char *const taken = at;
            at += count;
            return taken;
        };
        if (DecodeRow(layout, out, inBlock)) {
            FPos = at - FBuffer.get();
            return;
        }
        DecodeRow(layout, out, [this](qint64 count) { return Take(count); });
    }

    // Decodes a row that lies in the block whole into `room`, where it stays: the packed
    // row's size, or 0 when the row runs past the block or the room or holds a text that is
    // not valid UTF-8 (nothing is taken then, and GetRow reads it).
    quint32 GetRowInPlace(const TRowPlan &plan, std::span<char> room)
    {
        const quint32 fixedSize = static_cast<quint32>(plan.Blank.size());
        const char *at = FBuffer.get() + FPos;
        const char *const end = FBuffer.get() + FEnd;
        if (room.size() < fixedSize || end - at < static_cast<qsizetype>(plan.NullBytes))
            return 0;
        char *const row = room.data();
        char *const roomEnd = row + room.size();
        std::memcpy(row, plan.Blank.data(), fixedSize);
        char *const map = row + TRowLayout::NullMapOffset;
        for (quint32 i = 0; i < plan.NullBytes; ++i)
            map[i] = static_cast<char>(map[i] & at[i]);
        at += plan.NullBytes;
        char *bytes = row + fixedSize;
        const auto fits = [&](qsizetype count) { return count <= end - at; };
        const int fieldCount = static_cast<int>(plan.Fields.size());
        for (int i = 0; i < fieldCount; ++i) {
            if (TRowLayout::IsNull(row, i))
                continue;
            const TRowPlan::TField &field = plan.Fields[static_cast<size_t>(i)];
            char *const slot = row + field.Offset;
            if (field.Size > 0) {
                if (!fits(field.Size))
                    return 0;
                if (field.Kind == TRowPlan::kBoolean && static_cast<quint8>(*at) > 1)
                    Fail(QStringLiteral("a Boolean value is neither 0 nor 1"));
                TRowPlan::CopyFixed(field.Kind, slot, at);
                at += field.Size;
                continue;
            }
            if (!fits(sizeof(quint32)))
                return 0;
            quint32 size;
            std::memcpy(&size, at, sizeof size);
            size = qFromLittleEndian(size);
            at += sizeof size;
            if (!fits(size) || size > static_cast<size_t>(roomEnd - bytes))
                return 0;
            std::memcpy(bytes, at, size);
            const quint32 place[2] = {qToLittleEndian(static_cast<quint32>(bytes - row)),
                                      qToLittleEndian(size)};
            std::memcpy(slot, place, sizeof place);
            bytes += size;
            at += size;
        }
        const bool ascii =
            plan.TextsOnly && IsAscii(std::string_view(row + fixedSize, bytes - row - fixedSize));
        if (!ascii && !CheckVariable(plan, row))
            return 0;
        const auto size = static_cast<quint32>(bytes - row);
        const quint32 little = qToLittleEndian(size);
        std::memcpy(row, &little, sizeof little);
        FPos = at - FBuffer.get();
        return size;
    }

private:
    // Decodes a row through `take`, which hands out the next bytes or none: false when it did.
    template<typename TTake>
    static bool DecodeRow(const TRowLayout &layout, std::vector<char> &out, TTake take)
    {
        layout.Begin(out);
        const quint32 nullBytes = layout.NullMapSize();
        const char *const nulls = take(nullBytes);
        if (!nulls)
            return false;
        char *const map = out.data() + TRowLayout::NullMapOffset;
        for (quint32 i = 0; i < nullBytes; ++i)
            map[i] = static_cast<char>(map[i] & nulls[i]);
        for (int i = 0; i < layout.FieldCount(); ++i) {
            if (TRowLayout::IsNull(out.data(), i))
                continue;
            const TRowLayout::TSlot &slot = layout.Slot(i);
            if (slot.Size > 0) {
                const char *const at = take(slot.Size);
                if (!at)
                    return false;
                if (slot.Type == ftBoolean && static_cast<quint8>(*at) > 1)
                    Fail(QStringLiteral("a Boolean value is neither 0 nor 1"));
                std::memcpy(out.data() + slot.Offset, at, slot.Size);
                continue;
            }
            const char *const length = take(sizeof(quint32));
            if (!length)
                return false;
            quint32 size;
            std::memcpy(&size, length, sizeof size);
            size = qFromLittleEndian(size);
            const char *const at = take(size);
            if (!at)
                return false;
            PutVariable(slot, std::string_view(at, size), out);
        }
        TRowLayout::Finish(out);
        return true;
    }
    // Appends a text, decimal or blob to the row and points its slot at it.
    static void PutVariable(const TRowLayout::TSlot &slot, std::string_view bytes,
                            std::vector<char> &out)
    {
        QByteArray repaired;
        if (slot.Type == ftBCD || slot.Type == ftFMTBcd)
            CheckDecimal(bytes);
        else if (slot.Type != ftBlob && !IsAscii(bytes) && !IsValidUtf8(bytes)) {
            repaired = QString::fromUtf8(bytes.data(), std::ssize(bytes)).toUtf8();
            bytes = std::string_view(repaired.constData(), static_cast<size_t>(repaired.size()));
        }
        const auto start = static_cast<quint32>(out.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
        const quint32 place[2] = {qToLittleEndian(start),
                                  qToLittleEndian(static_cast<quint32>(bytes.size()))};
        std::memcpy(out.data() + slot.Offset, place, sizeof place);
    }

    // Checks the texts and decimals of a row decoded in place one by one: false when a text
    // needs repair, which GetRow does.
    static bool CheckVariable(const TRowPlan &plan, const char *row)
    {
        for (int i = 0; i < static_cast<int>(plan.Fields.size()); ++i) {
            const TRowPlan::TKind kind = plan.Fields[static_cast<size_t>(i)].Kind;
            if (TRowLayout::IsNull(row, i) ||
                (kind != TRowPlan::kText && kind != TRowPlan::kDecimal))
                continue;
            const std::string_view bytes = plan.Layout.Bytes(row, i);
            if (kind == TRowPlan::kDecimal)
                CheckDecimal(bytes);
            else if (!IsAscii(bytes) && !IsValidUtf8(bytes))
                return false;
        }
        return true;
    }
    static void CheckDecimal(std::string_view bytes)
    {
        TBcd number;
        if (!TBcd::TryParse(QString::fromUtf8(bytes.data(), std::ssize(bytes)), number))
            Fail(QStringLiteral("a decimal value is not a number"));
    }

    static constexpr qsizetype BlockSize = qsizetype(1) << 20;

    // Makes the next `count` bytes readable at FPos.
    [[gnu::noinline]] void Fetch(qint64 count)
    {
        if (count < 0 || count > Remaining())
            Fail(QStringLiteral("the file is truncated"));
        Refill(static_cast<qsizetype>(count));
    }
    // Moves the bytes not yet taken to the front and fills the block behind them, growing
    // it when a single value needs more (a large blob).
    void Refill(qsizetype count)
    {
        const qsizetype kept = FEnd - FPos;
        if (count > FCapacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(count));
            std::memcpy(larger.get(), FBuffer.get() + FPos, static_cast<size_t>(kept));
            FBuffer = std::move(larger);
            FCapacity = count;
        } else {
            std::memmove(FBuffer.get(), FBuffer.get() + FPos, static_cast<size_t>(kept));
        }
        const auto wanted = static_cast<qsizetype>(std::min<qint64>(FCapacity - kept, FUnread));
        char *const into = FBuffer.get() + kept;
        qsizetype got = 0;
        while (got < wanted) {
            const qint64 read = FDevice.read(into + got, wanted - got);
            if (read <= 0)
                Fail(QStringLiteral("the file is truncated"));
            got += static_cast<qsizetype>(read);
        }
        FCrc = UpdateChecksum(FCrc, into, got);
        FUnread -= got;
        FPos = 0;
        FEnd = kept + got;
    }

    QIODevice &FDevice;
    qint64 FUnread;
    std::unique_ptr<char[]> FBuffer;
    qsizetype FCapacity;
    qsizetype FPos = 0;
    qsizetype FEnd = 0;
    quint32 FCrc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
};

void DecodeBody(Reader &reader, TRowReceiver &receiver)
{
    reader.Take(sizeof Magic);
    reader.Get<quint16>(); // version, checked by the caller
    const quint16 flags = reader.Get<quint16>();
    auto structure = std::make_unique<TStructure>();
    structure->HasChangeLog = (flags & FlagChangeLog) != 0;

    const quint32 fieldCount = reader.Get<quint32>();
    if (fieldCount > MaxFields)
        Fail(QStringLiteral("the field count %1 is out of range").arg(fieldCount));
    std::vector<TFieldType> types;
    for (quint32 i = 0; i < fieldCount; ++i) {
        TFieldDef def;
        def.Name = reader.GetText();
        const quint8 type = reader.Get<quint8>();
        if (type == ftUnknown || type >= FieldTypeCount)
            Fail(QStringLiteral("field '%1' has the unknown type %2").arg(def.Name).arg(type));
        def.DataType = static_cast<TFieldType>(type);
        const quint32 fieldSize = reader.Get<quint32>();
        if (fieldSize > 1u << 30)
            Fail(QStringLiteral("field '%1' has the size %2").arg(def.Name).arg(fieldSize));
        def.Size = static_cast<int>(fieldSize);
        def.Precision = reader.Get<quint16>();
        def.Attributes = TFieldAttributes(reader.Get<quint8>() &
                                          (faRequired | faReadonly | faHiddenCol | faInternalCalc));
        structure->FieldDefs.AddFieldDef(def);
        types.push_back(def.DataType);
    }

    const quint32 indexCount = reader.Get<quint32>();
    if (indexCount > MaxIndexes)
        Fail(QStringLiteral("the index count %1 is out of range").arg(indexCount));
    for (quint32 i = 0; i < indexCount; ++i) {
        const QString name = reader.GetText();
        const QString fields = reader.GetText();
        const QString descFields = reader.GetText();
        const QString caseInsFields = reader.GetText();
        const TIndexOptions options(static_cast<int>(reader.Get<quint32>() & 0x3f));
        for (const QString &field :
             SplitFieldNames(fields + u';' + descFields + u';' + caseInsFields)) {
            if (structure->FieldDefs.IndexOf(field) < 0)
                Fail(QStringLiteral("index '%1' names the missing field '%2'").arg(name, field));
        }
        structure->IndexDefs.Add(name, fields, options, descFields, caseInsFields);
    }

    const quint64 rowCount = reader.Get<quint64>();
    const qsizetype minimumRowSize =
        (static_cast<qsizetype>(fieldCount) + 7) / 8 + (structure->HasChangeLog ? 1 : 0);
    // A table without fields holds no rows: a row of it would take no bytes at all.
    if (minimumRowSize == 0 ? rowCount != 0
                            : rowCount > static_cast<quint64>(reader.Remaining() / minimumRowSize))
        Fail(QStringLiteral("the row count %1 does not fit the file").arg(rowCount));
    structure->RowCount = rowCount;
    receiver.Begin(*structure);
    const TRowLayout layout(types);
    const TRowPlan plan(layout);
    std::vector<char> values;
    std::vector<char> original;
    for (quint64 i = 0; i < rowCount; ++i) {
        TUpdateStatus status = usUnmodified;
        if (structure->HasChangeLog) {
            const quint8 code = reader.Get<quint8>();
            if (code > usDeleted)
                Fail(QStringLiteral("row %1 has the unknown status %2").arg(i + 1).arg(code));
            status = static_cast<TUpdateStatus>(code);
        }
        const quint32 size = reader.GetRowInPlace(plan, receiver.Room());
        if (size == 0)
            reader.GetRow(layout, values);
        if (status == usModified)
            reader.GetRow(layout, original);
        const std::vector<char> *const modified = status == usModified ? &original : nullptr;
        if (size != 0)
            receiver.RowInRoom(size, status, modified);
        else
            receiver.Row(status, values, modified);
    }
    if (reader.Remaining() != 0)
        Fail(QStringLiteral("%1 bytes follow the last row").arg(reader.Remaining()));
}

void CheckHeader(const QByteArray &bytes)
{
    constexpr qsizetype headerSize = sizeof Magic + 2;
    if (bytes.size() < headerSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        Fail(QStringLiteral("it is not a memory table file"));
    quint16 version;
    std::memcpy(&version, bytes.constData() + sizeof Magic, sizeof version);
    version = qFromLittleEndian(version);
    if (version > Version)
        Fail(QStringLiteral(
                 "it was written in format version %1; this program reads up to version %2")
                 .arg(version)
                 .arg(Version));
    if (version == 0)
        Fail(QStringLiteral("its format version 0 is not valid"));
}

#if defined(__x86_64__)
#define KX_FOLDED_CRC 1
// The checksum over whole 16-byte lines by folding them with carry-less multiplication,
// several times as fast as zlib's tables: a large file is checksummed once as it is read and
// once as it is written. `state` is the running remainder, not inverted; `size` is a multiple
// of 16, at least 64. The constants are powers of x modulo the polynomial, bit-reflected.
#define KX_CLMUL [[gnu::target("pclmul,sse4.1")]]

KX_CLMUL __m128i LoadLine(const char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// `x` moved on by the distance its constants stand for, added to `next`.
KX_CLMUL __m128i Fold(__m128i x, __m128i constants, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                                       _mm_clmulepi64_si128(x, constants, 0x11)),
                         next);
}

KX_CLMUL quint32 FoldedCrc(quint32 state, const char *data, qsizetype size)
{
    // x^(512+32) and x^(512-32): four lines ahead; x^(128+32) and x^(128-32): one line ahead.
    const __m128i byFour = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i byOne = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_xor_si128(LoadLine(data), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = LoadLine(data + 16);
    __m128i x2 = LoadLine(data + 32);
    __m128i x3 = LoadLine(data + 48);
    for (data += 64, size -= 64; size >= 64; data += 64, size -= 64) {
        x0 = Fold(x0, byFour, LoadLine(data));
        x1 = Fold(x1, byFour, LoadLine(data + 16));
        x2 = Fold(x2, byFour, LoadLine(data + 32));
        x3 = Fold(x3, byFour, LoadLine(data + 48));
    }
    x0 = Fold(x0, byOne, x1);
    x0 = Fold(x0, byOne, x2);
    x0 = Fold(x0, byOne, x3);
    for (; size >= 16; data += 16, size -= 16)
        x0 = Fold(x0, byOne, LoadLine(data));
    // 128 bits to 64, 64 to 32, then Barrett's reduction by the polynomial and its inverse.
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(x0, byOne, 0x10), _mm_srli_si128(x0, 8));
    const __m128i by32 = _mm_set_epi64x(0, 0x163cd6124);
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x0, low32), by32, 0x00),
                       _mm_srli_si128(x0, 4));
    const __m128i polynomial = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x0, low32), polynomial, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), polynomial, 0x00);
    return static_cast<quint32>(_mm_extract_epi32(_mm_xor_si128(x0, quotient), 1));
}

bool CanFoldCrc()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

} // namespace

quint32 UpdateChecksum(quint32 checksum, const char *data, qsizetype size)
{
#ifdef KX_FOLDED_CRC
    if (size >= 64 && CanFoldCrc()) {
        const qsizetype lines = size & ~qsizetype(15);
        checksum = ~FoldedCrc(~checksum, data, lines);
        data += lines;
        size -= lines;
    }
#endif
    uLong crc = checksum;
    while (size > 0) {
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<quint32>(crc);
}

quint32 Checksum(const char *data, qsizetype size)
{
    return UpdateChecksum(static_cast<quint32>(crc32(0L, Z_NULL, 0)), data, size);
}

std::vector<TFieldType> FieldTypes(const TFieldDefs &fieldDefs)
{
    std::vector<TFieldType> types;
    for (int i = 0; i < fieldDefs.Count(); ++i)
        types.push_back(fieldDefs[i].DataType);
    return types;
}

void Encode(const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs, const TRowLayout &layout,
            quint64 rowCount, const TRowSource &rows, bool withChangeLog, const TByteSink &write)
{
    Writer writer(write);
    writer.PutRaw(Magic, sizeof Magic);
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
    writer.Put(rowCount);
    quint64 written = 0;
    const TRowPlan plan(layout);
    rows([&](const TRowRef &row) {
        if (withChangeLog)
            writer.Put(static_cast<quint8>(row.Status));
        writer.PutRow(plan, row.Values);
        if (withChangeLog && row.Status == usModified)
            writer.PutRow(plan, row.Original ? row.Original : row.Values);
        ++written;
    });
    // The count leads the rows in the file: a source that disagreed with it would write a file
    // that no reader accepts.
    if (written != rowCount)
        throw EDatabaseError(QStringLiteral("%1 rows were written where %2 were announced")
                                 .arg(written)
                                 .arg(rowCount));
    writer.Finish();
}

void Decode(QIODevice &device, TRowReceiver &receiver)
{
    CheckHeader(device.peek(sizeof Magic + 2));
    const qint64 size = device.size() - device.pos();
    constexpr qint64 trailerSize = 4;
    if (size < static_cast<qint64>(sizeof Magic) + 8)
        Fail(QStringLiteral("the file is truncated"));
    Reader reader(device, size - trailerSize);
    const auto checksumMatches = [&] {
        quint32 stored;
        if (device.read(reinterpret_cast<char *>(&stored), trailerSize) != trailerSize)
            return false;
        return qFromLittleEndian(stored) == reader.Checksum();
    };
    // The checksum is known only once every byte is read: a damaged file that fails to
    // decode earlier is still reported as damaged rather than by the value it broke.
    try {
        DecodeBody(reader, receiver);
    } catch (const EDatabaseError &) {
        reader.SkipRest();
        if (!checksumMatches())
            Fail(QStringLiteral("the file is damaged or truncated (checksum mismatch)"));
        throw;
    }
    if (!checksumMatches())
        Fail(QStringLiteral("the file is damaged or truncated (checksum mismatch)"));
}

} // namespace MemTableStorage
