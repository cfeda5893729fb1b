#include "platform/db/MemTable.h"
#include "platform/db/PackedFilterRow.h"

#include "platform/db/ControlsDisabled.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <sys/mman.h>
#include <unordered_map>
#include <unordered_set>

// A block that rows are placed in side by side: a table of a million rows costs some
// hundreds of allocations instead of a million, and its rows sit close together. The block
// is in use as long as one of its rows lives (or while it is still being filled); then it
// goes back to the pool it came from.
struct TRowBlock
{
    size_t Size = 0;
    TRowBlockPool *Pool = nullptr; // none: an odd size, freed when empty
    size_t Live = 0;
    bool Filling = true;
};

// Large blocks no table holds any more, kept for the next table that needs some, up to a
// bound: a table loaded or filled again after another was closed (a file opened anew, a
// query run again) reuses pages the process has touched already instead of having fresh ones
// faulted in and zeroed by the system, which costs a large load more than decoding it.
class TSpareBlocks
{
public:
    static constexpr size_t LargeSize = size_t(2) << 20;
    static constexpr size_t Bound = size_t(256) << 20;

    // Never destroyed: a table in static storage may hand its blocks back after every
    // other static object is gone.
    static TSpareBlocks &Instance()
    {
        static TSpareBlocks *const spares = new TSpareBlocks;
        return *spares;
    }
    TSpareBlocks(const TSpareBlocks &) = delete;
    TSpareBlocks &operator=(const TSpareBlocks &) = delete;

    // A block's memory, or none when no spare is left.
    void *Take()
    {
        const std::lock_guard lock(FMutex);
        if (FBlocks.empty())
            return nullptr;
        void *const block = FBlocks.back();
        FBlocks.pop_back();
        return block;
    }
    // Keeps the block's memory while the bound allows, frees it otherwise.
    void Keep(void *block)
    {
        {
            const std::lock_guard lock(FMutex);
            if ((FBlocks.size() + 1) * LargeSize <= Bound) {
                FBlocks.push_back(block);
                return;
            }
        }
        FreeLarge(block);
    }

    static void FreeLarge(void *block) { ::operator delete(block, std::align_val_t(LargeSize)); }

private:
    TSpareBlocks() = default;

    std::mutex FMutex;
    std::vector<void *> FBlocks;
};

// The empty blocks of one table, kept for its next rows. A table that is emptied or loaded
// again places its rows in memory it has touched before: on a system where each first touch
// of a page costs a fault, fresh memory is what makes a large load slow. The large blocks
// go to the process's spares when the table goes.
class TRowBlockPool
{
public:
    // Blocks of two sizes: small ones while a table is small, and large ones aligned to the
    // huge page size, which the system may back with huge pages (one fault per block).
    static constexpr size_t SmallSize = size_t(64) << 10;
    static constexpr size_t LargeSize = TSpareBlocks::LargeSize;

    TRowBlockPool() = default;
    TRowBlockPool(const TRowBlockPool &) = delete;
    TRowBlockPool &operator=(const TRowBlockPool &) = delete;
    ~TRowBlockPool()
    {
        for (TRowBlock *block : FSmall)
            Free(block);
        for (TRowBlock *block : FLarge) {
            block->~TRowBlock();
            TSpareBlocks::Instance().Keep(block);
        }
    }

    TRowBlock *Take(size_t size)
    {
        std::vector<TRowBlock *> *const list = ListFor(size);
        if (list && !list->empty()) {
            TRowBlock *const block = list->back();
            list->pop_back();
            block->Filling = true;
            return block;
        }
        TRowBlock *const block = new (Allocate(size)) TRowBlock;
        block->Size = size;
        block->Pool = list ? this : nullptr;
        return block;
    }
    static void Release(TRowBlock *block)
    {
        if (block->Pool)
            block->Pool->ListFor(block->Size)->push_back(block);
        else
            Free(block);
    }

private:
    std::vector<TRowBlock *> *ListFor(size_t size)
    {
        if (size == SmallSize)
            return &FSmall;
        return size == LargeSize ? &FLarge : nullptr;
    }
    static void *Allocate(size_t size)
    {
        if (size != LargeSize)
            return ::operator new(size);
        if (void *const spare = TSpareBlocks::Instance().Take())
            return spare;
        void *const memory = ::operator new(size, std::align_val_t(LargeSize));
        madvise(memory, size, MADV_HUGEPAGE);
        return memory;
    }
    static void Free(TRowBlock *block)
    {
        const size_t size = block->Size;
        block->~TRowBlock();
        if (size == LargeSize)
            TSpareBlocks::FreeLarge(block);
        else
            ::operator delete(block);
    }

    std::vector<TRowBlock *> FSmall;
    std::vector<TRowBlock *> FLarge;
};

// A row: this header, then its values packed (PackedRow.h) in the same block. A change of
// the values makes a new row with the same id and order, which takes the old one's place.
struct TMemRow
{
    quint64 Id = 0;
    quint64 Seq = 0;                  // place in the table's own order (the order without an index)
    std::unique_ptr<char[]> Original; // packed values before the first logged change
    TRowBlock *Block = nullptr;
    TUpdateStatus Status = usUnmodified;
    quint32 LogSeq = 0; // place in the change log while the row is in it

    const char *Values() const { return reinterpret_cast<const char *>(this + 1); }
    char *Values() { return reinterpret_cast<char *>(this + 1); }
};
static_assert(sizeof(TMemRow) % alignof(TMemRow) == 0 && sizeof(TRowBlock) % alignof(TMemRow) == 0);

namespace {

struct TMemRowDelete
{
    void operator()(TMemRow *row) const
    {
        TRowBlock *const block = row->Block;
        row->~TMemRow();
        if (--block->Live == 0 && !block->Filling)
            TRowBlockPool::Release(block);
    }
};
using TMemRowPtr = std::unique_ptr<TMemRow, TMemRowDelete>;

std::unique_ptr<char[]> CopyPacked(const char *packed)
{
    const quint32 size = TRowLayout::SizeOf(packed);
    auto copy = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(copy.get(), packed, size);
    return copy;
}

// Places the rows of one table in blocks of its pool: small ones first, large ones once the
// table has grown past a large block's size.
class TRowArena
{
public:
    explicit TRowArena(std::shared_ptr<TRowBlockPool> pool)
        : FPool(std::move(pool))
    {}
    TRowArena(const TRowArena &) = delete;
    TRowArena &operator=(const TRowArena &) = delete;
    ~TRowArena() { Close(); }

    // A row holding a copy of the packed values.
    TMemRowPtr Place(const char *packed)
    {
        const quint32 size = TRowLayout::SizeOf(packed);
        if (Room().size() < size) {
            Close();
            const size_t usual = FPlaced < TRowBlockPool::LargeSize ? TRowBlockPool::SmallSize
                                                                    : TRowBlockPool::LargeSize;
            FBlock = FPool->Take(std::max(Need(size) + sizeof(TRowBlock), usual));
            FAt = reinterpret_cast<char *>(FBlock + 1);
            FEnd = reinterpret_cast<char *>(FBlock) + FBlock->Size;
        }
        std::memcpy(FAt + sizeof(TMemRow), packed, size);
        return PlaceInRoom(size);
    }
    // Where the values of the next row go in the block being filled, up to its end (empty
    // when there is none): a loader writes them there and then calls PlaceInRoom. Blocks
    // and rows are aligned alike, so a row that fits the room fits the block aligned too.
    std::span<char> Room() const
    {
        if (static_cast<size_t>(FEnd - FAt) <= sizeof(TMemRow))
            return {};
        return {FAt + sizeof(TMemRow), FEnd};
    }
    // The row whose `size` bytes of values were written into Room().
    TMemRowPtr PlaceInRoom(quint32 size)
    {
        const size_t need = Need(size);
        FPlaced += need;
        auto *const row = new (FAt) TMemRow;
        row->Block = FBlock;
        ++FBlock->Live;
        FAt += need;
        return TMemRowPtr(row);
    }

private:
    static size_t Need(quint32 size)
    {
        return (sizeof(TMemRow) + size + alignof(TMemRow) - 1) & ~(alignof(TMemRow) - 1);
    }
    void Close()
    {
        if (!FBlock)
            return;
        FBlock->Filling = false;
        if (FBlock->Live == 0)
            TRowBlockPool::Release(FBlock);
        FBlock = nullptr;
        FAt = FEnd = nullptr;
    }

    std::shared_ptr<TRowBlockPool> FPool;
    size_t FPlaced = 0; // bytes of rows placed so far
    TRowBlock *FBlock = nullptr;
    char *FAt = nullptr;
    char *FEnd = nullptr;
};

} // namespace

// The rows a table and its clones share, in the order they were added (ids ascending). The
// table's own order is that of Seq: rows appended get growing numbers with wide gaps, so that
// a row inserted before another takes a number in between.
struct TMemStore
{
    static constexpr quint64 SeqGap = quint64(1) << 20;
    // The pool outlives the rows and the arena that hand their blocks back to it.
    std::shared_ptr<TRowBlockPool> Pool;
    TFieldDefs FieldDefs;
    TRowLayout Layout;
    TRowArena Arena;
    std::vector<TMemRowPtr> Rows;
    quint64 NextId = 1;
    quint64 NextSeq = SeqGap;
    // Whether Rows (kept by Id) is in Seq order too: true until a row is inserted between two
    // others, so that visiting the rows in order need not look at every row's Seq first.
    bool SeqFollowsId = true;
    std::vector<TMemTable *> Cursors;
    std::vector<char> Scratch; // a row being packed
    // Stays 1 until a row first enters the change log.
    quint32 NextLogSeq = 1;
    // Rows a deferred apply wrote into a transaction still open, with the values it wrote
    // (none for a delete), at the transaction level that received them. A row applied again
    // at a deeper level keeps what the outer level holds, which a rollback of the deeper
    // level brings back.
    struct TApplied
    {
        TUpdateStatus Status = usUnmodified;
        int Level = 1;
        std::unique_ptr<char[]> Values;
        std::unique_ptr<TApplied> Outer;
    };
    std::unordered_map<quint64, TApplied> Applied;
    // Fields of logged inserted rows that the user set to NULL, by row id.
    std::unordered_map<quint64, std::vector<int>> NullsAssigned;

