/*
 * Builds and runs the message console, a stay-on-top window with a main memo, two side memos and a
 * row of switches. ShowMsgHolder makes it, fills the switches from the g_Holder globals and reads
 * the stored layout. Closing runs the other way: CloseQuery copies the switches and bounds back to
 * the globals and writes memos and layout, then DoClose gives up g_MsgHolder so that another
 * console can be made. ReloadMsgHolder chains both and loads the files saved last. The globals
 * outlive each window, so they carry its state to the next one.
 */
#include "framework/forms/KvxHolderForm.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxHolderText.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxPersistent.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

// The console now open, or null. The application owns the form; this pointer does not, and it
// turns null by itself when the form is deleted.
QPointer<TMsgHolder> g_MsgHolder;

namespace {

// The order counts: ReadLayout picks the keys by index and WriteLayout pairs them with its values
// array, so a new key must be added in all three places.
const QString LayoutKeys[] = {QStringLiteral("MsgHolder_Height"), QStringLiteral("MsgHolder_Width"),
                              QStringLiteral("Panel4_Width"), QStringLiteral("Panel3_Height")};

// How much of the main memo the next-search looks at.
constexpr int FindNextWindow = 255;

// For the SaveName "stiva" the key is "Form@stiva".
QString LayoutKey(const QString &saveName)
{
    return QStringLiteral("Form@") + saveName;
}

QString LayoutFile(const QString &saveName)
{
    return ConfigFolder + saveName;
}

// The folder of the saved console files, with its trailing separator.
QString MessagesFolder()
{
    return WritableProgramFolder() + QStringLiteral("Mesaje/");
}

// Shows text with a single OK button; the saving steps report their failures through it.
void ShowInformation(const QString &text)
{
    KvxMessageBox::ShowMultiLangMessage(text, QString(), mtInformation, 0, TMsgDlgButtons{mbOK},
                                        mbOK, 0, false);
}

} // namespace

TMsgHolder::TMsgHolder(TComponent *owner)
    : TKvxTitleForm(owner)
{}

