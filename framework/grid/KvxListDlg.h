#pragma once
// TKvxListDlg: the framework's pick-list. It keeps a list of items and shows them in a small
// modal window (TKvxListDialogFrm) under a control or centred on the screen; Enter or a double
// click picks the current row, Escape cancels. Execute answers the index of the picked item, or
// -1 when nothing was picked; a dialog with no items picks nothing, whether it closes itself at
// once (AutoCloseIfEmpty) or the user presses Enter on the empty list.

#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/Component.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Grids.h"

#include <QPointer>
#include <memory>
#include <vector>

// One row of the list.
class TKvxListDlgItem
{
public:
    QString Display;
    TColor BkColor = clBlack;
    TColor FntColor = clBlack;
    TFontStyles FntStyle;
};

class TKvxListDlg;

class TKvxListDialogFrm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TKvxListDialogFrm(TComponent *owner);

    // The dialog that shows the window.
    QPointer<TKvxListDlg> Dlg;
    TStringGrid *Grid = nullptr;

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void BuildComponents() override;

private:
    // Ends the window with the current row picked, or cancelled when there is none.
    void Pick();
    void DrawItemCell(int aCol, int aRow, const QRect &rect, TGridDrawState state);
};

class TKvxListDlg : public TComponent
{
    Q_OBJECT
public:
    explicit TKvxListDlg(TComponent *owner);
    ~TKvxListDlg() override;

    QString Caption;
    int Width = 192;
    int Height = 192;
    int VisibleItems = 5;
    bool Sorted = true;
    bool UseColors = false;
    bool AutoCloseIfEmpty = true;
    // The row shown current when the window opens; the picked row afterwards.
    int SelectedIndex = -1;
    // While false, a right click on a framework form answers the open window with Escape.
    bool SkipCloseOnRightClick = false;
    TFont *GridFont() const { return FGridFont.get(); }
    void SetGridFont(TFont *value) { FGridFont->Assign(value); }

    // Called with the dialog once its window is made and filled, before it shows.
    TNotifyEvent OnBeforeShowDlg;
    // The open window; nullptr while none is open.
    TKvxListDialogFrm *DlgForm() const { return FDlgForm.data(); }

    // Takes the item. With Sorted it goes before the first item whose text is not smaller and
    // the answer is -1; otherwise it is appended and its index answered.
    int Add(std::unique_ptr<TKvxListDlgItem> item);
    int Count() const { return int(FItems.size()); }
    // nullptr when out of range.
    TKvxListDlgItem *GetItem(int index) const;

    // Shows the window under control (centred on the screen without one), width wide (Width
    // when 0) with rows defaultRowHeight high (19 when 0); the picked index, or -1.
    int Execute(TControl *control, int width = 0, int defaultRowHeight = 0);

private:
    std::vector<std::unique_ptr<TKvxListDlgItem>> FItems;
    std::unique_ptr<TFont> FGridFont;
    QPointer<TKvxListDialogFrm> FDlgForm;
};
