#include "platform/db/RowView.h"

void TRowView::Clear()
{
    FChunks.clear();
    FSize = 0;
    FLastChunk = 0;
}

void TRowView::Assign(const std::vector<TMemRow *> &rows)
{
    Clear();
    FChunks.reserve(rows.size() / ChunkSize + 1);
    for (TMemRow *row : rows)
        PushBack(row);
}

void TRowView::StartChunk(TMemRow *first, size_t capacity)
{
    TChunk chunk;
    chunk.Start = FSize;
    chunk.Rows.reserve(capacity);
    chunk.Rows.push_back(first);
    SetFirst(chunk);
    FChunks.push_back(std::move(chunk));
}

void TRowView::SetFirst(TChunk &chunk) const
{
    chunk.First = chunk.Rows.front();
    if (FPrefixOf)
        FPrefixOf(chunk.First, chunk.FirstPrefix);
}

void TRowView::SetPrefixOf(TPrefixOf prefixOf)
{
    // The rows held may belong to an order or a structure that is going: their prefixes tell
    // nothing until the view is filled again.
    FPrefixOf = std::move(prefixOf);
    for (TChunk &chunk : FChunks) {
        chunk.FirstPrefix.Valid = 0;
        ForgetKeys(chunk);
    }
}

bool TRowView::KeyOf(const TChunk &chunk, const TMemRow *row, TRowKey &key) const
{
    TSortPrefix prefix;
    FPrefixOf(row, prefix);
    if (prefix.Valid < chunk.Shared ||
        std::memcmp(prefix.Bytes, chunk.Common.Bytes, chunk.Shared) != 0)
        return false;
    key.Valid = static_cast<unsigned char>(
        std::min<size_t>(TRowKey::Capacity, prefix.Valid - chunk.Shared));
    std::memcpy(key.Bytes, prefix.Bytes + chunk.Shared, key.Valid);
    return true;
}

bool TRowView::HasKeys(const TChunk &chunk) const
{
    if (chunk.KeyState != ksUnknown)
        return chunk.KeyState == ksKept;
    chunk.KeyState = ksNone;
    if (!FPrefixOf)
        return false;
    // The bytes the first and the last row share lead every row between them.
    TSortPrefix last;
    FPrefixOf(chunk.Rows.front(), chunk.Common);
    FPrefixOf(chunk.Rows.back(), last);
    const size_t both = std::min(chunk.Common.Valid, last.Valid);
    size_t shared = 0;
    while (shared < both && chunk.Common.Bytes[shared] == last.Bytes[shared])
        ++shared;
    chunk.Shared = static_cast<unsigned char>(shared);
    chunk.Keys.resize(chunk.Rows.size());
    for (size_t i = 0; i < chunk.Rows.size(); ++i) {
        if (!KeyOf(chunk, chunk.Rows[i], chunk.Keys[i])) {
            chunk.Keys.clear();
            return false;
        }
    }
    chunk.KeyState = ksKept;
    return true;
}

void TRowView::KeyInserted(TChunk &chunk, size_t at) const
{
    TRowKey key;
    if (chunk.KeyState == ksKept && KeyOf(chunk, chunk.Rows[at], key))
        chunk.Keys.insert(chunk.Keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    else
        ForgetKeys(chunk);
}

size_t TRowView::ChunkOf(size_t position) const
{
    const auto holds = [&](size_t index) {
        const TChunk &chunk = FChunks[index];
        return position >= chunk.Start && position - chunk.Start < chunk.Rows.size();
    };
    if (FLastChunk < FChunks.size()) {
        if (holds(FLastChunk))
            return FLastChunk;
        if (FLastChunk + 1 < FChunks.size() && holds(FLastChunk + 1))
            return ++FLastChunk;
    }
    const auto after = std::partition_point(FChunks.begin(), FChunks.end(),
                                            [&](const TChunk &c) { return c.Start <= position; });
    FLastChunk = static_cast<size_t>(after - FChunks.begin()) - 1;
    return FLastChunk;
}

void TRowView::Renumber(size_t from)
{
    size_t start = from == 0 ? 0 : FChunks[from - 1].Start + FChunks[from - 1].Rows.size();
    for (size_t i = from; i < FChunks.size(); ++i) {
        FChunks[i].Start = start;
        start += FChunks[i].Rows.size();
    }
}

void TRowView::Insert(size_t position, TMemRow *row)
{
    if (FChunks.empty() || (position == FSize && FChunks.back().Rows.size() >= 2 * ChunkSize)) {
        // Appending to a full last chunk starts a new one: rows added in order fill chunks.
        StartChunk(row, 2 * ChunkSize + 1);
        ++FSize;
        return;
    }
    const size_t index = position == FSize ? FChunks.size() - 1 : ChunkOf(position);
    TChunk &chunk = FChunks[index];
    chunk.Rows.insert(chunk.Rows.begin() + static_cast<std::ptrdiff_t>(position - chunk.Start),
                      row);
    if (chunk.First != chunk.Rows.front())
        SetFirst(chunk);
    KeyInserted(chunk, position - chunk.Start);
    ++FSize;
    if (chunk.Rows.size() > 2 * ChunkSize) {
        TChunk second;
        second.Rows.reserve(2 * ChunkSize + 1);
        second.Rows.assign(chunk.Rows.begin() + static_cast<std::ptrdiff_t>(ChunkSize),
                           chunk.Rows.end());
        SetFirst(second);
        // Both halves still share what the whole did.
        if (chunk.KeyState == ksKept) {
            second.KeyState = ksKept;
            second.Shared = chunk.Shared;
            second.Common = chunk.Common;
            second.Keys.assign(chunk.Keys.begin() + static_cast<std::ptrdiff_t>(ChunkSize),
                               chunk.Keys.end());
            chunk.Keys.resize(ChunkSize);
        }
        chunk.Rows.resize(ChunkSize);
        FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(second));
    }
    Renumber(index + 1);
}

void TRowView::Erase(size_t position)
{
    const size_t index = ChunkOf(position);
    TChunk &chunk = FChunks[index];
    chunk.Rows.erase(chunk.Rows.begin() + static_cast<std::ptrdiff_t>(position - chunk.Start));
    if (chunk.KeyState == ksKept)
        chunk.Keys.erase(chunk.Keys.begin() + static_cast<std::ptrdiff_t>(position - chunk.Start));
    else
        ForgetKeys(chunk);
    --FSize;
    if (chunk.Rows.empty())
        FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(index));
    else if (chunk.First != chunk.Rows.front())
        SetFirst(chunk);
    Renumber(index);
    FLastChunk = 0;
}