// Makes the controls in code. The form owns each of them, while the parent passed to the helpers
// decides where a control sits. ShowMsgHolder uses the memos and boxes right after TForm::Create,
// so all of them must exist by then.
void TMsgHolder::BuildComponents()
{
    SetName(QStringLiteral("MsgHolder"));
    SetCaption(QStringLiteral("Stiva de mesaje"));
    // The form sees keys before the focused control does, which lets KeyDown catch F4, F5 and
    // Enter while a memo or the search box has the focus.
    SetKeyPreview(true);
    SetBounds(g_HolderLeft, g_HolderTop, g_HolderWidth, g_HolderHeight);

    const auto makePanel = [this](TWinControl *parent, const char *name, TAlign align) {
        return NewBarePanel(this, parent, QLatin1String(name), align);
    };
    const auto makeBox = [this](TWinControl *parent, const char *name, const QString &caption,
                                int left, int width) {
        auto *box = new THolderCheckBox(this);
        box->SetName(QLatin1String(name));
        box->SetParent(parent);
        box->SetCaption(caption);
        box->SetBounds(left, 6, width, 18);
        return box;
    };
    const auto makeButton = [this](TWinControl *parent, const char *name, const QString &caption,
                                   const QString &hint, int left, int width) {
        auto *button = new TKvxTouchButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(parent);
        button->SetCaption(caption);
        button->SetHint(hint);
        // Buttons made with an empty hint, such as BComponents, get no hint window.
        button->SetShowHint(!hint.isEmpty());
        button->SetBounds(left, 3, width, 24);
        return button;
    };
    const auto makeMemo = [this](TWinControl *parent, const char *name, TAlign align) {
        auto *memo = new THolderMemo(this);
        memo->SetName(QLatin1String(name));
        memo->SetParent(parent);
        memo->SetAlign(align);
        memo->SetScrollBars(ssBoth);
        memo->SetWordWrap(false);
        // The memos must start empty: AddLineK compares against whatever KMemo holds, and AutoSave
        // decides by line counts.
        memo->Clear();
        return memo;
    };
    const auto makeLabel = [this](TWinControl *parent, const char *name, const QString &caption) {
        auto *label = new TLabel(this);
        label->SetName(QLatin1String(name));
        label->SetParent(parent);
        label->SetAlign(alTop);
        label->SetCaption(caption);
        return label;
    };

    PStart = makePanel(this, "PStart", alTop);
    PStart->SetHeight(30);
    Panel1 = makePanel(PStart, "Panel1", alLeft);
    Panel1->SetWidth(330);
    BTrace = makeBox(Panel1, "BTrace", QStringLiteral("Debug"), 4, 60);
    Beep = makeBox(Panel1, "Beep", QStringLiteral(" Beep"), 66, 55);
    NoMsg = makeBox(Panel1, "NoMsg", QStringLiteral("NoMsg"), 123, 65);
    AutoSalvare = makeBox(Panel1, "AutoSalvare", QStringLiteral(" AutoSalvare"), 190, 90);
    SQL = makeBox(Panel1, "SQL", QStringLiteral("SQL"), 282, 45);
    PDate = makePanel(PStart, "PDate", alLeft);
    PDate->SetWidth(260);
    // The caption is the console's opening time, set by ShowMsgHolder and turned into the file
    // name by AutoSave. It is left-justified, and the search box starts at 140 to leave it room.
    PDate->SetAlignment(taLeftJustify);
    Search = new TEdit(this);
    Search->SetName(QStringLiteral("Search"));
    Search->SetParent(PDate);
    Search->SetBounds(140, 4, 64, 22);
    BFind = makeButton(PDate, "BFind", QString(), QStringLiteral("Cauta text"), 206, 26);
    BFindNext =
        makeButton(PDate, "BFindNext", QString(), QStringLiteral("Repeta cautarea"), 232, 26);
    // Panel1 (330) and PDate (260) take the strip up to 590, so the buttons placed by hand start
    // at 596. Widening either panel means moving these too.
    BPlus =
        makeButton(PStart, "BPlus", QStringLiteral("+"), QStringLiteral("Transparent"), 596, 26);
    BMinus = makeButton(PStart, "BMinus", QStringLiteral("-"), QStringLiteral("Opac"), 624, 26);
    BHide = makeButton(PStart, "BHide", QString(),
                       QStringLiteral("Memorare fara afisare#ascunde/arata text"), 652, 26);
    BComponents = makeButton(PStart, "BComponents", QStringLiteral("Application active componets"),
                             QString(), 680, 180);
    oBtCancel = makeButton(PStart, "oBtCancel", QStringLiteral("&Renunt"), QString(), 862, 80);

    Panel4 = makePanel(this, "Panel4", alRight);
    Panel4->SetWidth(220);
    Panel3 = makePanel(Panel4, "Panel3", alTop);
    Panel3->SetHeight(80);
    LPMemo = makeLabel(Panel3, "LPMemo", QStringLiteral("Acces respins"));
    PMemo = makeMemo(Panel3, "PMemo", alClient);
    Panel2 = makePanel(Panel4, "Panel2", alClient);
    BClear = makeButton(Panel2, "BClear", QString(), QStringLiteral("Sterge textul"), 0, 24);
    BClear->SetAlign(alBottom);
    Keep = makeMemo(Panel2, "Keep", alBottom);
    Keep->SetHeight(40);
    LKeep = makeLabel(Panel2, "LKeep", QStringLiteral("Raman liniile care contin:"));
    LKeep->SetAlign(alBottom);
    LKMemo = makeLabel(Panel2, "LKMemo", QStringLiteral("Constante utilizate"));
    KMemo = makeMemo(Panel2, "KMemo", alClient);
    MsgMemo = makeMemo(this, "MsgMemo", alClient);

    SDlg = new TSaveDialog(this);
    SDlg->SetName(QStringLiteral("SDlg"));

    // Debug, NoMsg and SQL act at once; Beep and AutoSalvare are taken when the console closes.
    BTrace->OnClick = [this](QObject *) { g_HolderDebug = BTrace->Checked(); };
    NoMsg->OnClick = [this](QObject *) { g_HolderNoMsg = NoMsg->Checked(); };
    // While SQLTraceLocked is on, the flag stays false whatever the box says.
    SQL->OnClick = [this](QObject *) { g_HolderSQL = SQL->Checked() && !SQLTraceLocked; };

    BFind->OnClick = [this](QObject *sender) { BFindClick(sender); };
    BFindNext->OnClick = [this](QObject *sender) { BFindNextClick(sender); };
    BPlus->OnClick = [this](QObject *sender) { BPlusClick(sender); };
    BMinus->OnClick = [this](QObject *sender) { BMinusClick(sender); };
    // A click on the bare strip works like the "+" button, so the console can be faded without
    // aiming at it.
    Panel1->OnClick = [this](QObject *sender) { BPlusClick(sender); };
    PDate->OnClick = [this](QObject *sender) { BPlusClick(sender); };
    PStart->OnDblClick = [this](QObject *sender) { BPlusClick(sender); };
    BClear->OnClick = [this](QObject *sender) { BClearClick(sender); };
    BHide->OnClick = [this](QObject *sender) { BHideClick(sender); };
    BComponents->OnClick = [this](QObject *sender) { BComponentsClick(sender); };
    // Close goes through CloseQuery, so leaving by this button still stores the options, memos and
    // layout.
    oBtCancel->OnClick = [this](QObject *) { Close(); };
    // The whole text stays selected afterwards, which replaces a selection made by the search.
    const auto copyAll = [](THolderMemo *memo) {
        memo->SelectAll();
        memo->CopyToClipboard();
    };
    MsgMemo->OnDblClick = [this, copyAll](QObject *) { copyAll(MsgMemo); };
    PMemo->OnDblClick = [this, copyAll](QObject *) { copyAll(PMemo); };
    KMemo->OnDblClick = [this](QObject *sender) { KMemoDblClick(sender); };
}

