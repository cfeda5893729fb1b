/*
 * Turns a TPopupMenu into a modal column of touch buttons and runs the chosen item. ExecuteMenu
 * creates the form, stores the screen point, lets MakeButtons create and size the buttons, and
 * then shows it; DoShow moves it to that point, within the screen. A click on a button without an
 * action leaves the item's component name in ClickName, which ExecuteMenu reads before it frees
 * the form and passes to ClickMenuItemByName. A button with an action runs that action itself and
 * leaves ClickName empty. TIndex counts the buttons and is what the layout code divides by or
 * tests.
 */
#include "framework/shell/TouchMenu.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>
#include <memory>

TFrmTouchMenu::TFrmTouchMenu(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmTouchMenu::~TFrmTouchMenu() = default;

void TFrmTouchMenu::BuildComponents()
{
    SetName(QStringLiteral("FrmTouchMenu"));
    SetCaption(QStringLiteral("Alege:"));
    SetColor(cl1);
    SetBorderWidth(5);
    Constraints()->MinWidth = 163;
    Constraints()->MinHeight = 163;
    SetClientWidth(300);
    SetClientHeight(340);
    SkipSQLParams = true;
    SkipDesign = true;

    // Escape closes through this button: it lies outside the client area, so it answers the
    // key without showing.
    BCancel = new TKvxTouchButton(this);
    BCancel->SetName(QStringLiteral("BCancel"));
    BCancel->SetParent(this);
    BCancel->SetBounds(-200, -200, 75, 25);
    BCancel->SetCaption(QStringLiteral("Cancel"));
    BCancel->SetCancel(true);
    BCancel->SetModalResult(mrCancel);

    ImgClose = new TKvxTouchButton(this);
    ImgClose->SetName(QStringLiteral("ImgClose"));
    ImgClose->SetParent(this);
    ImgClose->SetKind(mkXRosu);
    ImgClose->SetCaptionVisible(false);
    ImgClose->SetModalResult(mrCancel);
    ImgClose->SetBounds(ClientWidth() - 30, 2, 26, 26);
    ImgClose->SetAnchors({akTop, akRight});

    PBut = NewBarePanel(this, this, QStringLiteral("PBut"), alClient);
    PBut->SetBorderWidth(10);
    // Resizes can come before there are buttons; PButResize returns while TIndex is 0.
    PBut->OnResize = [this](QObject *) { PButResize(); };
}

void TFrmTouchMenu::ExecuteMenu(int X, int Y, TPopupMenu *aMenu)
{
    if (!aMenu)
        return;
    std::unique_ptr<TFrmTouchMenu> form(TForm::Create<TFrmTouchMenu>(nullptr));
    form->xTop = Y;
    form->xLeft = X;
    form->ClickName.clear();
    form->TIndex = 0;
    form->MakeButtons(aMenu->Items(), QString());
    form->SaveName = aMenu->Name();
    const TModalResult result = form->ShowModal();
    // Copied now, because ClickName goes with the form on the next line.
    QString chosen = form->ClickName;
    form.reset();
    // For a button with an action chosen is empty, so ClickMenuItemByName clicks nothing and the
    // item does not run twice.
    if (result == mrOk)
        ClickMenuItemByName(aMenu->Items(), chosen);
}

void TFrmTouchMenu::AddButtons(TMenuItem *aMenu, const QString &aParentCaption)
{
    for (int i = 0; i < aMenu->Count(); ++i) {
        TMenuItem *item = aMenu->Items(i);
        // A hidden or disabled sub-menu is dropped here with its whole content, since the
        // recursion comes later.
        if (!item->Visible() || !item->Enabled() || item->IsLine())
            continue;
        // The accelerator mark is removed: "&Nou" inside "&Fisier" becomes "Fisier - Nou".
        const QString caption = aParentCaption + QString(item->Caption()).remove(u'&');
        if (item->Count() > 0) {
            AddButtons(item, caption + QStringLiteral(" - "));
            continue;
        }
        ++TIndex;
        auto *button = new TKvxTouchButton(this);
        button->SetName(QStringLiteral("Touch") + QString::number(TIndex));
        button->SetParent(PBut);
        // Placed below the buttons before it, so that the top alignment keeps the menu's order.
        button->SetTop(TIndex * ButtonHeight);
        button->SetHeight(ButtonHeight);
        button->SetCaption(caption);
        button->SetParentFont(false);
        button->Font()->SetStyle(fsBold);
        button->SetModalResult(mrOk);
        button->SetTabOrder(item->MenuIndex());
        button->SetAlign(alTop);
        button->SetColor(ButtonColor);
        button->SetButtonLayout(blGlyphRight);
        button->SetMargin(15);
        button->SetShowHint(false);
        button->SetUseBorderColor(true);
        button->SetUsedBorderColor(PBut->Color());
        // The guarded pointer turns null when the action is destroyed, so the click then does
        // nothing.
        if (QPointer<TBasicAction> action = item->Action()) {
            button->OnClick = [action](QObject *) {
                if (action)
                    action->Execute();
            };
        } else {
            // The hint is just storage for the item's name, as showing hints is off. An item
            // without a component name gives an empty ClickName, and nothing runs.
            button->SetHint(item->Name());
            button->OnClick = [this, button](QObject *) { ClickName = button->Hint(); };
        }
    }
}

void TFrmTouchMenu::MakeButtons(TMenuItem *aMenu, const QString &aParentCaption)
{
    if (!aMenu)
        return;
    AddButtons(aMenu, aParentCaption);
    if (TIndex == 0)
        return;
    // An inner height of 320 gives 4 buttons 80 each; 10 buttons would get 32, so they take the
    // minimum of 40 and need 400.
    const int rowHeight = std::max(PanelInnerHeight() / TIndex, MinRowHeight);
    for (int i = 0; i < PBut->ControlCount(); ++i)
        PBut->Controls(i)->SetHeight(rowHeight);
    const int needed = rowHeight * TIndex;
    if (needed > PBut->Height())
        SetHeight(Height() + needed - PBut->Height());
}

int TFrmTouchMenu::PanelInnerHeight() const
{
    return PBut->Height() - 2 * PBut->BorderWidth();
}

void TFrmTouchMenu::PButResize()
{
    if (TIndex == 0 || PBut->ControlCount() == 0)
        return;
    const int rowHeight = PanelInnerHeight() / PBut->ControlCount();
    for (int i = 0; i < PBut->ControlCount(); ++i)
        PBut->Controls(i)->SetHeight(rowHeight);
}

void TFrmTouchMenu::DoShow()
{
    TKvxDBEditForm::DoShow();
    SetTop(xTop);
    // With a screen height of 768, a form 340 high asked for at 500 would end at 840, so it moves
    // to the top.
    if (Top() + Height() > Screen->Height())
        SetTop(0);
    if (Height() > Screen->Height())
        SetHeight(Screen->Height());
    SetLeft(xLeft);
    TCustomForm *mainForm = Application->MainForm();
    // The right edge stays within the main form: X 900 and width 300 against a main form ending at
    // 1024 give a left of 724.
    if (mainForm && mainForm != this && Left() + Width() > mainForm->Left() + mainForm->Width())
        SetLeft(mainForm->Left() + mainForm->Width() - Width());
}

void TFrmTouchMenu::ClickMenuItemByName(TMenuItem *Items, QString &Name)
{
    if (!Items)
        return;
    for (int i = 0; i < Items->Count() && !Name.isEmpty(); ++i) {
        TMenuItem *item = Items->Items(i);
        if (item->IsLine())
            continue;
        if (item->Count() > 0) {
            ClickMenuItemByName(item, Name);
        } else if (item->Name() == Name) {
            // The emptied reference ends this loop and those of the calling levels, so at most one
            // item is clicked.
            Name.clear();
            item->Click();
        }
    }
}

void TouchMenuInit()
{
    RegisterClass<TFrmTouchMenu>();
}