    TMemStore(const TFieldDefs &fieldDefs, std::shared_ptr<TRowBlockPool> pool)
        : Pool(std::move(pool))
        , Arena(Pool)
    {
        FieldDefs.Assign(fieldDefs);
        Layout = TRowLayout(MemTableStorage::FieldTypes(fieldDefs));
    }

    std::vector<TMemRowPtr>::iterator Slot(quint64 id)
    {
        return std::lower_bound(
            Rows.begin(), Rows.end(), id,
            [](const TMemRowPtr &row, quint64 wanted) { return row->Id < wanted; });
    }
    TMemRow *Find(quint64 id)
    {
        const auto it = Slot(id);
        return it != Rows.end() && (*it)->Id == id ? it->get() : nullptr;
    }
    void Erase(const TMemRow *row)
    {
        const auto it = Slot(row->Id);
        if (it != Rows.end() && it->get() == row)
            Rows.erase(it);
    }
    // Puts `row` in the place of the row with its id.
    void Replace(TMemRowPtr row)
    {
        const auto it = Slot(row->Id);
        if (it != Rows.end() && (*it)->Id == row->Id)
            *it = std::move(row);
    }
    // Gives a new row its id and its place after every row there is.
    void Number(TMemRow &row)
    {
        row.Id = NextId++;
        row.Seq = TakeSeq();
    }
    TMemRow *Add(TMemRowPtr row, TUpdateStatus status, std::unique_ptr<char[]> original = {})
    {
        Number(*row);
        row->Status = status;
        if (status != usUnmodified)
            row->LogSeq = TakeLogSeq();
        row->Original = std::move(original);
        Rows.push_back(std::move(row));
        return Rows.back().get();
    }
    // The next place in the change log; the places are numbered anew when they run out.
    quint32 TakeLogSeq()
    {
        if (NextLogSeq == std::numeric_limits<quint32>::max()) {
            std::vector<TMemRow *> logged;
            for (const auto &row : Rows) {
                if (row->Status != usUnmodified)
                    logged.push_back(row.get());
            }
            std::sort(logged.begin(), logged.end(),
                      [](const TMemRow *a, const TMemRow *b) { return a->LogSeq < b->LogSeq; });
            NextLogSeq = 1;
            for (TMemRow *row : logged)
                row->LogSeq = NextLogSeq++;
        }
        return NextLogSeq++;
    }
    quint64 TakeSeq()
    {
        const quint64 seq = NextSeq;
        NextSeq += SeqGap;
        return seq;
    }
    // A number between the row before (0 when none) and `next`; renumbers when no gap is left.
    quint64 SeqBefore(quint64 previous, TMemRow *next)
    {
        SeqFollowsId = false;
        if (next->Seq - previous < 2) {
            std::vector<TMemRow *> ordered = InOrder();
            quint64 seq = 0;
            for (TMemRow *row : ordered) {
                const bool isPrevious = row->Seq == previous;
                row->Seq = (seq += SeqGap);
                if (isPrevious)
                    previous = row->Seq;
            }
            NextSeq = seq + SeqGap;
            if (next->Seq - previous < 2)
                previous = next->Seq - SeqGap;
        }
        return previous + (next->Seq - previous) / 2;
    }
    std::vector<TMemRow *> InOrder() const
    {
        std::vector<TMemRow *> ordered;
        ordered.reserve(Rows.size());
        for (const auto &row : Rows)
            ordered.push_back(row.get());
        if (!std::is_sorted(ordered.begin(), ordered.end(), BySeq))
            std::sort(ordered.begin(), ordered.end(), BySeq);
        return ordered;
    }
    // Visits the rows in order without copying the row list when it is in order already, as
    // it nearly always is: a view rebuild over many rows should not pay for a copy of them, nor
    // for a pass over them only to learn that.
    template<typename TVisit>
    void ForEachInOrder(TVisit visit) const
    {
        const auto bySeq = [](const TMemRowPtr &a, const TMemRowPtr &b) { return a->Seq < b->Seq; };
        if (!SeqFollowsId && !std::is_sorted(Rows.begin(), Rows.end(), bySeq)) {
            for (TMemRow *row : InOrder())
                visit(row);
            return;
        }
        for (const auto &row : Rows)
            visit(row.get());
    }
    static bool BySeq(const TMemRow *a, const TMemRow *b) { return a->Seq < b->Seq; }
};

namespace {

TUpdateRecordType RecordTypeOf(TUpdateStatus status)
{
    switch (status) {
    case usModified:
        return rtModified;
    case usInserted:
        return rtInserted;
    case usDeleted:
        return rtDeleted;
    default:
        return rtUnmodified;
    }
}

std::shared_ptr<TMemStore> StoreFromPacket(const TDataPacket &packet,
                                           std::shared_ptr<TRowBlockPool> pool)
{
    if (packet.FieldDefs.Count() == 0)
        throw EDatabaseError(QStringLiteral("The data has no field definitions"));
    auto store = std::make_shared<TMemStore>(packet.FieldDefs, std::move(pool));
    store->Rows.reserve(packet.Rows.size());
    for (const TDataPacket::Row &row : packet.Rows) {
        std::unique_ptr<char[]> original;
        if (row.Original) {
            store->Layout.Pack(*row.Original, store->Scratch);
            original = CopyPacked(store->Scratch.data());
        }
        store->Layout.Pack(row.Values, store->Scratch);
        store->Add(store->Arena.Place(store->Scratch.data()), row.Status, std::move(original));
    }
    return store;
}

// Makes the rows of a file straight from their packed form, in a few large blocks.
class TStoreBuilder : public MemTableStorage::TRowReceiver
{
public:
    explicit TStoreBuilder(std::shared_ptr<TRowBlockPool> pool)
        : FPool(std::move(pool))
    {}

    std::shared_ptr<TMemStore> Store;
    TIndexDefs IndexDefs;

    void Begin(const MemTableStorage::TStructure &structure) override
    {
        Store = std::make_shared<TMemStore>(structure.FieldDefs, FPool);
        IndexDefs.Assign(structure.IndexDefs);
        const auto rows = static_cast<size_t>(structure.RowCount);
        Store->Rows.reserve(rows);
    }
    std::span<char> Room() override { return Store->Arena.Room(); }
    void RowInRoom(quint32 size, TUpdateStatus status, const std::vector<char> *original) override
    {
        Store->Add(Store->Arena.PlaceInRoom(size), status,
                   original ? CopyPacked(original->data()) : nullptr);
    }
    void Row(TUpdateStatus status, const std::vector<char> &values,
             const std::vector<char> *original) override
    {
        Store->Add(Store->Arena.Place(values.data()), status,
                   original ? CopyPacked(original->data()) : nullptr);
    }

private:
    std::shared_ptr<TRowBlockPool> FPool;
};

} // namespace

TMemTable::TMemTable(TComponent *owner)
    : TDataSet(owner)
    , FBlockPool(std::make_shared<TRowBlockPool>())
{}

TMemTable::~TMemTable()
{
    if (FStore)
        std::erase(FStore->Cursors, this);
}

// --- rows of the cursor ----------------------------------------------------------------------

QVariant TMemTable::RowValue(int row, int index) const
{
    return FStore->Layout.Value(FView.At(static_cast<size_t>(row))->Values(), index);
}

bool TMemTable::RowValueIsNull(int row, int index) const
{
    return TRowLayout::IsNull(FView.At(static_cast<size_t>(row))->Values(), index);
}

