// The main window's shell actions: the recording and translation of its components, the list of
// its buttons that follows the window's enabled state, the theme of its interface parts, the
// touch-button panels, the PostgreSQL check list of its actions and the change log written when
// it goes.

#include "framework/shell/KvxWindows.h"
#include "framework/shell/KvxWindowsActionsText.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "framework/shell/KvxTreeHolder.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TreeView.h"

#include <QFile>

using namespace KvxWindowsActionsText;

namespace {

// The action a control is linked to, when its class declares one.
TBasicAction *ControlAction(const QObject *control)
{
    // A class without an "Action" property gives an invalid variant here, and its value is a null
    // pointer. The cast then returns null, so callers can use the result as a plain test for "has
    // an action".
    return qobject_cast<TBasicAction *>(control->property("Action").value<QObject *>());
}

// The caption of an action, empty for another kind.
QString ActionCaption(const TBasicAction *action)
{
    const auto *captioned = qobject_cast<const TAction *>(action);
    return captioned ? captioned->Caption() : QString();
}

// An item's key in MenuOrigItems: the toolkit's object id, which the tree holder reads too.
QString ItemIdentity(TActionClientItem *item)
{
    // The key is a plain number, so it can stand before the '=' in a "key=caption" line without
    // being cut in the wrong place.
    return QString::number(ObjectToId(item));
}

// A sub-item that shows its action's caption needs no text of its own.
bool ShowsActionCaption(const TActionClientItem *item)
{
    // Both captions lose their first ampersand before they are compared, so "&Open" on the item
    // matches "Open" on the action. An item without an action is never a match. The answer depends
    // on the captions at the moment of the call, so a renamed item stops matching.
    const QString own = WithoutFirstAmpersand(item->Caption());
    return item->Action() && own == WithoutFirstAmpersand(ActionCaption(item->Action()));
}

// Every item of every bar, then its sub-items (subItem true); deeper levels are not visited.
template<class Visit>
void ForEachMenuItem(TActionManager *manager, Visit visit)
{
    // Recording and translating both walk the menu through this function, so they meet the same
    // items with the same subItem flag. A change of depth here has to suit both visitors.
    for (int b = 0; b < manager->ActionBarCount(); ++b) {
        TActionClients *items = manager->ActionBars(b)->Items();
        for (int i = 0; i < items->Count(); ++i) {
            TActionClientItem *item = items->Items(i);
            visit(item, false);
            for (int s = 0; s < item->Items()->Count(); ++s)
                visit(item->Items()->Items(s), true);
        }
    }
}

// Changes only the bold flag: the style is read, altered and written back, so italic or underline
// set earlier stays as it was.
void SetFontBold(TFont *font, bool bold)
{
    TFontStyles style = font->Style();
    style.setFlag(fsBold, bold);
    font->SetStyle(style);
}

// The journal's rows by position, from the last one back to the first.
std::vector<TChangeLogRow> PendingRows(TDataSet &journal)
{
    // The loop reads fields 0 to 5 by position, so the journal needs at least six fields and their
    // order decides the order of the values in each row. The walk leaves the journal's cursor at
    // the end.
    std::vector<TChangeLogRow> rows;
    for (journal.First(); !journal.Eof(); journal.Next()) {
        const TFields &f = journal.Fields();
        rows.push_back({f[0]->AsString(), f[1]->AsString(), f[2]->AsString(), f[3]->AsString(),
                        f[4]->AsString(), f[5]->AsString()});
    }
    // Rows are collected from first to last and then turned round, so rows A, B, C come back as C,
    // B, A.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The file's bytes with the block added as one more line.
QByteArray WithBlockAppended(const QString &fileName, const QString &block)
{
    // The result is the whole new content of the file, old bytes included, because the caller
    // writes the file in one go. A missing file counts as empty, so the block becomes its first
    // line.
    QByteArray bytes;
    QFile file(fileName);
    if (file.exists()) {
        // An existing file that cannot be opened must raise an error. Taking it as empty would
        // make the caller replace the old log with the new block alone.
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
        bytes = file.readAll();
    }
    // A line break is added only when the old text lacks one. With block "B", old bytes "A" give
    // "A\r\nB\r\n", old bytes "A\n" give "A\nB\r\n", and an empty file gives "B\r\n".
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    return bytes + block.toUtf8() + "\r\n";
}

} // namespace

// --- Translation and the lists of items and buttons ------------------------------------------

void TKvxMainWnd::SolveComponents(bool buttonsTo, TComponent *aCompon)
{
    // CurrentReaderT is set only while this method runs, and TranslateComponent does nothing
    // without it. Starting from null means that design mode, a single-language run or a failed
    // GetReader all lead to the same untranslated pass, in which menu items and buttons can still
    // be recorded.
    CurrentReaderT = nullptr;
    if (!Designing() && MultiLanguageOn) {
        TKvxPersistenceTrad::SetPersistencePath(Name());
        try {
            CurrentReaderT = TKvxPersistenceTrad::GetReader();
        } catch (...) {
            // A damaged translation file is reported; the window goes on untranslated.
            Application->HandleException(this);
        }
    }
    // The reader has to be released on every way out. The handler below releases it, clears the
    // pointer and passes the exception on, while the normal path does the same after the block.
    try {
        // A null aCompon means the whole window, including the recording that buttonsTo asks for.
        // With a component given, only that one is translated and buttonsTo has no effect.
        if (!aCompon) {
            for (int i = 0; i < ComponentCount(); ++i) {
                TComponent *component = Components(i);
                auto *manager = qobject_cast<TActionManager *>(component);
                // The captions must be recorded before TranslateComponent reaches the same manager
                // a few lines below. In the other order the translated texts would be stored as
                // the designed ones, and later lookups would use the wrong keys. With several
                // managers in the window, MainActionManager ends up as the last one.
                if (buttonsTo && manager) {
                    MainActionManager = manager;
                    RecordMenuItems(manager);
                }
                if (MultiLanguageOn)
                    TranslateComponent(component);
                // The enabled state is stored along with the button, so the list already holds a
                // state to restore before EnableListedButtons first disables anything.
                auto *button = qobject_cast<TButton *>(component);
                if (buttonsTo && button && Botoane)
                    Botoane->Add(button, button->Enabled());
            }
            // Runs after all components have been visited and while the reader, if there is one,
            // is still open. It belongs to the whole-window pass only and is called even when no
            // reader could be had.
            CustomTransalate();
        } else if (MultiLanguageOn) {
            TranslateComponent(aCompon);
        }
    } catch (...) {
        if (CurrentReaderT)
            TKvxPersistenceTrad::ReleaseReader();
        CurrentReaderT = nullptr;
        throw;
    }
    if (CurrentReaderT)
        TKvxPersistenceTrad::ReleaseReader();
    CurrentReaderT = nullptr;
}

// Fills the list that TranslateComponent later searches by item key. A line is the key, '=' and
// the caption without any ampersand: an item with id 7 and caption "&File" is stored as "7=File".
void TKvxMainWnd::RecordMenuItems(TActionManager *manager)
{
    if (!MenuOrigItems)
        MenuOrigItems = std::make_unique<TStringList>();
    // A sub-item showing its action's caption follows the action; every other item, also a
    // sub-item renamed from its action's caption, is translated by its designed caption.
    ForEachMenuItem(manager, [this](TActionClientItem *item, bool subItem) {
        // Items directly on a bar are recorded even when they show their action's caption. The
        // exception for such items holds for sub-items only, and TranslateComponent applies the
        // same test.
        if (!subItem || !ShowsActionCaption(item))
            MenuOrigItems->Add(ItemIdentity(item) + u'=' + QString(item->Caption()).remove(u'&'));
    });
}

void TKvxMainWnd::TranslateComponent(TComponent *component)
{
    IKvxReader *reader = CurrentReaderT;
    if (!reader || !component)
        return;
    const QString name = component->Name();
    if (auto *manager = qobject_cast<TActionManager *>(component)) {
        // Menu items are looked up by their designed caption and not by a component name, so two
        // items designed as "File" share the entry "Item.File".
        ForEachMenuItem(manager, [this, reader](TActionClientItem *item, bool subItem) {
            if (subItem && ShowsActionCaption(item))
                return;
            // An item whose designed caption was never recorded keeps the caption it has.
            const int index = MenuOrigItems ? MenuOrigItems->IndexOfName(ItemIdentity(item)) : -1;
            if (index < 0)
                return;
            const QString designed = MenuOrigItems->ValueFromIndex(index);
            // Key and third argument both come from the recorded caption, not from the one now
            // shown. A second translation, after a change of language, therefore asks for the same
            // entry as the first.
            item->SetCaption(reader->ReadValue(QStringLiteral("Item.") + designed, 1, designed));
        });
    } else if (auto *button = qobject_cast<TButton *>(component)) {
        // The component's name is the key, with 1 for the caption and 2 for the hint. The name
        // does not change with the language, so the entry is found again on a later pass, although
        // the text handed over as third argument is by then the one currently shown.
        button->SetCaption(reader->ReadValue(name, 1, button->Caption()));
        button->SetHint(reader->ReadValue(name, 2, button->Hint()));
    } else if (auto *action = qobject_cast<TAction *>(component)) {
        action->SetCaption(reader->ReadValue(name, 1, action->Caption()));
    } else if (auto *item = qobject_cast<TMenuItem *>(component)) {
        item->SetCaption(reader->ReadValue(name, 1, item->Caption()));
    } else if (qobject_cast<TLabel *>(component) || qobject_cast<TKvxTabSheet *>(component)) {
        // The condition above admits only labels and tab sheets, which are both controls, so the
        // static cast needs no check of its own.
        auto *control = static_cast<TControl *>(component);
        control->SetCaption(reader->ReadValue(name, 1, control->Caption()));
    }
}

// Does the whole-window pass once. Later calls return at once because PrimaData is down, and a
// call made before the button list exists leaves the flag up, so the pass still happens when the
// list is there.
void TKvxMainWnd::GetButtons()
{
    if (!Botoane || !PrimaData)
        return;
    SolveComponents(true, nullptr);
    // The flag falls only after SolveComponents has returned. If that throws, PrimaData stays up.
    PrimaData = false;
}

void TKvxMainWnd::ResetLang()
{
    SetSelectorLabels(false);
    SetModuleSwitchLabels();
    DrawFrame();
}

// Translates the menu items through the manager first and then its actions one by one, each call
// fetching and releasing its own reader. Without a manager only the labels and the frame are
// redone. ResetLang comes last, when CurrentReaderT is null again.
void TKvxMainWnd::ApplyTranslations()
{
    if (auto *actions = qobject_cast<TActionList *>(MainActionManager.data())) {
        SolveComponents(false, actions);
        for (int i = 0; i < actions->ActionCount(); ++i)
            SolveComponents(false, actions->Actions(i));
    }
    ResetLang();
    Invalidate();
}

// The result tells whether the object was a menu bar, not whether a tree was shown: it is true
// even if InitMenuTree leaves no holder.
bool TKvxMainWnd::TranslateMenuBar(QObject *object)
{
    if (!qobject_cast<TKvxActionMainMenuBar *>(object))
        return false;
    InitMenuTree();
    // The holder gets a callback instead of a filled tree. MakeMenuTreeLexicon does the filling
    // when the callback is run, on the tree view passed as sender, and returns without work if
    // that is not a TTreeView.
    if (TTreeHolder *holder = MenuTreeHolder)
        holder->ShowTreeHolder(
            [this](QObject *sender) { MakeMenuTreeLexicon(qobject_cast<TTreeView *>(sender)); });
    return true;
}

// With translation off or the language "RO" the caller's own text wins. Otherwise the caption now
// on the action or menu item is returned, and any other kind of sender, null included, gets
// defCaption.
QString TKvxMainWnd::GetCaptionFromAction(QObject *sender, const QString &defCaption)
{
    if (!MultiLanguageOn || CurrentLanguage == QStringLiteral("RO"))
        return defCaption;
    if (auto *action = qobject_cast<TAction *>(sender))
        return action->Caption();
    if (auto *item = qobject_cast<TMenuItem *>(sender))
        return item->Caption();
    return defCaption;
}

// Builds one root per action bar, the bar's items below it and their sub-items at any depth. Nodes
// for items carry the item as their object, while the page roots carry none.
void TKvxMainWnd::MakeMenuTreeLexicon(TTreeView *sender)
{
    auto *manager = qobject_cast<TActionManager *>(MainActionManager.data());
    if (!manager || !sender)
        return;
    TTreeNodes *nodes = sender->Items();
    // Below the bar's items: a sub-item that only repeats its action's caption needs no
    // translation of its own while translating, so its own sub-items move up to the roots.
    std::function<void(TTreeNode *, TActionClientItem *)> addSubItems =
        [&](TTreeNode *parent, TActionClientItem *item) {
            for (int s = 0; s < item->Items()->Count(); ++s) {
                try {
                    TActionClientItem *sub = item->Items()->Items(s);
                    const QString caption = sub->Caption();
                    // Separators and items without a caption are skipped together with whatever
                    // lies below them, since the recursion comes later in the loop.
                    if (caption == QStringLiteral("-") || caption.isEmpty())
                        continue;
                    if (TranslationMode && ShowsActionCaption(sub)) {
                        // The null parent is what puts the sub-items at root level. The skipped
                        // item gets no node, but its children are still offered for translation.
                        addSubItems(nullptr, sub);
                        continue;
                    }
                    TTreeNode *node =
                        nodes->AddChildObject(parent, WithoutFirstAmpersand(caption), sub);
                    addSubItems(node, sub);
                } catch (const std::exception &) {
                    // A sub-item that cannot be read is left out; its siblings still come.
                }
            }
        };
    for (int b = 0; b < manager->ActionBarCount(); ++b) {
        // Bar b is paired with page b of the tab control. Where there are fewer pages than bars,
        // or no tab control, the root is named by its number, as in "Page 0" for the first bar.
        const bool hasPage = FMenuTabCtrl && b < FMenuTabCtrl->PageCount();
        TTreeNode *root =
            nodes->AddChild(nullptr, hasPage ? FMenuTabCtrl->Pages(b)->Caption()
                                             : QStringLiteral("Page ") + QString::number(b));
        TActionBarItem *bar = manager->ActionBars(b);
        for (int i = 0; i < bar->Items()->Count(); ++i) {
            TActionClientItem *item = bar->Items()->Items(i);
            TTreeNode *node =
                nodes->AddChildObject(root, WithoutFirstAmpersand(item->Caption()), item);
            addSubItems(node, item);
        }
    }
}

// --- Enabled state of the listed buttons ------------------------------------------------------

bool TKvxMainWnd::EnableListedButtons(bool enabling)
{
    // False means that no button was touched: there is no list, it is empty, or SkipBotoane is
    // set.
    if (!Botoane || Botoane->Count() == 0 || SkipBotoane)
        return false;
    for (int i = 0; i < Botoane->Count(); ++i) {
        TButton *button = Botoane->GetButton(i);
        if (!button)
            continue;
        if (enabling) {
            // Restores what the disabling pass stored and does not simply enable. A button that
            // was already off before the window was disabled was recorded as false and stays off.
            button->SetEnabled(Botoane->GetEnabled(i));
        } else {
            // The state must be read before the button is disabled in the next line. Disabling and
            // enabling calls have to alternate, because a second disabling pass would record the
            // buttons as already off.
            Botoane->SetEnabled(i, button->Enabled());
            button->SetEnabled(false);
        }
    }
    return true;
}

// --- Theme -------------------------------------------------------------------------------------

void TKvxMainWnd::ApplyDesign(bool recreateFace)
{
    Q_UNUSED(recreateFace);
    // Colours and fonts come from the design of the window's kind. Without one nothing is changed,
    // not even the size. The parts may be missing, so each step checks its own control first.
    const TDesignObj *d = DesignOf(FKind);
    if (!d)
        return;
    // 1.
    if (!Designing()) {
        SetWidth(Screen->WorkAreaWidth());
        SetHeight(Screen->WorkAreaHeight());
    }
    // 2.
    if (StatusPanelHeight == 0 && PStatusBar)
        StatusPanelHeight = PStatusBar->Height();
    // 3.
    SetSiglaImage();
    // 4.
    if (LabelUsers)
        LabelUsers->Font()->SetColor(d->LUsersFontColor);
    if (LabelDepasire)
        LabelDepasire->Font()->SetColor(d->LUsersFontColor);
    if (LabelClaim)
        LabelClaim->Font()->SetColor(d->ClaimModuleFontColor);
    // 5.
    if (FMenuTabCtrl) {
        FMenuTabCtrl->CreateFace();
        FMenuTabCtrl->SetHeight(80);
        TFont *title = FMenuTabCtrl->TitleFont();
        title->SetColor(d->TabFontColor);
        FMenuTabCtrl->Font()->SetName(d->TabFontNAME);
        FMenuTabCtrl->Font()->SetSize(d->TabFontSIZE);
        title->SetSize(d->TabFontSIZE);
        FMenuTabCtrl->Font()->SetColor(d->MainMenuFontColor);
        SetFontBold(title, d->TabFontBOLD != 0);
        // MakeNice writes this as the full font style of a bar, so the bars end up bold or plain
        // with no other flag. The title font goes through SetFontBold and keeps its other flags.
        const TFontStyles barStyle = d->MainMenuFontBold != 0 ? TFontStyles(fsBold) : TFontStyles();
        for (int p = 0; p < FMenuTabCtrl->PageCount(); ++p) {
            TTabSheet *page = FMenuTabCtrl->Pages(p);
            if (!page->TabVisible())
                continue;
            for (int c = 0; c < page->ControlCount(); ++c)
                if (auto *bar = qobject_cast<TKvxActionMainMenuBar *>(page->Controls(c)))
                    MakeNice(bar, barStyle);
        }
    }
    // 6.
    const auto quickBarFont = [d](TControl *control) {
        TFont *font = control->Font();
        font->SetColor(d->BaraMenuFontColor);
        font->SetSize(d->BaraMenuFontSIZE);
        font->SetName(d->BaraMenuFontName);
    };
    if (PQuickBtns) {
        // The panel's own font is set first. The colours chosen next depend on whether the menu
        // button is down at this moment, before step 12 may change its state.
        quickBarFont(PQuickBtns);
        if (FBMenu && FBMenu->Down())
            ColorPanelControls(PQuickBtns, d->StartTabInactivColor, d->StartTabInactivColor,
                               d->FirmaLunaFontColor, -1, -1);
        else
            ColorPanelControls(PQuickBtns, d->BaraColor, d->ButoaneBaraColor, -1, -1, -1);
        SetFontBold(PQuickBtns->Font(), d->BaraMenuFontBold == 1);
    }
    // 7.
    if (PSpeedBtns)
        ColorPanelControls(PSpeedBtns, d->StartBkColor, d->StartBkColor, d->MainMenuSelFontColor,
                           d->MainMenuSelFontColor, 0);
    // 8.
    if (SearchAction) {
        SearchAction->SetColor(LightenColor(d->StartBkColor, 20));
        quickBarFont(SearchAction);
        SetFontBold(SearchAction->Font(), d->BaraMenuFontBold == 1);
        if (BSearchAction) {
            // The search button copies its top, height and colour from the search box, so this has
            // to follow the setting of the box's colour above.
            BSearchAction->SetTop(SearchAction->Top());
            BSearchAction->SetHeight(SearchAction->Height());
            BSearchAction->SetColor(SearchAction->Color());
        }
    }
    // 9.
    if (PInfo)
        ColorPanelControls(PInfo, d->StartBkColor, d->StartBkColor, d->UserFColor, -1, -1);
    if (PStatusBar) {
        const TColor status = DarkenColor(d->EndBkColor, 10);
        ColorPanelControls(PStatusBar, status, status, d->SubunitFColor, -1, -1);
    }
    // 10.
    Application->SetHintColor(0xD0CDB3);
    // 11.
    if (PSpeedLeftBtns) {
        PSpeedLeftBtns->ClearBackground();
        PSpeedLeftBtns->CaptureBackground();
    }
    // 12.
    ApplyMenuButtonDesign();
}

// Sets up the menu button as long as no menu tree exists. The start state is applied only on
// screens whose height is at most 0.7 of the width: 1920 by 1080 gives 0.56 and goes on, 1280 by
// 1024 gives 0.8 and stops with picture and handler set. The cast to double matters, as
// whole-number division would give 0 for both.
void TKvxMainWnd::ApplyMenuButtonDesign()
{
    if (!FBMenu || MenuTreeHolder)
        return;
    TKvxImageSource1 *source = GlobalImageSource ? GlobalImageSource->GrafSource() : nullptr;
    if (source && source->bMeniuBlueYellow)
        FBMenu->SetGlyph_Pict(source->bMeniuBlueYellow->Picture());
    // The handler holds a guarded pointer, which becomes null when the window is destroyed, so a
    // late click does nothing instead of reaching a dead object.
    QPointer<TKvxMainWnd> self(this);
    FBMenu->OnClick = [self](QObject *sender) {
        if (self)
            self->BMenuClick(sender);
    };
    // A tall screen keeps the menu on its bars.
    if (Screen->Width() > 0 && double(Screen->Height()) / Screen->Width() > 0.7)
        return;
    // Without an options record the button is up.
    const int state = !g_UserOptions    ? 1
                      : FKind == mListe ? g_UserOptions->MenuTreeListe
                                        : g_UserOptions->MenuTreeDate;
    // Only the value 2 puts the button down. The click handler is then called directly so that the
    // window acts on the state just set.
    FBMenu->SetDown(state == 2);
    BMenuClick(FBMenu);
}

void TKvxMainWnd::MakeNice(TKvxActionMainMenuBar *actionBar, TFontStyles fStyle)
{
    if (!actionBar)
        return;
    // The design comes from the bar's own kind, which may differ from the window's. Only fStyle is
    // the caller's choice, so in ApplyDesign the bold setting follows the window and the rest
    // follows the bar.
    const TDesignObj *d = DesignOf(actionBar->Kind());
    if (!d)
        return;
    actionBar->SetVerticalMargin(-1);
    TFont *font = actionBar->Font();
    font->SetName(d->MainMenuFontName);
    font->SetSize(d->MainMenuFontSIZE);
    font->SetStyle(fStyle);
    TCustomActionBarColorMap *map = actionBar->ColorMap();
    map->SetColor(d->EndTabColor);
    map->SetBtnSelectedFontColor(d->MainMenuSelFontColor);
    map->SetFontColor(d->MainMenuFontColor);
    map->SetMenuColor(d->EndTabColor);
    map->SetDisabledShadowColor(d->SubMenuColor);
    map->SetSelectedFontColor(d->SubMenuSelFontColor);
    map->SetSelectedColor(d->SubMenuSelColor);
    actionBar->SetColor(d->EndTabColor);
    actionBar->SetOldColor(d->EndTabColor);
}

// --- Touch-button panels ------------------------------------------------------------------------

void TKvxMainWnd::EnableSpeedBtns(TPanel *panel, bool valid, int tip)
{
    // Gives the panel's touch buttons their normal state. The tip value picks the side that is
    // fixed at 44: the width for 0, the height for anything else.
    if (!panel)
        return;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        auto *button = qobject_cast<TKvxTouchButton *>(panel->Controls(i));
        if (!button)
            continue;
        TBasicAction *action = ControlAction(button);
        // A button with tag -1 needs no action to be enabled, while any other must be linked to
        // one. With valid false they are all disabled.
        button->SetEnabled(valid && (button->Tag() == -1 || action));
        if (tip != 0)
            button->SetHeight(44);
        else
            button->SetWidth(44);
        if (button->Tag() == -1 && action)
            button->SetHint(ActionCaption(action));
    }
}