void TMsgHolder::DoShow()
{
    TKvxTitleForm::DoShow();
    // Its own clicks and lines are no part of a click trace or a recorded script.
    for (TKvxTouchButton *button :
         {BFind, BFindNext, BPlus, BMinus, oBtCancel, BComponents, BHide, BClear}) {
        button->VoodooButton = true;
        button->FaraAddWiz = true;
    }
    // Unchecking as well as hiding makes TraceModeSQL answer false, since it reads the box and not
    // the global.
    if (SQLTraceLocked) {
        SQL->SetChecked(false);
        SQL->SetVisible(false);
    }
}

// --- Lines ---------------------------------------------------------------------------------

void TMsgHolder::AddLine(const QString &s)
{
    MsgMemo->Lines()->Add(s);
}

// Adds s unless KMemo's text already contains it. The test is case-sensitive and looks anywhere in
// the text, so a string that is part of a longer line counts as present.
void TMsgHolder::AddLineK(const QString &s)
{
    if (KMemo->Text().contains(s))
        return;
    // An entry with "FLAG:" is framed by a row of 24 underscores above and a rule of the same
    // length below, which sets it apart from the plain constants.
    const bool flag = s.contains(QStringLiteral("FLAG:"));
    if (flag)
        KMemo->Lines()->Add(QString(24, QLatin1Char('_')));
    KMemo->Lines()->Add(ConstantLine(s));
    if (flag)
        KMemo->Lines()->Add(MacronRule(24));
}

// Unlike AddLineK this keeps repeats; the rule after each entry separates it from the next.
void TMsgHolder::AddLineP(const QString &s)
{
    PMemo->Lines()->Add(s);
    PMemo->Lines()->Add(MacronRule(13));
}

void TMsgHolder::MakeNoise()
{
    MessageBeep(0);
}

// Sets the box as well as the flag, because GetPermanentOptions copies the box over the flag at
// closing and would undo a change made to the flag alone.
void TMsgHolder::ForceTraceMode()
{
    BTrace->SetChecked(true);
    g_HolderDebug = true;
}

