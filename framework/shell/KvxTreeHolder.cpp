/*
 * Builds a form around a menu tree, lends the tree's panel to another window and keeps the tree's
 * state between runs. BuildComponents makes the controls and connects their events; FormCreate
 * then adds a tip window, which the destructor removes. The nodes come from a callback, and a
 * node's Data carries the object that a double click, Enter or a right click executes when it is
 * an action. Stored state is applied to nodes that already exist, so the tree has to be filled
 * before LoadTree. TranslationMode turns the same tree into a caption editor: node texts become
 * editable, actions stay off, and BOkClick writes the texts.
 */
#include "framework/shell/KvxTreeHolder.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/ToolTipFrm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/IniFiles.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"

namespace {

// Every ampersand goes, not just the accelerator mark: "&File" gives "File", and a doubled "&&"
// leaves nothing behind. The argument is untouched, as the removal works on a copy.
QString WithoutAmpersands(const QString &text)
{
    QString result = text;
    return result.remove(QLatin1Char('&'));
}

// base, else base + "_1", "_2" ...: a menu holder and a translation holder may share an owner,
// and so may their tip windows.
QString UniqueNameIn(const TComponent *owner, const QString &base)
{
    // With base and base_1 both taken, the loop tries base, base_1 and then base_2, which it
    // returns. Without an owner there is nothing to clash with, so base comes back at once.
    QString name = base;
    for (int i = 1; owner && owner->FindComponent(name); ++i)
        name = QStringLiteral("%1_%2").arg(base).arg(i);
    return name;
}

} // namespace

