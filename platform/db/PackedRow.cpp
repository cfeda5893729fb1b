/*
 * Packs a row's values into one block of bytes, reads them back, and compares rows without
 * unpacking them whole. A row starts as a copy of a blank image with every null bit set; each
 * write stores its value and clears that field's bit, and a last step records the block's size.
 * Values of fixed size sit in their slots, while texts, decimals and blobs are appended at the end
 * and their slots tell where. The typed readers and the comparisons do not look at the null bits,
 * so the caller tests them first. Comparing, sort prefixes and key matching work on the UTF-8
 * bytes and turn to QString only where bytes cannot give its order.
 */
#include "platform/db/PackedRow.h"

#include "platform/db/Bcd.h"
#include "platform/db/ValueCompare.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Copies the bytes instead of casting the pointer because slots are not aligned: with one to eight
// fields the first slot starts at offset 5.
template<typename T>
T Load(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

template<typename T>
void Store(char *at, T value)
{
    const T little = qToLittleEndian(value);
    std::memcpy(at, &little, sizeof little);
}

// Must agree with the widths that PutInteger, PutDouble, Integer and Double use for each type. A 0
// marks a value kept after the slots; its slot still takes 8 bytes, for an offset and a length.
quint32 SlotSize(TFieldType type)
{
    switch (type) {
    case ftSmallint:
        return 2;
    case ftInteger:
        return 4;
    case ftLargeint:
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return 8;
    case ftByte:
    case ftBoolean:
        return 1;
    default:
        return 0;
    }
}

// Narrows and checks in a single pass, so an ASCII text needs no temporary QByteArray.
void AppendUtf8(const QString &text, std::vector<char> &out)
{
    // Most texts are ASCII: narrow them in place and convert only those that are not.
    const qsizetype size = text.size();
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(size));
    const ushort *const chars = text.utf16();
    // Collects the bits of all the characters: it stays below 0x80 only if each of them does.
    ushort wide = 0;
    for (qsizetype i = 0; i < size; ++i) {
        wide |= chars[i];
        out[at + static_cast<size_t>(i)] = static_cast<char>(chars[i]);
    }
    if (wide < 0x80)
        return;
    // The narrowed bytes lost their upper halves, so they are cut off again before the real
    // conversion is appended.
    out.resize(at);
    const QByteArray utf8 = text.toUtf8();
    out.insert(out.end(), utf8.constBegin(), utf8.constEnd());
}

// Folds to lower case, which matters for the characters between the two alphabets: '_' (0x5F)
// sorts before both 'A' and 'a'. Bytes of multi-byte characters pass unchanged.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int CompareBytes(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    // Empty views may hold a null pointer, which memcmp must not be given even for a length of 0.
    const int result = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (result != 0)
        return result < 0 ? -1 : 1;
    // With the shared part equal, the shorter one comes first.
    return Sign(a.size(), b.size());
}

// Decimals are stored as text but must be ordered as numbers: by their bytes "10" would come
// before "9".
TBcd BcdOf(std::string_view text)
{
    TBcd number;
    TBcd::TryParse(FromUtf8(text), number);
    return number;
}

} // namespace