bool TMsgHolder::TraceMode() const
{
    return BTrace->Checked();
}

bool TMsgHolder::TraceModeSQL() const
{
    return SQL->Checked();
}

bool TMsgHolder::BeepOn() const
{
    return Beep->Checked();
}

// --- Options and look ----------------------------------------------------------------------

void TMsgHolder::GetPermanentOptions()
{
    // Every switch is read from its box here, including Beep and AutoSalvare, whose globals are
    // not touched by a click.
    g_HolderDebug = BTrace->Checked();
    g_HolderNoMsg = NoMsg->Checked();
    g_HolderBeep = Beep->Checked();
    g_HolderAutoSalvare = AutoSalvare->Checked();
    g_HolderSQL = SQL->Checked() && !SQLTraceLocked;
    // From here on the console counts as inactive, although the window still exists until it is
    // freed.
    ConsoleActive = false;
    g_HolderOpacity = AlphaBlendValue();
    g_HolderWidth = Width();
    g_HolderHeight = Height();
    g_HolderTop = Top();
    g_HolderLeft = Left();
}

// The counterpart of GetPermanentOptions for the switches alone; ShowMsgHolder applies opacity and
// bounds itself.
void TMsgHolder::SetPermanentOptions()
{
    BTrace->SetChecked(g_HolderDebug);
    NoMsg->SetChecked(g_HolderNoMsg);
    Beep->SetChecked(g_HolderBeep);
    AutoSalvare->SetChecked(g_HolderAutoSalvare);
    SQL->SetChecked(g_HolderSQL && !SQLTraceLocked);
}

// One step up, capped at 255: 155 gives 205, 205 gives 255, and anything from 206 goes straight to
// 255 instead of passing it.
int TMsgHolder::MoreOpaque(int value)
{
    return value < 206 ? value + 50 : 255;
}

// One step down with a floor of 50, so the window stays visible: from 255 the steps are 205, 155,
// 105, 55 and then 50.
int TMsgHolder::MoreTransparent(int value)
{
    return value >= 100 ? value - 50 : 50;
}

void TMsgHolder::SetOpacity(int value)
{
    // The blend value has no effect while blending is off, so it is switched on first.
    SetAlphaBlend(true);
    SetAlphaBlendValue(value);
}

// The signs refer to transparency: plus fades the window, minus makes it more solid.
void TMsgHolder::BPlusClick(QObject *)
{
    SetOpacity(MoreTransparent(AlphaBlendValue()));
}

void TMsgHolder::BMinusClick(QObject *)
{
    SetOpacity(MoreOpaque(AlphaBlendValue()));
}

// --- Search --------------------------------------------------------------------------------

void TMsgHolder::SelectFound(qsizetype index, qsizetype length)
{
    // Start before length: setting the start of a selection collapses it, so a length set earlier
    // would be lost.
    MsgMemo->SetSelStart(int(index));
    MsgMemo->SetSelLength(int(length));
}

void TMsgHolder::BFindClick(QObject *)
{
    // The text is remembered here, so BFindNextClick goes on with it even if the box is edited in
    // between.
    SearchText = Search->Text();
    if (SearchText.isEmpty())
        return;
    const qsizetype found = MsgMemo->Text().indexOf(SearchText, 0, Qt::CaseInsensitive);
    if (found < 0) {
        // After a miss the next repeat starts at the beginning of the memo.
        SelIndex = 0;
        return;
    }
    SelectFound(found, SearchText.size());
    SelIndex = int(found + 1 + SearchText.size());
}

// Looks for the remembered text in the 255 characters from SelIndex on. Without a hit the
// selection and SelIndex stay as they were.
void TMsgHolder::BFindNextClick(QObject *sender)
{
    // With nothing remembered yet, a repeat acts as a first search.
    if (SearchText.isEmpty()) {
        BFindClick(sender);
        return;
    }
    // The window starts at position SelIndex + 1 (1-based), that is at index SelIndex.
    const QString window = MsgMemo->Text().mid(SelIndex, FindNextWindow);
    const qsizetype found = window.indexOf(SearchText, 0, Qt::CaseInsensitive);
    if (found < 0)
        return;
    // The hit is counted from the start of the window, so SelIndex is added to get its place in
    // the memo.
    SelectFound(SelIndex + found, SearchText.size());
    // Moves one past the start of the hit, not past its end, so overlapping matches are found too.
    // With SelIndex 14 and found 5 the match is at 19 and the next window starts at 20.
    SelIndex += int(found + 1);
}

