#pragma once
// TTreeHolder: the form that holds a main window's menu tree. Its panel with the tree (with the
// splitter and the two top strips) is lent to the main window while the menu button is down
// (HookTreeHolder, UnhookTreeHolder); shown on its own in translation mode it edits the menu
// captions' translations. The tree's state (selected node, panel width, expanded groups) lives
// per module kind in "KXQMenu" + "Date" or "Liste" + "_" + module + ".ini" beside the program
// (docs/formats/menu-tree-ini.md).
//
// The lexicon's look-up and generation are the translation unit's (KvxTranslate.h).

#include "framework/forms/KvxDBEditForm.h"
#include "framework/shell/KvxTreeHolderIni.h"
#include "platform/toolkit/TreeView.h"

#include <QPointer>

class TKvxGlassButton;
class TPanel;
class TSplitter;
class TToolTipFrm;
class TLabel;

class TTreeHolder : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeHolder(TComponent *owner);
    ~TTreeHolder() override;

    // The settings file's name beside the program, without ".ini".
    static QString SettingsName(int moduleID, bool liste);
    // The panel width of a file without one (or with one that is no positive number).
    static constexpr int DefaultWidth = kMenuTreeDefaultWidth;

    TKvxTitleBar *TitleBar1 = nullptr;
    TPanel *PMenuTree = nullptr;
    TPanel *PDist = nullptr;
    TTreeView *MenuTree = nullptr;
    TPanel *PTrad = nullptr;
    TKvxGlassButton *BTrad = nullptr;
    TKvxGlassButton *BGenLex = nullptr;
    TKvxGlassButton *BOk = nullptr;
    TKvxGlassButton *KvxGlassButton1 = nullptr;
    TPanel *Panel10 = nullptr;
    TPanel *PTitlu = nullptr;
    TKvxGlassButton *BCollapse = nullptr;
    TPanel *Panel1 = nullptr;
    TKvxGlassButton *BExpand = nullptr;
    TSplitter *Split = nullptr;
    TPanel *PTop = nullptr;
    TPanel *PTopX = nullptr;

    // Fills the tree; raised with MenuTree as sender.
    TNotifyEvent OnMakeTree;
    int WScroll = 0;
    int aWidth = 0;
    int aHeight = 0;
    int aTop = 0;
    int aLeft = 0;
    QPointer<TLabel> MsgLabel;
    QPointer<TToolTipFrm> WTXT;
    int MinX = 0;
    int MaxX = 0;

    void MakeTree();
    // Fills the tree with makeLexTree when given, else with MakeTree, and shows the holder on
    // top: modally while TranslationMode is on.
    void ShowTreeHolder(const TNotifyEvent &makeLexTree);
    // Fills the tree and lends the panel, the splitter and the top strips to aParent. poLeft is
    // not used.
    void HookTreeHolder(TWinControl *aParent, bool poLeft);
    // Takes back what HookTreeHolder lent.
    void UnhookTreeHolder();
    // A missing or damaged file gives the defaults: width 300, nothing expanded or selected.
    void LoadTree(int moduleID, bool liste);
    // Rewrites the file whole (atomically); an empty tree writes nothing. Errors are raised.
    void SaveTree(int moduleID, bool liste);
    // Selects the first node whose Data is act, unless the selected one already has it.
    void FindAction(QObject *act);

    void ReadChild() override;
    void WriteChild() override;

    // --- Handlers --------------------------------------------------------------------------
    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormShow(QObject *sender);
    void PTitluClick(QObject *sender);
    void PTitluDblClick(QObject *sender);
    void PMenuTreeResize(QObject *sender);
    void MenuTreeGetImageIndex(QObject *sender, TTreeNode *node);
    void BCollapseClick(QObject *sender);
    void BTradClick(QObject *sender);
    void BGenLexClick(QObject *sender);
    void BOkClick(QObject *sender);
    void MenuTreeDblClick(QObject *sender);
    void MenuTreeKeyPress(QObject *sender, QChar &key);
    void MenuTreeContextPopup(QObject *sender, const QPoint &mousePos, bool &handled);

protected:
    void BuildComponents() override;

private:
    void HideTip();
    // Collapses an expanded group (else expands it), with its descendants when recurse, and
    // makes it the top row.
    void ToggleGroup(TTreeNode *node, bool recurse);
    // Runs the action of a leaf; nothing for a group or a leaf without one.
    void RunLeaf(TTreeNode *node);
    // Makes node the top row when its row is not wholly shown.
    void TopWhenHidden(TTreeNode *node);
};

// The module's start-up: registers the holder's class and answers the move panels' question
// for the main window's child area.
void KvxTreeHolderInit();
// The area in which owner, when it is a main window, places its child forms
// (KvxHooks::TreeMenuRect); nothing for another owner.
std::optional<QRect> MainWindowChildArea(TComponent *owner);
