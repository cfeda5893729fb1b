/*
 * Builds the input boxes and the timed notice. An input box makes an ownerless panel with a prompt
 * and an edit, BuildPanelMessageForm lays it on a TKvxMessageForm with OK and Cancel buttons, and
 * the dialog function shows that form modally and reads the edit before TDialogParts frees both.
 * Colours and fonts live in one row per message type, selected by Tip and kept in the forms'
 * palette file. The timed notice runs on its own: ShowTimedMessage starts a timer, Tick counts it
 * down, and TimedMessageForm holds back a second notice while one is up.
 */
#include "framework/forms/KvxMessageForm.h"

#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

// Lower bound of the message panel's width. The two buttons already ask for 240 plus twice the
// margin, so this bound matters only when the margin is below 5.
int MessageMinWidth = 250;
// May be null; BuildPanelMessageForm then takes the design of kind 0.
TMainWindowState *MainWindowState = nullptr;
// While this is set, ShowTimedMessage returns at once. As a QPointer it also clears itself when
// the notice is destroyed in some other way.
QPointer<TKvxTimeMessageForm> TimedMessageForm;

namespace {

using KvxMessageBox::MessageMargin;

// Setting, recognising and killing the timer all go by this id, so WndProc leaves other timers to
// the base class.
constexpr WPARAM TimedMessageTimer = 6;
const QString MsgColorsSection = QStringLiteral("KXQ_DESIGN");

// Joins stem, type and, when above 0, index: "MSG_COLOR_" with type 1 gives MSG_COLOR_1, and
// "MSG_FNAME_" with type 1 and index 2 gives MSG_FNAME_1_2. A changed pattern would no longer find
// the values already saved.
QString MsgKey(const char *stem, int type, int index = 0)
{
    QString key = QLatin1String(stem) + QString::number(type);
    if (index > 0)
        key += u'_' + QString::number(index);
    return key;
}

// The panel every input box puts its prompt and edit on, without an owner: the caller frees
// it before the form.
std::unique_ptr<TPanel> NewInputPanel(const QString &prompt, TKvxActiveLabel *&label)
{
    auto panel = std::make_unique<TPanel>(nullptr);
    panel->SetParentBackground(false);
    panel->Font()->SetStyle(fsBold);
    panel->SetColor(clPaper);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(QString());
    panel->SetLeft(MessageMargin);
    // The panel owns the label, so the pointer handed back through the reference is good only
    // while the panel lives.
    label = new TKvxActiveLabel(panel.get());
    label->SetParent(panel.get());
    // Sized when AutoSize comes on: this label does not size itself to a caption set later.
    label->SetCaption(prompt);
    label->SetAutoSize(true);
    label->SetLeft(MessageMargin);
    label->SetTop(MessageMargin);
    return panel;
}

// Allows for the edit starting 5 pixels after the label. With margin 10, a label 100 wide and an
// edit 200 wide, the label ends at 110, the edit runs from 115 to 315 and the panel is 325 wide.
// The height follows the label alone.
void SizeInputPanel(TPanel &panel, const TControl &label, const TControl &edit)
{
    panel.SetWidth(label.Width() + edit.Width() + 2 * MessageMargin + 5);
    panel.SetHeight(label.Height() + 2 * MessageMargin);
}

// The translated text needs MLCtrl32; without it the fixed text serves.
QString ErrorText()
{
    return MLCtrl32 ? MLCtrl32->mlValoareEronata->Text() : QStringLiteral("Valoare eronata  !");
}

// The dialog forms and their panels are freed on every path; pending messages run after.
struct TDialogParts
{
    std::unique_ptr<TKvxMessageForm> Form;
    std::unique_ptr<TPanel> Panel;
    ~TDialogParts()
    {
        // The caller's panel goes before the form it lies on.
        Panel.reset();
        // Reset by hand rather than left to the members' own destruction, so that both are gone
        // before ProcessMessages runs.
        Form.reset();
        Application->ProcessMessages();
    }
};

} // namespace

// --- TKvxMessageForm ---------------------------------------------------------------------------

