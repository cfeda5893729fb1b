#pragma once
// TInplaceEditList: the data-aware grid's cell editor. To the toolkit's cell editor it adds a
// button at its right edge for the cells whose edit style asks for one (an ellipsis button or
// the arrow of a pick list), the pick list in a pop-up window of its own, and the keys that a
// record-bound cell needs: a key that changes the text first asks the grid to edit the record
// (and is refused when it cannot), Esc and Enter go to the grid, which cancels or posts. Focus
// leaving the grid from an incomplete masked text raises the mask error and stays.

#include "platform/rtl/Strings.h"
#include "platform/toolkit/Grids.h"

#include <QPointer>

class QAction;
class QPainter;
class QListWidget;
class TCustomDBGrid;

class TInplaceEditList : public TInplaceEdit
{
    Q_OBJECT
public:
    explicit TInplaceEditList(TComponent *owner);
    ~TInplaceEditList() override;

    TEditStyle EditStyle() const { return FEditStyle; }
    TStrings *PickList() const { return FPickList.get(); }
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = std::max(1, value); }
    bool ListVisible() const;
    // Opens the pick list under the editor, the current text's item selected.
    virtual void DropDown();
    // Closes the pick list; with accept its selected item becomes the cell's text.
    virtual void CloseUp(bool accept);
    // The cell's button was pressed (the ellipsis, or the arrow that opens the pick list).
    virtual void EditButtonClick();
    void UpdateContents() override;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    // Asked before a key changes the text: the data-aware grid puts its record into edit
    // state; false refuses the key.
    virtual bool EditCanModify();
    // Shows the button the edit style asks for.
    void UpdateButton();
    // True when a descendant draws and tracks the cell's button itself: the editor's own
    // button then stays hidden.
    virtual bool DrawsOwnButton() const { return false; }
    // The pick list closed; with accept its current item (index, text) was chosen. The base
    // shows the text and hands the choice to the grid.
    virtual void ListChosen(bool accept);
    // The pick list's current item: its index (-1 none) and text.
    int ListItemIndex() const;
    QString ListItemText() const;
    // Hides the pick list without a choice.
    void HideList();

    // Painting by a descendant: PaintCell gets a painter over the editor's window, after the
    // line editor painted its text, caret and selection, or instead of it while
    // PaintsWholeCell.
    virtual bool PaintsWholeCell() const { return false; }
    virtual void PaintCell(QPainter &painter, const QRect &clip);
    bool QtEvent(QWidget *widget, QEvent *event) override;
    // While false, a selection made in the editor (by the mouse or by SelectAll) is dropped.
    virtual bool AllowsSelection() const { return true; }
    // The space between the editor's edges and its text.
    void SetTextMargins(const QMargins &margins);
    // The background behind the line editor's text.
    void SetTextBackground(TColor color);
    // Puts the caret at pos, without a selection.
    void SetCaretPos(int pos);

private:
    TCustomDBGrid *DBGrid() const;

    TEditStyle FEditStyle = esSimple;
    std::unique_ptr<TStringList> FPickList;
    int FDropDownRows = 7;
    QPointer<QAction> FButton;
    std::unique_ptr<QListWidget> FList;
    bool FPaintingText = false;
};
