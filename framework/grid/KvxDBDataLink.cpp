/*
 * Turns dataset notifications into the state of a control. Both links run the base notification
 * first and then act on a control held through a guarded pointer, which reads as null once the
 * control is freed. For the button, opening and edit changes meet in ApplyState; the grid link
 * swaps option flags instead.
 */
#include "framework/grid/KvxDBDataLink.h"

#include "platform/dbcontrols/DBGrids.h"

namespace {

bool IsEditing(const TDataSource *source)
{
    // The source is not checked here, so callers test DataSource() first.
    const TDataSetState state = source->State();
    return state == dsEdit || state == dsInsert;
}

} // namespace

TKvxDBButtonStateDataLink::TKvxDBButtonStateDataLink(TControl *control)
    : FControl(control)
{}

void TKvxDBButtonStateDataLink::ApplyState()
{
    // The inequality flips the answer when FInverted is set: while browsing, a normal button gets
    // false != false and is disabled, an inverted one false != true and is enabled.
    if (FControl)
        FControl->SetEnabled(IsEditing(DataSource()) != FInverted);
}

void TKvxDBButtonStateDataLink::ActiveChanged()
{
    TDataLink::ActiveChanged();
    TDataSource *source = DataSource();
    if (!source || !FControl)
        return;
    if (!source->DataSet())
        FControl->SetEnabled(false);
    else if (source->DataSet()->Active())
        ApplyState();
}

void TKvxDBButtonStateDataLink::EditingChanged()
{
    TDataLink::EditingChanged();
    if (DataSource())
        ApplyState();
}

TKvxDBGridStateDataLink::TKvxDBGridStateDataLink(TControl *control)
    : FControl(control)
{}

void TKvxDBGridStateDataLink::ActiveChanged()
{
    TDataLink::ActiveChanged();
    auto *grid = qobject_cast<TCustomDBGrid *>(FControl.data());
    if (!grid)
        return;
    const bool active = DataSet() && DataSet()->Active();
    try {
        grid->SetEnabled(active);
        if (active)
            grid->SetOptions((grid->Options() & ~TDBGridOptions(dgEditing | dgAlwaysShowEditor)) |
                             dgRowSelect);
    } catch (...) {
        // A notification of the dataset is no place for a grid's error.
    }
}

void TKvxDBGridStateDataLink::EditingChanged()
{
    TDataLink::EditingChanged();
    auto *grid = qobject_cast<TCustomDBGrid *>(FControl.data());
    if (!grid || !DataSource())
        return;
    // A grid that refuses the options keeps the ones it has.
    try {
        // Each branch swaps the flags in one SetOptions call, so the grid is not handed row
        // selection together with cell editing.
        if (IsEditing(DataSource()))
            grid->SetOptions((grid->Options() | dgEditing | dgAlwaysShowEditor) &
                             ~TDBGridOptions(dgRowSelect));
        else
            grid->SetOptions((grid->Options() & ~TDBGridOptions(dgEditing | dgAlwaysShowEditor)) |
                             dgRowSelect);
    } catch (...) {
    }
}