QString TMemTable::RowText(int row, int index) const
{
    const char *const values = FView.At(static_cast<size_t>(row))->Values();
    if (TRowLayout::IsNull(values, index) || !IsStringType(FStore->Layout.Type(index)))
        return RowValue(row, index).toString();
    const std::string_view text = FStore->Layout.Bytes(values, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TRowValues TMemTable::RowValues(int row) const
{
    return FStore->Layout.Values(FView.At(static_cast<size_t>(row))->Values());
}

TBookmark TMemTable::RowBookmark(int row) const
{
    const quint64 id = qToLittleEndian(FView.At(static_cast<size_t>(row))->Id);
    return TBookmark(reinterpret_cast<const char *>(&id), sizeof id);
}

int TMemTable::RowOfBookmark(const TBookmark &bookmark) const
{
    if (!FStore || bookmark.size() != static_cast<qsizetype>(sizeof(quint64)))
        return -1;
    quint64 id;
    std::memcpy(&id, bookmark.constData(), sizeof id);
    return PositionOf(FStore->Find(qFromLittleEndian(id)));
}

const TRowLayout *TMemTable::PackedLayout() const
{
    return FStore ? &FStore->Layout : nullptr;
}

const char *TMemTable::PackedRow(int position) const
{
    return FView.At(static_cast<size_t>(position))->Values();
}

quint64 TMemTable::PackedRowId(int position) const
{
    return FView.At(static_cast<size_t>(position))->Id;
}

int TMemTable::PositionOfRowId(quint64 id) const
{
    return FStore ? PositionOf(FStore->Find(id)) : -1;
}

TMemRow *TMemTable::CurrentMemRow() const
{
    const int row = CurrentRow();
    return row >= 0 && row < RowCount() ? FView.At(static_cast<size_t>(row)) : nullptr;
}

int TMemTable::CompareField(size_t orderIndex, const char *a, const char *b) const
{
    const bool descending = FOrder.Descending[orderIndex];
    const int field = FOrder.Fields[orderIndex];
    const bool nullA = TRowLayout::IsNull(a, field);
    const bool nullB = TRowLayout::IsNull(b, field);
    if (nullA || nullB) {
        if (nullA && nullB)
            return 0;
        // A null sorts as the lowest value unless the index places nulls explicitly.
        const int nullFirst =
            FOrder.NullsFirst ? -1 : (FOrder.NullsLast ? 1 : (descending ? 1 : -1));
        return nullA ? nullFirst : -nullFirst;
    }
    const int result = FStore->Layout.Compare(a, b, field, FOrder.CaseInsensitive[orderIndex]);
    return descending ? -result : result;
}

int TMemTable::CompareKey(const TMemRow *row, const char *key, size_t keyCount) const
{
    for (size_t i = 0; i < keyCount; ++i) {
        const int result = CompareField(i, row->Values(), key);
        if (result != 0)
            return result;
    }
    return 0;
}

int TMemTable::CompareRows(const TMemRow *a, const TMemRow *b) const
{
    const int result = CompareKey(a, b->Values(), FOrder.Fields.size());
    if (result != 0)
        return result;
    return a->Seq < b->Seq ? -1 : (a->Seq > b->Seq ? 1 : 0);
}

bool TMemTable::RowVisible(const TMemRow *row) const
{
    if (!FFilterChanges.testFlag(RecordTypeOf(row->Status)))
        return false;
    if (FRangeActive) {
        if (!FRangeStart.empty() && CompareKey(row, FRangeStartKey.data(), FRangeStart.size()) < 0)
            return false;
        if (!FRangeEnd.empty() && CompareKey(row, FRangeEndKey.data(), FRangeEnd.size()) > 0)
            return false;
    }
    if (FIgnoreFilter || !FilterActive())
        return true;
    const TPackedFilterRow candidate(this, FStore->Layout, row->Values());
    const TPackedFilterRow::TJudging judging(candidate);
    return RowPassesFilter(candidate);
}

void TMemTable::SortPrefixOf(const char *values, TSortPrefix &prefix) const
{
    const int field = FOrder.Fields.front();
    prefix.Valid = !FStore || TRowLayout::IsNull(values, field)
                       ? 0
                       : static_cast<unsigned char>(FStore->Layout.SortPrefix(
                             values, field, FOrder.CaseInsensitive.front(), prefix.Bytes,
                             TSortPrefix::Capacity));
}

template<typename TBefore>
size_t TMemTable::SearchView(const char *values, TBefore &&before) const
{
    if (!FView.PrefixOf())
        return FView.PartitionPoint(before);
    TSortPrefix prefix;
    SortPrefixOf(values, prefix);
    return FView.PartitionPoint(&prefix, FOrder.Descending.front(), before);
}

int TMemTable::PositionOf(const TMemRow *row) const
{
    if (!row || FView.Empty())
        return -1;
    if (FView.Back() == row) // a row just appended
        return static_cast<int>(FView.Size()) - 1;
    const size_t position = SearchView(
        row->Values(), [&](const TMemRow *other) { return CompareRows(other, row) < 0; });
    return position < FView.Size() && FView.At(position) == row ? static_cast<int>(position) : -1;
}

void TMemTable::ViewRemove(const TMemRow *row)
{
    const int position = PositionOf(row);
    if (position >= 0)
        FView.Erase(static_cast<size_t>(position));
}

void TMemTable::ViewInsert(TMemRow *row)
{
    if (!RowVisible(row))
        return;
    if (FView.Empty() || CompareRows(FView.Back(), row) < 0) {
        FView.Insert(FView.Size(), row);
        return;
    }
    FView.Insert(SearchView(row->Values(),
                            [&](const TMemRow *other) { return CompareRows(other, row) <= 0; }),
                 row);
}

void TMemTable::BuildOrder()
{
    TOrder order;
    const auto addField = [&](const QString &name, bool descending, bool caseInsensitive) {
        const int index = FieldDefs().IndexOf(name);
        if (index < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(name), this);
        order.Fields.push_back(index);
        order.Types.push_back(FieldDefs()[index].DataType);
        order.Descending.push_back(descending);
        order.CaseInsensitive.push_back(caseInsensitive);
    };
    if (!FIndexFieldNames.isEmpty()) {
        for (const QString &part : SplitFieldNames(FIndexFieldNames)) {
            const QString name = part.section(u':', 0, 0).trimmed();
            const QString flags = part.section(u':', 1).toUpper();
            addField(name, flags.contains(u'D'), flags.contains(u'N'));
        }
    } else if (!FIndexName.isEmpty() && !IndexDefs().Find(FIndexName) && NamesFields(FIndexName)) {
        // An index name that names fields instead orders by them, ascending.
        for (const QString &name : SplitFieldNames(FIndexName))
            addField(name, false, false);
    } else if (!FIndexName.isEmpty()) {
        const TIndexDef *const def = IndexDefs().Find(FIndexName);
        if (!def)
            DatabaseError(QStringLiteral("Index '%1' not found").arg(FIndexName), this);
        const QStringList descending = SplitFieldNames(def->DescFields);
        const QStringList caseInsensitive = SplitFieldNames(def->CaseInsFields);
        for (const QString &name : SplitFieldNames(def->Fields)) {
            addField(name,
                     def->Options.testFlag(ixDescending) ||
                         descending.contains(name, Qt::CaseInsensitive),
                     def->Options.testFlag(ixCaseInsensitive) ||
                         caseInsensitive.contains(name, Qt::CaseInsensitive));
        }
        order.NullsFirst = def->Options.testFlag(ixNullsFirst);
        order.NullsLast = def->Options.testFlag(ixNullsLast);
        order.Unique = def->Options.testFlag(ixUnique) || def->Options.testFlag(ixPrimary);
    }
    FOrder = std::move(order);
    if (FOrder.Fields.empty()) {
        FView.SetPrefixOf(nullptr);
    } else {
        FView.SetPrefixOf([this](const TMemRow *row, TSortPrefix &prefix) {
            SortPrefixOf(row->Values(), prefix);
        });
    }
}

bool TMemTable::SameServerValues(const char *a, const char *b) const
{
    const TRowLayout &layout = FStore->Layout;
    for (int field = 0; field < layout.FieldCount(); ++field) {
        if (FStore->FieldDefs[field].Attributes.testFlag(faInternalCalc))
            continue;
        const bool nullA = TRowLayout::IsNull(a, field);
        if (nullA != TRowLayout::IsNull(b, field))
            return false;
        if (!nullA && layout.Compare(a, b, field, false) != 0)
            return false;
    }
    return true;
}

bool TMemTable::NamesFields(const QString &names) const
{
    const QStringList parts = SplitFieldNames(names);
    return !parts.isEmpty() && std::all_of(parts.begin(), parts.end(), [this](const QString &name) {
        return FieldDefs().IndexOf(name) >= 0;
    });
}

void TMemTable::BuildView()
{
    FView.Clear();
    if (!FStore)
        return;
    if (FOrder.Fields.empty()) {
        FStore->ForEachInOrder([&](TMemRow *row) {
            if (RowVisible(row))
                FView.PushBack(row);
        });
        return;
    }
    std::vector<TMemRow *> rows;
    rows.reserve(FStore->Rows.size());
    FStore->ForEachInOrder([&](TMemRow *row) {
        if (RowVisible(row))
            rows.push_back(row);
    });
    // Rows often come in the index's order already (appended in bulk in that order).
    const auto before = [this](const TMemRow *a, const TMemRow *b) {
        return CompareRows(a, b) < 0;
    };
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::sort(rows.begin(), rows.end(), before);
    FView.Assign(rows);
}

void TMemTable::RebuildKeepingPosition()
{
    const TMemRow *const current = CurrentMemRow();
    const quint64 id = current ? current->Id : 0;
    const int old = CurrentRow();
    BuildView();
    int position = PositionOf(FStore ? FStore->Find(id) : nullptr);
    if (position < 0)
        position = std::min(std::max(old, 0), RowCount() - 1);
    SetCurrentQuiet(position);
    RowsChangedExternally(position);
}

// --- opening ---------------------------------------------------------------------------------

void TMemTable::InternalOpen()
{
    if (!FStore) {
        if (FieldDefs().Count() == 0) {
            for (int i = 0; i < Fields().Count(); ++i) {
                const TField *const field = Fields()[i];
                if (field->FieldKind() == fkData)
                    FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(),
                                    field->Required());
            }
        }
        if (FieldDefs().Count() == 0)
            DatabaseError(QStringLiteral("Cannot open a table without field definitions"), this);
        // Internal-calculated fields keep their values in the rows, after the other fields.
        for (int i = 0; i < Fields().Count(); ++i) {
            const TField *const field = Fields()[i];
            if (field->FieldKind() == fkInternalCalc && FieldDefs().IndexOf(field->FieldName()) < 0)
                FieldDefs()
                    .Add(field->FieldName(), field->DataType(), field->Size())
                    .Attributes.setFlag(faInternalCalc);
        }
        FStore = std::make_shared<TMemStore>(FieldDefs(), FBlockPool);
    } else {
        FieldDefs().Assign(FStore->FieldDefs);
    }
    FStore->Cursors.push_back(this);
    try {
        BuildOrder();
    } catch (...) {
        InternalClose();
        throw;
    }
    FIgnoreFilter = true;
    BuildView();
    FIgnoreFilter = false;
}

void TMemTable::InternalClose()
{
    if (FStore)
        std::erase(FStore->Cursors, this);
    FStore.reset();
    FView.Clear();
    FRangeActive = false;
}

void TMemTable::FilterChanged()
{
    BuildView();
}

void TMemTable::CreateDataSet()
{
    Close();
    FStore.reset();
    Open();
}

void TMemTable::EmptyDataSet()
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    Cancel();
    RebuildAll([this] {
        FStore->Rows.clear();
        FStore->Applied.clear();
    });
}