TKvxMessageForm::TKvxMessageForm(TComponent *owner)
    : TKvxTitleForm(owner)
{
    // An empty form: without the lists the first-show set-up finds nothing to do.
    Botoane.reset();
    Taburi.reset();
    Treeuri.reset();
    Griduri.reset();
    Ascunse.reset();
    // Defaults for each message type, which InitMsgColors keeps wherever the palette file has no
    // entry. The three places of a row are the caption panel, the message panel and the bottom
    // panel, in that order.
    for (auto &names : DlgFName)
        names.fill(QStringLiteral("Tahoma"));
    for (auto &colours : DlgFColor)
        colours = {0xFFFFFF, 0x000000, 0x000000};
    for (auto &sizes : DlgFSize)
        sizes = {11, 8, 7};
    // 1 stands for bold and any other value for plain, so only the message panel starts out bold.
    for (auto &styles : DlgFStyle)
        styles = {0, 1, 0};
}

// The second argument is ignored; creation goes through the toolkit's TForm::Create.
TKvxMessageForm *TKvxMessageForm::CreateNew(TComponent *owner, int)
{
    return TForm::Create<TKvxMessageForm>(owner);
}

void TKvxMessageForm::BuildComponents()
{
    // Nothing is described: the title bar and the information label come with Loaded, the
    // panels with BuildPanelMessageForm.
    SetVisibleTitleBar(true);
    SetVisibleLabelInfo(true);
}

// Also sets Tip, which picks the row that ApplyFont, DblClick and WriteMsgColors work on. Each
// read passes the present value as its default, so a missing key changes nothing.
void TKvxMessageForm::InitMsgColors(TMsgDlgType aTip)
{
    Tip = aTip;
    const int type = int(aTip);
    TMemIniFile ini(FormsPaletteFileName());
    DlgColor[type] = ini.ReadInteger(MsgColorsSection, MsgKey("MSG_COLOR_", type), DlgColor[type]);
    // Keys count from 1 and arrays from 0: i = 2 reads the key ending in _2 into place 1.
    // WriteMsgColors must use the same shift.
    for (int i = 1; i <= 3; ++i) {
        DlgFName[type][i - 1] =
            ini.ReadString(MsgColorsSection, MsgKey("MSG_FNAME_", type, i), DlgFName[type][i - 1]);
        DlgFColor[type][i - 1] = ini.ReadInteger(MsgColorsSection, MsgKey("MSG_FCOLOR_", type, i),
                                                 DlgFColor[type][i - 1]);
        DlgFSize[type][i - 1] =
            ini.ReadInteger(MsgColorsSection, MsgKey("MSG_FSIZE_", type, i), DlgFSize[type][i - 1]);
        DlgFStyle[type][i - 1] = ini.ReadInteger(MsgColorsSection, MsgKey("MSG_FSTYLE_", type, i),
                                                 DlgFStyle[type][i - 1]);
    }
}

// Saves the row of the current Tip only; the rows of other message types stay in the file as they
// are.
void TKvxMessageForm::WriteMsgColors()
{
    const int type = int(Tip);
    TMemIniFile ini(FormsPaletteFileName());
    ini.WriteInteger(MsgColorsSection, MsgKey("MSG_COLOR_", type), DlgColor[type]);
    for (int i = 1; i <= 3; ++i) {
        ini.WriteString(MsgColorsSection, MsgKey("MSG_FNAME_", type, i), DlgFName[type][i - 1]);
        ini.WriteInteger(MsgColorsSection, MsgKey("MSG_FCOLOR_", type, i), DlgFColor[type][i - 1]);
        ini.WriteInteger(MsgColorsSection, MsgKey("MSG_FSIZE_", type, i), DlgFSize[type][i - 1]);
        ini.WriteInteger(MsgColorsSection, MsgKey("MSG_FSTYLE_", type, i), DlgFStyle[type][i - 1]);
    }
    // TMemIniFile keeps writes in memory, so without this call nothing reaches the disk.
    ini.UpdateFile();
}

// The index runs from 1 to 3 as in the file's keys, and nothing checks it here. Bold is the one
// style that is kept.
void TKvxMessageForm::ApplyFont(TPanel *panel, int index)
{
    const int type = int(Tip);
    TFont *font = panel->Font();
    font->SetName(DlgFName[type][index - 1]);
    font->SetColor(DlgFColor[type][index - 1]);
    font->SetSize(DlgFSize[type][index - 1]);
    font->SetStyle(DlgFStyle[type][index - 1] == 1 ? TFontStyles(fsBold) : TFontStyles());
}

