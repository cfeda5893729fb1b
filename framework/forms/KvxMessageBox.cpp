/*
 * Puts a message to the user in a modal box, or answers in the user's place when no box should
 * appear. ShowMultiLangMessage is the core: it filters the text, fills a new TMessageForm,
 * measures the text, chooses the buttons and runs the form, whose show handler then does the final
 * layout from those fields. The other message calls, and the talk object given to lower layers,
 * lead into it. Process-wide variables hold the auto-close settings, the remembered answers and
 * the title captions. KvxMessageBoxInit must run before answers can be remembered or the
 * server-wait notice used, and KvxMessageBoxDone drops both.
 */
#include "framework/forms/KvxMessageBox.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxFmtLabel.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPictureGenerator.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxMessageText.h"
#include "platform/db/ServerWait.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/WaitNotice.h"

#include <QPainter>
#include <QScopeGuard>
#include <chrono>

#include <cstdlib>

namespace KvxMessageBox {

// Length of one timer tick in tenths of a second; a box closes on the second tick, so 100 closes
// it after about 20 seconds. Zero is read as 300.
int AutoCloseCount = 100;
bool AutoCloseOn = false;
bool HideErrorDetails = false;
// Message key to the modal result given when the do-not-show-again box was checked. Null before
// KvxMessageBoxInit and after KvxMessageBoxDone, so users of it test it first.
std::unique_ptr<TStringList> RememberedAnswers;
// Titles used when the caller gives no caption, indexed by TMsgDlgType.
std::array<QString, 5> MessageTypeCaptions;
QString MessageUserName;
// The box that the timer is to close. It is guarded, so a late tick after the box is freed finds
// null and does nothing.
QPointer<TMessageForm> AutoCloseForm;
// Indexed directly by TMsgDlgBtn from mbYes to mbClose in ChooseButtons, so the order here must
// stay that of the enumeration.
const std::array<TKvxButtonKind, 12> MessageButtonKinds = {
    mkYes,    mkNo,  mkOK,      mkCancel,   mkAbort, mkRetry,
    mkIgnore, mkAll, mkNoToAll, mkYesToAll, mkHelp,  mkClose};
// Added on both sides by MeasureText and taken off again when the label gets its width; the two
// places must use the same value.
int MessageMargin = 20;

} // namespace KvxMessageBox

using namespace KvxMessageBox;

namespace {

// Timer number that WndProc recognises; other timers go on to the base class.
constexpr WPARAM AutoCloseTimer = 4;
constexpr int ButtonWidth = 95;
// With a 128-pixel icon drawn at the top, 16 pixels stay free at each side and 32 below, enough
// for the 18-pixel check box row over which the picture's lower edge lies.
constexpr int LargePictureSize = 160;
constexpr int LargeIconSize = 128;
constexpr int CornerMarkSize = 24;
constexpr int CheckBoxSize = 18;

// The box's owner: the main form while it shows, else the application; none without a main form.
TComponent *MessageOwner()
{
    TCustomForm *main = Application->MainForm();
    if (!main)
        return nullptr;
    // A hidden main form is passed over as owner in favour of the application.
    return main->Visible() ? static_cast<TComponent *>(main)
                           : static_cast<TComponent *>(Application.Get());
}

// Picks the answer given without asking, by a fixed preference and without regard to the default
// button: {mbYes, mbNo} with mbNo as default still gives mrYes. A set with none of the three
// tested buttons gives mrCancel.
TModalResult UnattendedAnswer(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbOK))
        return mrOk;
    if (buttons.Contains(mbYes))
        return mrYes;
    if (buttons.Contains(mbRetry))
        return mrRetry;
    return mrCancel;
}

// What sets one message type apart: the colour shared by the title and the corner mark, and the
// icon name asked of the picture generator.
struct TTypeLook
{
    TColor TitleColor;
    const char *Picture;
};

TTypeLook LookOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return {0x00C6FF, "Warning"};
    case mtError:
        return {0x1D50FE, "Error"};
    case mtInformation:
        return {0x7BD926, "Information"};
    case mtConfirmation:
        return {0xF3C958, "Confirmation"};
    // Custom messages leave the switch and take the error icon with a colour of their own;
    // KvxTitleFormShow likewise gives them the error images.
    case mtCustom:
        break;
    }
    return {0x8686FF, "Error"};
}

void SetPicture(TImage *image, const QImage &picture)
{
    TBitmap pixels;
    pixels.AssignImage(picture);
    TImageGraphic graphic("PNG");
    graphic.Assign(&pixels);
    image->Picture()->SetGraphic(&graphic);
}

