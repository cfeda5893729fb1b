#pragma once
// The values of one memory table row packed into a single block of bytes:
//
//   4 bytes    size of the whole block
//   ceil(F/8)  null map (bit i of byte i / 8 set: field i is null)
//   slots      one per field at a fixed offset: integers, floats, dates and Booleans in place,
//              little-endian, in the sizes the table file uses; texts, decimals and blobs as
//              a 4-byte offset from the start of the block and a 4-byte length
//   bytes      the texts (UTF-8), decimals (their text) and blobs those slots point to
//
// A row thus costs its values and little more, one allocation, and the file codec copies
// values between a file and a row without going through QVariant or QString.

#include "platform/db/DBTypes.h"

#include <QtEndian>

#include <cstring>
#include <string_view>
#include <vector>

class TRowLayout
{
public:
    struct TSlot
    {
        TFieldType Type = ftUnknown;
        quint32 Offset = 0;
        quint32 Size = 0; // bytes in the slot; 0 for values kept after the slots
    };

    TRowLayout() = default;
    explicit TRowLayout(const std::vector<TFieldType> &types);

    int FieldCount() const { return static_cast<int>(FSlots.size()); }
    const TSlot &Slot(int field) const { return FSlots[static_cast<size_t>(field)]; }
    TFieldType Type(int field) const { return Slot(field).Type; }
    // Bytes before the variable part: size, null map and slots.
    quint32 FixedSize() const { return FFixedSize; }
    quint32 NullMapSize() const { return static_cast<quint32>((FSlots.size() + 7) / 8); }
    static constexpr quint32 NullMapOffset = 4;

    static quint32 SizeOf(const char *row);
    // Packs the values (in field order; missing ones are null) into `out`, replacing what it
    // held. Values of another type than the field's are converted as a save would.
    void Pack(const TRowValues &values, std::vector<char> &out) const;
    // Starts a packed row in `out` with every field null; the Put calls fill it, Finish
    // writes the size.
    void Begin(std::vector<char> &out) const;
    static void Finish(std::vector<char> &out);
    // Typed writes into a row begun with Begin; each marks the field not null and is made at
    // most once per field and row. A value goes where the field keeps it: an integer into a
    // float or date field becomes a double, a double into an integer field is rounded, and
    // either into a text or decimal field becomes its decimal text. Bytes go to the fields
    // kept after the slots (texts as UTF-8, decimals as their text, blobs as they are).
    void PutInteger(std::vector<char> &out, int field, qint64 value) const;
    void PutDouble(std::vector<char> &out, int field, double value) const;
    void PutBytes(std::vector<char> &out, int field, std::string_view bytes) const;
    // A text into a field kept after the slots, as UTF-8.
    void PutText(std::vector<char> &out, int field, const QString &text) const;
    // Any value, converted as Pack converts it; a null leaves the field null.
    void PutValue(std::vector<char> &out, int field, const QVariant &value) const;

    static bool IsNull(const char *row, int field)
    {
        return (row[NullMapOffset + field / 8] >> (field % 8)) & 1;
    }
    QVariant Value(const char *row, int field) const;
    TRowValues Values(const char *row) const;

    // The stored bytes of a text, decimal or blob field; inline, as every compare of an index
    // search reads two of them.
    std::string_view Bytes(const char *row, int field) const
    {
        quint32 place[2];
        std::memcpy(place, row + Slot(field).Offset, sizeof place);
        return {row + qFromLittleEndian(place[0]), qFromLittleEndian(place[1])};
    }
    qint64 Integer(const char *row, int field) const;
    double Double(const char *row, int field) const;

    // Orders one field of two rows (which may be packed by different layouts of the same
    // types), both not null: -1, 0 or 1, as CompareFieldValues orders the values.
    int Compare(const char *a, const char *b, int field, bool caseInsensitive) const;
    // Writes up to `capacity` leading bytes of the field (not null) such that where two rows'
    // bytes differ within what both hold, the first difference orders the fields as Compare
    // does; answers how many bytes hold (0 for kinds it does not lay out this way). Integers
    // are whole; a text stops before the first byte whose order may differ (a character from
    // U+E000 on, any non-ASCII one without regard to case) and ends with a 0 when it fits.
    size_t SortPrefix(const char *row, int field, bool caseInsensitive, unsigned char *out,
                      size_t capacity) const;
    // Whether the field of `row` equals that of `key`, or starts with it when partial (texts).
    bool Matches(const char *row, const char *key, int field, bool caseInsensitive,
                 bool partial) const;

private:
    static void MarkNotNull(std::vector<char> &out, int field);
    // Points the field's slot at the bytes from `start` to the end of `out`.
    void PutVarSlot(std::vector<char> &out, int field, quint32 start) const;

    std::vector<TSlot> FSlots;
    quint32 FFixedSize = 0;
    std::vector<char> FBlank; // the fixed part of a row with every field null
};

// Texts in the order QString::compare gives them (UTF-16 code units), read as UTF-8.
int CompareUtf8(std::string_view a, std::string_view b, bool caseInsensitive);
// Stored texts are valid UTF-8: a loaded text that is not becomes what QString makes of it.
bool IsValidUtf8(std::string_view text);
// Whether the text is plain ASCII, eight bytes at a time: a loaded file checks every text it
// holds, nearly all of them ASCII, and this answers them without a call.
inline bool IsAscii(std::string_view text)
{
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    const char *const data = text.data();
    const size_t size = text.size();
    quint64 seen = 0;
    if (size >= sizeof(quint64)) {
        // Whole words, the last one overlapping those before it.
        quint64 word;
        for (size_t at = 0; at + sizeof word < size; at += sizeof word) {
            std::memcpy(&word, data + at, sizeof word);
            seen |= word;
        }
        std::memcpy(&word, data + size - sizeof word, sizeof word);
        seen |= word;
    } else if (size >= sizeof(quint32)) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, data, sizeof first);
        std::memcpy(&last, data + size - sizeof last, sizeof last);
        seen = first | last;
    } else {
        for (size_t at = 0; at < size; ++at)
            seen |= static_cast<unsigned char>(data[at]);
    }
    return (seen & HighBits) == 0;
}