// --- changes of the shared rows --------------------------------------------------------------

template<typename TChange>
void TMemTable::ChangeRows(const TMemRow *removed, TMemRow *added, TChange &&change)
{
    // The handlers called below may open or close clones, so the loops run over a copy of the
    // list; a cursor without clones (the common case) needs no copy for each posted row.
    TMemTable *self = this;
    std::vector<TMemTable *> copy;
    if (FStore->Cursors.size() != 1 || FStore->Cursors.front() != this)
        copy = FStore->Cursors;
    const std::span<TMemTable *const> cursors =
        copy.empty() ? std::span<TMemTable *const>(&self, 1) : std::span<TMemTable *const>(copy);
    for (TMemTable *cursor : cursors) {
        const TMemRow *const current = cursor->CurrentMemRow();
        cursor->FSavedRowId = current ? current->Id : 0;
        cursor->FSavedPosition = cursor->CurrentRow();
        if (removed)
            cursor->ViewRemove(removed);
    }
    change();
    if (added) {
        for (TMemTable *cursor : cursors)
            cursor->ViewInsert(added);
    }
    for (TMemTable *cursor : cursors) {
        if (cursor == this)
            continue;
        int position = cursor->PositionOf(FStore->Find(cursor->FSavedRowId));
        if (position < 0)
            position = std::min(cursor->FSavedPosition, cursor->RowCount() - 1);
        cursor->RowsChangedExternally(position);
    }
}

void TMemTable::RebuildAll(const std::function<void()> &change)
{
    const std::vector<TMemTable *> cursors = FStore->Cursors;
    for (TMemTable *cursor : cursors) {
        const TMemRow *const current = cursor->CurrentMemRow();
        cursor->FSavedRowId = current ? current->Id : 0;
        cursor->FSavedPosition = cursor->CurrentRow();
        cursor->FView.Clear();
    }
    change();
    for (TMemTable *cursor : cursors) {
        cursor->BuildView();
        int position = cursor->PositionOf(FStore->Find(cursor->FSavedRowId));
        if (position < 0)
            position = std::min(std::max(cursor->FSavedPosition, 0), cursor->RowCount() - 1);
        cursor->SetCurrentQuiet(position);
        cursor->RowsChangedExternally(position);
    }
}

void TMemTable::CheckUnique(const TMemRow *self, const char *values) const
{
    if (!FOrder.Unique)
        return;
    const size_t keyCount = FOrder.Fields.size();
    for (size_t position = static_cast<size_t>(LowerBoundKey(values, keyCount));
         position < FView.Size(); ++position) {
        const TMemRow *const other = FView.At(position);
        if (CompareKey(other, values, keyCount) != 0)
            break;
        if (other->Id != (self ? self->Id : 0))
            DatabaseError(
                QStringLiteral("Key violation: index '%1' already holds this key").arg(FIndexName),
                this);
    }
}

int TMemTable::InternalPost(int row, TRowValues &values)
{
    TMemRow *const existing = row >= 0 ? FView.At(static_cast<size_t>(row)) : nullptr;
    FStore->Layout.Pack(values, FStore->Scratch);
    CheckUnique(existing, FStore->Scratch.data());
    TMemRowPtr fresh = FStore->Arena.Place(FStore->Scratch.data());
    TMemRow *const added = fresh.get();
    // A logged inserted row remembers which of its NULLs the user set: those reach the
    // server as NULL, the untouched ones leave the column to its default.
    const auto noteAssignedNulls = [&](quint64 id) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (!values[i].isNull() || !EditValueAssigned(static_cast<int>(i)))
                continue;
            std::vector<int> &fields = FStore->NullsAssigned[id];
            if (std::find(fields.begin(), fields.end(), static_cast<int>(i)) == fields.end())
                fields.push_back(static_cast<int>(i));
        }
    };
    if (!existing) {
        added->Id = FStore->NextId++;
        // Without an index a row inserted in the middle takes the place of the current row.
        const int before = InsertPosition();
        if (FOrder.Fields.empty() && before >= 0 && before < RowCount()) {
            TMemRow *const next = FView.At(static_cast<size_t>(before));
            added->Seq = FStore->SeqBefore(
                before > 0 ? FView.At(static_cast<size_t>(before - 1))->Seq : 0, next);
        } else {
            added->Seq = FStore->TakeSeq();
        }
        added->Status = FCachedUpdates ? usInserted : usUnmodified;
        if (FCachedUpdates) {
            added->LogSeq = FStore->TakeLogSeq();
            noteAssignedNulls(added->Id);
        }
        // Room first: once the row is made, adding it must not fail.
        std::vector<TMemRowPtr> &rows = FStore->Rows;
        if (rows.size() == rows.capacity())
            rows.reserve(std::max<size_t>(64, rows.capacity() * 2));
        ChangeRows(nullptr, added, [&] { rows.push_back(std::move(fresh)); });
        return PositionOf(added);
    }
    added->Id = existing->Id;
    added->Seq = existing->Seq;
    added->Status = existing->Status;
    added->LogSeq = existing->LogSeq;
    if (existing->Status == usInserted)
        noteAssignedNulls(added->Id);
    // A change of internal-calculated values alone is none a server would see: not logged.
    if (FCachedUpdates && existing->Status == usUnmodified &&
        !SameServerValues(existing->Values(), added->Values())) {
        added->Original = CopyPacked(existing->Values());
        added->Status = usModified;
        added->LogSeq = FStore->TakeLogSeq();
    }
    ChangeRows(existing, added, [&] {
        if (!added->Original)
            added->Original = std::move(existing->Original);
        FStore->Replace(std::move(fresh));
    });
    return PositionOf(added);
}

void TMemTable::InternalDelete(int row)
{
    TMemRow *const existing = FView.At(static_cast<size_t>(row));
    // An inserted row that a transaction still open received must be deleted there as well.
    if (FCachedUpdates &&
        (existing->Status != usInserted || FStore->Applied.contains(existing->Id))) {
        ChangeRows(existing, existing, [&] {
            if (existing->Status == usUnmodified)
                existing->LogSeq = FStore->TakeLogSeq();
            existing->Status = usDeleted;
        });
        return;
    }
    ChangeRows(existing, nullptr, [&] { FStore->Erase(existing); });
}

// --- clones and copies -----------------------------------------------------------------------

void TMemTable::CloneCursor(TMemTable *source, bool reset, bool keepSettings)
{
    if (!source || !source->Active())
        DatabaseError(QStringLiteral("Cannot clone a closed dataset"), this);
    std::shared_ptr<TMemStore> store = source->FStore;
    const TMemRow *const sourceRow = source->CurrentMemRow();
    const quint64 sourceRowId = sourceRow ? sourceRow->Id : 0;
    Close();
    FieldDefs().Assign(store->FieldDefs);
    IndexDefs().Assign(source->IndexDefs());
    FCachedUpdates = source->FCachedUpdates;
    if (reset) {
        FIndexName.clear();
        FIndexFieldNames.clear();
        SetFiltered(false);
    } else if (!keepSettings) {
        FIndexName = source->FIndexName;
        FIndexFieldNames = source->FIndexFieldNames;
        FFilterChanges = source->FFilterChanges;
        SetFilterOptions(source->FilterOptions());
        SetFilter(source->Filter());
        SetFiltered(source->Filtered());
    }
    FStore = store;
    Open();
    if (!reset && !keepSettings && source->FRangeActive) {
        FRangeStart = source->FRangeStart;
        FRangeEnd = source->FRangeEnd;
        PackRange();
        FRangeActive = true;
        BuildView();
        FirstOfRowsChosen();
    }
    if (!reset) {
        const int position = PositionOf(FStore->Find(sourceRowId));
        if (position >= 0)
            ScrollTo(position);
    }
}

TDataPacketPtr TMemTable::Data() const
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    auto packet = std::make_shared<TDataPacket>();
    packet->FieldDefs.Assign(FStore->FieldDefs);
    packet->IndexDefs.Assign(IndexDefs());
    packet->Rows.reserve(FStore->Rows.size());
    for (const TMemRow *row : FStore->InOrder()) {
        TDataPacket::Row copy{FStore->Layout.Values(row->Values()), row->Status, std::nullopt};
        if (row->Original)
            copy.Original = FStore->Layout.Values(row->Original.get());
        packet->HasChangeLog = packet->HasChangeLog || row->Status != usUnmodified;
        packet->Rows.push_back(std::move(copy));
    }
    return packet;
}

