#pragma once
// Data links that tie a control's state to its dataset's: a button enabled only while the
// dataset edits (or, inverted, only while it browses), and a data-aware grid that selects whole
// rows while its dataset browses and edits cells while it edits or inserts. The link's owner
// sets its DataSource and frees it; the control is not owned and may go first.

#include "platform/db/DataSource.h"

#include <QPointer>

class TControl;

class TKvxDBButtonStateDataLink : public TDataLink
{
public:
    explicit TKvxDBButtonStateDataLink(TControl *control);

    bool Inverted() const { return FInverted; }
    void SetInverted(bool value) { FInverted = value; }

protected:
    void ActiveChanged() override;
    void EditingChanged() override;

private:
    void ApplyState();

    QPointer<TControl> FControl;
    bool FInverted = false;
};

class TKvxDBGridStateDataLink : public TDataLink
{
public:
    // control: a TCustomDBGrid; any other control is left alone.
    explicit TKvxDBGridStateDataLink(TControl *control);

protected:
    void ActiveChanged() override;
    void EditingChanged() override;

private:
    QPointer<TControl> FControl;
};