// Images start hidden; ShowPictures fills and reveals just the pair for the box's type. AutoSize
// lets the layout read the picture's real size from Width and Height.
TImage *MakeImage(TMessageForm *form, const char *name, TWinControl *parent)
{
    auto *image = new TImage(form);
    image->SetName(QLatin1String(name));
    image->SetParent(parent);
    image->SetAutoSize(true);
    image->SetCenter(true);
    image->SetTransparent(true);
    image->SetVisible(false);
    return image;
}

TPanel *MakePanel(TMessageForm *form, const char *name, TWinControl *parent)
{
    auto *panel = new TPanel(form);
    panel->SetName(QLatin1String(name));
    panel->SetParent(parent);
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    // Cleared after SetName, since naming a panel can also make the name its visible caption.
    panel->SetCaption(QString());
    return panel;
}

// Detaches the control from its parent's font first, so that later changes to the form's font do
// not reach it. A negative height is the character height, without the internal leading.
void SetTextFont(TControl *control, int height, TFontStyles style, TColor color)
{
    control->SetParentFont(false);
    control->Font()->SetName(QStringLiteral("Tahoma"));
    control->Font()->SetHeight(height);
    control->Font()->SetStyle(style);
    control->Font()->SetColor(color);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TMessageForm::TMessageForm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

// Creates the controls with placeholder sizes and mostly empty texts. Translated captions, final
// bounds and pictures come in KvxTitleFormShow, when the message and its measured size are known.
void TMessageForm::BuildComponents()
{
    SetName(QStringLiteral("MessageForm"));
    SetBorderStyle(bsNone);
    // The box draws no frame of its own: the one-pixel border shows the form's colour.
    SetClientInset(QMargins());
    SetBorderWidth(1);
    SetClientWidth(721);
    SetClientHeight(347);
    SetColor(0xFFFEFF);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-13);
    Font()->SetStyle(fsBold);
    Font()->SetColor(cl1);
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    SetScaled(false);

    auto *bar = new TKvxTitleBar(this);
    bar->SetName(QStringLiteral("KvxTitleBar1"));
    bar->SetParent(this);
    bar->SetAlign(alTop);
    // The inherited title bar is kept at zero height; the strip the user sees is Ptitlu below.
    bar->SetHeight(0);
    bar->SetStartColor(0xFFFEFF);
    bar->SetEndColor(0xFFFEFF);
    bar->SetCaption(QStringLiteral("MessageForm"));

    FmtLabelInfo1 = new TKvxFmtLabel(this);
    FmtLabelInfo1->SetName(QStringLiteral("FmtLabelInfo1"));
    FmtLabelInfo1->SetParent(this);
    FmtLabelInfo1->SetAlignment(taRightJustify);
    FmtLabelInfo1->SetAnchors({akLeft, akTop, akRight});
    SetTextFont(FmtLabelInfo1, -11, fsUnderline, clWhite);
    FmtLabelInfo1->SetTransparent(true);
    FmtLabelInfo1->SetShadowColor(clBlack);
    FmtLabelInfo1->SetCaption(QString());

    Ptitlu = new TKvxMovePanel(this);
    Ptitlu->SetName(QStringLiteral("Ptitlu"));
    Ptitlu->SetParent(this);
    Ptitlu->SetAlign(alTop);
    Ptitlu->SetHeight(29);
    Ptitlu->SetColor(0x413732);
    Ptitlu->SetBorderWidth(1);
    Ptitlu->SetBevelOuter(bvNone);
    Ptitlu->SetCaption(QString());

    Panel3 = MakePanel(this, "Panel3", Ptitlu);
    Panel3->SetAlign(alLeft);
    Panel3->SetWidth(28);
    Panel3->SetParentColor(true);

    const auto titleLabel = [this](const char *name, TColor color) {
        auto *label = new TLabel(this);
        label->SetName(QLatin1String(name));
        label->SetParent(Ptitlu);
        label->SetAlign(alLeft);
        label->SetAlignWithMargins(true);
        label->SetLayout(tlCenter);
        SetTextFont(label, -17, fsBold, color);
        label->SetTransparent(true);
        label->SetShowAccelChar(false);
        label->SetCaption(QString());
        return label;
    };
    User = titleLabel("User", clWhite);
    Titlu = titleLabel("Titlu", clWhite);
    // Controls aligned left are ordered by their Left, so this puts the title after the user's
    // name.
    Titlu->SetLeft(User->Left() + User->Width() + 1);

    PBaza = MakePanel(this, "PBaza", this);
    PBaza->SetAlign(alClient);
    PBaza->SetColor(0x493E39);
    SetTextFont(PBaza, -17, fsBold, clWhite);

    iAtentie = MakeImage(this, "iAtentie", PBaza);
    iErr = MakeImage(this, "iErr", PBaza);
    iInfo = MakeImage(this, "iInfo", PBaza);
    iConf = MakeImage(this, "iConf", PBaza);

    LCheckNuMaiAfisa = new TLabel(this);
    LCheckNuMaiAfisa->SetName(QStringLiteral("LCheckNuMaiAfisa"));
    LCheckNuMaiAfisa->SetParent(PBaza);
    // Light on the box's dark base, where it stands, so that it can be read.
    SetTextFont(LCheckNuMaiAfisa, -10, {}, clSilver);
    LCheckNuMaiAfisa->SetTransparent(true);
    LCheckNuMaiAfisa->OnClick = [this](QObject *sender) { LCheckNuMaiAfisaClick(sender); };

    CheckNuMaiAfisa = new TKvxActiveCheckBox(this);
    CheckNuMaiAfisa->SetName(QStringLiteral("CheckNuMaiAfisa"));
    CheckNuMaiAfisa->SetParent(PBaza);
    CheckNuMaiAfisa->SetBounds(0, 0, CheckBoxSize, CheckBoxSize);
    // The box's own base around the check mark, not a light patch beside the dark box.
    CheckNuMaiAfisa->SetColor(PBaza->Color());
    CheckNuMaiAfisa->SetCaption(QString());

    PMess = MakePanel(this, "PMess", PBaza);
    PMess->SetParentColor(true);

    // Both message labels share parent, font and handlers, and only one is visible at a time.
    // Their font must match the form's font, Tahoma -13 bold, because MeasureText measures with
    // the form's.
    const auto messageLabel = [this](TLabel *label, const char *name) {
        label->SetName(QLatin1String(name));
        label->SetParent(PMess);
        label->SetAlignment(taRightJustify);
        label->SetTransparent(true);
        label->SetShowAccelChar(false);
        SetTextFont(label, -13, fsBold, clWhite);
        label->OnDblClick = [this](QObject *sender) { MsgLAbelDblClick(sender); };
    };
    MsgLAbel = new TLabel(this);
    messageLabel(MsgLAbel, "MsgLAbel");
    MsgLAbel->SetWordWrap(true);
    ActiveMsgLabel = new TKvxActiveLabel(this);
    messageLabel(ActiveMsgLabel, "ActiveMsgLabel");
    ActiveMsgLabel->SetIsFormated(true);
    ActiveMsgLabel->SetBlinkingInterval(400);
    ActiveMsgLabel->SetBlinkingEnabled(true);
    ActiveMsgLabel->SetAccelColor(clRed);
    ActiveMsgLabel->SetVisible(false);

    PButt = MakePanel(this, "PButt", PMess);
    PButt->SetAlign(alBottom);
    PButt->SetColor(0x3F3734);
    PButt->SetHeight(63);

    // Buttons are born hidden and ChooseButtons reveals those offered. The modal result given here
    // is what closes the box and becomes the answer.
    const auto makeButton = [this](const char *name, TModalResult result) {
        auto *button = new TKvxNiceButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(PButt);
        button->SetAlign(alRight);
        button->SetAlignWithMargins(true);
        button->SetBounds(0, 0, ButtonWidth, 57);
        SetTextFont(button, -13, {}, clBlack);
        button->SetModalResult(result);
        button->SetVisible(false);
        return button;
    };
    BtnRenunt = makeButton("BtnRenunt", mrCancel);
    BtnOk = makeButton("BtnOk", mrOk);
    BtnDa = makeButton("BtnDa", mrYes);
    BtnNu = makeButton("BtnNu", mrNo);

    // Empty strip that keeps the buttons off the right edge; its width is also counted in the
    // box's width.
    Margine = MakePanel(this, "Margine", PButt);
    Margine->SetAlign(alRight);
    Margine->SetWidth(15);
    Margine->SetColor(0x3F3734);

    // A child of the form, not of PBaza, so the show handler must place it by PBaza's position and
    // bring it to the front.
    ColtDS = MakePanel(this, "ColtDS", this);
    // The mark's clear half shows the message panel it sits on.
    ColtDS->SetColor(PBaza->Color());
    cAtentie = MakeImage(this, "cAtentie", ColtDS);
    cErr = MakeImage(this, "cErr", ColtDS);
    cInfo = MakeImage(this, "cInfo", ColtDS);
    cConf = MakeImage(this, "cConf", ColtDS);

    // A press anywhere on the box reaches the mouse shortcuts, the labels' presses among them.
    for (TControl *control : std::initializer_list<TControl *>{PBaza, PMess, PButt, MsgLAbel,
                                                               ActiveMsgLabel, LCheckNuMaiAfisa})
        control->OnMouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift,
                                      int x, int y) { DoMouse(sender, button, shift, x, y); };

    OnCreate = [this](QObject *sender) { KvxTitleFormCreate(sender); };
    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
}