// Lets the user restyle the current message type: a double click on the title panel picks the
// background colour, one on the caption, message or bottom panel picks that panel's font. The
// choice is applied, saved and repainted at once.
void TKvxMessageForm::DblClick(QObject *sender)
{
    const int type = int(Tip);
    if (sender && sender == TopPanel) {
        const TColor colour = KvxHooks::ChooseColor(DlgColor[type]);
        DlgColor[type] = colour;
        for (TPanel *panel : {MsgPanel, TopPanel, CaptPanel, BtnPanel})
            if (panel)
                panel->SetColor(colour);
        // The bottom panel gets a darker shade of the same colour, derived anew each time; only
        // the base colour is stored.
        if (BottPanel)
            BottPanel->SetColor(DarkenColor(colour, 15));
    } else {
        const std::pair<TPanel *, int> fonts[] = {{CaptPanel, 1}, {MsgPanel, 2}, {BottPanel, 3}};
        const auto it = std::find_if(std::begin(fonts), std::end(fonts), [sender](const auto &f) {
            // The null test keeps a null sender from matching a panel that has not been made.
            return f.first && f.first == sender;
        });
        if (it == std::end(fonts))
            return;
        const int index = it->second;
        TFontDialog dialog(nullptr);
        // Puts the stored font on the panel first, so the dialog opens with it. After a cancelled
        // dialog the panel keeps that font and nothing is saved.
        ApplyFont(it->first, index);
        dialog.SetFont(it->first->Font());
        if (!dialog.Execute())
            return;
        it->first->Font()->Assign(dialog.Font());
        DlgFName[type][index - 1] = dialog.Font()->Name();
        DlgFColor[type][index - 1] = dialog.Font()->Color();
        DlgFSize[type][index - 1] = dialog.Font()->Size();
        DlgFStyle[type][index - 1] = dialog.Font()->Style().testFlag(fsBold) ? 1 : 0;
    }
    WriteMsgColors();
    Repaint();
}

// Gathers the buttons among the form's own components; controls owned by a caller's panel are not
// counted. A right press copies the text and, with RightClickAnswers set, clicks the default
// button. Other presses count only on a label.
void TKvxMessageForm::DoMouse(QObject *sender, TMouseButton button, TShiftState, int, int)
{
    QList<TButton *> buttons;
    TButton *defaultButton = nullptr;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *b = qobject_cast<TButton *>(Components(i))) {
            buttons << b;
            if (b->Default())
                defaultButton = b;
        }
    if (button == mbRight) {
        Clipboard()->SetAsText(CurrentMess);
        if (RightClickAnswers)
            for (const QPointer<TButton> b : buttons)
                if (b && b->Default())
                    b->Click();
        return;
    }
    if (!qobject_cast<TCustomLabel *>(sender))
        return;
    Clipboard()->SetAsText(CurrentMess);
    // Presses one and two only copy the text; from the third on the box is answered.
    if (++Clickuri < 3)
        return;
    // With no button or a single one the box ends with mrIgnore, not with that button's own
    // result.
    if (buttons.size() < 2)
        SetModalResult(mrIgnore);
    else if (defaultButton)
        defaultButton->Click();
}

void TKvxMessageForm::WndProc(TMessage &message)
{
    // Turned into a posted Return key press, so it is handled later from the message queue like a
    // typed key, and the base class never sees KM_PRESSENTER.
    if (message.Msg == KM_PRESSENTER) {
        PostMessage(this, WM_KEYDOWN, VK_RETURN);
        return;
    }
    TKvxTitleForm::WndProc(message);
}

// --- BuildPanelMessageForm and the input boxes --------------------------------------------------