void TMsgHolder::KeyDown(WORD &key, TShiftState shift)
{
    // Must come before the plain F4 test, which would otherwise take Alt+F4 for a search. A key
    // set to 0 counts as handled.
    if (key == VK_F4 && (shift & ssAlt)) {
        key = 0;
        return;
    }
    // Enter starts a search just when the search box has the focus; elsewhere it goes on to the
    // base class.
    if (key == VK_F4 || (key == VK_RETURN && ActiveControl() == Search)) {
        key = 0;
        BFindClick(this);
        return;
    }
    if (key == VK_F5) {
        key = 0;
        BFindNextClick(this);
        return;
    }
    TKvxTitleForm::KeyDown(key, shift);
}

// --- Memos ---------------------------------------------------------------------------------

void TMsgHolder::BClearClick(QObject *)
{
    // The side memos are emptied whatever Keep holds; its filter applies to MsgMemo alone.
    KMemo->Clear();
    PMemo->Clear();
    if (Keep->Text().isEmpty()) {
        MsgMemo->Clear();
        return;
    }
    TStrings *lines = MsgMemo->Lines();
    // Both memos are copied into plain lists first, since SetText below replaces the very lines
    // being filtered.
    QStringList all;
    for (int i = 0; i < lines->Count(); ++i)
        all << lines->Strings(i);
    QStringList keep;
    for (int i = 0; i < Keep->Lines()->Count(); ++i)
        keep << Keep->Lines()->Strings(i);
    lines->SetText(KeepMatchingLines(all, keep).join(QStringLiteral("\r\n")));
}

void TMsgHolder::BHideClick(QObject *)
{
    // Hides the memo, not the form. AddLine does not look at visibility, so lines go on collecting
    // and are there when the memo is shown again.
    MsgMemo->SetVisible(!MsgMemo->Visible());
}

void TMsgHolder::KMemoDblClick(QObject *)
{
    // The default handler is fetched at each double click, so a change of it reaches a console
    // that is already open.
    OnDblClickKMemo = g_DefaultDblClickKMemo;
    if (!OnDblClickKMemo || KMemo->TextLength() == 0)
        return;
    // SelStart counts from 0 and the position passed on counts from 1: a caret before the first
    // character gives 1.
    const QString name = ConstantNameAt(KMemo->Text(), KMemo->SelStart() + 1);
    if (name.isEmpty())
        return;
    // The flag is up exactly while the handler runs. It is lowered on the exception path as well,
    // since otherwise it would stay set for the rest of the run.
    g_DblClickKMemoBusy = true;
    try {
        OnDblClickKMemo(KMemo, name);
    } catch (...) {
        g_DblClickKMemoBusy = false;
        throw;
    }
    g_DblClickKMemoBusy = false;
}