// Makes the buttons that have no action visible and usable on the panel where the popup menu was
// opened, then sizes the panel to hold them. AscundeBtnInactive returns the panel to its normal
// state through EnableSpeedBtns.
void TKvxMainWnd::ArataBtnInactive(TPopupMenu *popupAction)
{
    auto *component =
        popupAction ? qobject_cast<TControl *>(popupAction->PopupComponent()) : nullptr;
    TWinControl *panel = component ? component->Parent() : nullptr;
    if (!panel)
        return;
    // Collects the furthest edge of the touch buttons, with 5 as the least size. In a left-aligned
    // panel, buttons 44 wide at 0 and 44 give a width of 88. Otherwise the bottom edges set the
    // height.
    int extent = 5;
    const bool leftAligned = panel->Align() == alLeft;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        auto *button = qobject_cast<TKvxTouchButton *>(panel->Controls(i));
        if (!button)
            continue;
        if (button->Tag() != -1 && !ControlAction(button)) {
            // The old colour is kept in the hint as a decimal number, so it must be read before
            // the marking colour is set in the next line.
            button->SetHint(QString::number(button->Color()));
            button->SetColor(0xAFB1E2);
            button->LightColor = 0;
        }
        button->SetEnabled(true);
        extent = std::max(extent, leftAligned ? button->Left() + button->Width()
                                              : button->Top() + button->Height());
    }
    if (leftAligned)
        panel->SetWidth(extent);
    else
        panel->SetHeight(extent);
}