TKvxMessageForm *BuildPanelMessageForm(const QString &caption, TPanel *panel, int helpCtx)
{
    const int m = MessageMargin;
    const TMsgDlgBtn offered[] = {mbOK, mbCancel};
    const TMsgDlgBtn defaultButton = mbOK;

    // The unique_ptr frees the form if a step below raises; release at the end hands it to the
    // caller. The caller's panel is only laid on the form and stays the caller's to free.
    std::unique_ptr<TKvxMessageForm> form(TKvxMessageForm::CreateNew(Application.Get()));
    form->SetName(QStringLiteral("MsgDialog"));
    form->SkipAutoClose = true;
    form->Constraints()->MinWidth = 600;
    form->SetColor(0);
    form->SetBorderStyle(bsSingle);
    form->SetBorderWidth(0);
    form->Font()->SetName(QStringLiteral("Tahoma"));
    form->Font()->SetHeight(form->PixelsPerInch() == 120 ? -15 : -11);
    form->Font()->SetStyle(fsBold);

    TKvxTitleBar *bar = form->TitleBar();
    bar->SetTag(2);
    bar->SetIconStyle(isVert);
    const int kind = MainWindowState ? int(MainWindowState->Kind) : 0;
    const TDesignObj *design = DesignObjects[size_t(kind)];
    // Read before the new form shows, so this is the form the box will open over.
    const TCustomForm *active = Screen->ActiveForm();
    if (design) {
        bar->FontName = design->VTitleFontName;
        bar->FontSize = design->VTitleFontSIZE;
        bar->FontStyle = design->VTitleFontBold == 1 ? TFontStyles(fsBold) : TFontStyles();
        bar->Font()->SetName(bar->FontName);
        bar->Font()->SetSize(bar->FontSize);
        bar->Font()->SetStyle(bar->FontStyle);
    }
    // Over a form tagged 1234 the bar is white with a black title, whatever the design says.
    // Without that tag and without a design the bar keeps its own colours.
    if (active && active->Tag() == 1234) {
        bar->SetStartColor(0xFFFFFF);
        bar->SetEndColor(0xFFFFFF);
        bar->SetTitleColor(0x000000);
    } else if (design) {
        bar->SetStartColor(design->ViewColor);
        bar->SetEndColor(design->ViewColor);
        bar->SetTitleColor(design->VTitleFontColor);
    }

    TKvxMessageForm *f = form.get();
    // Capturing the bare pointer holds because the panels using this handler are owned by the form
    // and go with it.
    const auto doMouse = [f](QObject *sender, TMouseButton button, TShiftState shift, int x,
                             int y) { f->DoMouse(sender, button, shift, x, y); };

    f->BottPanel = new TPanel(f);
    f->BottPanel->SetParent(f);
    f->BottPanel->SetBevelOuter(bvNone);
    f->BottPanel->SetBevelInner(bvNone);
    // Fills the form below the title bar. MsgPanel and BtnPanel are placed inside it, which is why
    // the bar's height is added to the form's height and taken off again further down.
    f->BottPanel->SetAlign(alClient);

    f->MsgPanel = new TPanel(f);
    f->MsgPanel->SetName(QStringLiteral("Panel"));
    f->MsgPanel->SetParent(f->BottPanel);
    f->MsgPanel->SetParentBackground(false);
    f->MsgPanel->SetCaption(QString());
    f->MsgPanel->SetColor(cl3);
    f->MsgPanel->SetBevelOuter(bvNone);
    f->MsgPanel->SetBevelInner(bvNone);
    f->MsgPanel->SetBevelWidth(1);
    f->MsgPanel->SetBounds(0, 0, f->MsgPanel->Width(), f->MsgPanel->Height());
    f->MsgPanel->OnMouseDown = doMouse;
    auto *panelBar = new TKvxTitleBar(f);
    panelBar->SetParent(f->MsgPanel);
    panelBar->SetHeight(40);
    panelBar->SetAlign(alBottom);
    panelBar->SetGrayed(false);
    panelBar->SetIconStyle(isVert);
    panelBar->SetCaption(QString());
    panelBar->SetStartColor(cl3);
    panelBar->SetEndColor(clPaper);

    f->BtnPanel = new TPanel(f);
    f->BtnPanel->SetParent(f->BottPanel);
    f->BtnPanel->SetBevelOuter(bvNone);
    f->BtnPanel->SetCaption(QString());
    f->BtnPanel->OnMouseDown = doMouse;
    QList<TKvxNiceButton *> buttons;
    for (const TMsgDlgBtn b : offered) {
        auto *button = new TKvxNiceButton(f);
        button->SetHeight(35);
        button->SetParent(f->BtnPanel);
        button->SetKind(KvxMessageBox::MessageButtonKinds[size_t(b)]);
        button->SetDefault(b == defaultButton);
        // Only a first choice: both input dialogs later give the focus to their edit.
        if (b == defaultButton)
            f->SetActiveControl(button);
        button->SetCancel(b == mbCancel);
        // A component name must be an identifier, so the accelerator mark and spaces are dropped:
        // "&Yes" would give BtnYes.
        QString name = button->Caption();
        name.remove(u'&');
        name.remove(u' ');
        button->SetName(QStringLiteral("Btn") + name);
        buttons << button;
    }

    const int count = int(buttons.size());
    // Each button takes a cell of 120. With margin 10 the two buttons need 260, and a caller's
    // panel 325 wide needs 345, so the message panel becomes 345 wide.
    f->BtnPanel->SetWidth(count * 120 + 2 * m);
    f->BtnPanel->SetHeight(2 * m + 30);
    f->MsgPanel->SetClientWidth(
        std::max({MessageMinWidth, panel->Width() + 2 * m, f->BtnPanel->Width()}));
    f->MsgPanel->SetClientHeight(std::max(2 * m, panel->Height() + 2 * m));
    f->SetClientWidth(f->MsgPanel->Width() + 2 * m);
    f->SetClientHeight(f->MsgPanel->Height() + f->BtnPanel->Height() + 2 * m + bar->Height());
    f->BtnPanel->SetTop(f->MsgPanel->Height() + 2 * m);
    f->BtnPanel->SetLeft((f->ClientWidth() - f->BtnPanel->Width()) / 2);
    // The buttons are 110 wide in cells of 120, leaving gaps of 10: with margin 10 they start at
    // 10 and 130.
    for (int i = 0; i < count; ++i)
        buttons[i]->SetBounds(m + i * 120, m / 2, 110, 35);

    f->SetCaption(caption);
    // Measured again from the form, because the minimum width of 600 can make it wider than was
    // asked for.
    f->MsgPanel->SetWidth(f->ClientWidth());
    f->MsgPanel->SetHeight(f->BtnPanel->Top());
    // Centres the buttons in the height left below the message panel. When the form got exactly
    // the height asked for, that remainder is 0 and they sit directly under the panel.
    f->BtnPanel->SetTop(
        f->MsgPanel->Top() + f->MsgPanel->Height() +
        (f->ClientHeight() - bar->Height() - f->MsgPanel->Height() - f->BtnPanel->Height()) / 2);

    panel->SetParent(f);
    panel->SetColor(clGrid);
    panel->SetTop(f->BtnPanel->Top() / 2);
    panel->SetLeft((f->ClientWidth() - panel->Width()) / 2);
    // The panel is a child of the form itself, beside BottPanel, which fills the same area; it has
    // to lie in front to be seen.
    panel->BringToFront();

    f->SetPosition(poScreenCenter);
    // The sign is dropped and 1 counts as no help: -25 gives 25, while 1 and -1 both give 0.
    const int help = std::abs(helpCtx);
    f->SetHelpContext(help == 1 ? 0 : help);
    return form.release();
}