void TMsgHolder::BComponentsClick(QObject *)
{
    // The entries are gathered first and put into the memo after the loop. The first branch that
    // fits a component decides its entry, so the general case must stay last.
    QStringList found;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        TComponent *component = Application->Components(i);
        const QString cls = component->ClassName();
        // For kind "Form ", class TFoo and caption Abc the entry reads "Active component[Form
        // TFoo=Abc]".
        const auto entry = [&](const QString &kind, const QString &value) {
            return QStringLiteral("Active component[") + kind + cls + QLatin1Char('=') + value +
                   QLatin1Char(']');
        };
        if (component->InheritsFrom(QStringLiteral("TKvxDBSQLTable"))) {
            // The tag test stands inside the branch on purpose: joined to the class test, a table
            // tagged 999 would fall through to the general entry at the end.
            if (component->Tag() != 999)
                found << entry(QStringLiteral("Table "), GetPropAsString(component, "SQL"));
        } else if (component->InheritsFrom(QStringLiteral("TKvxDBStoredProc"))) {
            found << entry(QStringLiteral("StoredProc "), GetPropAsString(component, "ProcName"));
        } else if (auto *form = qobject_cast<TCustomForm *>(component)) {
            // Consoles closed but not yet freed are the console too.
            if (!qobject_cast<TMsgHolder *>(form) &&
                !form->InheritsFrom(QStringLiteral("TKvxMainWnd")))
                found << entry(QStringLiteral("Form "), form->Caption());
        } else if (component->InheritsFrom(QStringLiteral("TKvxDBModule"))) {
            // The use count follows the closing bracket, as it is added after entry has built the
            // text.
            found << entry(QStringLiteral("Module "), component->Name()) +
                         QStringLiteral(" + UseCount=") + GetPropAsString(component, "UseCount");
        } else if (!qobject_cast<TBasicAction *>(component) &&
                   !(qobject_cast<TDataModule *>(component) &&
                     cls.startsWith(QStringLiteral("TMl"))) &&
                   cls != QStringLiteral("TKvxHintWindow")) {
            found << entry(QString(), component->Name());
        }
    }
    // Inserting at the top from last to first keeps the order found: of A and B, B goes in first
    // and A lands above it.
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        MsgMemo->Lines()->Insert(0, found[i]);
}

// --- Layout and saving ---------------------------------------------------------------------

void TMsgHolder::ReadLayout()
{
    // SaveName must be set by now, as it gives both the file and the key. The path is set before
    // the reader is asked for.
    TKvxPersistenceConfig::SetPersistencePath(LayoutFile(SaveName));
    // A reader kept from an earlier show would answer the layout as it was then.
    TKvxPersistenceConfig::ReleaseReader();
    IKvxReader *reader = TKvxPersistenceConfig::GetReader();
    const QString key = LayoutKey(SaveName);
    // Answers the stored number, or current when there is none, so a first run keeps the sizes
    // from BuildComponents and the globals.
    const auto read = [&](const QString &prop, int current) {
        QString value;
        reader->ReadProperty(key, prop, value);
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        // A value that is not a number is passed over like a missing one.
        return ok ? number : current;
    };
    const int height = read(LayoutKeys[0], Height());
    const int width = read(LayoutKeys[1], Width());
    Panel4->SetWidth(read(LayoutKeys[2], Panel4->Width()));
    Panel3->SetHeight(read(LayoutKeys[3], Panel3->Height()));
    // The position is not part of the stored layout and stays as it is. Sizes below the minimum
    // are raised to it, so a damaged entry cannot shrink the window away.
    SetBounds(Left(), Top(), std::max(width, MinWidth), std::max(height, MinHeight));
}

void TMsgHolder::WriteLayout()
{
    TKvxPersistenceConfig::SetPersistencePath(LayoutFile(SaveName));
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    const QString key = LayoutKey(SaveName);
    // Same order as LayoutKeys.
    const int values[] = {Height(), Width(), Panel4->Width(), Panel3->Height()};
    for (int i = 0; i < 4; ++i)
        writer->WriteProperty(key, LayoutKeys[i], QString::number(values[i]));
    writer->Flush();
}

// Writes the memos and returns the main file's name, or an empty string when nothing was saved. An
// empty MsgMemo stops the saving even if the side memos hold lines.
QString TMsgHolder::AutoSave()
{
    if (!AutoSalvare->Checked() || MsgMemo->Lines()->Count() == 0)
        return QString();
    // Set before the try, so that the fallback is already in place when MessagesFolder throws.
    QString folder = ProgramFolder() + QStringLiteral("Mesaje/");
    try {
        folder = MessagesFolder();
    } catch (const Exception &) {
        // No writable program folder: the folder beside the executable is the one named.
    }
    if (!ForceDirectories(folder)) {
        QString shown = folder;
        // The backslashes are doubled in the copy for the message; folder itself is left alone.
        shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        ShowInformation(Format(MLCtrl32->mlNuPotCreaDirectorulS->Text(), {shown}));
        return QString();
    }
    const QString name = folder + HolderSaveFileName(PDate->Caption());
    MsgMemo->Lines()->SaveToFile(name);
    // The side files take the main name plus K or P, and ReloadMsgHolder looks for them under the
    // same endings. An empty side memo writes no file.
    if (KMemo->Lines()->Count() > 0)
        KMemo->Lines()->SaveToFile(name + QLatin1Char('K'));
    if (PMemo->Lines()->Count() > 0)
        PMemo->Lines()->SaveToFile(name + QLatin1Char('P'));
    return name;
}