// Sets the defaults for a new box. MinBaza is the least width of the message panel; ChooseButtons
// may raise it, and ShowMultiLangMessage overwrites useActiveLabel, both before the box is shown.
void TMessageForm::KvxTitleFormCreate(QObject *)
{
    MinBaza = 225;
    useActiveLabel = false;
    SkipSQLParams = true;
}

void TMessageForm::ShowPictures(TImage *large, TImage *corner)
{
    const TTypeLook look = LookOf(Tip);
    try {
        const std::shared_ptr<TKvxPictureGenerator> generator = TKvxPictureGenerator::Acquire();
        QImage picture(LargePictureSize, LargePictureSize, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared before the icon is painted on part
        // of it.
        picture.fill(Qt::transparent);
        {
            // The icon sits in the upper part, clear of the do-not-show-again line below it.
            QPainter painter(&picture);
            painter.drawImage((LargePictureSize - LargeIconSize) / 2, 0,
                              generator->DialogIcon(QLatin1String(look.Picture), LargeIconSize));
        }
        SetPicture(large, picture);
    } catch (const Exception &) {
        // Without the icon theme the box shows its text without the picture.
    }
    // Drawn outside the try block, so the coloured mark appears even when the icon could not be
    // made.
    SetPicture(corner,
               TKvxPictureGenerator::CornerMark(ColorToQColor(look.TitleColor), CornerMarkSize));
    large->SetVisible(true);
    corner->SetVisible(true);
}

// Lays out the box from CurrentMess, InfoSize, Tip, MinBaza and useActiveLabel, which must all be
// set before showing. The steps depend on each other: pictures first because their widths enter
// the sums, then the window and label sizes, then the final alignment.
void TMessageForm::KvxTitleFormShow(QObject *)
{
    MsgLAbel->SetVisible(!useActiveLabel);
    ActiveMsgLabel->SetVisible(useActiveLabel);
    TLabel *label = useActiveLabel ? static_cast<TLabel *>(ActiveMsgLabel) : MsgLAbel;

    // Indexed by Tip, so the pairs must follow the order of TMsgDlgType; the fifth, for custom
    // messages, reuses the error pair.
    const std::pair<TImage *, TImage *> pictures[] = {
        {iAtentie, cAtentie}, {iErr, cErr}, {iInfo, cInfo}, {iConf, cConf}, {iErr, cErr}};
    const auto [large, corner] = pictures[Tip];
    Titlu->Font()->SetColor(LookOf(Tip).TitleColor);
    ShowPictures(large, corner);

    Ptitlu->SetHeight(30);
    SetBorderWidth(1);
    Constraints()->MaxWidth = 1000;
    Constraints()->MinHeight = 300;
    // With a 24-pixel corner mark the sum is 251 for MinBaza 225 and 346 for 320, so the floor of
    // 500 decides in both cases.
    Constraints()->MinWidth = std::max(corner->Width() + MinBaza + 2, 500);
    PButt->SetHeight(53);

    PMess->SetLeft(large->Width());
    PMess->SetWidth(PBaza->Width() - PMess->Left());
    PMess->SetAnchors({akLeft, akTop, akRight, akBottom});

    // First estimate, from the measured text: room for the label, twice the button panel's height
    // and a small reserve.
    SetHeight(label->Top() + InfoSize.y() + 2 * PButt->Height() + 8);
    SetWidth(large->Width() + InfoSize.x() + Margine->Width() + 7);
    // Takes the margins off again, giving the label the width at which the text was measured: a
    // 300-pixel text has InfoSize.x 340 and gets a label of 300. This comes before the caption, so
    // that word wrapping uses that width.
    label->SetBounds(0, label->Top(), InfoSize.x() - 2 * MessageMargin, label->Height());
    label->SetAutoSize(true);
    label->SetCaption(CurrentMess);
    // Second pass, now from the label's real width: 160 + 300 + 15 + 7 = 482, which the minimum
    // width then lifts to 500.
    SetWidth(large->Width() + label->Width() + Margine->Width() + 7);
    PMess->SetBounds(large->Width(), 0, PBaza->Width() - large->Width(), PBaza->Height());
    // The formatted label reports its own text height, as its markup makes the lines differ from
    // plain ones.
    const int textHeight = useActiveLabel ? ActiveMsgLabel->calculatedHeight() : label->Height();
    label->SetLeft(0);
    // Centres the text in the space above the buttons: with a base of 269, buttons of 53 and a
    // text of 16 the top is 100.
    label->SetTop((PBaza->Height() - PButt->Height() - textHeight) / 2);

    LCheckNuMaiAfisa->SetCaption(QLatin1Char(' ') +
                                 MLCtrl32Text(&TMLCtrl32::mlNuMaiAfisaAcestMesaj));
    CheckNuMaiAfisa->SetBounds(0, PBaza->Height() - CheckBoxSize, CheckBoxSize, CheckBoxSize);
    LCheckNuMaiAfisa->Font()->SetHeight(-11);
    LCheckNuMaiAfisa->SetLeft(20);
    LCheckNuMaiAfisa->SetTop(CheckNuMaiAfisa->Top() +
                             (CheckBoxSize - LCheckNuMaiAfisa->Height()) / 2);
    // Captions are read at each showing, so they follow the translation texts in force at that
    // time.
    BtnDa->SetCaption(MLCtrl32Text(&TMLCtrl32::mlDa));
    BtnNu->SetCaption(MLCtrl32Text(&TMLCtrl32::mlNu));
    BtnOk->SetCaption(MLCtrl32Text(&TMLCtrl32::mlOk));
    BtnRenunt->SetCaption(MLCtrl32Text(&TMLCtrl32::mlRenunt));

    SetLeft(Screen->Width() / 2 - Width() / 2);
    SetTop(Screen->Height() / 2 - Height() / 2);

    // Widens the window when the message panel is narrower than MinBaza: with 200 against 320, d
    // is 120, the window grows by 120, the panel starts 120 further left and the plain label moves
    // right by as much.
    if (const int d = MinBaza - PMess->Width(); d > 0) {
        SetWidth(Width() + d);
        PMess->SetLeft(PMess->Left() - d);
        MsgLAbel->SetLeft(d);
    }

    // Alignment is switched on only now, because an aligned panel would no longer keep the bounds
    // set by hand above.
    PMess->SetAlign(alRight);
    // Among controls aligned right the one with the largest Left lies outermost, so this puts the
    // margin to the right of the buttons.
    Margine->SetLeft(PButt->Width());
    large->SetLeft(0);
    large->SetTop(PBaza->Height() - large->Height());
    corner->SetLeft(0);
    corner->SetTop(0);
    ColtDS->SetBounds(PBaza->Left() + PBaza->Width() - corner->Width(), PBaza->Top(),
                      corner->Width(), corner->Height());
    ColtDS->BringToFront();

    // The greeting before the title: "ana" becomes "Ana!", and without a user name the label stays
    // empty.
    User->SetCaption(QString());
    if (!UserName.isEmpty())
        User->SetCaption(UserName.left(1).toUpper() + UserName.mid(1, 255) + QLatin1Char('!'));
}

// Mouse shortcuts. A right press copies the message and clicks the default button. Other buttons
// count only on a label: each press copies the text, and from the third on the box is answered.
void TMessageForm::DoMouse(QObject *sender, TMouseButton button, TShiftState, int, int)
{
    QList<TKvxNiceButton *> buttons;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *b = qobject_cast<TKvxNiceButton *>(Components(i)))
            buttons << b;
    if (button == mbRight) {
        Clipboard()->SetAsText(CurrentMess);
        for (TKvxNiceButton *b : buttons)
            if (b->Default())
                b->Click();
        return;
    }
    if (!qobject_cast<TLabel *>(sender))
        return;
    Clipboard()->SetAsText(CurrentMess);
    // Counts presses over the whole life of the box and across its labels, not only quick ones in
    // a row.
    if (++Clickuri < 3)
        return;
    TKvxNiceButton *defaultButton = nullptr;
    int count = 0;
    for (TKvxNiceButton *b : buttons) {
        if (!b->Visible())
            continue;
        ++count;
        if (b->Default())
            defaultButton = b;
    }
    // With a single visible button the third press ends the box with mrIgnore, not with that
    // button's result; with Yes and No visible it clicks whichever is the default.
    if (count < 2)
        SetModalResult(mrIgnore);
    else if (defaultButton)
        defaultButton->Click();
}