// Returns true and changes value only on OK; any other end leaves it as it came. With base64 set,
// value is encoded UTF-8 on the way in and out while the user edits plain text. The password flag
// only masks the display.
bool InputTextDialog(const QString &caption, const QString &prompt, QString &value, bool password,
                     bool base64)
{
    // A value that does not decode fails here, before any window.
    const QString shown = base64 ? QString::fromUtf8(Base64Decode(value)) : value;
    TDialogParts parts;
    TKvxActiveLabel *label = nullptr;
    parts.Panel = NewInputPanel(prompt, label);
    auto *edit = new TKvxActiveEdit(parts.Panel.get());
    edit->SetParent(parts.Panel.get());
    edit->SetBounds(label->Width() + MessageMargin + 5, label->Top() - 1, 200, 18);
    edit->SetText(shown);
    edit->SetLabelColor(0x0000FF);
    if (password)
        edit->SetPasswordChar(u'*');
    edit->SetBorderStyle(bsNone);
    edit->SetAssocLabel(label);
    SizeInputPanel(*parts.Panel, *label, *edit);

    parts.Form.reset(BuildPanelMessageForm(caption, parts.Panel.get(), 0));
    // Takes the focus from the OK button, which BuildPanelMessageForm made active.
    parts.Form->SetActiveControl(edit);
    parts.Form->SetFormStyle(fsStayOnTop);
    // The box opens with its text selected: what the user types replaces it.
    edit->SelectAll();
    if (parts.Form->ShowModal() != mrOk)
        return false;
    value = base64 ? Base64EncodeOneLine(edit->Text().toUtf8()) : edit->Text();
    return true;
}