bool TMsgHolder::CloseQuery()
{
    // The base class is asked first: if it refuses, the console stays open with its handler,
    // options and files untouched.
    if (!TKvxTitleForm::CloseQuery())
        return false;
    OnDblClickKMemo = nullptr;
    // The recorder's memo pointer aims at this console's memo, which is about to go.
    RecorderMemo.clear();
    GetPermanentOptions();
    // The console closes even when its files cannot be written; the user is told why.
    try {
        // The last name is replaced only after a real save, so ReloadMsgHolder can still load the
        // earlier files when this console wrote none.
        const QString saved = AutoSave();
        if (!saved.isEmpty())
            g_LastHolderSaveName = saved;
    } catch (const Exception &error) {
        ShowInformation(error.Message());
    }
    // A separate try, so that a failure with the memo files does not cost the layout.
    try {
        WriteLayout();
    } catch (const Exception &error) {
        ShowInformation(error.Message());
    }
    return true;
}

// The base class runs first and its choice of action is then overridden, so the form is freed
// whatever it chose.
void TMsgHolder::DoClose(TCloseAction &action)
{
    TKvxTitleForm::DoClose(action);
    // Each ShowMsgHolder makes a fresh console; this one gives up its name at once, since the
    // next may be made before this one is freed.
    action = caFree;
    SetName(QString());
    // The test matters when another console has taken the pointer meanwhile: a late close must not
    // clear that one.
    if (g_MsgHolder == this) {
        g_MsgHolder = nullptr;
    }
}

// Closes for good: the memos and options are stored and the form is freed, so showing it again
// means making a new one.
void TMsgHolder::HideMsgHolder()
{
    Close();
}

// --- The console's life ----------------------------------------------------------------

TKvxTraceConsole *ShownTraceConsole()
{
    return g_MsgHolder.data();
}

void ShowMsgHolder(const TDblClickKMemoEvent &onDblClickKMemo)
{
    // One console at a time; a second call leaves the open one and its handler unchanged.
    if (g_MsgHolder)
        return;
    // Noted before the new form takes the focus, and held weakly because that form may be gone by
    // the end.
    const QPointer<TCustomForm> previous = Screen->ActiveForm();
    // Owned by the application, which is where KvxHolderDone finds consoles left over.
    TMsgHolder *holder = TForm::Create<TMsgHolder>(Application.Get());
    g_MsgHolder = holder;
    holder->SkipHolder = ScriptRecorderOn;
    if (ScriptRecorderOn)
        RecorderMemo = holder->MsgMemo;
    ConsoleActive = true;
    // Needed before ReadLayout, and again by WriteLayout at closing.
    holder->SaveName = QStringLiteral("stiva");
    holder->OnDblClickKMemo = onDblClickKMemo;

    holder->SetPermanentOptions();
    holder->PDate->SetCaption(DateTimeToStr(HolderNow()));
    holder->SetAlphaBlend(true);
    holder->SetAlphaBlendValue(g_HolderOpacity);

    // Test runs get fixed bounds and skip the stored layout, so the window looks the same in each
    // of them.
    if (AutoTestMode) {
        g_HolderWidth = 600;
        g_HolderHeight = 180;
        g_HolderTop = 825;
        g_HolderLeft = 55;
    }
    holder->SetBounds(g_HolderLeft, g_HolderTop, g_HolderWidth, g_HolderHeight);
    if (!AutoTestMode) {
        if (!onDblClickKMemo) {
            // Keep the window where it can be seen.
            const int maxTop = Screen->Height() - 50;
            // On a screen 1920 wide the limit is 1870: a left of 1900 or of -10 both become 1870,
            // leaving 50 pixels in view.
            const int maxLeft = Screen->Width() - 50;
            int left = holder->Left();
            if (left < 0 || left > maxLeft)
                left = maxLeft;
            holder->SetBounds(left, std::min(holder->Top(), maxTop), holder->Width(),
                              holder->Height());
        }
        // Comes after the placing, since it keeps the position and replaces the size from the
        // globals with the stored one.
        holder->ReadLayout();
    }

    holder->SetFormStyle(fsStayOnTop);
    RecorderMemo = holder->MsgMemo;
    holder->Show();
    if (IKvxMainWindow *main = KvxMainWindowOf(Application->MainForm()))
        main->TraceFirmaLuna();
    try {
        // A hidden or disabled form is passed over, as it cannot take the focus.
        if (previous && previous->Visible() && previous->Enabled())
            previous->SetFocus();
    } catch (...) {
        // The focus going back is a courtesy; a form that cannot take it keeps the console's.
    }
}

