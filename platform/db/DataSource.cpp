/*
 * Carries a dataset's events to the controls that show it. The dataset calls
 * TDataSource::DataEvent, which passes the event to its links and then raises its own handlers. A
 * link turns the event into one of its virtual notifications after bringing its cached state up to
 * date: whether it is active, whether it is editing, and which records its window covers. Requests
 * go the other way, from a link's Edit through the source to the dataset, and their outcome
 * returns as a deUpdateState event. Source and link point at each other, so both ends are changed
 * through TDataLink::SetDataSource.
 */
#include "platform/db/DataSource.h"

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent *owner)
    : TComponent(owner)
{}

TDataSource::~TDataSource()
{
    // The dataset goes first, while the links are still attached, so that they hear of it and turn
    // inactive.
    SetDataSet(nullptr);
    // SetDataSource(nullptr) takes the link out of FDataLinks through RemoveDataLink, and that is
    // what ends this loop.
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->DetachDataSource(this);
    // Set between the detach and the attach, so that whatever the new dataset calls back already
    // finds it in DataSet().
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AttachDataSource(this);
    NotifyLinks(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    NotifyLinks(deUpdateState, 0);
}

void TDataSource::Edit()
{
    // State() is dsInactive without a dataset or while disabled, so this test also guards the use
    // of FDataSet below.
    if (FAutoEdit && State() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::AddDataLink(TDataLink *link)
{
    // A link is held once at most; a second entry would deliver each event to it twice.
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) == FDataLinks.end())
        FDataLinks.push_back(link);
}

void TDataSource::RemoveDataLink(TDataLink *link)
{
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), link), FDataLinks.end());
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    // State changes pass even while disabled, since links must still learn that they are inactive;
    // data events are dropped.
    if (!FEnabled && event != deUpdateState)
        return;
    NotifyLinks(event, info);
    switch (event) {
    case deUpdateState:
        if (OnStateChange)
            OnStateChange(this);
        break;
    case deFieldChange:
    case deRecordChange:
        // For deFieldChange, info carries the field's pointer. A null field tells the handler that
        // the whole record may have changed.
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField *>(info) : nullptr);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    // Walks a copy, because a link may attach or detach links while it handles the event. The
    // search in the live list skips a link that was removed, and perhaps destroyed, by an earlier
    // one.
    for (TDataLink *link : std::vector<TDataLink *>(FDataLinks)) {
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->DataEvent(event, info);
    }
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (FDataSource == source)
        return;
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddDataLink(this);
    // Runs with the new source in place, so ActiveChanged and EditingChanged already see it.
    UpdateState();
}

void TDataLink::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    UpdateState();
}

void TDataLink::SetBufferCount(int value)
{
    FBufferCount = std::max(value, 1);
    if (FActive)
        UpdateRange();
}

int TDataLink::RecordCount() const
{
    const TDataSet *const dataSet = DataSet();
    if (!FActive || !dataSet)
        return 0;
    // The last window may be partly filled: with 10 rows, a first record of 7 and a buffer of 5,
    // the result is 3.
    return std::clamp(dataSet->LogicalRowCount() - FFirstRecord, 0, FBufferCount);
}

int TDataLink::ActiveRecord() const
{
    const TDataSet *const dataSet = DataSet();
    return FActive && dataSet ? dataSet->ActivePosition() - FFirstRecord : 0;
}

void TDataLink::SetActiveRecord(int value)
{
    TDataSet *const dataSet = DataSet();
    if (FActive && dataSet)
        dataSet->SetActivePosition(FFirstRecord + value);
}

bool TDataLink::Edit()
{
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    // FEditing is not set here. It changes in UpdateState when the dataset's state event comes
    // back through the source, so the result tells whether editing really began.
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // While set, DataEvent holds back field and record changes, so a control storing its value is
    // not told to reload in the middle. It must be cleared on an exception too, or the link would
    // stay deaf to them.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

int TDataLink::UpdateRange()
{
    const TDataSet *const dataSet = DataSet();
    const int old = FFirstRecord;
    if (!dataSet || !FActive) {
        FFirstRecord = 0;
        return 0;
    }
    // With a buffer of 5 and the window at 0, a current record of 7 moves the window to 3 and the
    // result is 3. If rows then shrink to 6 with record 5 current, the window falls back to 1 and
    // the result is -2.
    const int current = std::max(dataSet->CurrentPosition(), 0);
    const int count = dataSet->LogicalRowCount();
    if (current < FFirstRecord)
        FFirstRecord = current;
    else if (current >= FFirstRecord + FBufferCount)
        FFirstRecord = current - FBufferCount + 1;
    // Keep the window full when rows went away at its end.
    FFirstRecord = std::max(0, std::min(FFirstRecord, count - FBufferCount));
    if (current < FFirstRecord)
        FFirstRecord = current;
    return FFirstRecord - old;
}

void TDataLink::UpdateState()
{
    const TDataSet *const dataSet = DataSet();
    const bool active = FDataSource && FDataSource->Enabled() && dataSet && dataSet->Active();
    if (active != FActive) {
        // The flag and the window are settled before ActiveChanged, whose overrides read both.
        FActive = active;
        FFirstRecord = 0;
        if (active)
            UpdateRange();
        ActiveChanged();
    }
    const TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
    const bool editing = !FReadOnly && (state == dsEdit || state == dsInsert);
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataSetScrolled(int)
{
    DataSetChanged();
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        // Closed and opened again unseen: the link lets go of the old fields before it takes
        // the new ones, as a close and an open in sight would have made it.
        if (info == UpdateStateReopened && FActive) {
            // Cleared before the call, so that an override sees an inactive link. UpdateState then
            // finds a difference again and calls ActiveChanged a second time for the new fields.
            FActive = false;
            ActiveChanged();
        }
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(event == deFieldChange ? reinterpret_cast<TField *>(info) : nullptr);
        break;
    case deDataSetChange:
        // The window moves first, so that RecordCount and ActiveRecord are right when the override
        // asks for them.
        UpdateRange();
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(UpdateRange());
        break;
    case deLayoutChange:
        UpdateRange();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (FFieldName == name)
        return;
    FFieldName = name;
    UpdateField();
    if (Active())
        DataChange();
}

void TFieldDataLink::UpdateField()
{
    // The field is null while the link is inactive or unnamed; ActiveChanged comes back here once
    // the dataset opens.
    TDataSet *const dataSet = DataSet();
    FField =
        Active() && dataSet && !FFieldName.isEmpty() ? dataSet->FindField(FFieldName) : nullptr;
    FModified = false;
}

bool TFieldDataLink::CanModify() const
{
    const TDataSet *const dataSet = DataSet();
    return !ReadOnly() && FField && !FField->ReadOnly() && dataSet && dataSet->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    DataChange();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
    DataChange();
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A change of another field does not concern this link; null stands for the whole record and
    // passes.
    if (field && field != FField)
        return;
    // The control shows the new value first; whatever it does to its own text meanwhile is
    // not an edit of the user's, so the flag is cleared after it.
    DataChange();
    FModified = false;
}

void TFieldDataLink::DataChange()
{
    if (OnDataChange)
        OnDataChange(this);
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange(this);
}

void TFieldDataLink::UpdateData()
{
    if (!FModified)
        return;
    if (FField && OnUpdateData)
        OnUpdateData(this);
    // Reached only if the handler did not throw, so a value that was refused still counts as
    // modified.
    FModified = false;
}