TDataPacketPtr TMemTable::DataOf(TDataSet *source)
{
    if (!source)
        throw EDatabaseError(QStringLiteral("No source dataset"));
    if (!source->Active())
        source->Open();
    if (auto *const table = qobject_cast<TMemTable *>(source))
        return table->Data();
    source->CheckBrowseMode();
    auto packet = std::make_shared<TDataPacket>();
    packet->FieldDefs.Assign(source->FieldDefs());
    if (packet->FieldDefs.Count() == 0) {
        for (int i = 0; i < source->Fields().Count(); ++i) {
            const TField *const field = source->Fields()[i];
            if (field->FieldKind() == fkData)
                packet->FieldDefs.Add(field->FieldName(), field->DataType(), field->Size(),
                                      field->Required());
        }
    }
    std::vector<TField *> fields;
    for (int i = 0; i < packet->FieldDefs.Count(); ++i)
        fields.push_back(source->FindField(packet->FieldDefs[i].Name));
    WithControlsDisabled(source, [&] {
        const TBookmark bookmark = source->GetBookmark();
        source->First();
        while (!source->Eof()) {
            TDataPacket::Row row;
            for (TField *field : fields)
                row.Values.push_back(field ? field->GetData() : QVariant());
            packet->Rows.push_back(std::move(row));
            source->Next();
        }
        if (source->BookmarkValid(bookmark))
            source->GotoBookmark(bookmark);
    });
    return packet;
}

void TMemTable::SetData(const TDataPacketPtr &data)
{
    if (!data)
        DatabaseError(QStringLiteral("No data to take over"), this);
    ReplaceRows(StoreFromPacket(*data, FBlockPool), data->IndexDefs);
}

void TMemTable::ReplaceRows(std::shared_ptr<TMemStore> store, const TIndexDefs &indexDefs)
{
    if (Active() && FieldDefs().SameAs(store->FieldDefs)) {
        Cancel();
        std::erase(FStore->Cursors, this);
        FStore = std::move(store);
        FStore->Cursors.push_back(this);
        FieldDefs().Assign(FStore->FieldDefs);
        IndexDefs().Assign(indexDefs);
        if (!FIndexName.isEmpty() && !IndexDefs().Find(FIndexName) && !NamesFields(FIndexName))
            FIndexName.clear();
        FRangeActive = false;
        BuildOrder();
        BuildView();
        Resync();
        return;
    }
    Close();
    FieldDefs().Assign(store->FieldDefs);
    IndexDefs().Assign(indexDefs);
    if (!FIndexName.isEmpty() && !IndexDefs().Find(FIndexName) && !NamesFields(FIndexName))
        FIndexName.clear();
    for (const QString &part : SplitFieldNames(FIndexFieldNames)) {
        if (FieldDefs().IndexOf(part.section(u':', 0, 0).trimmed()) < 0)
            FIndexFieldNames.clear();
    }
    FStore = std::move(store);
    Open();
}

void TMemTable::CopyDataSet(TDataSet *source, TCopyOptions options)
{
    if (!source)
        DatabaseError(QStringLiteral("No source dataset"), this);
    if (!source->Active())
        source->Open();
    source->CheckBrowseMode();
    if (options.testFlag(coStructure)) {
        const TDataPacketPtr structure = DataOf(source);
        Close();
        FieldDefs().Assign(structure->FieldDefs);
        IndexDefs().Clear();
        CreateDataSet();
    } else if (!Active()) {
        Open();
    }
    if (!options.testFlag(coAppend))
        EmptyDataSet();
    std::vector<std::pair<TField *, TField *>> pairs;
    for (int i = 0; i < Fields().Count(); ++i) {
        TField *const target = Fields()[i];
        TField *const from =
            target->FieldKind() == fkData ? source->FindField(target->FieldName()) : nullptr;
        if (from)
            pairs.emplace_back(target, from);
    }
    WithControlsDisabled(source, [&] {
        WithControlsDisabled(this, [&] {
            const TBookmark bookmark = source->GetBookmark();
            source->First();
            while (!source->Eof()) {
                Append();
                for (const auto &[target, from] : pairs)
                    target->SetValue(from->Value());
                Post();
                source->Next();
            }
            if (source->BookmarkValid(bookmark))
                source->GotoBookmark(bookmark);
        });
    });
    if (options.testFlag(coRestart))
        First();
}

// --- indexes, keys and ranges ----------------------------------------------------------------

void TMemTable::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                         const QString &descFields, const QString &caseInsFields)
{
    IndexDefs().Add(name, fields, options, descFields, caseInsFields);
}

void TMemTable::DeleteIndex(const QString &name)
{
    const int index = IndexDefs().IndexOf(name);
    if (index < 0)
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), this);
    if (FIndexName.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName(QString());
    IndexDefs().Delete(index);
}

void TMemTable::SetIndexName(const QString &name)
{
    if (name == FIndexName && FIndexFieldNames.isEmpty())
        return;
    ChangeOrder(name, QString());
}

void TMemTable::SetIndexFieldNames(const QString &names)
{
    if (names == FIndexFieldNames && FIndexName.isEmpty())
        return;
    ChangeOrder(QString(), names);
}

void TMemTable::ChangeOrder(const QString &indexName, const QString &indexFieldNames)
{
    const QString oldName = FIndexName;
    const QString oldFields = FIndexFieldNames;
    FIndexName = indexName;
    FIndexFieldNames = indexFieldNames;
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        BuildOrder();
    } catch (...) {
        // An order that cannot be built leaves the table in the order it had.
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        throw;
    }
    FRangeActive = false;
    RebuildKeepingPosition();
}

void TMemTable::CheckIndexed() const
{
    if (FOrder.Fields.empty())
        DatabaseError(QStringLiteral("No index is active"), this);
}

int TMemTable::LowerBoundKey(const char *key, size_t keyCount) const
{
    const auto before = [&](const TMemRow *row) { return CompareKey(row, key, keyCount) < 0; };
    return static_cast<int>(keyCount > 0 ? SearchView(key, before) : FView.PartitionPoint(before));
}

std::vector<char> TMemTable::PackKey(const TRowValues &key) const
{
    // Only the key's fields are written: the others stay null, as a full row of values would
    // leave them, without a value made and packed for each.
    const TRowLayout &layout = FStore->Layout;
    // Room for the texts at once (at most three bytes of UTF-8 per unit), so that appending
    // them does not grow the block again and again.
    size_t room = layout.FixedSize();
    for (const QVariant &value : key)
        room += value.typeId() == QMetaType::QString
                    ? 3 * size_t(static_cast<const QString *>(value.constData())->size())
                    : 16;
    std::vector<char> packed;
    packed.reserve(room);
    layout.Begin(packed);
    for (size_t i = 0; i < key.size() && i < FOrder.Fields.size(); ++i)
        layout.PutValue(packed, FOrder.Fields[i], key[i]);
    TRowLayout::Finish(packed);
    return packed;
}

void TMemTable::PackRange()
{
    FRangeStartKey = PackKey(FRangeStart);
    FRangeEndKey = PackKey(FRangeEnd);
}

TRowValues TMemTable::KeyFromList(const QVariantList &values) const
{
    if (values.size() > static_cast<qsizetype>(FOrder.Fields.size()))
        DatabaseError(QStringLiteral("More key values than index fields"), this);
    TRowValues key;
    key.reserve(static_cast<size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const TField *const field =
            Fields().FieldByNumber(FOrder.Fields[static_cast<size_t>(i)] + 1);
        key.push_back(field ? field->Coerce(values[i]) : values[i]);
    }
    return key;
}

TRowValues TMemTable::KeyFromBuffer(const TRowValues &buffer) const
{
    TRowValues key;
    for (const int field : FOrder.Fields)
        key.push_back(static_cast<size_t>(field) < buffer.size()
                          ? buffer[static_cast<size_t>(field)]
                          : QVariant());
    while (!key.empty() && key.back().isNull())
        key.pop_back();
    return key;
}

TRowValues *TMemTable::KeyBuffer()
{
    return &FKeyBuffers[FKeyKind];
}

bool TMemTable::SeekKey(const TRowValues &key, bool exact)
{
    const std::vector<char> packed = PackKey(key);
    const int position = LowerBoundKey(packed.data(), key.size());
    if (exact) {
        if (position >= RowCount() ||
            CompareKey(FView.At(static_cast<size_t>(position)), packed.data(), key.size()) != 0)
            return false;
        ScrollTo(position);
        return true;
    }
    if (RowCount() > 0)
        ScrollTo(std::min(position, RowCount() - 1));
    return true;
}

bool TMemTable::FindKey(const QVariantList &keyValues)
{
    CheckBrowseMode();
    CheckIndexed();
    return SeekKey(KeyFromList(keyValues), true);
}

void TMemTable::FindNearest(const QVariantList &keyValues)
{
    CheckBrowseMode();
    CheckIndexed();
    SeekKey(KeyFromList(keyValues), false);
}

void TMemTable::BeginKey(TKeyKind kind, bool clear)
{
    CheckBrowseMode();
    CheckIndexed();
    FKeyKind = kind;
    TRowValues &buffer = FKeyBuffers[kind];
    if (clear || buffer.size() != static_cast<size_t>(FieldDefs().Count()))
        buffer.assign(static_cast<size_t>(FieldDefs().Count()), QVariant());
    SetState(dsSetKey);
}

void TMemTable::SetKey()
{
    BeginKey(kkLookup, true);
}

void TMemTable::EditKey()
{
    BeginKey(kkLookup, false);
}

bool TMemTable::GotoKey()
{
    CheckBrowseMode();
    CheckIndexed();
    return SeekKey(KeyFromBuffer(FKeyBuffers[kkLookup]), true);
}