void TMessageForm::MsgLAbelDblClick(QObject *)
{
    Clipboard()->SetAsText(CurrentMess);
}

// The caption is a label apart from the check box, so its click has to toggle the box itself.
void TMessageForm::LCheckNuMaiAfisaClick(QObject *)
{
    CheckNuMaiAfisa->SetChecked(!CheckNuMaiAfisa->Checked());
}

// Counts down in the form's Tag, which StartAutoClose sets to 1: the first tick lowers it to 0 and
// the second closes the box. The timer is stopped before Close so that no further tick arrives
// while the box goes.
void TMessageForm::AutoCloseTick()
{
    TMessageForm *form = AutoCloseForm.data();
    if (!form)
        return;
    if (form->Tag() > 0) {
        form->SetTag(form->Tag() - 1);
        return;
    }
    form->KillTimer(AutoCloseTimer);
    form->Close();
}

void TMessageForm::WndProc(TMessage &message)
{
    if (message.Msg == KM_PRESSENTER) {
        // Posted, not handled here, so the Return key goes through the normal key handling once
        // this message is finished.
        PostMessage(this, WM_KEYDOWN, VK_RETURN);
        return;
    }
    if (message.Msg == WM_TIMER && message.WParam == AutoCloseTimer) {
        AutoCloseTick();
        return;
    }
    TKvxTitleForm::WndProc(message);
}