// The clicked button's alignment decides the direction for the whole panel: left-aligned buttons
// get a fixed width, others a fixed height. Nothing happens unless the popup came from a button
// placed directly on a TPanel.
void TKvxMainWnd::AscundeBtnInactive(TPopupMenu *popupAction)
{
    auto *button = popupAction ? qobject_cast<TButton *>(popupAction->PopupComponent()) : nullptr;
    auto *panel = button ? qobject_cast<TPanel *>(button->Parent()) : nullptr;
    if (panel)
        EnableSpeedBtns(panel, true, button->Align() == alLeft ? 0 : 1);
}

// --- PostgreSQL check list ----------------------------------------------------------------------

void TKvxMainWnd::RezolvaActiuniPG()
{
    if (!PGCheckListOn)
        return;
    // First every action is enabled and given the pending caption, then the file changes the
    // captions of those it lists. Without a file all of them stay pending, so the order of the two
    // parts matters.
    auto *manager = qobject_cast<TActionList *>(MainActionManager.data());
    if (manager) {
        for (int i = 0; i < manager->ActionCount(); ++i) {
            TAction *action = manager->Actions(i);
            action->SetEnabled(true);
            action->SetCaption(PendingCaption(action->Caption(), PGPendingMark));
        }
    }
    const QString fileName = PGActionsFileName(FKind);
    if (!FileExists(fileName))
        return;
    TStringList lines;
    lines.LoadFromFile(fileName);
    for (int i = 0; i < lines.Count(); ++i) {
        const TCheckListLine line = SplitCheckListLine(lines[i]);
        if (!line.NamesAction)
            continue;
        TAction *action = nullptr;
        // In a window of kind mListe the key is read as a number and matched with an action's tag;
        // elsewhere it is an action's name. A key that is no valid tag, or that finds no action,
        // leaves the pointer null and the line has no effect.
        if (FKind == mListe) {
            int tag = 0;
            if (CheckListTag(line.Key, tag))
                action = GetActionByTag(tag);
        } else {
            action = GetActionByName(line.Key);
        }
        // The caption passed here has already been through PendingCaption in the first loop, which
        // is why the length of the mark goes along with it.
        if (action)
            action->SetCaption(ListedCaption(line, action->Caption(), PGPendingMark.size()));
    }
}

// --- Change log
// -----------------------------------------------------------------------------------

void TKvxMainWnd::WriteChangeLog()
{
    // Runs in the teardown: nothing may leave it, and a failure keeps the rows.
    try {
        TDataSet *journal = KvxDBCtrl32Global::NotifyModifTable;
        if (!journal || !journal->Active() || journal->IsEmpty())
            return;
        const QString block = ChangeLogBlock(PendingRows(*journal));
        const QString fileName = ProgramFileToWrite(QStringLiteral("Mesaje\\NotifyModifTable.txt"));
        // The file is written before any row is deleted. If reading or writing throws, control
        // goes to the handlers below with the journal still full.
        AtomicWriteFile(fileName, WithBlockAppended(fileName, block));
        // Goes back to the first row before each deletion, because PendingRows has left the cursor
        // at the end, and stops once the journal is empty.
        while (!journal->IsEmpty()) {
            journal->First();
            journal->Delete();
        }
    } catch (const std::exception &error) {
        TraceMessage(QStringLiteral("NotifyModifTable: "), QString::fromUtf8(error.what()));
    } catch (...) {
        TraceMessage(QStringLiteral("NotifyModifTable: "), QStringLiteral("unknown error"));
    }
}