void TMemTable::GotoNearest()
{
    CheckBrowseMode();
    CheckIndexed();
    SeekKey(KeyFromBuffer(FKeyBuffers[kkLookup]), false);
}

void TMemTable::SetRangeStart()
{
    BeginKey(kkRangeStart, true);
}

void TMemTable::SetRangeEnd()
{
    BeginKey(kkRangeEnd, true);
}

void TMemTable::ApplyRange()
{
    CheckBrowseMode();
    CheckIndexed();
    FRangeStart = KeyFromBuffer(FKeyBuffers[kkRangeStart]);
    FRangeEnd = KeyFromBuffer(FKeyBuffers[kkRangeEnd]);
    PackRange();
    FRangeActive = true;
    BuildView();
    FirstOfRowsChosen();
}

void TMemTable::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    CheckBrowseMode();
    CheckIndexed();
    FRangeStart = KeyFromList(startValues);
    FRangeEnd = KeyFromList(endValues);
    PackRange();
    FRangeActive = true;
    BuildView();
    FirstOfRowsChosen();
}

void TMemTable::CancelRange()
{
    if (!FRangeActive)
        return;
    CheckBrowseMode();
    FRangeActive = false;
    RebuildKeepingPosition();
}

bool TMemTable::RowMatches(const TMemRow *row, const std::vector<int> &fieldNos, const char *key,
                           TLocateOptions options) const
{
    const char *const values = row->Values();
    for (const int fieldNo : fieldNos) {
        const int field = fieldNo - 1;
        const bool nullKey = TRowLayout::IsNull(key, field);
        if (nullKey || TRowLayout::IsNull(values, field)) {
            if (nullKey != TRowLayout::IsNull(values, field))
                return false;
            continue;
        }
        if (!FStore->Layout.Matches(values, key, field, options.testFlag(loCaseInsensitive),
                                    options.testFlag(loPartialKey)))
            return false;
    }
    return true;
}

int TMemTable::FindRow(const std::vector<int> &fieldNos, const TRowValues &keys,
                       TLocateOptions options) const
{
    // The key as a packed row, so that rows are compared as they are stored; a field named
    // twice takes its last value.
    std::vector<char> &key = FKeyRow;
    FStore->Layout.Begin(key);
    for (size_t i = 0; i < fieldNos.size(); ++i) {
        if (std::find(fieldNos.begin() + static_cast<std::ptrdiff_t>(i) + 1, fieldNos.end(),
                      fieldNos[i]) == fieldNos.end())
            FStore->Layout.PutValue(key, fieldNos[i] - 1, keys[i]);
    }
    TRowLayout::Finish(key);

    bool indexed = !options.testFlag(loPartialKey) && fieldNos.size() <= FOrder.Fields.size();
    for (size_t i = 0; indexed && i < fieldNos.size(); ++i) {
        indexed = FOrder.Fields[i] == fieldNos[i] - 1 &&
                  (!IsStringType(FOrder.Types[i]) ||
                   FOrder.CaseInsensitive[i] == options.testFlag(loCaseInsensitive));
    }
    if (indexed) {
        const int position = LowerBoundKey(key.data(), fieldNos.size());
        if (position < RowCount() &&
            CompareKey(FView.At(static_cast<size_t>(position)), key.data(), fieldNos.size()) == 0)
            return position;
        return -1;
    }
    const size_t count = FView.Size();
    for (size_t position = 0; position < count; ++position) {
        if (RowMatches(FView.At(position), fieldNos, key.data(), options))
            return static_cast<int>(position);
    }
    return -1;
}

// --- change log ------------------------------------------------------------------------------

void TMemTable::SetCachedUpdates(bool value)
{
    if (value == FCachedUpdates)
        return;
    if (!value && Active() && ChangeCount() > 0)
        DatabaseError(QStringLiteral("Cannot switch off cached updates while changes are pending"),
                      this);
    FCachedUpdates = value;
}

TUpdateStatus TMemTable::UpdateStatus() const
{
    if (State() == dsInsert)
        return usInserted;
    const TMemRow *const row = CurrentMemRow();
    return row ? row->Status : usUnmodified;
}

std::optional<TRowValues> TMemTable::OriginalValues() const
{
    const TMemRow *const row = CurrentMemRow();
    if (!row || !row->Original)
        return std::nullopt;
    return FStore->Layout.Values(row->Original.get());
}

int TMemTable::ChangeCount() const
{
    // A table none of whose rows ever entered the change log has no change to count: a save
    // of a million rows then does not read every row's header once more only to learn that.
    if (!FStore || FStore->NextLogSeq == 1)
        return 0;
    return static_cast<int>(
        std::count_if(FStore->Rows.begin(), FStore->Rows.end(),
                      [](const auto &row) { return row->Status != usUnmodified; }));
}

void TMemTable::SetFilterChanges(TUpdateRecordTypes types)
{
    if (types == FFilterChanges)
        return;
    FFilterChanges = types;
    if (Active())
        RebuildKeepingPosition();
}

void TMemTable::CommitUpdates()
{
    if (!FStore)
        return;
    CheckBrowseMode();
    RebuildAll([this] {
        std::erase_if(FStore->Rows, [](const auto &row) { return row->Status == usDeleted; });
        for (const auto &row : FStore->Rows) {
            row->Status = usUnmodified;
            row->LogSeq = 0;
            row->Original.reset();
        }
        FStore->Applied.clear();
    });
}

void TMemTable::CancelUpdates()
{
    if (!FStore)
        return;
    Cancel();
    RebuildAll([this] {
        std::erase_if(FStore->Rows, [](const auto &row) { return row->Status == usInserted; });
        for (auto &row : FStore->Rows) {
            if (row->Original) {
                TMemRowPtr reverted = FStore->Arena.Place(row->Original.get());
                reverted->Id = row->Id;
                reverted->Seq = row->Seq;
                row = std::move(reverted);
            }
            row->Status = usUnmodified;
            row->LogSeq = 0;
        }
        FStore->Applied.clear();
    });
}

void TMemTable::RevertRow(TMemRow *row)
{
    FStore->Applied.erase(row->Id);
    if (row->Status == usInserted) {
        ChangeRows(row, nullptr, [&] { FStore->Erase(row); });
    } else if (row->Original) {
        TMemRowPtr reverted = FStore->Arena.Place(row->Original.get());
        reverted->Id = row->Id;
        reverted->Seq = row->Seq;
        TMemRow *const added = reverted.get();
        ChangeRows(row, added, [&] { FStore->Replace(std::move(reverted)); });
    } else {
        ChangeRows(row, row, [&] {
            row->Status = usUnmodified;
            row->LogSeq = 0;
        });
    }
}

void TMemTable::RevertRecord()
{
    if (State() == dsEdit || State() == dsInsert) {
        Cancel();
        return;
    }
    TMemRow *const row = CurrentMemRow();
    if (!row || row->Status == usUnmodified)
        return;
    RevertRow(row);
    const int position = std::min(std::max(CurrentRow(), 0), RowCount() - 1);
    SetCurrentQuiet(position);
    DataEvent(deDataSetChange);
}

void TMemTable::ChangeStoredRows(const std::vector<quint64> &ids,
                                 const std::function<bool(TMemRow *row)> &change)
{
    if (ids.empty())
        return;
    const TMemRow *const current = CurrentMemRow();
    const quint64 currentId = current ? current->Id : 0;
    const int old = CurrentRow();
    // Row by row each change costs a search per cursor; a rebuild costs a sort.
    constexpr size_t RowByRowLimit = 32;
    if (ids.size() <= RowByRowLimit) {
        for (const quint64 id : ids) {
            TMemRow *const row = FStore->Find(id);
            if (!row)
                continue;
            bool keep = true;
            ChangeRows(row, nullptr, [&] {
                keep = change(row);
                if (!keep)
                    FStore->Erase(row);
            });
            if (keep)
                ChangeRows(nullptr, row, [] {});
        }
    } else {
        RebuildAll([&] {
            std::unordered_set<quint64> gone;
            for (const quint64 id : ids) {
                TMemRow *const row = FStore->Find(id);
                if (row && !change(row))
                    gone.insert(id);
            }
            if (!gone.empty())
                std::erase_if(FStore->Rows,
                              [&](const auto &row) { return gone.contains(row->Id); });
        });
    }
    int position = PositionOf(FStore->Find(currentId));
    if (position < 0)
        position = std::min(std::max(old, 0), RowCount() - 1);
    SetCurrentQuiet(position);
    RowsChangedExternally(position);
}

void TMemTable::ApplyRow(TUpdateStatus, const TRowValues &, const TRowValues *) {}

bool TMemTable::NullAssigned(int index) const
{
    if (!FStore || FApplyingId == 0)
        return false;
    const auto it = FStore->NullsAssigned.find(FApplyingId);
    return it != FStore->NullsAssigned.end() &&
           std::find(it->second.begin(), it->second.end(), index) != it->second.end();
}

namespace {

TMemTable::TUpdateKind UpdateKindOf(TUpdateStatus status)
{
    switch (status) {
    case usInserted:
        return TMemTable::ukInsert;
    case usDeleted:
        return TMemTable::ukDelete;
    default:
        return TMemTable::ukModify;
    }
}

} // namespace