TTreeHolder::TTreeHolder(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TTreeHolder::~TTreeHolder()
{
    // Called directly, since the tip window has to go even if the owner lives on.
    FormDestroy(this);
}

QString TTreeHolder::SettingsName(int moduleID, bool liste)
{
    // Module 3 gives "KXQMenuListe_3" with liste set and "KXQMenuDate_3" without it, so the two
    // kinds of one module keep separate states.
    return QStringLiteral("KXQMenu%1_%2")
        .arg(liste ? QStringLiteral("Liste") : QStringLiteral("Date"))
        .arg(moduleID);
}

void TTreeHolder::BuildComponents()
{
    SetName(UniqueNameIn(Owner(), QStringLiteral("TreeHolder")));
    SetCaption(QStringLiteral("Meniu"));
    SetTag(990);
    SetAlphaBlend(true);
    // The starting point of the steps that PTitluDblClick takes; ReadChild replaces it when a
    // value is stored.
    SetAlphaBlendValue(150);
    SetColor(clOther);
    SetTransparentColorValue(clOther);
    SetKeyPreview(true);
    SetBounds(0, 0, 320, 600);

    TitleBar1 = new TKvxTitleBar(this);
    TitleBar1->SetName(QStringLiteral("TitleBar1"));
    TitleBar1->SetParent(this);
    TitleBar1->SetStartColor(clOther);
    TitleBar1->SetEndColor(clOther);

    const auto makePanel = [this](TWinControl *parent, const char *name, TAlign align) {
        return NewBarePanel(this, parent, QLatin1String(name), align);
    };
    const auto makeButton = [this](TWinControl *parent, const char *name, TKvxButtonKind kind,
                                   TAlign align) {
        auto *button = new TKvxGlassButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(parent);
        button->SetKind(kind);
        button->SetCaption(QString());
        button->SetWidth(30);
        button->SetAlign(align);
        return button;
    };

    PTop = makePanel(this, "PTop", alTop);
    PTop->SetHeight(4);
    PTop->SetColor(0xF8CB6D);
    PTopX = makePanel(this, "PTopX", alTop);
    PTopX->SetHeight(4);
    PTopX->SetColor(0xF8CB6D);

    PTrad = makePanel(this, "PTrad", alTop);
    PTrad->SetHeight(34);
    // Hidden until FormShow finds TranslationMode on; the buttons on this strip serve the
    // translation only.
    PTrad->SetVisible(false);
    BTrad = makeButton(PTrad, "BTrad", mkLupa1, alLeft);
    BGenLex = makeButton(PTrad, "BGenLex", mkFoaie1, alLeft);
    BGenLex->SetVisible(false);
    Panel10 = makePanel(PTrad, "Panel10", alClient);
    KvxGlassButton1 = makeButton(PTrad, "KvxGlassButton1", mkXRosu, alRight);
    // Ends the modal translation session without storing anything, as the captions are written in
    // BOkClick.
    KvxGlassButton1->SetModalResult(mrCancel);
    BOk = makeButton(PTrad, "BOk", mkOK, alRight);
    BOk->SetModalResult(mrOk);

    PMenuTree = makePanel(this, "PMenuTree", alLeft);
    PMenuTree->SetWidth(DefaultWidth);
    PMenuTree->SetParentColor(true);

    PTitlu = makePanel(PMenuTree, "PTitlu", alTop);
    PTitlu->SetHeight(24);
    PTitlu->SetVisible(false);
    BCollapse = makeButton(PTitlu, "BCollapse", mkBluePlay1, alLeft);
    BCollapse->SetHint(QStringLiteral("Collapse"));
    BCollapse->SetShowHint(true);
    Panel1 = makePanel(PTitlu, "Panel1", alClient);
    BExpand = makeButton(PTitlu, "BExpand", mkBlueRec1, alRight);
    BExpand->SetHint(QStringLiteral("Expand"));
    BExpand->SetShowHint(true);

    PDist = makePanel(PMenuTree, "PDist", alTop);
    PDist->SetHeight(6);
    PDist->SetParentColor(true);

    MenuTree = new TTreeView(this);
    MenuTree->SetName(QStringLiteral("MenuTree"));
    MenuTree->SetParent(PMenuTree);
    MenuTree->SetAlign(alLeft);
    MenuTree->SetWidth(DefaultWidth);
    MenuTree->SetHideSelection(false);
    MenuTree->SetIndent(5);
    // Captions can be edited only after FormShow lifts this in translation mode.
    MenuTree->SetReadOnly(true);
    MenuTree->SetRowSelect(true);
    MenuTree->SetShowButtons(false);
    MenuTree->SetShowLines(false);

    Split = new TSplitter(this);
    Split->SetName(QStringLiteral("Split"));
    Split->SetParent(this);
    Split->SetAlign(alLeft);
    // One pixel past the panel's default width, so that the left-aligned splitter is laid out to
    // the right of the panel and not before it.
    Split->SetLeft(DefaultWidth + 1);
    Split->SetWidth(4);
    Split->SetColor(clGray);

    OnCreate = [this](QObject *sender) { FormCreate(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    OnShow = [this](QObject *sender) { FormShow(sender); };
    PTitlu->OnClick = [this](QObject *sender) { PTitluClick(sender); };
    PTitlu->OnDblClick = [this](QObject *sender) { PTitluDblClick(sender); };
    PMenuTree->OnResize = [this](QObject *sender) { PMenuTreeResize(sender); };
    BCollapse->OnClick = [this](QObject *sender) { BCollapseClick(sender); };
    // Both buttons share one handler, which tells them apart by the sender.
    BExpand->OnClick = [this](QObject *sender) { BCollapseClick(sender); };
    BTrad->OnClick = [this](QObject *sender) { BTradClick(sender); };
    BGenLex->OnClick = [this](QObject *sender) { BGenLexClick(sender); };
    BOk->OnClick = [this](QObject *sender) { BOkClick(sender); };
    MenuTree->OnGetImageIndex = [this](QObject *sender, TTreeNode *node) {
        MenuTreeGetImageIndex(sender, node);
    };
    // The handler sets both the normal and the selected image, so it can answer either event. This
    // copies the function just assigned, so the line has to follow that assignment.
    MenuTree->OnGetSelectedIndex = MenuTree->OnGetImageIndex;
    MenuTree->OnDblClick = [this](QObject *sender) { MenuTreeDblClick(sender); };
    MenuTree->OnKeyPress = [this](QObject *sender, QChar &key) { MenuTreeKeyPress(sender, key); };
    MenuTree->OnContextPopup = [this](QObject *sender, const QPoint &pos, bool &handled) {
        MenuTreeContextPopup(sender, pos, handled);
    };
}

// --- Handlers of the form -------------------------------------------------------------------

void TTreeHolder::FormCreate(QObject *)
{
    // The holder is no dialog: it has no script of its own to run on the connection.
    SkipSQLParams = true;
    // PMenuTreeResize adds this to the tree's width; until it is set, WScroll is 0 and the scroll
    // bar would stay inside the panel.
    WScroll = TCustomTreeView::VertScrollBarWidth();
    WTXT = TForm::Create<TToolTipFrm>(nullptr);
    // The name is made unique before InsertComponent, because a second holder with the same owner
    // brings a tip window with the same default name.
    WTXT->SetName(UniqueNameIn(Owner(), WTXT->Name()));
    if (Owner())
        Owner()->InsertComponent(WTXT);
    WTXT->Master = MenuTree;
    MsgLabel = WTXT->MsgLabel;
    // Two pixels more than the label, which with the label's top at 1 leaves one pixel free above
    // and below it.
    WTXT->SetHeight(MsgLabel->Height() + 2);
    MsgLabel->SetTop(1);
    WTXT->SetVisible(false);
    // A double click that lands on the tip or its label is handled as one on the tree, so the tip
    // does not block the node it describes.
    const auto treeDblClick = [this](QObject *sender) { MenuTreeDblClick(sender); };
    WTXT->OnDblClick = treeDblClick;
    MsgLabel->OnDblClick = treeDblClick;
    if (GlobalImageSource)
        MenuTree->SetImages(GlobalImageSource->BulineImgList);
}

void TTreeHolder::FormDestroy(QObject *)
{
    // The tip window belongs to the holder's owner; it goes with the holder all the same.
    delete WTXT.data();
}

void TTreeHolder::FormClose(QObject *, TCloseAction &)
{
    HideTip();
}

void TTreeHolder::PTitluClick(QObject *)
{
    HideTip();
}

void TTreeHolder::HideTip()
{
    // WTXT is a QPointer: it reads as null once the owner has deleted the tip window, and before
    // FormCreate has made it.
    if (!WTXT || !WTXT->Visible())
        return;
    WTXT->Hide();
    WTXT->BringToFront();
    // Lets the waiting messages run, so that the tip is gone from the screen before the caller
    // goes on. Other handlers may run inside this call, so callers should read the tree's state
    // after HideTip and not before.
    Application->ProcessMessages();
}

void TTreeHolder::FormShow(QObject *)
{
    // A narrower stored width would leave a form too small to grasp.
    if (Width() < 100)
        SetWidth(100);
    if (!TranslationMode)
        return;
    SetAlphaBlend(false);
    PTrad->SetVisible(true);
    MenuTree->SetShowButtons(true);
    MenuTree->SetReadOnly(false);
    // The width is 100 less than the main window's and the left edge is at 100: a main window 1200
    // wide gives a holder 1100 wide.
    if (TCustomForm *main = Application->MainForm())
        SetWidth(main->Width() - 100);
    SetLeft(100);
    MenuTree->FullExpand();
}

void TTreeHolder::PTitluDblClick(QObject *)
{
    // Steps the opacity by 50 and wraps round, never going below 50, so the form cannot vanish.
    // From 150 it goes to 200, then 250; 300 % 255 is 45, which is raised to 50, and then come 100
    // and 150 again.
    SetAlphaBlendValue(std::max(50, (AlphaBlendValue() + 50) % 255));
}

void TTreeHolder::PMenuTreeResize(QObject *)
{
    // The tree's vertical scroll bar lies beyond the panel's edge, out of sight.
    MenuTree->SetWidth(PMenuTree->Width() + WScroll + 1);
}

void TTreeHolder::MenuTreeGetImageIndex(QObject *, TTreeNode *node)
{
    // Image 2 marks the selected node, 0 a group and 1 a leaf; selection wins over the other two.
    const int image = node->Selected() ? 2 : (IsMenuGroup(node) ? 0 : 1);
    // Set only on a change: a change repaints, and this runs while painting.
    if (node->ImageIndex() != image)
        node->SetImageIndex(image);
    if (node->SelectedIndex() != 2)
        node->SetSelectedIndex(2);
}

void TTreeHolder::BCollapseClick(QObject *sender)
{
    if (MenuTree->CanFocus())
        MenuTree->SetFocus();
    TTreeNode *node = MenuTree->Selected();
    if (!node)
        return;
    if (sender == BCollapse)
        node->Expand(true);
    else
        node->Collapse(true);
    TopWhenHidden(node);
}

void TTreeHolder::TopWhenHidden(TTreeNode *node)
{
    // The rectangle is empty for a row that is not displayed. With a client height of 200, a row
    // 20 high at 190 ends at 210 and is moved to the top, while one at 180 ends at exactly 200 and
    // stays.
    const QRect row = node->DisplayRect(false);
    if (row.isEmpty() || row.top() < 0 || row.top() + row.height() > MenuTree->ClientHeight())
        MenuTree->SetTopItem(node);
}

void TTreeHolder::BTradClick(QObject *)
{
    // The lexicon is applied only to the menu of a main window; under another owner the button
    // does nothing.
    if (!qobject_cast<TKvxMainWnd *>(Owner()))
        return;
    WithBaseLexicon(
        [this](QObject *, TMemTable &lexicon) {
            TTreeNodes &items = *MenuTree->Items();
            for (int i = 0; i < items.Count(); ++i) {
                // The accelerator marks are dropped before the key is normalized, because they are
                // not part of the text looked up. A caption without an entry keeps its present
                // text.
                const QString key = NormalizeLexiconKey(WithoutAmpersands(items[i]->Text()));
                if (!key.isEmpty() && lexicon.FindKey({key}))
                    items[i]->SetText(lexicon.FieldByName(QStringLiteral("Text"))->AsString());
            }
        },
        this);
}

void TTreeHolder::BGenLexClick(QObject *sender)
{
    GenerateLexicon(sender);
}

void TTreeHolder::BOkClick(QObject *)
{
    auto *main = qobject_cast<TKvxMainWnd *>(Owner());
    if (!main)
        return;
    // The path is set before the writer is fetched, so that the captions are stored under this
    // main window's name.
    TKvxPersistenceTrad::SetPersistencePath(main->Name());
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    // The writer is shared: it is released whatever the writing does.
    struct TRelease
    {
        ~TRelease() { TKvxPersistenceTrad::ReleaseWriter(); }
    } release;
    TTreeNodes &items = *MenuTree->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TTreeNode *node = items[i];
        // The designed caption is looked up by the id of the node's object, so a node without an
        // object has no key to be stored under.
        if (!node->Data())
            continue;
        // The key is built from the caption as designed, not from the edited text, so it stays the
        // same however often the translation changes.
        const QString designed =
            main->MenuOrigItems
                ? main->MenuOrigItems->Values(QString::number(ObjectToId(node->Data())))
                : QString();
        writer->WriteProperty(QStringLiteral("Item.") + designed, 1,
                              WithoutAmpersands(node->Text()));
    }
    // The texts are flushed before the main window is asked to solve its components. The writer is
    // still held during that call, as release goes out of scope only when the function returns.
    writer->Flush();
    main->SolveComponents(false, nullptr);
}

// --- The tree ------------------------------------------------------------------------------

void TTreeHolder::RunLeaf(TTreeNode *node)
{
    if (!node || IsMenuGroup(node))
        return;
    if (auto *action = qobject_cast<TBasicAction *>(node->Data()))
        action->Execute();
}

void TTreeHolder::ToggleGroup(TTreeNode *node, bool recurse)
{
    if (node->Expanded())
        node->Collapse(recurse);
    else
        node->Expand(recurse);
    // With the group as the top row, the children just shown get all the room below it.
    MenuTree->SetTopItem(node);
}

void TTreeHolder::MenuTreeDblClick(QObject *)
{
    HideTip();
    // Read after HideTip, which runs waiting messages that may change the selection.
    TTreeNode *node = MenuTree->Selected();
    if (node && node->Data() && !TranslationMode)
        RunLeaf(node);
}

void TTreeHolder::MenuTreeKeyPress(QObject *sender, QChar &key)
{
    if (key != QChar(VK_RETURN))
        return;
    // Clearing the key marks it as handled, so the tree does not process Enter as well.
    key = QChar();
    TTreeNode *node = MenuTree->Selected();
    // Enter opens or closes a group with all its descendants, whereas a right click toggles one
    // level. With a leaf, or with nothing selected, it takes the path of a double click.
    if (node && IsMenuGroup(node))
        ToggleGroup(node, true);
    else
        MenuTreeDblClick(sender);
}

void TTreeHolder::MenuTreeContextPopup(QObject *, const QPoint &mousePos, bool &handled)
{
    TTreeNode *node = MenuTree->GetNodeAt(mousePos.x(), mousePos.y());
    if (!node)
        return;
    handled = true;
    MenuTree->SetSelected(node);
    if (IsMenuGroup(node)) {
        ToggleGroup(node, false);
        return;
    }
    // The action may close the window, and the holder with it.
    const QPointer<TTreeHolder> self(this);
    if (!TranslationMode)
        RunLeaf(node);
    // self is tested first, because MenuTree is a member and cannot be read once the holder is
    // gone. The node is only compared by address here; if the action rebuilt the tree and changed
    // the selection, the old pointer is not followed.
    if (self && node == MenuTree->Selected())
        TopWhenHidden(node);
}

// --- Operations ----------------------------------------------------------------------------

void TTreeHolder::MakeTree()
{
    // Without a handler the tree keeps the nodes it has.
    if (OnMakeTree)
        OnMakeTree(MenuTree);
}

void TTreeHolder::ShowTreeHolder(const TNotifyEvent &makeLexTree)
{
    if (makeLexTree)
        makeLexTree(MenuTree);
    else
        MakeTree();
    SetFormStyle(fsStayOnTop);
    if (TranslationMode)
        ShowModal();
    else
        Show();
}

void TTreeHolder::HookTreeHolder(TWinControl *aParent, bool)
{
    // The tree is filled while it still sits in the holder, so aParent receives a finished panel.
    MakeTree();
    PMenuTree->SetParent(aParent);
    Split->SetParent(aParent);
    PTop->SetParent(aParent);
    PTopX->SetParent(aParent);
    PTopX->SetTop(PMenuTree->Top());
    PTop->SetTop(PMenuTree->Top());
    // Puts the splitter at the panel's right edge in its new parent: a panel at 0 and 300 wide
    // puts it at 300.
    Split->SetLeft(PMenuTree->Left() + PMenuTree->Width());
    MenuTree->SetParentColor(true);
    PMenuTree->SendToBack();
    Split->SendToBack();
    // Posted and not sent, so the tree scrolls back to the left only after this call is over and
    // the new layout stands.
    PostMessage(MenuTree, WM_HSCROLL, SB_PAGELEFT, 0);
}

void TTreeHolder::UnhookTreeHolder()
{
    for (TControl *control : {static_cast<TControl *>(PMenuTree), static_cast<TControl *>(Split),
                              static_cast<TControl *>(PTop), static_cast<TControl *>(PTopX)}) {
        // Controls already at home are skipped, so a second call, or one without a hook before it,
        // changes nothing.
        if (control->Parent() != this)
            control->SetParent(this);
    }
}

void TTreeHolder::LoadTree(int moduleID, bool liste)
{
    std::unique_ptr<TMemIniFile> ini = OpenProgramIni(SettingsName(moduleID, liste));
    // Setting the width also raises PMenuTreeResize, which fits the tree to the panel.
    PMenuTree->SetWidth(LoadMenuTreeState(*ini, *MenuTree));
}

void TTreeHolder::SaveTree(int moduleID, bool liste)
{
    // Saving an empty tree would replace the stored selection and groups with nothing.
    if (MenuTree->Items()->Count() == 0)
        return;
    std::unique_ptr<TMemIniFile> ini = OpenProgramIni(SettingsName(moduleID, liste));
    SaveMenuTreeState(*ini, *MenuTree, PMenuTree->Width());
    ini->UpdateFile();
}

void TTreeHolder::FindAction(QObject *act)
{
    // Nodes may have no Data, and a null act would match the first of them.
    if (!act)
        return;
    // Several nodes may carry the same action; the user's choice among them is kept and does not
    // jump to the first.
    if (TTreeNode *selected = MenuTree->Selected(); selected && selected->Data() == act)
        return;
    TTreeNodes &items = *MenuTree->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TTreeNode *node = items[i];
        if (node->Data() == act) {
            node->MakeVisible();
            MenuTree->SetSelected(node);
            return;
        }
    }
}

void TTreeHolder::ReadChild()
{
    // The present opacity is the fallback, so a missing setting leaves the 150 of BuildComponents.
    SetAlphaBlendValue(LoadInteger(QStringLiteral("AlphaBlendValue"), AlphaBlendValue()));
    SetWidth(LoadInteger(QStringLiteral("Width"), 100));
}

void TTreeHolder::WriteChild()
{
    // -1: written whatever the value.
    SaveInteger(QStringLiteral("Width"), Width(), -1);
    SaveInteger(QStringLiteral("AlphaBlendValue"), AlphaBlendValue(), -1);
}

// --- Start-up ------------------------------------------------------------------------------

void KvxTreeHolderInit()
{
    RegisterClass<TTreeHolder>();
}

std::optional<QRect> MainWindowChildArea(TComponent *owner)
{
    // The cast yields null for a null owner too, so that case also ends in nullopt.
    if (auto *main = qobject_cast<TKvxMainWnd *>(owner))
        return main->TreeMenuRect();
    return std::nullopt;
}
