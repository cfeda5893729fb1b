// The main window's side of the menu tree: the tree made from the action bars, the menu button
// that lends the tree holder's panel to the window, and the holder's theme.

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxHolder.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

namespace {

TDesignObj *DesignOf(TKvxModuleKind kind)
{
    const auto index = static_cast<size_t>(kind);
    return index < DesignObjects.size() ? DesignObjects[index] : nullptr;
}

} // namespace

void TKvxMainWnd::MakeMenuTree(QObject *) {}

void TKvxMainWnd::InitMenuTree()
{
    if (Designing() || !MenuTreeHolder)
        return;
    TDesignObj *design = DesignOf(FKind);
    if (!design)
        return;
    TTreeHolder &holder = *MenuTreeHolder;
    if (PQuickBtns)
        ColorPanelControls(PQuickBtns, design->StartTabInactivColor, design->StartTabInactivColor,
                           design->FirmaLunaFontColor, -1, -1);
    holder.SetColor(DarkenColor(design->StartBkColor, 10));
    holder.Split->SetColor(LightenColor(design->StartBkColor, 20));
    holder.PTop->SetColor(holder.Split->Color());
    holder.PTopX->SetColor(holder.Color());
    holder.PMenuTree->SetColor(holder.Color());
    TFont *font = holder.MenuTree->Font();
    font->SetName(design->MainMenuFontName);
    font->SetSize(design->MainMenuFontSIZE);
    font->SetStyle(design->MainMenuFontBold == 1 ? TFontStyles(fsBold) : TFontStyles());
}

void TKvxMainWnd::FreeMenuTreeHolder()
{
    if (!MenuTreeHolder)
        return;
    std::unique_ptr<TTreeHolder> holder(MenuTreeHolder.data());
    MenuTreeHolder = nullptr;
    try {
        holder->SaveTree(g_SuiteModule, FKind == mListe);
    } catch (...) {
        // The tree's state is a convenience: the holder goes all the same, and the failure is
        // told.
        Application->HandleException(this);
    }
    holder->OnMakeTree = nullptr;
    holder->UnhookTreeHolder();
}

void TKvxMainWnd::BMenuClick(QObject *)
{
    if (!FBMenu)
        return;
    const bool down = FBMenu->Down();
    if (down) {
        if (FMenuTabCtrl)
            FMenuTabCtrl->SetVisible(false);
        if (MenuTreeHolder) {
            MenuTreeHolder->UnhookTreeHolder();
            delete MenuTreeHolder.data();
        }
        MenuTreeHolder = TForm::Create<TTreeHolder>(this);
        const QPointer<TKvxMainWnd> self(this);
        MenuTreeHolder->OnMakeTree = [self](QObject *sender) {
            if (self)
                self->MakeMenuTree(sender);
        };
        MenuTreeHolder->HookTreeHolder(this, true);
        InitMenuTree();
        MenuTreeHolder->LoadTree(g_SuiteModule, FKind == mListe);
        MenuTreeHolder->PMenuTree->SetLeft(PSpeedLeftBtns ? PSpeedLeftBtns->Width() : 0);
        if (PSpeedLeftBtns) {
            const int oldLeft = PSpeedLeftBtns->Left();
            PSpeedLeftBtns->SetLeft(-1);
            if (FSplit)
                FSplit->SetLeft(oldLeft + PSpeedLeftBtns->Width() + 2);
        }
    } else {
        FreeMenuTreeHolder();
        if (FMenuTabCtrl)
            FMenuTabCtrl->SetVisible(true);
        if (TDesignObj *design = DesignOf(FKind); design && PQuickBtns)
            ColorPanelControls(PQuickBtns, design->BaraColor, design->ButoaneBaraColor, -1, -1, -1);
    }
    FMinTopChild = GetChildrenTop();
    // Without an options record there is nowhere to remember the state; the menu then starts
    // with the button up.
    if (g_UserOptions) {
        int &state = FKind == mListe ? g_UserOptions->MenuTreeListe : g_UserOptions->MenuTreeDate;
        state = down ? 2 : 1;
    }
}