// Without regard to case, ASCII is compared directly up to the first difference or the first
// non-ASCII byte. With case, the first differing byte decides, apart from the surrogate
// correction.
int CompareUtf8(std::string_view a, std::string_view b, bool caseInsensitive)
{
    const size_t common = std::min(a.size(), b.size());
    if (!caseInsensitive) {
        // Keys of an index often share a long prefix: it is passed eight bytes at a time.
        size_t at = 0;
        while (at + sizeof(quint64) <= common) {
            // The words are tested only for equality, so the machine's byte order does not matter.
            // The byte loop below then finds the exact place: of 19 equal bytes the words pass 16
            // and the loop the other three.
            quint64 x = 0;
            quint64 y = 0;
            std::memcpy(&x, a.data() + at, sizeof x);
            std::memcpy(&y, b.data() + at, sizeof y);
            if (x != y)
                break;
            at += sizeof(quint64);
        }
        while (at < common && a[at] == b[at])
            ++at;
        if (at == common)
            return Sign(a.size(), b.size());
        // Plain char may be signed, which would put every non-ASCII byte before the ASCII ones.
        const auto x = static_cast<uchar>(a[at]);
        const auto y = static_cast<uchar>(b[at]);
        // UTF-16 puts characters beyond U+FFFF (lead bytes F0 to F4) as surrogates before
        // U+E000 to U+FFFF (lead bytes EE and EF); UTF-8 puts them after.
        if (x >= 0xF0 && (y == 0xEE || y == 0xEF))
            return -1;
        if (y >= 0xF0 && (x == 0xEE || x == 0xEF))
            return 1;
        return x < y ? -1 : 1;
    }
    for (size_t i = 0; i < common; ++i) {
        // Case rules beyond ASCII need whole characters, so both texts are compared again from
        // their start by QString.
        if ((a[i] | b[i]) & 0x80)
            return Sign(QString::compare(FromUtf8(a), FromUtf8(b), Qt::CaseInsensitive), 0);
        const char x = FoldAscii(a[i]);
        const char y = FoldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

bool IsValidUtf8(std::string_view text)
{
    if (IsAscii(text))
        return true;
    // Decoding replaces malformed sequences, so such a text does not come back byte for byte.
    const QByteArray again = FromUtf8(text).toUtf8();
    return std::string_view(again.constData(), static_cast<size_t>(again.size())) == text;
}

// Lays the slots out one after another behind the size and the null map. For ftSmallint, a text
// and ftInteger the map takes one byte, the slots start at 5, 7 and 15, and the fixed part is 19
// bytes long. Layouts of the same types therefore have the same offsets, which lets Compare read
// rows packed by either.
TRowLayout::TRowLayout(const std::vector<TFieldType> &types)
{
    FSlots.resize(types.size());
    quint32 offset = NullMapOffset + static_cast<quint32>((types.size() + 7) / 8);
    for (size_t i = 0; i < types.size(); ++i) {
        const quint32 size = SlotSize(types[i]);
        FSlots[i] = {types[i], offset, size};
        offset += size ? size : 8;
    }
    FFixedSize = offset;
    // Every field null; the bits after the last field stay clear, as the file has them.
    FBlank.assign(FFixedSize, '\0');
    for (size_t i = 0; i < FSlots.size(); ++i)
        FBlank[NullMapOffset + i / 8] =
            static_cast<char>(FBlank[NullMapOffset + i / 8] | (1 << (i % 8)));
}

// Holds only after Finish; until then the block carries the blank image's 0.
quint32 TRowLayout::SizeOf(const char *row)
{
    return Load<quint32>(row);
}

// Copying the blank image sets every null bit at once, and a vector used again for the next row
// can keep its capacity.
void TRowLayout::Begin(std::vector<char> &out) const
{
    out.assign(FBlank.begin(), FBlank.end());
}

// Has to come after the last Put call, since every text, decimal or blob makes the block longer.
void TRowLayout::Finish(std::vector<char> &out)
{
    Store(out.data(), static_cast<quint32>(out.size()));
}

// Field 10, for example, is bit 2 of the map's second byte, at offset 5 of the block.
void TRowLayout::MarkNotNull(std::vector<char> &out, int field)
{
    const size_t at = NullMapOffset + static_cast<size_t>(field) / 8;
    out[at] = static_cast<char>(out[at] & ~(1 << (field % 8)));
}

// The caller passes a value that fits the field, as the casts to the smaller integer types keep
// only the low bits.
void TRowLayout::PutInteger(std::vector<char> &out, int field, qint64 value) const
{
    const TSlot &slot = Slot(field);
    char *const at = out.data() + slot.Offset;
    switch (slot.Type) {
    case ftSmallint:
        Store(at, static_cast<qint16>(value));
        break;
    case ftInteger:
        Store(at, static_cast<qint32>(value));
        break;
    case ftLargeint:
        Store(at, value);
        break;
    case ftByte:
        Store(at, static_cast<quint8>(value));
        break;
    case ftBoolean:
        Store(at, static_cast<quint8>(value != 0 ? 1 : 0));
        break;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        // PutDouble and PutBytes clear the null bit themselves, hence the return instead of a
        // break.
        PutDouble(out, field, static_cast<double>(value));
        return;
    default: {
        const QByteArray text = QByteArray::number(value);
        PutBytes(out, field, std::string_view(text.constData(), static_cast<size_t>(text.size())));
        return;
    }
    }
    MarkNotNull(out, field);
}

// This method and PutInteger hand values to each other without looping: PutInteger passes on only
// the types stored here as doubles, and this one only those with an integer or Boolean slot.
void TRowLayout::PutDouble(std::vector<char> &out, int field, double value) const
{
    const TSlot &slot = Slot(field);
    switch (slot.Type) {
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        quint64 bits;
        // The bits travel as an integer so that the byte order is handled as for the other
        // numbers.
        std::memcpy(&bits, &value, sizeof bits);
        Store(out.data() + slot.Offset, bits);
        MarkNotNull(out, field);
        return;
    }
    case ftBCD:
    case ftFMTBcd: {
        const QByteArray text = TBcd::FromDouble(value).ToString().toUtf8();
        PutBytes(out, field, std::string_view(text.constData(), static_cast<size_t>(text.size())));
        return;
    }
    default:
        // A slot with a size that is not a double is an integer or a Boolean: 2.5 is stored as 3
        // in an ftInteger field.
        if (slot.Size > 0) {
            PutInteger(out, field, qRound64(value));
            return;
        }
        // Seventeen significant digits are enough for any finite double to be read back as the
        // same number.
        const QByteArray text = QByteArray::number(value, 'g', 17);
        PutBytes(out, field, std::string_view(text.constData(), static_cast<size_t>(text.size())));
        return;
    }
}

// The bytes must not lie inside `out` itself, since appending may move its storage while they are
// being copied.
void TRowLayout::PutBytes(std::vector<char> &out, int field, std::string_view bytes) const
{
    const auto start = static_cast<quint32>(out.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    PutVarSlot(out, field, start);
}

void TRowLayout::PutText(std::vector<char> &out, int field, const QString &text) const
{
    const auto start = static_cast<quint32>(out.size());
    AppendUtf8(text, out);
    PutVarSlot(out, field, start);
}

// Called once the bytes are appended, as the length is what `out` gained since `start`. A first
// text "abc" behind a fixed part of 19 bytes gives offset 19 and length 3. An empty text gets
// length 0 but is marked not null, so it stays distinct from a null.
void TRowLayout::PutVarSlot(std::vector<char> &out, int field, quint32 start) const
{
    const TSlot &slot = Slot(field);
    // `out` may have moved while it grew.
    Store(out.data() + slot.Offset, start);
    Store(out.data() + slot.Offset + 4, static_cast<quint32>(out.size()) - start);
    MarkNotNull(out, field);
}

void TRowLayout::Pack(const TRowValues &values, std::vector<char> &out) const
{
    Begin(out);
    // Values beyond the last field are ignored, and fields beyond the last value keep the null bit
    // set by Begin.
    const int count = static_cast<int>(std::min(values.size(), FSlots.size()));
    for (int i = 0; i < count; ++i)
        PutValue(out, i, values[static_cast<size_t>(i)]);
    Finish(out);
}

void TRowLayout::PutValue(std::vector<char> &out, int field, const QVariant &value) const
{
    // Relies on Begin having set the null bit; nothing is written.
    if (value.isNull())
        return;
    const TSlot &slot = FSlots[static_cast<size_t>(field)];
    switch (slot.Type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
        PutInteger(out, field, StoredInteger(value));
        return;
    case ftBoolean:
        PutInteger(out, field, value.toBool() ? 1 : 0);
        return;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        PutDouble(out, field, StoredDouble(value));
        return;
    default:
        break;
    }
    // Taken before any branch appends, so that PutVarSlot can work out the length. A value holding
    // a QString is read through a pointer; other kinds go through toString.
    const auto start = static_cast<quint32>(out.size());
    if (slot.Type == ftBlob) {
        const QByteArray bytes = value.toByteArray();
        out.insert(out.end(), bytes.constBegin(), bytes.constEnd());
    } else if (slot.Type == ftBCD || slot.Type == ftFMTBcd) {
        AppendUtf8(value.value<TBcd>().ToString(), out);
    } else if (const QString *const text = StoredText(value)) {
        AppendUtf8(*text, out);
    } else {
        AppendUtf8(value.toString(), out);
    }
    PutVarSlot(out, field, start);
}

// Small and large integers are widened with their sign, while the one-byte kinds in the default
// case read as 0 to 255. Only integer and Boolean fields may be asked for.
qint64 TRowLayout::Integer(const char *row, int field) const
{
    const TSlot &slot = Slot(field);
    const char *const at = row + slot.Offset;
    switch (slot.Type) {
    case ftSmallint:
        return Load<qint16>(at);
    case ftInteger:
        return Load<qint32>(at);
    case ftLargeint:
        return Load<qint64>(at);
    default:
        return Load<quint8>(at);
    }
}

double TRowLayout::Double(const char *row, int field) const
{
    const quint64 bits = Load<quint64>(row + Slot(field).Offset);
    double real;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

// The variant's type follows the field's: int for the small integers, qlonglong for ftLargeint,
// and a double for dates and times too. Texts and blobs are copied, so the result may outlive the
// row.
QVariant TRowLayout::Value(const char *row, int field) const
{
    if (IsNull(row, field))
        return {};
    switch (Type(field)) {
    case ftSmallint:
    case ftInteger:
    case ftByte:
        return static_cast<int>(Integer(row, field));
    case ftLargeint:
        return static_cast<qlonglong>(Integer(row, field));
    case ftBoolean:
        return Integer(row, field) != 0;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return Double(row, field);
    case ftBCD:
    case ftFMTBcd:
        return QVariant::fromValue(BcdOf(Bytes(row, field)));
    case ftBlob: {
        const std::string_view bytes = Bytes(row, field);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    default:
        return FromUtf8(Bytes(row, field));
    }
}

TRowValues TRowLayout::Values(const char *row) const
{
    TRowValues values(FSlots.size());
    for (int i = 0; i < FieldCount(); ++i)
        values[static_cast<size_t>(i)] = Value(row, i);
    return values;
}

// Nulls must be handled before the call: a null field's slot is all zeros and would order as 0 or
// as an empty text. Case matters to texts alone.
int TRowLayout::Compare(const char *a, const char *b, int field, bool caseInsensitive) const
{
    switch (Type(field)) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftBoolean:
        return Sign(Integer(a, field), Integer(b, field));
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return Sign(Double(a, field), Double(b, field));
    case ftBCD:
    case ftFMTBcd:
        return CompareBcd(BcdOf(Bytes(a, field)), BcdOf(Bytes(b, field)));
    case ftBlob:
        return CompareBytes(Bytes(a, field), Bytes(b, field));
    default:
        return CompareUtf8(Bytes(a, field), Bytes(b, field), caseInsensitive);
    }
}

// An equal prefix decides nothing; the caller then needs Compare.
size_t TRowLayout::SortPrefix(const char *row, int field, bool caseInsensitive, unsigned char *out,
                              size_t capacity) const
{
    switch (Type(field)) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftBoolean: {
        if (capacity < sizeof(quint64))
            return 0;
        // Big-endian with the sign bit flipped: the bytes order as the numbers do.
        const quint64 value = static_cast<quint64>(Integer(row, field)) ^ (quint64(1) << 63);
        // -1 becomes 7F followed by seven FF bytes and 0 becomes 80 followed by seven 00 bytes, so
        // -1 sorts first.
        for (size_t i = 0; i < sizeof(quint64); ++i)
            out[i] = static_cast<unsigned char>(value >> (8 * (sizeof(quint64) - 1 - i)));
        return sizeof(quint64);
    }
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftBCD:
    case ftFMTBcd:
    case ftBlob:
        // No prefix for these kinds, which leaves their order to Compare.
        return 0;
    default:
        break;
    }
    const std::string_view text = Bytes(row, field);
    size_t size = 0;
    // An ASCII text's bytes are its prefix as they are.
    const size_t whole = std::min(capacity, text.size());
    if (!caseInsensitive && IsAscii(text.substr(0, whole))) {
        std::memcpy(out, text.data(), whole);
        size = whole;
    }
    // After the ASCII copy this loop has nothing left to do; otherwise it starts at the first
    // byte.
    for (; size < capacity && size < text.size(); ++size) {
        auto c = static_cast<unsigned char>(text[size]);
        // Past these the byte order and the order of the characters part (see CompareUtf8).
        if (caseInsensitive ? c >= 0x80 : c >= 0xEE)
            return size;
        out[size] =
            caseInsensitive ? static_cast<unsigned char>(FoldAscii(static_cast<char>(c))) : c;
    }
    // "ab" with room for four bytes gives 61 62 00 and sorts before "abc" at the third byte. A
    // text that fills the room gets no 0, because the prefix cannot tell whether it ends there.
    if (size < capacity) {
        out[size] = 0; // the end orders the text before any longer one
        return size + 1;
    }
    return size;
}

bool TRowLayout::Matches(const char *row, const char *key, int field, bool caseInsensitive,
                         bool partial) const
{
    // Only texts can match in part; other kinds must be equal whatever `partial` says.
    if (!IsStringType(Type(field)))
        return Compare(row, key, field, false) == 0;
    std::string_view text = Bytes(row, field);
    const std::string_view wanted = Bytes(key, field);
    if (!caseInsensitive)
        return partial ? text.starts_with(wanted) : text == wanted;
    // The two cases of a letter may differ in their number of UTF-8 bytes, so beyond ASCII a start
    // cannot be cut off by byte count.
    if (!IsAscii(text) || !IsAscii(wanted)) {
        const QString a = FromUtf8(text);
        const QString b = FromUtf8(wanted);
        return partial ? a.startsWith(b, Qt::CaseInsensitive)
                       : a.compare(b, Qt::CaseInsensitive) == 0;
    }
    // In ASCII a byte is a character: "Smithson" is cut to "Smith" to be compared with the wanted
    // "SMITH".
    if (partial && text.size() > wanted.size())
        text = text.substr(0, wanted.size());
    return text.size() == wanted.size() && CompareUtf8(text, wanted, true) == 0;
}