// ---------------------------------------------------------------------------------------------

namespace KvxMessageBox {

namespace {

// Shows the buttons offered that the window has, the default one focused, and gives Escape to
// Cancel, else No, else OK.
int ChooseButtons(TMessageForm &form, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    // Counts the buttons offered, including those for which the window has no control: {mbYes,
    // mbNo, mbAll} shows two buttons but counts three. The caller uses this count for auto-closing
    // and for the quiet test.
    int counted = 0;
    for (int b = mbYes; b <= mbClose; ++b) {
        const auto dlgButton = static_cast<TMsgDlgBtn>(b);
        if (!buttons.Contains(dlgButton))
            continue;
        ++counted;
        TKvxNiceButton *button = nullptr;
        switch (MessageButtonKinds[b]) {
        case mkOK:
            button = form.BtnOk;
            break;
        case mkCancel:
            button = form.BtnRenunt;
            break;
        case mkYes:
            button = form.BtnDa;
            break;
        case mkNo:
            button = form.BtnNu;
            break;
        default:
            break;
        }
        if (!button)
            continue;
        button->SetVisible(true);
        button->SetWidth(ButtonWidth);
        button->SetDefault(dlgButton == defaultButton);
        if (dlgButton == defaultButton)
            form.SetActiveControl(button);
    }
    // Three buttons of 95 pixels need 285 before their margins, more than the usual minimum of
    // 225.
    if (counted == 3)
        form.MinBaza = 320;
    if (buttons.Contains(mbCancel)) {
        form.BtnRenunt->SetCancel(true);
        form.BtnNu->SetCancel(false);
    } else {
        if (buttons.Contains(mbNo))
            form.BtnNu->SetCancel(true);
        if (buttons.Contains(mbOK))
            form.BtnOk->SetCancel(true);
    }
    return counted;
}

// Arms the two-tick countdown that AutoCloseTick runs. The timer takes milliseconds: a count of 5
// ticks every 500 ms and closes after about a second.
void StartAutoClose(TMessageForm &form)
{
    const int count = AutoCloseCount == 0 ? 300 : AutoCloseCount;
    form.SetTag(1);
    AutoCloseForm = &form;
    form.SetTimer(AutoCloseTimer, count * 100);
}

// Measures on a canvas of its own, as the box is not yet shown. DT_CALCRECT only computes the
// rectangle, wrapped at half the screen's width. A text of 300 by 32 comes back as 340 by 72 with
// the margins.
QPoint MeasureText(const QString &text, TFont *font)
{
    TCanvas canvas;
    canvas.Font()->Assign(font);
    const int limit = Screen->Width() / 2;
    QRect rect(0, 0, limit, 0);
    canvas.DrawText(text, rect, DT_CALCRECT | DT_WORDBREAK);
    // A word longer than the limit is not broken: it is cut at the limit, so that the box never
    // grows past half the screen.
    return {std::min(rect.width(), limit) + 2 * MessageMargin, rect.height() + 2 * MessageMargin};
}

} // namespace

// Runs through the cases that need no box first, and their order matters: without an interactive
// session nothing happens at all, while the later cases are still written to the console. The
// result is mrNone when nothing was asked, otherwise the user's, a remembered or an automatic
// answer.
TModalResult ShowMultiLangMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx, bool useActiveLabel)
{
    Q_UNUSED(reserved);
    if (!KvxDBCtrl32Global::g_Interactive)
        return mrNone;
    const QString message =
        HideErrorDetails ? KvxMessageText::CutErrorDetails(text, KvxDBRoutines::g_IsPostgreSQL)
                         : text;
    if (KvxMessageText::IsBlankMessage(message) || g_AppClosing)
        return mrNone;
    // Taken before the box becomes the active form; the guarded pointer turns null if that form is
    // freed while the box is open.
    const QPointer<TCustomForm> activeForm = Screen->ActiveForm();
    // Shown is what the user reads and Key is what the remembered answers are filed under.
    const KvxMessageText::TMessageKey key =
        KvxMessageText::SplitMessageKey(KvxMessageText::PrepareMessageText(message));
    // Comes before the automatic answers below, so that messages nobody sees still leave a trace
    // in the console.
    if (ConsoleActive && g_MsgHolder)
        AddHolderMessage(caption, key.Shown);
    // While a script is being recorded the box appears even in unattended mode.
    if (!ScriptRecorderOn && UnattendedMode)
        return UnattendedAnswer(buttons);
    // This exact text is answered with mrCancel and no box.
    if (key.Shown == QLatin1String("Integer overflow"))
        return mrCancel;

    const TCursor oldCursor = Screen->Cursor();
    // The caller may have set a wait cursor; the guard brings it back on each way out, exceptions
    // included.
    Screen->SetCursor(crArrow);
    const auto restoreCursor = qScopeGuard([oldCursor] { Screen->SetCursor(oldCursor); });
    std::unique_ptr<TMessageForm> form(TForm::Create<TMessageForm>(MessageOwner()));
    // Also when the window raises: the timer stops before the window goes.
    const auto stopTimer = qScopeGuard([&form] {
        if (form)
            form->KillTimer(AutoCloseTimer);
        AutoCloseForm = nullptr;
    });

    form->UserName = MessageUserName;
    form->CurrentMess = key.Shown;
    form->Tip = dlgType;
    form->useActiveLabel = useActiveLabel;
    // A negative helpCtx hides the do-not-show-again option, while zero or more offers it.
    form->CheckNuMaiAfisa->SetVisible(helpCtx >= 0);
    form->CheckNuMaiAfisa->SetEnabled(!ScriptRecorderOn);
    form->LCheckNuMaiAfisa->SetVisible(helpCtx >= 0);

    // The key alone decides here, compared without regard to case. Returning this early still
    // frees the form, and the guards restore the cursor and clear the timer.
    if (RememberedAnswers)
        if (const int at = RememberedAnswers->IndexOf(key.Key); at >= 0)
            return static_cast<TModalResult>(RememberedAnswers->Numbers(at));

    // Must come before ShowModal, since the show handler sizes the window from InfoSize and from
    // the MinBaza that ChooseButtons may change.
    form->InfoSize = MeasureText(key.Shown, form->Font());
    const int counted = ChooseButtons(*form, buttons, defaultButton);
    QString title = caption;
    title.remove(QLatin1Char('`'));
    form->Titlu->SetCaption(title.isEmpty() ? MessageTypeCaptions[dlgType] : title);
    // The sign only controls the check box. Both 1 and -1 mean no help topic, and 25 or -25 gives
    // topic 25.
    const int help = std::abs(helpCtx);
    form->SetHelpContext(help == 1 ? 0 : help);

    TModalResult result = mrNone;
    // In an automatic test with the console active and its no-message option on, a box with at
    // most one button is skipped and the result stays mrNone. A box with a real choice is still
    // shown.
    const bool quietTest = counted <= 1 && ConsoleActive && g_HolderNoMsg && AutoTestMode;
    if (!quietTest) {
        // Boxes with several buttons close by themselves only in unattended mode, which gets this
        // far only while recording.
        if (!AutoTestMode && AutoCloseOn && (counted == 1 || UnattendedMode))
            StartAutoClose(*form);
        result = form->ShowModal();
    }
    // Stores whatever result ended the box, so the same message gets that answer next time without
    // a window.
    if (form->CheckNuMaiAfisa->Checked() && RememberedAnswers)
        RememberedAnswers->AddNumber(key.Key, result);
    form->KillTimer(AutoCloseTimer);
    // The box is destroyed before the wizard is stopped below; the guard then finds a null pointer
    // and skips the timer.
    form.reset();
    AutoCloseForm = nullptr;

    // An error also stops the wizard of the title form that was active before the box; other kinds
    // of form, or one already freed, give null in the cast.
    if (dlgType == mtError)
        if (auto *titleForm = qobject_cast<TKvxTitleForm *>(activeForm.data()))
            titleForm->KillWizard();
    return result;
}

