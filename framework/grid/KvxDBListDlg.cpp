/*
 * Fills a pick-list from the dataset behind a lookup source just before the list is shown. Execute
 * and ExecutePoint both call FillItems, which turns each record into an item, and then hand over
 * to the base dialog. The data link loads nothing itself; it only moves the selection when the
 * dataset opens.
 */
#include "framework/grid/KvxDBListDlg.h"

#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"

#include <mutex>

void TKvxDBLookupDataLink::ActiveChanged()
{
    if (OnActiveChanged)
        OnActiveChanged(DataSet());
}

TKvxDBListDlg::TKvxDBListDlg(TComponent *owner)
    : TKvxListDlg(owner)
    , FDataSetState(std::make_unique<TKvxDBLookupDataLink>())
{
    FDataSetState->OnActiveChanged = [this](QObject *) {
        // Closing the dataset also arrives here, and then the selection is left alone.
        if (FDataSetState->Active())
            SetSelectedIndex(0);
    };
}

TKvxDBListDlg::~TKvxDBListDlg() = default;

void TKvxDBListDlg::SetLookupSource(TDataSource *value)
{
    if (value == FDataSetState->DataSource())
        return;
    FDataSetState->SetDataSource(value);
}

TKvxDBListDlgItem *TKvxDBListDlg::DBItem(int index) const
{
    return dynamic_cast<TKvxDBListDlgItem *>(GetItem(index));
}

void TKvxDBListDlg::FillItems()
{
    TDataSource *source = LookupSource();
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet || LookupField.isEmpty())
        return;
    Clear();
    TField *key = dataSet->FieldByName(LookupField);
    TField *display = dataSet->FieldByName(LookupDisplay);
    // The walk leaves the dataset where it stood, so that controls on the source do not move.
    const TBookmark mark = dataSet->GetBookmark();
    // Needed on both ways out of the walk. A bookmark that is no longer valid is skipped, but
    // EnableControls still runs, because it has to balance the DisableControls below or the bound
    // controls would stay frozen.
    const auto restore = [&] {
        if (dataSet->BookmarkValid(mark))
            dataSet->GotoBookmark(mark);
        dataSet->EnableControls();
    };
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            auto item = std::make_unique<TKvxDBListDlgItem>(display->Text());
            item->Cod = key->AsLargeInt();
            Add(std::move(item));
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

int TKvxDBListDlg::Execute(TControl *control, int aWidth, int aDefaultRowHeight)
{
    FillItems();
    return TKvxListDlg::Execute(control, aWidth, aDefaultRowHeight);
}

int TKvxDBListDlg::ExecutePoint(const QPoint &point)
{
    FillItems();
    return TKvxListDlg::ExecutePoint(point);
}

void RegisterKvxDBListDlgClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxDBListDlg>(); });
}
