#include "platform/db/MemTable.h"

#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <span>

struct TMemRow
{
    quint64 Id = 0;
    quint64 Seq = 0; // place in the table's own order (the order without an index)
    TRowValues Values;
    TUpdateStatus Status = usUnmodified;
    std::unique_ptr<TRowValues> Original;
};

// The rows a table and its clones share, in the order they were added (ids ascending). The
// table's own order is that of Seq: rows appended get growing numbers with wide gaps, so that
// a row inserted before another takes a number in between.
struct TMemStore
{
    static constexpr quint64 SeqGap = quint64(1) << 20;
    TFieldDefs FieldDefs;
    std::vector<std::unique_ptr<TMemRow>> Rows;
    quint64 NextId = 1;
    quint64 NextSeq = SeqGap;
    std::vector<TMemTable *> Cursors;

    TMemRow *Find(quint64 id) const
    {
        const auto it = std::lower_bound(
            Rows.begin(), Rows.end(), id,
            [](const std::unique_ptr<TMemRow> &row, quint64 wanted) { return row->Id < wanted; });
        return it != Rows.end() && (*it)->Id == id ? it->get() : nullptr;
    }
    void Erase(const TMemRow *row)
    {
        const auto it = std::lower_bound(
            Rows.begin(), Rows.end(), row->Id,
            [](const std::unique_ptr<TMemRow> &r, quint64 wanted) { return r->Id < wanted; });
        if (it != Rows.end() && it->get() == row)
            Rows.erase(it);
    }
    TMemRow *Add(TRowValues values, TUpdateStatus status, std::unique_ptr<TRowValues> original = {})
    {
        auto row = std::make_unique<TMemRow>();
        row->Id = NextId++;
        row->Seq = TakeSeq();
        row->Values = std::move(values);
        row->Status = status;
        row->Original = std::move(original);
        Rows.push_back(std::move(row));
        return Rows.back().get();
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

// Keeps a dataset's controls quiet for a scope.
class TControlsOff
{
public:
    explicit TControlsOff(TDataSet *dataSet)
        : FDataSet(dataSet)
    {
        FDataSet->DisableControls();
    }
    ~TControlsOff() { FDataSet->EnableControls(); }
    TControlsOff(const TControlsOff &) = delete;
    TControlsOff &operator=(const TControlsOff &) = delete;

private:
    TDataSet *FDataSet;
};

std::shared_ptr<TMemStore> StoreFromPacket(const TDataPacket &packet)
{
    if (packet.FieldDefs.Count() == 0)
        throw EDatabaseError(QStringLiteral("The data has no field definitions"));
    auto store = std::make_shared<TMemStore>();
    store->FieldDefs.Assign(packet.FieldDefs);
    store->Rows.reserve(packet.Rows.size());
    const auto width = static_cast<size_t>(packet.FieldDefs.Count());
    for (const TDataPacket::Row &row : packet.Rows) {
        TRowValues values = row.Values;
        values.resize(width);
        std::unique_ptr<TRowValues> original;
        if (row.Original) {
            original = std::make_unique<TRowValues>(*row.Original);
            original->resize(width);
        }
        store->Add(std::move(values), row.Status, std::move(original));
    }
    return store;
}

} // namespace

TMemTable::TMemTable(TComponent *owner)
    : TDataSet(owner)
{}

TMemTable::~TMemTable()
{
    if (FStore)
        std::erase(FStore->Cursors, this);
}

// --- rows of the cursor ----------------------------------------------------------------------

const TRowValues &TMemTable::RowValues(int row) const
{
    return FView[static_cast<size_t>(row)]->Values;
}

TBookmark TMemTable::RowBookmark(int row) const
{
    const quint64 id = qToLittleEndian(FView[static_cast<size_t>(row)]->Id);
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

TMemRow *TMemTable::CurrentMemRow() const
{
    const int row = CurrentRow();
    return row >= 0 && row < RowCount() ? FView[static_cast<size_t>(row)] : nullptr;
}

int TMemTable::CompareFieldValue(size_t orderIndex, const QVariant &a, const QVariant &b) const
{
    const bool descending = FOrder.Descending[orderIndex];
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return 0;
        // A null sorts as the lowest value unless the index places nulls explicitly.
        const int nullFirst =
            FOrder.NullsFirst ? -1 : (FOrder.NullsLast ? 1 : (descending ? 1 : -1));
        return a.isNull() ? nullFirst : -nullFirst;
    }
    const int result =
        CompareFieldValues(a, b, FOrder.Types[orderIndex], FOrder.CaseInsensitive[orderIndex]);
    return descending ? -result : result;
}

int TMemTable::CompareKey(const TMemRow *row, const TRowValues &key, size_t keyCount) const
{
    for (size_t i = 0; i < keyCount; ++i) {
        const int result =
            CompareFieldValue(i, row->Values[static_cast<size_t>(FOrder.Fields[i])], key[i]);
        if (result != 0)
            return result;
    }
    return 0;
}

int TMemTable::CompareRows(const TMemRow *a, const TMemRow *b) const
{
    for (size_t i = 0; i < FOrder.Fields.size(); ++i) {
        const auto field = static_cast<size_t>(FOrder.Fields[i]);
        const int result = CompareFieldValue(i, a->Values[field], b->Values[field]);
        if (result != 0)
            return result;
    }
    return a->Seq < b->Seq ? -1 : (a->Seq > b->Seq ? 1 : 0);
}

bool TMemTable::RowVisible(const TMemRow *row) const
{
    if (!FFilterChanges.testFlag(RecordTypeOf(row->Status)))
        return false;
    if (FRangeActive) {
        if (!FRangeStart.empty() && CompareKey(row, FRangeStart, FRangeStart.size()) < 0)
            return false;
        if (!FRangeEnd.empty() && CompareKey(row, FRangeEnd, FRangeEnd.size()) > 0)
            return false;
    }
    return FIgnoreFilter || RowPassesFilter(row->Values);
}

int TMemTable::PositionOf(const TMemRow *row) const
{
    if (!row)
        return -1;
    if (!FView.empty() && FView.back() == row) // a row just appended
        return static_cast<int>(FView.size()) - 1;
    const auto it = std::lower_bound(
        FView.begin(), FView.end(), row,
        [this](const TMemRow *a, const TMemRow *b) { return CompareRows(a, b) < 0; });
    return it != FView.end() && *it == row ? static_cast<int>(it - FView.begin()) : -1;
}

void TMemTable::ViewRemove(const TMemRow *row)
{
    const int position = PositionOf(row);
    if (position >= 0)
        FView.erase(FView.begin() + position);
}

void TMemTable::ViewInsert(TMemRow *row)
{
    if (!RowVisible(row))
        return;
    if (FView.empty() || CompareRows(FView.back(), row) < 0) {
        FView.push_back(row);
        return;
    }
    const auto it = std::upper_bound(
        FView.begin(), FView.end(), row,
        [this](const TMemRow *a, const TMemRow *b) { return CompareRows(a, b) < 0; });
    FView.insert(it, row);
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
}

void TMemTable::BuildView()
{
    FView.clear();
    if (!FStore)
        return;
    FView.reserve(FStore->Rows.size());
    for (TMemRow *row : FStore->InOrder()) {
        if (RowVisible(row))
            FView.push_back(row);
    }
    if (!FOrder.Fields.empty())
        std::sort(FView.begin(), FView.end(),
                  [this](const TMemRow *a, const TMemRow *b) { return CompareRows(a, b) < 0; });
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
        FStore = std::make_shared<TMemStore>();
        FStore->FieldDefs.Assign(FieldDefs());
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
    FView.clear();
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
    RebuildAll([this] { FStore->Rows.clear(); });
}

// --- changes of the shared rows --------------------------------------------------------------

template<typename TChange>
void TMemTable::ChangeRows(TMemRow *row, bool removes, bool adds, TChange &&change)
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
        if (removes)
            cursor->ViewRemove(row);
    }
    change();
    if (adds) {
        for (TMemTable *cursor : cursors)
            cursor->ViewInsert(row);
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
        cursor->FView.clear();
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

void TMemTable::CheckUnique(const TMemRow *self, const TRowValues &values) const
{
    if (!FOrder.Unique)
        return;
    TRowValues key;
    for (const int field : FOrder.Fields)
        key.push_back(values[static_cast<size_t>(field)]);
    for (int position = LowerBoundKey(key, key.size()); position < RowCount(); ++position) {
        const TMemRow *const other = FView[static_cast<size_t>(position)];
        if (CompareKey(other, key, key.size()) != 0)
            break;
        if (other != self)
            DatabaseError(
                QStringLiteral("Key violation: index '%1' already holds this key").arg(FIndexName),
                this);
    }
}

int TMemTable::InternalPost(int row, TRowValues &values)
{
    TMemRow *const existing = row >= 0 ? FView[static_cast<size_t>(row)] : nullptr;
    CheckUnique(existing, values);
    if (!existing) {
        TMemRow *added = nullptr;
        auto owned = std::make_unique<TMemRow>();
        owned->Id = FStore->NextId++;
        // Without an index a row inserted in the middle takes the place of the current row.
        const int before = InsertPosition();
        if (FOrder.Fields.empty() && before >= 0 && before < RowCount()) {
            TMemRow *const next = FView[static_cast<size_t>(before)];
            owned->Seq = FStore->SeqBefore(
                before > 0 ? FView[static_cast<size_t>(before - 1)]->Seq : 0, next);
        } else {
            owned->Seq = FStore->TakeSeq();
        }
        owned->Status = FCachedUpdates ? usInserted : usUnmodified;
        added = owned.get();
        // Room first: once the values have moved into the row, adding it must not fail.
        std::vector<std::unique_ptr<TMemRow>> &rows = FStore->Rows;
        if (rows.size() == rows.capacity())
            rows.reserve(std::max<size_t>(64, rows.capacity() * 2));
        ChangeRows(added, false, true, [&] {
            owned->Values = std::move(values);
            FStore->Rows.push_back(std::move(owned));
        });
        return PositionOf(added);
    }
    ChangeRows(existing, true, true, [&] {
        if (FCachedUpdates && existing->Status == usUnmodified) {
            existing->Original = std::make_unique<TRowValues>(existing->Values);
            existing->Status = usModified;
        }
        existing->Values = values;
    });
    return PositionOf(existing);
}

void TMemTable::InternalDelete(int row)
{
    TMemRow *const existing = FView[static_cast<size_t>(row)];
    if (FCachedUpdates && existing->Status != usInserted) {
        ChangeRows(existing, true, true, [&] { existing->Status = usDeleted; });
        return;
    }
    ChangeRows(existing, true, false, [&] { FStore->Erase(existing); });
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
        FRangeActive = true;
        BuildView();
        First();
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
        TDataPacket::Row copy{row->Values, row->Status, std::nullopt};
        if (row->Original)
            copy.Original = *row->Original;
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
    const TControlsOff quiet(source);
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
    return packet;
}

void TMemTable::SetData(const TDataPacketPtr &data)
{
    if (!data)
        DatabaseError(QStringLiteral("No data to take over"), this);
    ReplaceRows(StoreFromPacket(*data), data->IndexDefs);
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
        if (!FIndexName.isEmpty() && !IndexDefs().Find(FIndexName))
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
    if (!FIndexName.isEmpty() && !IndexDefs().Find(FIndexName))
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
    const TControlsOff quietSource(source);
    const TControlsOff quietSelf(this);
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
    const QString oldName = FIndexName;
    const QString oldFields = FIndexFieldNames;
    FIndexName = name;
    FIndexFieldNames.clear();
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        BuildOrder();
    } catch (...) {
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        throw;
    }
    FRangeActive = false;
    RebuildKeepingPosition();
}