// Lends the shared auto-close settings to one call and puts them back even if it raises. A box
// with one button closes after about a second; one with more waits for the user unless unattended.
// Messages raised while this box is open see the same settings.
TModalResult ShowAutoCloseMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx)
{
    const int oldCount = AutoCloseCount;
    const bool oldOn = AutoCloseOn;
    const auto restore = qScopeGuard([&] {
        AutoCloseCount = oldCount;
        AutoCloseOn = oldOn;
    });
    AutoCloseCount = 5;
    AutoCloseOn = true;
    return ShowMultiLangMessage(text, caption, dlgType, reserved, buttons, defaultButton, helpCtx,
                                false);
}

} // namespace KvxMessageBox

namespace {

// The talk the layers below the forms reach the user through: this message box.
class TBoxTalk : public TKvxUserTalk
{
public:
    TModalResult Ask(const QString &text, const QString &caption, TMsgDlgType type,
                     TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int helpCtx) override
    {
        return ShowMultiLangMessage(text, caption, type, 0, buttons, defaultButton, helpCtx);
    }
    TModalResult AskAutoClose(const QString &text, const QString &caption, TMsgDlgType type,
                              TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                              int helpCtx) override
    {
        return ShowAutoCloseMessage(text, caption, type, 0, buttons, defaultButton, helpCtx);
    }
};

TBoxTalk BoxTalk;

// A save or a lock that waits for the server more than a moment says so, with the seconds
// waited, and the windows stay drawn until the answer (or the connection's time-out) comes.
class TServerWaitNotice : public TServerWaiter
{
public:
    void Waiting(std::chrono::milliseconds elapsed) override
    {
        // Short waits stay unseen, so ordinary saves do not make a window flash up.
        if (elapsed < std::chrono::seconds(1))
            return;
        FNotice.Show(QStringLiteral("Asteptare"),
                     QStringLiteral("Se asteapta raspunsul serverului bazei de date (%1 s)...")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
        FNotice.KeepDrawn();
    }
    void Answered() override { FNotice.Hide(); }

private:
    TWaitNotice FNotice;
};

// Exists only between KvxMessageBoxInit and KvxMessageBoxDone.
std::unique_ptr<TServerWaitNotice> TheServerWaitNotice;

} // namespace

// Installs the message box as the user talk for the life of this object and remembers the one
// before, so scopes may nest as long as they end in reverse order.
TKvxBoxTalkScope::TKvxBoxTalkScope()
    : FBefore(KvxUserTalk::Talk.Installed())
{
    KvxUserTalk::Talk.Install(BoxTalk);
}

TKvxBoxTalkScope::~TKvxBoxTalkScope()
{
    if (FBefore)
        KvxUserTalk::Talk.Install(*FBefore);
    else
        KvxUserTalk::Talk.Restore();
}

TKvxUserTalk &KvxMessageBox::BoxUserTalk()
{
    return BoxTalk;
}

// Dereferences the pointer without a test, so it may be called only between KvxMessageBoxInit and
// KvxMessageBoxDone.
TServerWaiter &KvxMessageBox::ServerWaitNotice()
{
    return *TheServerWaitNotice;
}

void KvxMessageBox::ShowNotEditableNotice(TButton *editBtn, TControl *control)
{
    ShowTimedMessage(1, editBtn, control->ClientOrigin(), control->Width(), control->Height(),
                     faceStopMark);
}

void KvxMessageBoxInit()
{
    RegisterClass<TMessageForm>();
    TheServerWaitNotice = std::make_unique<TServerWaitNotice>();
    RememberedAnswers = std::make_unique<TStringList>();
    // Set before sorting is turned on, so that the list is ordered and searched by the same
    // comparison.
    RememberedAnswers->SetCaseSensitive(false);
    RememberedAnswers->SetSorted(true);
}

// Once the list is gone, ShowMultiLangMessage neither looks up nor stores answers. Captions and
// user name are cleared too, so a new start must set them again.
void KvxMessageBoxDone()
{
    TheServerWaitNotice.reset();
    RememberedAnswers.reset();
    MessageTypeCaptions.fill(QString());
    MessageUserName.clear();
}

TModalResult KvxMessageBox::ShowOKMessage(const QString &text, const QString &caption,
                                          TMsgDlgType dlgType)
{
    // Help context 0 offers the do-not-show-again box without a help topic.
    return ShowMultiLangMessage(text, caption, dlgType, 0, {mbOK}, mbOK, 0);
}

// With its single OK button this message meets the quiet test: if the console is active and its
// no-message option is on, only the console line remains and no box stops the run.
void KvxMessageBox::ShowReadyInAutoTest()
{
    if (AutoTestMode)
        ShowOKMessage(MLCtrl32Text(&TMLCtrl32::mlGata), QString(), mtInformation);
}