// Lets through digits, backspace (8) and the decimal separator, with comma and dot both turned
// into that separator. A key set to 0 is discarded by the edit.
void TEditIntegerObj::OnKeyPress(QObject *, QChar &key)
{
    if (key == u',' || key == u'.')
        key = FormatSettings.DecimalSeparator;
    const bool allowed =
        key == QChar(8) || (key >= u'0' && key <= u'9') || key == FormatSettings.DecimalSeparator;
    // The test against 255 can matter only for a decimal separator outside Latin-1, since the
    // other accepted keys lie below it.
    if (!allowed || key.unicode() > 255)
        key = QChar(0);
}

bool InputIntegerDialog(const QString &caption, const QString &prompt, qint64 &value, qint64 min,
                        qint64 max)
{
    // Declared before parts so that it is destroyed after the edit, whose key handler refers to
    // it.
    TEditIntegerObj filter;
    TDialogParts parts;
    TKvxActiveLabel *label = nullptr;
    parts.Panel = NewInputPanel(prompt, label);
    auto *edit = new TKvxActiveEdit(parts.Panel.get());
    edit->SetName(QStringLiteral("MsgEdit"));
    edit->SetParent(parts.Panel.get());
    edit->OnKeyPress = [&filter](QObject *sender, QChar &key) { filter.OnKeyPress(sender, key); };
    edit->SetBounds(label->Width() + MessageMargin + 5, label->Top() - 3, 120, edit->Height());
    edit->SetText(QString::number(value));
    edit->SetBorderStyle(bsNone);
    label->SetFocusControl(edit);
    SizeInputPanel(*parts.Panel, *label, *edit);

    parts.Form.reset(BuildPanelMessageForm(caption, parts.Panel.get(), 0));
    parts.Form->SetActiveControl(edit);
    // The same form is shown again after each refusal. With limits 1 and 10, " 12 " is trimmed,
    // read as 12 and refused with an error box; a Cancel after that returns false. The limits
    // themselves are accepted.
    for (;;) {
        // The box opens with its number selected, also after a refusal: what the user types
        // replaces it rather than being added to it.
        edit->SelectAll();
        if (parts.Form->ShowModal() != mrOk)
            return false;
        int64_t number = 0;
        // Value changes only with an answer that is kept: a rejected number must not survive a
        // Cancel that follows.
        if (TryStrToInt64(edit->Text().trimmed(), number) && number >= min && number <= max) {
            value = number;
            return true;
        }
        KvxMessageBox::ShowMultiLangMessage(ErrorText(), QString(), mtError, 0, {mbOK}, mbOK, 0);
    }
}

bool InputIntDialog(const QString &caption, const QString &prompt, int &value, int min, int max)
{
    qint64 wide = value;
    if (!InputIntegerDialog(caption, prompt, wide, min, max))
        return false;
    // The cast loses nothing, since an accepted number lies between two int limits.
    value = static_cast<int>(wide);
    return true;
}

// --- The timed notice -----------------------------------------------------------------------

TKvxTimeMessageForm::TKvxTimeMessageForm(TComponent *owner)
    : TForm(owner)
{}

TKvxTimeMessageForm *TKvxTimeMessageForm::MyCreate(TComponent *owner, TButton *editBtn,
                                                   TKvxFacesKindType aFace)
{
    auto *form = TForm::Create<TKvxTimeMessageForm>(owner);
    form->btn = editBtn;
    form->DoEditClick = false;
    form->SetKeyPreview(true);
    // Three ticks bring this to 0 and the fourth closes the notice.
    form->contor = 3;
    form->Face = aFace;
    // Keeps the position ShowTimedMessage sets, where a centring mode would override it.
    form->SetPosition(poDesigned);
    form->SetDoubleBuffered(false);
    form->SetTransparentColorValue(clBlack);
    form->SetTransparentColor(true);
    return form;
}

// A click, or Return, on a notice with an edit button does not press that button here: it sets the
// count to 0, so the next tick closes the notice and does the pressing. Both messages still go on
// to the base class.
void TKvxTimeMessageForm::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_TIMER:
        if (message.WParam == TimedMessageTimer) {
            Tick();
            return;
        }
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        if ((message.Msg == WM_LBUTTONDOWN || message.WParam == VK_RETURN) && btn) {
            DoEditClick = true;
            contor = 0;
        }
        break;
    default:
        break;
    }
    TForm::WndProc(message);
}

