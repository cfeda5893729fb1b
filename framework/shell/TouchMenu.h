#pragma once
// TFrmTouchMenu: a popup menu for a touch screen. The menu's runnable items become a column of
// large touch buttons in a modal window opened at a screen point; the chosen item runs after
// the window has closed, or, for an item with an action, the button runs the action itself.
// Sub-menus are flattened: their items are captioned with the path of parent captions.

#include "framework/forms/KvxDBEditForm.h"

#include <QString>

class TKvxTouchButton;
class TMenuItem;
class TPanel;
class TPopupMenu;

class TFrmTouchMenu : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmTouchMenu(TComponent *owner);
    ~TFrmTouchMenu() override;

    // Height of a button as it is made, the least height of a row when the buttons are laid
    // out, and the buttons' face colour.
    static constexpr int ButtonHeight = 50;
    static constexpr int MinRowHeight = 40;
    static constexpr TColor ButtonColor = 0xB1925C;

    // Shows aMenu's items as buttons at the screen point (X, Y) and runs the chosen one.
    static void ExecuteMenu(int X, int Y, TPopupMenu *aMenu);
    // Adds a button for each visible, enabled item below aMenu that is not a separator, sub-menu
    // items captioned aParentCaption + the sub-menu's caption + " - "; then sizes the rows and
    // grows the form when they do not fit.
    void MakeButtons(TMenuItem *aMenu, const QString &aParentCaption);
    // Clicks the first item below Items (depth first, separators skipped) that has no
    // sub-items and whose component name is Name; Name is emptied when one was found.
    static void ClickMenuItemByName(TMenuItem *Items, QString &Name);

    TPanel *PBut = nullptr;
    TKvxTouchButton *ImgClose = nullptr;
    TKvxTouchButton *BCancel = nullptr;
    // Buttons made so far, the requested place and the name of the chosen item.
    int TIndex = 0;
    int xTop = 0;
    int xLeft = 0;
    QString ClickName;

protected:
    void BuildComponents() override;
    void DoShow() override;

private:
    // Adds the buttons without laying the rows out.
    void AddButtons(TMenuItem *aMenu, const QString &aParentCaption);
    // Every button gets an equal share of the panel's inner height.
    void PButResize();
    int PanelInnerHeight() const;
};

// Registers the form's class.
void TouchMenuInit();
