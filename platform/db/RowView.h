#pragma once
// The rows one memory table cursor shows, in its order. They are kept in chunks of a few
// hundred, each knowing the position of its first row: a row goes in or out of the middle of
// a large table by moving the entries of one chunk and renumbering the chunks after it,
// instead of moving every entry behind it, and positions are still found without a walk.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

struct TMemRow;

// The leading bytes of a row's first sort value, laid out so that where two prefixes differ
// within the bytes both hold as ordered (Valid), the rows compare as those bytes do: a search
// decides most steps on them without reading the rows.
struct TSortPrefix
{
    static constexpr size_t Capacity = 31;
    unsigned char Valid = 0;
    unsigned char Bytes[Capacity] = {};
};

// -1 or 1 as the prefixes order their rows (ascending), 0 when they cannot tell within
// their first `limit` bytes.
inline int ComparePrefixes(const TSortPrefix &a, const TSortPrefix &b,
                           size_t limit = TSortPrefix::Capacity)
{
    const int result = std::memcmp(a.Bytes, b.Bytes, std::min<size_t>({a.Valid, b.Valid, limit}));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

class TRowView
{
public:
    size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    TMemRow *At(size_t position) const
    {
        const TChunk &chunk = FChunks[ChunkOf(position)];
        return chunk.Rows[position - chunk.Start];
    }
    TMemRow *Back() const { return FChunks.back().Rows.back(); }

    void Clear();
    // Takes rows already in order.
    void Assign(const std::vector<TMemRow *> &rows);
    // Adds a row behind the last: a view built in order this way needs no list of its rows
    // beforehand.
    void PushBack(TMemRow *row)
    {
        if (FChunks.empty() || FChunks.back().Rows.size() >= ChunkSize) {
            StartChunk(row, ChunkSize);
        } else {
            FChunks.back().Rows.push_back(row);
            if (FChunks.back().KeyState != ksUnknown)
                ForgetKeys(FChunks.back());
        }
        ++FSize;
    }
    void Insert(size_t position, TMemRow *row);
    void Erase(size_t position);

    // How the prefix of a row is found; each chunk keeps its first row's, so that a search
    // through the chunks reads no row where the prefixes decide. None: no prefixes. Rows
    // already held get theirs as the view is filled again.
    using TPrefixOf = std::function<void(const TMemRow *row, TSortPrefix &prefix)>;
    void SetPrefixOf(TPrefixOf prefixOf);
    const TPrefixOf &PrefixOf() const { return FPrefixOf; }

    // The first position whose row is not `before` the sought one; `before` must hold for
    // a leading run of the rows and for none after it.
    template<typename TBefore>
    size_t PartitionPoint(TBefore &&before) const
    {
        return PartitionPoint(nullptr, false, before);
    }
    // The same, for a sought row whose prefix is `key` (none: unknown); `descending` when the
    // first sort value orders the rows from the highest.
    template<typename TBefore>
    size_t PartitionPoint(const TSortPrefix *key, bool descending, TBefore &&before) const
    {
        // The last chunk whose first row comes before, then the point within it.
        size_t next = 0;
        if (key && FPrefixOf) {
            next = static_cast<size_t>(
                std::partition_point(FChunks.begin(), FChunks.end(),
                                     [&](const TChunk &chunk) {
                                         const int result =
                                             ComparePrefixes(chunk.FirstPrefix, *key);
                                         if (result != 0)
                                             return descending ? result > 0 : result < 0;
                                         return before(chunk.First);
                                     }) -
                FChunks.begin());
        } else {
            next = Search(
                FChunks.size(), [&](size_t i) { return FChunks[i].First; }, before);
        }
        if (next == 0)
            return 0;
        const TChunk &chunk = FChunks[next - 1];
        const std::vector<TMemRow *> &rows = chunk.Rows;
        if (key && rows.size() > 1 && HasKeys(chunk) && key->Valid >= chunk.Shared) {
            const int head = ComparePrefixes(chunk.Common, *key, chunk.Shared);
            if (head != 0 && (head < 0) != descending)
                return chunk.Start + rows.size(); // every row comes before
            if (head == 0) {
                const unsigned char *const sought = key->Bytes + chunk.Shared;
                const size_t soughtValid =
                    std::min<size_t>(TRowKey::Capacity, key->Valid - chunk.Shared);
                const auto rowBefore = [&](size_t i) {
                    const TRowKey &rowKey = chunk.Keys[i];
                    const size_t valid = std::min<size_t>(rowKey.Valid, soughtValid);
                    const int result = valid ? std::memcmp(rowKey.Bytes, sought, valid) : 0;
                    if (result != 0)
                        return descending ? result > 0 : result < 0;
                    return before(rows[i]);
                };
                // The first row comes before, as the search through the chunks found.
                size_t first = 1;
                size_t count = rows.size() - 1;
                while (count > 0) {
                    const size_t step = count / 2;
                    if (rowBefore(first + step)) {
                        first += step + 1;
                        count -= step + 1;
                    } else {
                        count = step;
                    }
                }
                return chunk.Start + first;
            }
        }
        const size_t within =
            1 + Search(
                    rows.size() - 1, [&](size_t i) { return rows[i + 1]; }, before);
        return chunk.Start + within;
    }

private:
    // Chunks are split when they reach twice this size.
    static constexpr size_t ChunkSize = 256;
    // A row's sort prefix past the bytes every row of its chunk shares.
    struct TRowKey
    {
        static constexpr size_t Capacity = 7;
        unsigned char Valid = 0;
        unsigned char Bytes[Capacity] = {};
    };
    enum TKeyState : signed char { ksUnknown, ksKept, ksNone };
    struct TChunk
    {
        size_t Start = 0;
        // Rows.front(), kept beside Start: a search through the chunks then reaches each
        // chunk's first row without loading the chunk's row list.
        TMemRow *First = nullptr;
        TSortPrefix FirstPrefix; // First's, when the view has prefixes
        std::vector<TMemRow *> Rows;
        // The rows' keys side by side, made at the chunk's first search and kept through
        // its changes while every row shares the chunk's Common bytes: a search within the
        // chunk then decides most steps without reading a row (a cache miss each).
        mutable TKeyState KeyState = ksUnknown;
        mutable unsigned char Shared = 0;
        mutable TSortPrefix Common; // the first Shared bytes every row's prefix begins with
        mutable std::vector<TRowKey> Keys;
    };
    // Points the chunk at its first row after a change at its front.
    void SetFirst(TChunk &chunk) const;
    // Whether the chunk has its keys, making them when they are not known yet.
    bool HasKeys(const TChunk &chunk) const;
    // The key of `row` for the chunk, or none when it does not share the chunk's bytes.
    bool KeyOf(const TChunk &chunk, const TMemRow *row, TRowKey &key) const;
    // Keeps the chunk's keys right after a row went in at `at` (within the chunk).
    void KeyInserted(TChunk &chunk, size_t at) const;
    static void ForgetKeys(TChunk &chunk)
    {
        chunk.KeyState = ksUnknown;
        chunk.Keys.clear();
    }

    // std::partition_point over the rows row(0) .. row(count - 1). Each step's row is mostly
    // not in the cache yet: both rows the next step may look at are fetched ahead while the
    // current one is compared.
    template<typename TRowAt, typename TBefore>
    static size_t Search(size_t count, TRowAt &&rowAt, TBefore &&before)
    {
        size_t first = 0;
        while (count > 0) {
            const size_t step = count / 2;
            const size_t middle = first + step;
            if (step > 0)
                Prefetch(rowAt(first + step / 2));
            if (count - step - 1 > 0)
                Prefetch(rowAt(middle + 1 + (count - step - 1) / 2));
            if (before(rowAt(middle))) {
                first = middle + 1;
                count -= step + 1;
            } else {
                count = step;
            }
        }
        return first;
    }
    static void Prefetch(const TMemRow *row)
    {
        // The row's header, null map and first values lie in its first two cache lines.
        __builtin_prefetch(row);
        __builtin_prefetch(reinterpret_cast<const char *>(row) + 64);
    }

    // A chunk behind the last with room for `capacity` rows: a view built in order fills
    // its chunks and no more, and a chunk grows only where rows are inserted later.
    void StartChunk(TMemRow *first, size_t capacity);
    size_t ChunkOf(size_t position) const;
    void Renumber(size_t from);

    std::vector<TChunk> FChunks;
    TPrefixOf FPrefixOf;
    size_t FSize = 0;
    // The chunk of the last positional access: a walk through the rows finds the next one
    // there or in the chunk after it.
    mutable size_t FLastChunk = 0;
};