void TMemTable::SetIndexFieldNames(const QString &names)
{
    if (names == FIndexFieldNames && FIndexName.isEmpty())
        return;
    const QString oldName = FIndexName;
    const QString oldFields = FIndexFieldNames;
    FIndexFieldNames = names;
    FIndexName.clear();
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        BuildOrder();
    } catch (...) {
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

int TMemTable::LowerBoundKey(const TRowValues &key, size_t keyCount) const
{
    const auto it = std::partition_point(FView.begin(), FView.end(), [&](const TMemRow *row) {
        return CompareKey(row, key, keyCount) < 0;
    });
    return static_cast<int>(it - FView.begin());
}

TRowValues TMemTable::KeyFromList(const QVariantList &values) const
{
    if (values.size() > static_cast<qsizetype>(FOrder.Fields.size()))
        DatabaseError(QStringLiteral("More key values than index fields"), this);
    TRowValues key;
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
    const int position = LowerBoundKey(key, key.size());
    if (exact) {
        if (position >= RowCount() ||
            CompareKey(FView[static_cast<size_t>(position)], key, key.size()) != 0)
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
    FRangeActive = true;
    BuildView();
    First();
}

void TMemTable::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    CheckBrowseMode();
    CheckIndexed();
    FRangeStart = KeyFromList(startValues);
    FRangeEnd = KeyFromList(endValues);
    FRangeActive = true;
    BuildView();
    First();
}

void TMemTable::CancelRange()
{
    if (!FRangeActive)
        return;
    CheckBrowseMode();
    FRangeActive = false;
    RebuildKeepingPosition();
}

int TMemTable::FindRow(const std::vector<int> &fieldNos, const TRowValues &keys,
                       TLocateOptions options) const
{
    if (options.testFlag(loPartialKey) || fieldNos.size() > FOrder.Fields.size())
        return -2;
    for (size_t i = 0; i < fieldNos.size(); ++i) {
        if (FOrder.Fields[i] != fieldNos[i] - 1)
            return -2;
        if (IsStringType(FOrder.Types[i]) &&
            FOrder.CaseInsensitive[i] != options.testFlag(loCaseInsensitive))
            return -2;
    }
    const int position = LowerBoundKey(keys, keys.size());
    if (position < RowCount() &&
        CompareKey(FView[static_cast<size_t>(position)], keys, keys.size()) == 0)
        return position;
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

const TRowValues *TMemTable::OriginalValues() const
{
    const TMemRow *const row = CurrentMemRow();
    return row ? row->Original.get() : nullptr;
}

int TMemTable::ChangeCount() const
{
    if (!FStore)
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
            row->Original.reset();
        }
    });
}

