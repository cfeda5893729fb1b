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

private:
    TCustomDBGrid *DBGrid() const;
    void ListChosen(bool accept);

    TEditStyle FEditStyle = esSimple;
    std::unique_ptr<TStringList> FPickList;
    int FDropDownRows = 7;
    QPointer<QAction> FButton;
    std::unique_ptr<QListWidget> FList;
};