void TMemTable::ReportApplyError(quint64 id, const Exception &error, TReconcileAction &action)
{
    TMemRow *row = FStore->Find(id);
    if (!row)
        return;
    const TUpdateKind kind = UpdateKindOf(row->Status);
    if (OnReconcileError) {
        // The handler reads the failing row through the fields: the cursor shows it for the
        // call, deleted rows included.
        const TUpdateRecordTypes filter = FFilterChanges;
        const int old = CurrentRow();
        if (PositionOf(row) < 0) {
            FFilterChanges = filter | rtDeleted | RecordTypeOf(row->Status);
            BuildView();
        }
        SetCurrentQuiet(PositionOf(row));
        try {
            OnReconcileError(this, error, kind, action);
        } catch (...) {
            FFilterChanges = filter;
            BuildView();
            SetCurrentQuiet(std::min(old, RowCount() - 1));
            throw;
        }
        if (FFilterChanges != filter) {
            FFilterChanges = filter;
            BuildView();
        }
        SetCurrentQuiet(std::min(old, RowCount() - 1));
    }
    row = FStore->Find(id);
    if (action == raCancel && row && row->Status != usUnmodified)
        RevertRow(row);
}

int TMemTable::ApplyUpdates(int maxErrors)
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    CheckBrowseMode();
    // The log in the order the rows entered it; rows a deferred apply wrote wait for the end
    // of their transaction.
    // A row changed again since a deferred apply goes again, as a change from what it wrote.
    std::vector<std::pair<quint32, quint64>> log;
    for (const auto &row : FStore->Rows) {
        if (row->Status != usUnmodified && !AppliedUnchanged(*row))
            log.emplace_back(row->LogSeq, row->Id);
    }
    std::sort(log.begin(), log.end());
    std::vector<quint64> applied;
    const auto takeOut = [&] {
        FApplyingId = 0;
        for (const quint64 id : applied)
            FStore->NullsAssigned.erase(id);
        ChangeStoredRows(applied, [](TMemRow *row) {
            if (row->Status == usDeleted)
                return false;
            row->Status = usUnmodified;
            row->LogSeq = 0;
            row->Original.reset();
            return true;
        });
    };
    int errors = 0;
    const auto sendLog = [&] {
        for (const auto &[logSeq, id] : log) {
            const TMemRow *const row = FStore->Find(id);
            // A handler may have changed the log meanwhile.
            if (!row || row->Status == usUnmodified || row->LogSeq != logSeq)
                continue;
            const auto written = FStore->Applied.find(id);
            const bool again = written != FStore->Applied.end();
            try {
                FApplyingId = !again && row->Status == usInserted ? id : 0;
                const TRowValues values = FStore->Layout.Values(row->Values());
                const char *const before =
                    again ? written->second.Values.get() : row->Original.get();
                const TUpdateStatus status =
                    !again || row->Status == usDeleted ? row->Status : usModified;
                if (before) {
                    const TRowValues original = FStore->Layout.Values(before);
                    ApplyRow(status, values, &original);
                } else {
                    ApplyRow(status, values, nullptr);
                }
            } catch (const Exception &error) {
                ++errors;
                TReconcileAction action = raSkip;
                ReportApplyError(id, error, action);
                // A session that ended leaves the rows after it nowhere to go.
                const auto *const sqlError = dynamic_cast<const ESQLError *>(&error);
                if (sqlError && sqlError->Code() == TSQLErrorCode::ConnectionLost)
                    break;
                if (action == raAbort || (maxErrors >= 0 && errors > maxErrors))
                    break;
                continue;
            }
            // ApplyRow may have touched the table: the row is looked up again.
            const TMemRow *const sent = FStore->Find(id);
            if (!sent)
                continue;
            // Asked after the row is written: its own statement may have started the
            // transaction it lands in.
            if (DeferApplied()) {
                NoteApplied(*sent, DeferLevel());
            } else {
                applied.push_back(id);
            }
        }
    };
    WithControlsDisabled(this, [&] { RunRestoring(sendLog, takeOut); });
    return errors;
}

namespace {

// Takes the deferred rows applied at `level` or deeper out of the store's applied set.
std::unordered_map<quint64, TMemStore::TApplied> TakeApplied(TMemStore &store, int level,
                                                             std::vector<quint64> &ids)
{
    std::unordered_map<quint64, TMemStore::TApplied> taken;
    for (auto it = store.Applied.begin(); it != store.Applied.end();) {
        if (it->second.Level >= level) {
            ids.push_back(it->first);
            taken.insert(store.Applied.extract(it++));
        } else {
            ++it;
        }
    }
    return taken;
}

} // namespace

void TMemTable::CommitApplied(int level)
{
    if (!FStore || FStore->Applied.empty())
        return;
    if (level > 1) {
        // A released savepoint: its work is now the enclosing level's, undone with it, and
        // replaces what that level held of the same rows.
        for (auto &applied : FStore->Applied) {
            TMemStore::TApplied &entry = applied.second;
            entry.Level = std::min(entry.Level, level - 1);
            while (entry.Outer && entry.Outer->Level >= entry.Level)
                entry.Outer = std::move(entry.Outer->Outer);
        }
        return;
    }
    CheckBrowseMode();
    std::vector<quint64> ids;
    std::unordered_map<quint64, TMemStore::TApplied> applied = TakeApplied(*FStore, 1, ids);
    ChangeStoredRows(ids, [&](TMemRow *row) {
        TMemStore::TApplied &entry = applied[row->Id];
        if (entry.Status == usDeleted)
            return false;
        if (row->Status != usDeleted && SameServerValues(row->Values(), entry.Values.get())) {
            row->Status = usUnmodified;
            row->LogSeq = 0;
            row->Original.reset();
            return true;
        }
        // Changed again since: the change now starts from what the server holds.
        if (row->Status != usDeleted)
            row->Status = usModified;
        row->Original = std::move(entry.Values);
        return true;
    });
}

void TMemTable::RollbackApplied(int level)
{
    if (!FStore || FStore->Applied.empty())
        return;
    std::vector<quint64> ids;
    std::unordered_map<quint64, TMemStore::TApplied> applied = TakeApplied(*FStore, level, ids);
    // A row applied at an outer level too is back to what that level wrote.
    for (auto &[id, entry] : applied) {
        std::unique_ptr<TMemStore::TApplied> outer = std::move(entry.Outer);
        while (outer && outer->Level >= level)
            outer = std::move(outer->Outer);
        if (outer)
            FStore->Applied.emplace(id, std::move(*outer));
    }
    // Only an inserted row deleted after its apply changes: the server never keeps it.
    std::erase_if(ids, [&](quint64 id) {
        const TMemRow *const row = FStore->Find(id);
        return !row || row->Status != usDeleted || applied[id].Status != usInserted ||
               row->Original || FStore->Applied.contains(id);
    });
    ChangeStoredRows(ids, [](TMemRow *) { return false; });
}

void TMemTable::DeferLoggedRows(int level)
{
    if (!FStore)
        return;
    for (const auto &row : FStore->Rows) {
        if (row->Status != usUnmodified && !AppliedUnchanged(*row))
            NoteApplied(*row, level);
    }
}

void TMemTable::NoteApplied(const TMemRow &row, int level)
{
    level = std::max(level, 1);
    TMemStore::TApplied &entry = FStore->Applied[row.Id];
    if (entry.Level < level && entry.Status != usUnmodified) {
        // Applied again in a savepoint: the outer level's values come back if it rolls back.
        auto outer = std::make_unique<TMemStore::TApplied>(std::move(entry));
        entry = {};
        entry.Outer = std::move(outer);
    }
    // An inserted row stays one the server only holds inside this transaction.
    if (entry.Status != usInserted || row.Status == usDeleted)
        entry.Status = row.Status;
    entry.Level = level;
    entry.Values = row.Status == usDeleted ? nullptr : CopyPacked(row.Values());
}

bool TMemTable::AppliedUnchanged(const TMemRow &row) const
{
    const auto applied = FStore->Applied.find(row.Id);
    if (applied == FStore->Applied.end())
        return false;
    const TMemStore::TApplied &entry = applied->second;
    if (row.Status == usDeleted || entry.Status == usDeleted)
        return row.Status == usDeleted && entry.Status == usDeleted;
    return SameServerValues(row.Values(), entry.Values.get());
}

bool TMemTable::CurrentRowApplied() const
{
    const TMemRow *const row = CurrentMemRow();
    return row && FStore && AppliedUnchanged(*row);
}

std::optional<TRowValues> TMemTable::AppliedValues() const
{
    const TMemRow *const row = CurrentMemRow();
    if (!row || !FStore)
        return std::nullopt;
    const auto applied = FStore->Applied.find(row->Id);
    if (applied == FStore->Applied.end() || !applied->second.Values)
        return std::nullopt;
    return FStore->Layout.Values(applied->second.Values.get());
}

int TMemTable::AppliedCount() const
{
    return FStore ? static_cast<int>(FStore->Applied.size()) : 0;
}

// --- storage ---------------------------------------------------------------------------------

// The rows go to the encoder straight from the store, without a list of them: a list of a
// million entries would cost more to fill (fresh pages) than the rows cost to encode.
void TMemTable::EncodeRows(const TByteSink &write) const
{
    if (!FStore) {
        // A table that was never given a field is stored as what it is: no fields, no rows
        // (and loads back open and empty).
        MemTableStorage::Encode(
            FieldDefs(), IndexDefs(), TRowLayout(), 0, [](const MemTableStorage::TRowVisitor &) {},
            false, write);
        return;
    }
    const TMemStore &store = *FStore;
    MemTableStorage::Encode(
        store.FieldDefs, IndexDefs(), store.Layout, store.Rows.size(),
        [&store](const MemTableStorage::TRowVisitor &visit) {
            store.ForEachInOrder([&visit](const TMemRow *row) {
                visit({row->Values(), row->Status, row->Original.get()});
            });
        },
        ChangeCount() > 0, write);
}