void TMemTable::CancelUpdates()
{
    if (!FStore)
        return;
    Cancel();
    RebuildAll([this] {
        std::erase_if(FStore->Rows, [](const auto &row) { return row->Status == usInserted; });
        for (const auto &row : FStore->Rows) {
            if (row->Original)
                row->Values = std::move(*row->Original);
            row->Original.reset();
            row->Status = usUnmodified;
        }
    });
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
    if (row->Status == usInserted) {
        ChangeRows(row, true, false, [&] { FStore->Erase(row); });
    } else {
        ChangeRows(row, true, true, [&] {
            if (row->Original)
                row->Values = std::move(*row->Original);
            row->Original.reset();
            row->Status = usUnmodified;
        });
    }
    const int position = std::min(std::max(CurrentRow(), 0), RowCount() - 1);
    SetCurrentQuiet(position);
    DataEvent(deDataSetChange);
}

void TMemTable::ApplyRow(TUpdateStatus, const TRowValues &, const TRowValues *) {}

int TMemTable::ApplyUpdates(int maxErrors)
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    CheckBrowseMode();
    int errors = 0;
    for (const auto &row : FStore->Rows) {
        if (row->Status == usUnmodified)
            continue;
        try {
            ApplyRow(row->Status, row->Values, row->Original.get());
        } catch (const Exception &) {
            ++errors;
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
    }
    if (errors == 0)
        CommitUpdates();
    return errors;
}

