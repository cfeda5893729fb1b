// The grid's multi-selection: the rows chosen by the value of one field, and what is done with
// them (deleted, saved to "Clona.dat" and appended back from it).

#include "framework/grid/KvxDBGrids.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/MemTable.h"

#include <QFileInfo>
#include <algorithm>

int TKvxDBCustomGrid::MultiSelectField()
{
    // The automatic choice is made once and only on an active link, since the fields must be there
    // to be looked at. A first field of type ftFMTBcd becomes the key. The tested flag also keeps
    // a later SetMultiSelectField(-1) from being undone by the next call.
    if (FMultiSelectField < 0 && !FMultiSelectFieldTested && DataLink()->Active()) {
        FMultiSelectFieldTested = true;
        TDataSet *dataSet = DataSet();
        if (dataSet && dataSet->FieldCount() > 0 && dataSet->Fields()[0]->DataType() == ftFMTBcd)
            SetMultiSelectField(0);
    }
    return FMultiSelectField;
}

void TKvxDBCustomGrid::SetMultiSelectField(int value)
{
    // The collection goes together with the field, and the row methods take a null collection to
    // mean that selection is off.
    if (value < 0) {
        FMultiSelectField = -1;
        FMultiSelectColl.reset();
        return;
    }
    FMultiSelectField = value;
    // Values of the former field mean nothing for the new one, so the selection starts empty, even
    // when the same index is set again.
    FMultiSelectColl = std::make_unique<std::vector<qint64>>();
}

// The identifying value of the current row: the whole 64-bit value, so that codes above 2^31
// stay apart from the small ones that share their low bits.
qint64 TKvxDBCustomGrid::RowValue(TDataSet *dataSet) const
{
    if (!dataSet || FMultiSelectField < 0 || FMultiSelectField >= dataSet->FieldCount())
        return 0;
    return dataSet->Fields()[FMultiSelectField]->AsLargeInt();
}

void TKvxDBCustomGrid::AddRowSelected(TDataSource *source)
{
    if (!FMultiSelectColl || !source || !source->DataSet())
        return;
    const qint64 value = RowValue(source->DataSet());
    // A value is kept once, so DeleteSelectedRecords does not look for the same value twice.
    if (std::find(FMultiSelectColl->begin(), FMultiSelectColl->end(), value) ==
        FMultiSelectColl->end())
        FMultiSelectColl->push_back(value);
}

void TKvxDBCustomGrid::DelRowSelected(TDataSource *source)
{
    if (!FMultiSelectColl || FMultiSelectColl->empty() || !source || !source->DataSet())
        return;
    std::erase(*FMultiSelectColl, RowValue(source->DataSet()));
}

void TKvxDBCustomGrid::InvertRowSelected(TDataSource *source)
{
    if (!FMultiSelectColl || !source || !source->DataSet())
        return;
    const qint64 value = RowValue(source->DataSet());
    // The erase answers how many values it removed. Zero means the row was not selected, so it is
    // added.
    if (std::erase(*FMultiSelectColl, value) == 0)
        FMultiSelectColl->push_back(value);
}

bool TKvxDBCustomGrid::FindRowSelected()
{
    if (!FMultiSelectColl || FMultiSelectColl->empty() || !DataSet())
        return false;
    const qint64 value = RowValue(DataSet());
    return std::find(FMultiSelectColl->begin(), FMultiSelectColl->end(), value) !=
           FMultiSelectColl->end();
}

bool TKvxDBCustomGrid::SelectieValida()
{
    // While nothing is selected each row counts as valid; otherwise only a row whose value is in
    // the collection does. SaveSelectedToDataset filters its rows by this, after ruling out the
    // empty selection itself.
    if (MultiSelectField() < 0 || !FMultiSelectColl || FMultiSelectColl->empty())
        return true;
    return DataLink()->Active() && FindRowSelected();
}

int TKvxDBCustomGrid::MultiSelectCount() const
{
    return FMultiSelectColl ? static_cast<int>(FMultiSelectColl->size()) : 0;
}

void TKvxDBCustomGrid::InvertRows(bool down)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    WithControlsDisabled(dataSet, [&] {
        while (true) {
            // The row is inverted before the move and the edge is tested after it, so the starting
            // row and the last one are both included: from row 3 of 5 downwards, rows 3, 4 and 5
            // change.
            InvertRowSelected(DataSource());
            dataSet->MoveBy(down ? 1 : -1);
            if (down ? dataSet->Eof() : dataSet->Bof())
                break;
        }
    });
}