void TMemTable::SaveToStream(QIODevice &stream) const
{
    if (!FStore && (FieldDefs().Count() > 0 || Fields().Count() > 0))
        DatabaseError(QStringLiteral("Cannot save a closed dataset"), this);
    EncodeRows([&stream](const char *data, qsizetype size) {
        if (stream.write(data, size) != size)
            throw EInOutError(
                QStringLiteral("Cannot write the table: %1").arg(stream.errorString()));
    });
}

void TMemTable::SaveToFile(const QString &fileName) const
{
    if (!FStore && (FieldDefs().Count() > 0 || Fields().Count() > 0))
        DatabaseError(QStringLiteral("Cannot save a closed dataset"), this);
    AtomicWriteFile(fileName, [this](const TByteSink &write) { EncodeRows(write); });
}

void TMemTable::Load(QIODevice &device, const QString &source)
{
    TStoreBuilder builder(FBlockPool);
    try {
        MemTableStorage::Decode(device, builder);
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(QStringLiteral("Cannot load %1: %2").arg(source, error.Message()));
    }
    ReplaceRows(std::move(builder.Store), builder.IndexDefs);
}

void TMemTable::LoadFromStream(QIODevice &stream)
{
    const QString source = QStringLiteral("the table stream");
    if (!stream.isSequential()) {
        Load(stream, source);
        return;
    }
    // The decoder needs to know where the data ends.
    QByteArray bytes = stream.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Load(buffer, source);
}

void TMemTable::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    Load(file, QStringLiteral("\"%1\"").arg(fileName));
}

// --- internal-calculated values --------------------------------------------------------------

void TMemTable::StoreRowValue(int row, int index, const QVariant &value)
{
    TMemRow *const existing = FView.At(static_cast<size_t>(row));
    TRowValues values = FStore->Layout.Values(existing->Values());
    values[static_cast<size_t>(index)] = value;
    FStore->Layout.Pack(values, FStore->Scratch);
    CheckUnique(existing, FStore->Scratch.data());
    TMemRowPtr fresh = FStore->Arena.Place(FStore->Scratch.data());
    TMemRow *const added = fresh.get();
    added->Id = existing->Id;
    added->Seq = existing->Seq;
    added->Status = existing->Status;
    added->LogSeq = existing->LogSeq;
    ChangeRows(existing, added, [&] {
        added->Original = std::move(existing->Original);
        FStore->Replace(std::move(fresh));
    });
    const int position = PositionOf(added);
    SetCurrentQuiet(position >= 0 ? position : std::min(row, RowCount() - 1));
}

// --- bulk append -----------------------------------------------------------------------------

struct TMemTableAppender::TReplacement
{
    std::vector<TMemRowPtr> Rows;
};

TMemTableAppender::TMemTableAppender(TMemTable &table, TMode mode)
    : FTable(&table)
    , FStore(table.FStore)
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot append to a table without rows"), &table);
    if (mode == TMode::Replace) {
        if (!table.Active())
            DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"),
                          &table);
        FReplacement = std::make_unique<TReplacement>();
    }
    if (table.Active())
        table.CheckBrowseMode();
    FFieldCount = static_cast<unsigned>(FStore->Layout.FieldCount());
    FStore->Layout.Begin(FRow);
}

TMemTableAppender::~TMemTableAppender()
{
    if (FReplacement)
        return; // not finished: the rows built go, the table keeps its own
    try {
        Finish();
    } catch (...) {
        // Only a handler of a cursor's events raises here; the rows are in.
    }
}

int TMemTableAppender::FieldCount() const
{
    return FStore->Layout.FieldCount();
}

TFieldType TMemTableAppender::FieldType(int field) const
{
    Check(field);
    return FStore->Layout.Type(field);
}

void TMemTableAppender::Check(int field) const
{
    // Runs for every value a driver sets: one compare, the message only on a fault.
    if (static_cast<unsigned>(field) >= FFieldCount) [[unlikely]]
        DatabaseError(QStringLiteral("Field index %1 out of range").arg(field), FTable);
}

void TMemTableAppender::Reserve(size_t rows)
{
    std::vector<TMemRowPtr> &target = FReplacement ? FReplacement->Rows : FStore->Rows;
    target.reserve(target.size() + rows);
}

void TMemTableAppender::SetInteger(int field, qint64 value)
{
    Check(field);
    FStore->Layout.PutInteger(FRow, field, value);
}

void TMemTableAppender::SetFloat(int field, double value)
{
    Check(field);
    FStore->Layout.PutDouble(FRow, field, value);
}

void TMemTableAppender::SetText(int field, std::string_view utf8)
{
    Check(field);
    if (IsValidUtf8(utf8)) {
        SetBytes(field, utf8);
        return;
    }
    SetValue(field, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void TMemTableAppender::SetString(int field, const QString &text)
{
    Check(field);
    if (FStore->Layout.Slot(field).Size > 0) {
        SetValue(field, text);
        return;
    }
    FStore->Layout.PutText(FRow, field, text);
}

void TMemTableAppender::SetBytes(int field, std::string_view bytes)
{
    Check(field);
    if (FStore->Layout.Slot(field).Size > 0) {
        SetValue(field, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return;
    }
    FStore->Layout.PutBytes(FRow, field, bytes);
}

void TMemTableAppender::SetBcd(int field, const TBcd &value)
{
    Check(field);
    if (FStore->Layout.Slot(field).Size > 0) {
        SetValue(field, QVariant::fromValue(value));
        return;
    }
    const QByteArray text = value.ToString().toUtf8();
    FStore->Layout.PutBytes(FRow, field,
                            std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void TMemTableAppender::SetValue(int field, const QVariant &value)
{
    Check(field);
    // Packed alone and copied over: the slow way, with the conversions of a posted value.
    TRowValues single(static_cast<size_t>(field) + 1);
    single[static_cast<size_t>(field)] = value;
    std::vector<char> packed;
    FStore->Layout.Pack(single, packed);
    if (TRowLayout::IsNull(packed.data(), field)) {
        SetNull(field);
        return;
    }
    const TRowLayout::TSlot &slot = FStore->Layout.Slot(field);
    if (slot.Size == 0) {
        FStore->Layout.PutBytes(FRow, field, FStore->Layout.Bytes(packed.data(), field));
        return;
    }
    std::memcpy(FRow.data() + slot.Offset, packed.data() + slot.Offset, slot.Size);
    const size_t at = TRowLayout::NullMapOffset + static_cast<size_t>(field) / 8;
    FRow[at] = static_cast<char>(FRow[at] & ~(1 << (field % 8)));
}

void TMemTableAppender::SetNull(int field)
{
    Check(field);
    const size_t at = TRowLayout::NullMapOffset + static_cast<size_t>(field) / 8;
    FRow[at] = static_cast<char>(FRow[at] | (1 << (field % 8)));
}

void TMemTableAppender::AddRow()
{
    if (FFinished)
        DatabaseError(QStringLiteral("The appender is finished"), FTable);
    TRowLayout::Finish(FRow);
    std::vector<TMemRowPtr> &rows = FReplacement ? FReplacement->Rows : FStore->Rows;
    if (rows.size() == rows.capacity())
        rows.reserve(std::max<size_t>(64, rows.capacity() * 2));
    if (FReplacement) {
        TMemRowPtr row = FStore->Arena.Place(FRow.data());
        FStore->Number(*row);
        rows.push_back(std::move(row));
    } else {
        FStore->Add(FStore->Arena.Place(FRow.data()), usUnmodified);
    }
    ++FAdded;
    FStore->Layout.Begin(FRow);
}

void TMemTableAppender::ClearRow()
{
    FStore->Layout.Begin(FRow);
}

void TMemTableAppender::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    if (const std::unique_ptr<TReplacement> replacement = std::move(FReplacement)) {
        FTable->EmptyDataSet();
        // Numbered after every row the table had, so the rows stay in the order of their ids.
        FStore->Rows = std::move(replacement->Rows);
    }
    if (FAdded == 0)
        return;
    for (TMemTable *cursor : std::vector<TMemTable *>(FStore->Cursors)) {
        cursor->BuildView();
        if (cursor->Active())
            cursor->Resync();
    }
}

// --- the row a record filter judges -----------------------------------------------------------

thread_local const TPackedFilterRow *TPackedFilterRow::FJudged = nullptr;

QVariant TPackedFilterRow::Value(int index) const
{
    return index < FLayout.FieldCount() ? FLayout.Value(FRow, index) : QVariant();
}

bool TPackedFilterRow::IsNull(int index) const
{
    return index >= FLayout.FieldCount() || TRowLayout::IsNull(FRow, index);
}

const TRowValues &TPackedFilterRow::Values() const
{
    if (!FValues)
        FValues = FLayout.Values(FRow);
    return *FValues;
}

std::optional<double> TPackedFilterRow::Number(int index) const
{
    if (IsNull(index))
        return std::nullopt;
    switch (FLayout.Type(index)) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
        return static_cast<double>(FLayout.Integer(FRow, index));
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return FLayout.Double(FRow, index);
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> TPackedFilterRow::Utf8(int index) const
{
    if (IsNull(index) || !IsStringType(FLayout.Type(index)))
        return std::nullopt;
    return FLayout.Bytes(FRow, index);
}

const TPackedFilterRow *TPackedFilterRow::Judged(const TDataSet *dataSet)
{
    return FJudged && FJudged->FTable == dataSet ? FJudged : nullptr;
}