// --- storage ---------------------------------------------------------------------------------

std::vector<MemTableStorage::TRowRef> TMemTable::RowRefs() const
{
    std::vector<MemTableStorage::TRowRef> rows;
    rows.reserve(FStore->Rows.size());
    for (const TMemRow *row : FStore->InOrder())
        rows.push_back({&row->Values, row->Status, row->Original.get()});
    return rows;
}

void TMemTable::SaveToStream(QIODevice &stream) const
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot save a closed dataset"), this);
    MemTableStorage::Encode(
        FStore->FieldDefs, IndexDefs(), RowRefs(), ChangeCount() > 0,
        [&stream](const char *data, qsizetype size) {
            if (stream.write(data, size) != size)
                throw EInOutError(
                    QStringLiteral("Cannot write the table: %1").arg(stream.errorString()));
        });
}

void TMemTable::SaveToFile(const QString &fileName) const
{
    if (!FStore)
        DatabaseError(QStringLiteral("Cannot save a closed dataset"), this);
    const std::vector<MemTableStorage::TRowRef> rows = RowRefs();
    const bool withChangeLog = ChangeCount() > 0;
    AtomicWriteFile(fileName, [&](const TByteSink &write) {
        MemTableStorage::Encode(FStore->FieldDefs, IndexDefs(), rows, withChangeLog, write);
    });
}

void TMemTable::LoadBytes(const QByteArray &bytes, const QString &source)
{
    std::unique_ptr<TDataPacket> packet;
    try {
        packet = MemTableStorage::Decode(bytes);
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(QStringLiteral("Cannot load %1: %2").arg(source, error.Message()));
    }
    auto store = std::make_shared<TMemStore>();
    store->FieldDefs.Assign(packet->FieldDefs);
    store->Rows.reserve(packet->Rows.size());
    for (TDataPacket::Row &row : packet->Rows) {
        std::unique_ptr<TRowValues> original;
        if (row.Original)
            original = std::make_unique<TRowValues>(std::move(*row.Original));
        store->Add(std::move(row.Values), row.Status, std::move(original));
    }
    ReplaceRows(std::move(store), packet->IndexDefs);
}

void TMemTable::LoadFromStream(QIODevice &stream)
{
    LoadBytes(stream.readAll(), QStringLiteral("the table stream"));
}

void TMemTable::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadBytes(file.readAll(), QStringLiteral("\"%1\"").arg(fileName));
}