// Replaces the open console with a fresh one and fills it from the files saved last. Without an
// open console it simply shows one and loads those files.
void ReloadMsgHolder()
{
    TDblClickKMemoEvent handler;
    if (g_MsgHolder && ConsoleActive) {
        ConsoleActive = false;
        // Must be read before Close, because CloseQuery clears the handler.
        handler = g_MsgHolder->OnDblClickKMemo;
        const int left = g_MsgHolder->Left();
        // A plain copy of the pointer, since DoClose empties g_MsgHolder and the delete below
        // still needs the form.
        TMsgHolder *old = g_MsgHolder.data();
        old->Close();
        delete old;
        g_MsgHolder = nullptr;
        g_HolderLeft = left;
    }
    ShowMsgHolder(handler);
    if (g_LastHolderSaveName.isEmpty() || !g_MsgHolder)
        return;
    TMsgHolder *holder = g_MsgHolder.data();
    // ShowMsgHolder may have moved or resized the window; this puts back the bounds kept in the
    // globals.
    holder->SetBounds(g_HolderLeft, g_HolderTop, g_HolderWidth, g_HolderHeight);
    // A missing file leaves its memo as it is, which is normal for a side memo that was empty when
    // saved. A file that exists replaces the lines already there.
    const auto load = [](THolderMemo *memo, const QString &fileName, bool caretAtEnd) {
        if (!FileExists(fileName))
            return;
        memo->Lines()->LoadFromFile(fileName);
        if (caretAtEnd)
            memo->SetSelStart(memo->TextLength());
    };
    load(holder->MsgMemo, g_LastHolderSaveName, true);
    load(holder->KMemo, g_LastHolderSaveName + QLatin1Char('K'), true);
    load(holder->PMemo, g_LastHolderSaveName + QLatin1Char('P'), false);
    holder->BringToFront();
}

// Start-up entry: registers the form class and brings the trace state to its initial values before
// any console is made.
void KvxHolderInit()
{
    RegisterClass<TMsgHolder>();
    ResetTraceState();
}

// Shut-down entry, to be called while the application object still exists if closed consoles are
// to be found. The open console is deleted without Close, so CloseQuery's saving is not run.
void KvxHolderDone()
{
    ConsoleActive = false;
    delete g_MsgHolder.data();
    g_MsgHolder = nullptr;
    // Closed consoles wait for the message loop to free them; the module frees them now, while
    // the windowing system they stand on still exists.
    if (TApplication *application = Application.Get()) {
        // Runs backwards because each delete takes the form out of the application's list and
        // shifts the ones after it.
        for (int i = application->ComponentCount() - 1; i >= 0; --i) {
            if (auto *closed = qobject_cast<TMsgHolder *>(application->Components(i)))
                delete closed;
        }
    }
    // Last, when no console is left that could still use the trace state.
    ClearTraceState();
}
