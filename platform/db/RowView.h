#pragma once
// The rows one memory table cursor shows, in its order. They are kept in chunks of a few
// hundred, each knowing the position of its first row: a row goes in or out of the middle of
// a large table by moving the entries of one chunk and renumbering the chunks after it,
// instead of moving every entry behind it, and positions are still found without a walk.

#include <algorithm>
#include <cstddef>
#include <vector>

struct TMemRow;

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
    void Insert(size_t position, TMemRow *row);
    void Erase(size_t position);

    // The first position whose row is not `before` the sought one; `before` must hold for
    // a leading run of the rows and for none after it.
    template<typename TBefore>
    size_t PartitionPoint(TBefore &&before) const
    {
        // The last chunk whose first row comes before, then the point within it.
        const auto next =
            std::partition_point(FChunks.begin(), FChunks.end(),
                                 [&](const TChunk &chunk) { return before(chunk.First); });
        if (next == FChunks.begin())
            return 0;
        const TChunk &chunk = *(next - 1);
        const auto within = std::partition_point(chunk.Rows.begin() + 1, chunk.Rows.end(),
                                                 [&](TMemRow *row) { return before(row); });
        return chunk.Start + static_cast<size_t>(within - chunk.Rows.begin());
    }

private:
    // Chunks are split when they reach twice this size.
    static constexpr size_t ChunkSize = 256;
    struct TChunk
    {
        size_t Start = 0;
        // Rows.front(), kept beside Start: a search through the chunks then reaches each
        // chunk's first row without loading the chunk's row list.
        TMemRow *First = nullptr;
        std::vector<TMemRow *> Rows;
    };

    size_t ChunkOf(size_t position) const;
    void Renumber(size_t from);

    std::vector<TChunk> FChunks;
    size_t FSize = 0;
    // The chunk of the last positional access: a walk through the rows finds the next one
    // there or in the chunk after it.
    mutable size_t FLastChunk = 0;
};
