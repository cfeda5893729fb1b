/*
 * Applies the shared settings and font rules to the one control given to the constructor, which
 * the label link and the marks also work on.
 */
#include "framework/grid/KvxDBActiveShared.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "platform/db/DataSource.h"

TKvxDBActiveShared::TKvxDBActiveShared(TWinControl *control, const QString &prefix)
    : FActiveControl(control)
    , FMarks(control)
{
    Prefix = prefix;
}

TKvxDBActiveShared::~TKvxDBActiveShared() = default;

void TKvxDBActiveShared::SetAssocLabel(TKvxActiveLabel *value)
{
    FLabel.SetLabel(FActiveControl, value);
}

void TKvxDBActiveShared::SetIsBold(bool value)
{
    FIsBold = value;
    FActiveControl->Font()->SetStyle(value ? TFontStyles(fsBold) : TFontStyles());
    FActiveControl->Invalidate();
}

QString TKvxDBActiveShared::RecorderCaptionText() const
{
    return FLabel.Text(FActiveControl->Hint());
}

void TKvxDBActiveShared::ActiveCreate()
{
    if (!FActiveControl->ParentFont())
        FActiveControl->Font()->SetHeight(OwnFontHeight);
}

void TKvxDBActiveShared::ActiveLoaded()
{
    // Only size 8 is replaced: a control set to size 10 keeps it even with LargeFonts on.
    if (LargeFonts && FActiveControl->Font()->Size() == 8)
        FActiveControl->Font()->SetSize(ControlFontSize);
}

bool TKvxDBActiveShared::ActiveShowsFieldName()
{
    return DesignerActive;
}

bool KvxDBActiveEditing(const TDataSource *dataSource)
{
    // A missing source or dataset counts as not editing, so null may be passed.
    if (!dataSource || !dataSource->DataSet())
        return false;
    return IsEditState(dataSource->DataSet()->State());
}