void TKvxTimeMessageForm::Tick()
{
    if (contor > 0) {
        --contor;
        return;
    }
    // Stopped before messages are processed below, or a further timer message could enter Tick
    // again.
    KillTimer(TimedMessageTimer);
    // The notice is freed only after this tick has returned, and the button is clicked only
    // when it still exists: its form may have gone while the notice showed.
    const bool doClick = DoEditClick;
    const QPointer<TButton> button = btn;
    const QPointer<TKvxTimeMessageForm> self(this);
    // A destructor does the release so that it happens on every way out, also when the button's
    // click raises.
    struct TReleaseLater
    {
        const QPointer<TKvxTimeMessageForm> &Form;
        ~TReleaseLater()
        {
            if (Form)
                Form->Release();
        }
    } release{self};
    Hide();
    // Cleared before the click, so that the button's handler can already show a new notice.
    if (TimedMessageForm == this)
        TimedMessageForm = nullptr;
    // The messages run here may destroy this form or the button; from here on only the local
    // copies are used, not the form's fields.
    Application->ProcessMessages();
    if (doClick && button && button->Enabled())
        button->Click();
}

// Draws an ellipse over the whole client area with the face centred on it. Without an image
// source, or with an empty picture, a plain grey ellipse remains.
void TKvxTimeMessageForm::Paint()
{
    TForm::Paint();
    TCanvas *canvas = Canvas();
    const TBitmap *face = nullptr;
    if (GlobalImageSource && GlobalImageSource->FacesImg())
        face = GlobalImageSource->FacesImg()->FacesGetImage(Face);
    if (face && face->Empty())
        face = nullptr;
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    // The picture's pixel at (1, 1) is taken as its ground colour, so the ellipse and the
    // picture's ground run into each other without a visible edge.
    canvas->Brush()->SetColor(face ? face->Canvas()->Pixels(1, 1) : clGray);
    // A face kept on the pictures' key colour (magenta) leaves the key out: the ellipse's
    // inside and the picture's ground show the form's own keyed-out black, never the key.
    const TColor key = clFuchsia;
    const bool keyed = face && face->Canvas()->Pixels(1, 1) == key;
    if (keyed)
        canvas->Brush()->SetStyle(bsClear);
    canvas->Ellipse(ClientRect());
    canvas->Brush()->SetStyle(bsSolid);
    if (!face)
        return;
    const QPoint at((ClientWidth() - face->Width()) / 2, (ClientHeight() - face->Height()) / 2);
    if (keyed)
        canvas->DrawTransparent(QRect(at, face->Image().size()), face->Image(),
                                face->Image().rect(), key);
    else
        canvas->Draw(at.x(), at.y(), face);
}

// Does nothing while another notice is up: the new request is dropped, not queued. The notice
// frees itself through Tick, so the caller keeps no pointer.
void ShowTimedMessage(int ticks, TButton *editBtn, const QPoint &pos, int width, int height,
                      TKvxFacesKindType kind)
{
    if (TimedMessageForm)
        return;
    TKvxTimeMessageForm *form = TKvxTimeMessageForm::MyCreate(Application.Get(), editBtn, kind);
    TimedMessageForm = form;
    form->SetBorderStyle(bsNone);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(180);
    // Outside the ellipse the form's own black shows, which the colour key makes see-through.
    form->SetColor(clBlack);
    // Small sizes are raised to at least 140 by 30, or 140 by 70 for the stop mark.
    form->SetBounds(pos.x(), pos.y(), std::max(width, 140),
                    std::max(height, kind == faceStopMark ? 70 : 30));
    // A zero or negative interval could never tick.
    form->SetTimer(TimedMessageTimer, std::max(ticks, 1) * 200);
    // Shows the notice without taking the focus from the form the user is working in.
    form->ShowNoActivate();
}

// Registers the two form classes defined here; TMessageForm is left to KvxMessageBoxInit.
void KvxMessageFormInit()
{
    RegisterClass<TKvxMessageForm>();
    RegisterClass<TKvxTimeMessageForm>();
}