void TKvxDBCustomGrid::InvertRowsTo(int beforeRecNo)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || beforeRecNo <= 0)
        return;
    const int newRecNo = dataSet->RecNo();
    // With row 7 current and beforeRecNo 4 the step is -1 and rows 7, 6, 5 and 4 are inverted.
    // When the two numbers are equal, that one row is inverted and the loop stops.
    const int step = beforeRecNo < newRecNo ? -1 : 1;
    const TBookmark now = dataSet->GetBookmark();
    WithControlsDisabled(dataSet, [&] {
        while (true) {
            InvertRowSelected(DataSource());
            if (dataSet->RecNo() == beforeRecNo || newRecNo == beforeRecNo)
                break;
            dataSet->MoveBy(step);
            if (step < 0 ? dataSet->Bof() : dataSet->Eof())
                break;
        }
        // The clicked row stays the current one.
        if (dataSet->BookmarkValid(now))
            dataSet->GotoBookmark(now);
    });
}

QString TKvxDBCustomGrid::SelectionFileName()
{
    return ConfigFolder + QStringLiteral("Clona.dat");
}

void TKvxDBCustomGrid::SaveSelectedToDataset()
{
    TDataSet *dataSet = DataSet();
    if (MultiSelectField() < 0 || MultiSelectCount() == 0 || !dataSet || !dataSet->Active())
        return;
    TMemTable copy(nullptr);
    if (dataSet->FieldDefs().Count() > 0) {
        copy.FieldDefs().Assign(dataSet->FieldDefs());
    } else {
        // A dataset without field definitions has them rebuilt from its fields, so that the copy
        // can still be created.
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField *field = dataSet->Fields()[i];
            copy.FieldDefs().Add(field->FieldName(), field->DataType(), field->Size()).Precision =
                field->Precision();
        }
    }
    copy.CreateDataSet();
    // Values are copied by position, and the definitions may name more or fewer fields than the
    // dataset holds, so the smaller count is the limit.
    const int count = std::min(copy.FieldCount(), dataSet->FieldCount());
    WithControlsDisabled(dataSet, [&] {
        // The whole dataset is walked, so the rows are saved in its order and not in the order
        // they were selected.
        dataSet->First();
        while (!dataSet->Eof()) {
            if (SelectieValida()) {
                copy.Append();
                for (int i = 0; i < count; ++i)
                    copy.Fields()[i]->SetAsVariant(dataSet->Fields()[i]->AsVariant());
                copy.Post();
            }
            dataSet->Next();
        }
    });
    copy.SaveToFile(SelectionFileName());
}

void TKvxDBCustomGrid::LoadSelectedFromDataset()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !QFileInfo::exists(SelectionFileName()))
        return;
    // A damaged file stops here, before the dataset is touched.
    TMemTable copy(nullptr);
    copy.LoadFromFile(SelectionFileName());
    // Pending changes of the current record are dropped, even when no field of the file turns out
    // to match.
    dataSet->Cancel();
    // The file's fields that the dataset has, by name.
    std::vector<std::pair<TField *, TField *>> pairs;
    for (int i = 0; i < copy.FieldCount(); ++i)
        if (TField *target = dataSet->FindField(copy.Fields()[i]->FieldName()))
            pairs.emplace_back(copy.Fields()[i], target);
    if (pairs.empty())
        return;
    copy.First();
    while (!copy.Eof()) {
        // Each row is a new record: the current one is never written over.
        dataSet->Append();
        try {
            for (const auto &[source, target] : pairs)
                target->SetAsVariant(source->AsVariant());
            dataSet->Post();
        } catch (...) {
            // Only the unfinished record is cancelled before the error goes on to the caller; rows
            // posted earlier stay in the dataset.
            if (IsEditState(dataSet->State()))
                dataSet->Cancel();
            throw;
        }
        copy.Next();
    }
}

void TKvxDBCustomGrid::TryDeleteSelected(TDataSource *source)
{
    Q_UNUSED(source);
    // A handler replaces the deletion altogether. Without one the grid's current row is deleted,
    // whatever source was passed.
    if (OnDeleteSelected)
        OnDeleteSelected();
    else if (TDataSet *dataSet = DataSet())
        dataSet->Delete();
}

void TKvxDBCustomGrid::DeleteSelectedRecords()
{
    // A state dataset that is not being edited blocks the deletion. Without a state source, or
    // with one that has no dataset, nothing is blocked.
    if (TDataSource *state = StateDataSource();
        state && state->DataSet() && !IsEditState(state->DataSet()->State()))
        return;
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    if (IsEditState(dataSet->State()))
        dataSet->Post();
    if (MultiSelectField() < 0 || MultiSelectCount() == 0) {
        TryDeleteSelected(DataSource());
        return;
    }
    if (FMultiSelectField >= dataSet->FieldCount())
        return;
    const QString fieldName = dataSet->Fields()[FMultiSelectField]->FieldName();
    // The loop works on a copy, because OnDeleteSelected may run code that changes the selection
    // meanwhile.
    const std::vector<qint64> values = *FMultiSelectColl;
    // Locate makes the row current, and the current row is what TryDeleteSelected deletes by
    // default. A value that is no longer found is passed over, so the others are still handled.
    for (const qint64 value : values)
        if (dataSet->Locate(fieldName, QVariant::fromValue(value)))
            TryDeleteSelected(DataSource());
    ClearSelection();
}
