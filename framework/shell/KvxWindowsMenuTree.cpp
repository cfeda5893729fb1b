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
#include "framework/shell/KvxWindowsActionsText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/TreeView.h"

namespace {

using KvxWindowsActionsText::WithoutFirstAmpersand;

// The visible sub-items of item below parent, with their actions, and theirs in turn; an item
// that fails is left out with its sub-items.
void AddMenuSubItems(TTreeNodes &nodes, TTreeNode *parent, const TActionClientItem &item)
{
    const TActionClients &subItems = *item.Items();
    for (int i = 0; i < subItems.Count(); ++i) {
        try {
            const TActionClientItem &sub = *subItems[i];
            if (!sub.Visible() || sub.Caption() == QLatin1String("-"))
                continue;
            TTreeNode *node =
                nodes.AddChildObject(parent, WithoutFirstAmpersand(sub.Caption()), sub.Action());
            AddMenuSubItems(nodes, node, sub);
        } catch (const Exception &) {
            // One broken item does not cost the rest of the menu.
        }
    }
}

} // namespace

void TKvxMainWnd::MakeMenuTree(QObject *sender)
{
    auto *manager = qobject_cast<TActionManager *>(MainActionManager.data());
    auto *tree = qobject_cast<TCustomTreeView *>(sender);
    if (!manager || !tree)
        return;
    TTreeNodes &nodes = *tree->Items();
    nodes.BeginUpdate();
    for (int i = 0; i < manager->ActionBarCount(); ++i) {
        // A bar without its page is named as the translation tree names it.
        const QString page = FMenuTabCtrl && i < FMenuTabCtrl->PageCount()
                                 ? FMenuTabCtrl->Pages(i)->Caption()
                                 : QStringLiteral("Page %1").arg(i);
        TTreeNode *top = nodes.AddChild(nullptr, page.toUpper());
        const TActionClients &items = *manager->ActionBars(i)->Items();
        for (int j = 0; j < items.Count(); ++j) {
            TTreeNode *node = nodes.AddChild(top, WithoutFirstAmpersand(items[j]->Caption()));
            AddMenuSubItems(nodes, node, *items[j]);
        }
    }
    nodes.EndUpdate();
    if (TTreeNode *first = nodes.GetFirstNode()) {
        tree->SetTopItem(first);
        tree->SetSelected(first);
    }
    TraceMessage(QStringLiteral("MakeMenuTree Out:"), QString::number(nodes.Count()));
}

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
