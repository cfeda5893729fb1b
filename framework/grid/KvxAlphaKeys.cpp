/*
 * Shows on-screen pads (letters, numbers, date and a narrow search bar) and sends what their keys
 * type into a target control. One form class builds the panels for all four kinds, and its Tag and
 * search flag decide which of them appear. Execute picks a cached pad, fills in its target and
 * style, and runs it modally. On showing, the pad chooses where its keys go, sizes and places
 * itself, lays out its keys and then moves the target into its own top strip; on closing it puts
 * the target back. Because pads are reused, Execute and DoShow must reset whatever an earlier
 * opening left behind.
 */
#include "framework/grid/KvxAlphaKeys.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxForms.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/MonthCalendar.h"
#include "platform/toolkit/PerformedKeys.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QDate>
#include <QFontMetrics>
#include <QTime>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One slot for each cached kind. A slot empties by itself when the application frees its pad, and
// CachedPad then makes a new one.
std::array<QPointer<TFrmAlphaKeys>, KvxAlphaKeys::cCount> g_Pads;

// The pairs that Caps and Shift swap on the digit and symbol keys.
constexpr std::array<std::pair<char16_t, char16_t>, 20> ShiftPairs = {{
    {u'1', u'!'}, {u'2', u'@'},  {u'3', u'#'}, {u'4', u'$'}, {u'5', u'%'},
    {u'6', u'^'}, {u'7', u'&'},  {u'8', u'*'}, {u'9', u'('}, {u'0', u')'},
    {u'-', u'_'}, {u'=', u'+'},  {u'[', u'{'}, {u']', u'}'}, {u'\\', u'|'},
    {u';', u':'}, {u'\'', u'"'}, {u',', u'<'}, {u'.', u'>'}, {u'/', u'?'},
}};

// A caption shows "&&" as one ampersand.
QString KeyCaption(QChar ch)
{
    return ch == u'&' ? QStringLiteral("&&") : QString(ch);
}

// Undoes KeyCaption: "&&" gives one ampersand and "q" gives q. An empty caption gives the null
// character.
QChar CaptionChar(const QString &caption)
{
    return caption.startsWith(QLatin1String("&&")) ? QChar(u'&')
           : caption.isEmpty()                     ? QChar()
                                                   : caption.at(0);
}

// Works in both directions, so swapping twice brings back the first caption: 1 gives !, and !
// gives 1. A character without a partner comes back unchanged.
QChar ShiftPartner(QChar ch)
{
    for (const auto &[one, other] : ShiftPairs) {
        if (ch == QChar(one))
            return QChar(other);
        if (ch == QChar(other))
            return QChar(one);
    }
    return ch;
}

// The character a key sends, by its Tag.
QChar KeyChar(const TKvxGlassButton *key)
{
    // Tags 0 to 2 type what the caption shows at this moment, so Caps and Shift change the typed
    // character just by changing captions. The other tags listed stand for fixed characters,
    // whatever the caption says, and the rest give the null character.
    switch (key->Tag()) {
    case 0:
    case 1:
    case 2: {
        const QChar ch = CaptionChar(key->Caption());
        return QChar(static_cast<char16_t>(ch.unicode() & 0xFF));
    }
    case 3:
        return QChar(13);
    case 4:
        return QChar(u' ');
    case 5:
        return QChar(27);
    case 8:
        return QChar(6);
    case 9:
        return QChar(8);
    default:
        return QChar();
    }
}

// The four kinds whose font the buffer enlarges while they are docked.
bool TakesBufferFont(const TWinControl *control)
{
    // Dock enlarges and Undock restores the font by this same test. Both must get the same answer
    // for a control, or it would go home with the wrong font size.
    return qobject_cast<const TComboBox *>(control) ||
           qobject_cast<const TKvxActiveCombo *>(control) ||
           qobject_cast<const TKvxDBActiveCombo *>(control) ||
           qobject_cast<const TKvxActiveEdit *>(control) ||
           qobject_cast<const TKvxDBActiveEdit *>(control);
}

void PutBounds(TControl *control, const QRect &rect)
{
    control->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
}

QRect BoundsOf(const TControl *control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// The first pixel past the control: left 10 and width 20 give 30. QRect::right() would give 29, so
// the two must not be mixed in the layout sums.
int RightEdge(const TControl *control)
{
    return control->Left() + control->Width();
}

// Where the target control sits on the screen.
QPoint ScreenOrigin(TControl *control)
{
    return control->ClientToScreen(QPoint(0, 0));
}

} // namespace

TFrmAlphaKeys::TFrmAlphaKeys(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmAlphaKeys::~TFrmAlphaKeys()
{
    // The shadows were switched off while the pad existed.
    if (g_UserOptions)
        g_UserOptions->Shadows = KOptiuniShadows;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

// What NewPadKey needs to make one key; the caller sets its place later, through the layout
// methods or its own bounds and alignment.
struct TKeySpec
{
    // May be null: the key then stays nameless unless the caller names it afterwards, as NamedKey
    // and BuildNumPad do.
    const char *Name;
    QString Caption;
    // Selects the character in KeyChar. Tag 1 also marks a letter whose case Caps changes, tag 2 a
    // digit or symbol that Caps swaps with its partner, and 99 a key that gets its own click
    // handler instead of b1Click.
    int Tag;
    int Badge;
    // Negative, so counting up makes the font smaller: FitCaptions goes from -15 towards -9.
    int FontHeight;
};

// A key of a pad types into the control that has the focus: pressing it leaves the focus, and
// that control's selection, where they are, so a key replaces a selected text as the keyboard's
// own key would.
class TPadKey : public TKvxGlassButton
{
public:
    using TKvxGlassButton::TKvxGlassButton;
    bool CanFocus() const override { return false; }
};

} // namespace

// The font height a key was made with: its caption's font never grows past it.
constexpr const char *KeyFontHeight = "KeyFontHeight";

// Every key of a pad shows its whole caption ("Enter" on the number pad's narrow key, say): the
// font goes down from the key's own height, not below 9 pixels, until the caption fits. A key
// whose picture leaves no room beside the caption ("Back", "Del") draws the caption alone.
static void FitCaptions(TWinControl *pad)
{
    for (int i = 0; i < pad->ControlCount(); ++i) {
        auto *key = qobject_cast<TKvxGlassButton *>(pad->Controls(i));
        // Children not made by NewPadKey carry no stored height and keep their font.
        if (!key || !key->property(KeyFontHeight).isValid())
            continue;
        const QString text = CaptionChar(key->Caption()) == QChar(u'&')
                                 ? QStringLiteral("&")
                                 : QString(key->Caption()).remove(u'&');
        // Starting from the stored height and not from the present font lets a caption grow again
        // when the pad has become wider.
        int height = key->property(KeyFontHeight).toInt();
        // The test also applies the height it tries, so the font is already right when the loop
        // below stops. The 8 pixels leave a little room beside the text.
        const auto fits = [&] {
            key->Font()->SetHeight(height);
            return QFontMetrics(key->Font()->ToQFont()).horizontalAdvance(text) + 8 <= key->Width();
        };
        // From -11, a caption that does not fit is tried at -10 and then at -9. That last height
        // is applied even if the text is still too wide, because the loop goes no further.
        while (!fits() && height < -9)
            ++height;
    }
}

// A letter or digit key is named after its character ("KeyA", "Key7"), whatever its caption
// shows under Caps and Shift; the symbol keys keep no name.
static TKvxGlassButton *NamedKey(TKvxGlassButton *key, QChar ch)
{
    if (ch.isLetterOrNumber())
        key->SetName(QStringLiteral("Key") + ch.toUpper());
    return key;
}

// The form owns the key while the panel given as parent shows it. Every key starts with the same
// look and with its made font height stored for FitCaptions.
static TKvxGlassButton *NewPadKey(TFrmAlphaKeys *form, TWinControl *parent, const TKeySpec &spec)
{
    auto *key = new TPadKey(form);
    if (spec.Name)
        key->SetName(QLatin1String(spec.Name));
    key->SetParent(parent);
    key->SetCaption(spec.Caption);
    key->SetTag(spec.Tag);
    key->SetTipBulina(spec.Badge);
    key->CaptionBeforePicture = true;
    key->Font()->SetName(QStringLiteral("Tahoma"));
    key->Font()->SetHeight(spec.FontHeight);
    key->setProperty(KeyFontHeight, spec.FontHeight);
    key->Font()->SetStyle(fsBold);
    // Together with TPadKey's refusal of the focus, this keeps the Tab key from leaving the edited
    // control for a pad key.
    key->SetTabStop(false);
    // The pad stays usable while a key's click runs (a key may open a nested pad).
    key->SkipAutoDisableParent();
    // Keys with tag 99 get their handler or their modal result from the caller. Binding them here
    // as well would send them through b1Click.
    if (spec.Tag != 99)
        key->OnClick = [form](QObject *sender) { form->b1Click(sender); };
    return key;
}

// Makes the panels of all kinds at once, whatever the pad will be used for; RouteOutput and
// SizeByKind later show the ones needed. The number and date panels start hidden.
void TFrmAlphaKeys::BuildComponents()
{
    SetTag(990);
    SetColor(clGray);
    SetBorderWidth(1);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    Font()->SetStyle(fsBold);
    SetKeyPreview(true);
    SetTransparentColorValue(0x8000FF);
    Constraints()->MinWidth = 81;
    Constraints()->MinHeight = 81;
    SetClientWidth(767);
    SetClientHeight(TopStripHeight + 333);
    SkipDesign = true;

    PTop = NewBarePanel(this, this, QStringLiteral("PTop"), alTop);
    PTop->SetHeight(TopStripHeight);
    PBuffer = NewBarePanel(this, PTop, QStringLiteral("PBuffer"), alClient);
    PBuffer->Font()->SetName(QStringLiteral("Tahoma"));
    PBuffer->Font()->SetHeight(-25);
    PBuffer->Font()->SetStyle(fsBold);
    // Never shown: its bounds mark the place and height that Dock gives to the control moved into
    // the buffer.
    JALON = new TKvxActiveEdit(this);
    JALON->SetName(QStringLiteral("JALON"));
    JALON->SetParent(PBuffer);
    JALON->SetBounds(13, 13, 47, 36);
    JALON->SetVisible(false);
    BuildSearchBar();

    PAlphaPad = new TKvxMovePanel(this);
    PAlphaPad->SetName(QStringLiteral("PAlphaPad"));
    PAlphaPad->SetParent(this);
    PAlphaPad->SetAlign(alClient);
    PAlphaPad->SetCaption(QString());
    PNumPad = new TKvxMovePanel(this);
    PNumPad->SetName(QStringLiteral("PNumPad"));
    PNumPad->SetParent(this);
    PNumPad->SetAlign(alClient);
    PNumPad->SetCaption(QString());
    PNumPad->SetVisible(false);
    BuildAlphaPad();
    BuildNumPad();
    BuildDatePad();

    // The framework's shadows stay off while a pad exists.
    if (g_UserOptions) {
        KOptiuniShadows = g_UserOptions->Shadows;
        g_UserOptions->Shadows = false;
    }
}

// Creates the keys without places. The row vectors hold them from left to right, and LayAlphaPad
// turns an index into a column, so the order of creation here is the order on the pad.
void TFrmAlphaKeys::BuildAlphaPad()
{
    auto key = [this](const char *name, const QString &caption, int tag, int font = -15) {
        return NewPadKey(this, PAlphaPad, {name, caption, tag, 9, font});
    };
    // Tag 99 keeps Del away from b1Click: it empties the whole target through BdelClick and sends
    // no character.
    Bdel = key("Bdel", QStringLiteral("Del"), 99);
    Bdel->SetKind(mkDeleteMic);
    Bdel->OnClick = [this](QObject *sender) { BdelClick(sender); };
    for (QChar ch : QStringLiteral("1234567890-="))
        DigitRow.push_back(NamedKey(key(nullptr, KeyCaption(ch), 2), ch));
    bbk = key("bbk", QStringLiteral("Back"), 9);
    bbk->SetKind(mkFirst);
    BCancelMic = key("BCancelMic", QStringLiteral("Esc"), 5);
    BCancelMic->SetKind(mkCancel1);
    BCancelMic->SetModalResult(mrCancel);
    BCancelMic->SetCancel(true);

    // Despite its name this is the Shift key, which lasts for one typed character; b1Click takes
    // it back afterwards.
    bTab = key("bTab", QStringLiteral("Shift"), 99, -11);
    bTab->OnClick = [this](QObject *sender) { bTabClick(sender); };
    for (QChar ch : QStringLiteral("qwertyuiop"))
        QRow.push_back(NamedKey(key(nullptr, ch, 1), ch));
    QRow.push_back(key(nullptr, QStringLiteral("["), 2));
    QRow.push_back(key(nullptr, QStringLiteral("]"), 2));
    benter = NewPadKey(this, PAlphaPad, {"benter", QStringLiteral("Enter"), 3, 17, -15});
    benter->SetKind(mkOK);

    BCaps = key("BCaps", QStringLiteral("Caps"), 99, -11);
    BCaps->OnClick = [this](QObject *sender) { BCapsClick(sender); };
    for (QChar ch : QStringLiteral("asdfghjkl"))
        ARow.push_back(NamedKey(key(nullptr, ch, 1), ch));
    ARow.push_back(key(nullptr, QStringLiteral(";"), 2));
    ARow.push_back(key(nullptr, QStringLiteral("'"), 2));
    bbackslash = key("bbackslash", QStringLiteral("\\"), 2);
    pFenta = NewBarePanel(this, PAlphaPad, QStringLiteral("pFenta"), alNone);

    bslash = key("bslash", QStringLiteral("/"), 2);
    for (QChar ch : QStringLiteral("zxcvbnm"))
        ZRow.push_back(NamedKey(key(nullptr, ch, 1), ch));
    bcomma = key("bcomma", QStringLiteral(","), 2);
    bdot = key("bdot", QStringLiteral("."), 2);
    // Moving keys have no character to type, so they send a key-down message with their virtual
    // key code to the output control.
    auto nav = [this](const char *name, const QString &caption, int badge, WORD vk,
                      int font = -15) {
        TKvxGlassButton *button = NewPadKey(this, PAlphaPad, {name, caption, 99, badge, font});
        button->OnClick = [this, vk](QObject *) { SendKey(vk); };
        return button;
    };
    bup = nav("bup", QStringLiteral("^"), 15, VK_UP);
    bins = nav("bins", QStringLiteral("Ins"), 9, VK_INSERT, -11);
    bpgup = nav("bpgup", QStringLiteral("PgUp"), 9, VK_PRIOR);
    bhome = nav("bhome", QStringLiteral("Home"), 9, VK_HOME, -11);
    bspace = key("bspace", QStringLiteral("Space"), 4);
    bleft = nav("bleft", QStringLiteral("<"), 16, VK_LEFT);
    bdown = nav("bdown", QStringLiteral("V"), 15, VK_DOWN);
    bright = nav("bright", QStringLiteral(">"), 16, VK_RIGHT);
    bpgdown = nav("bpgdown", QStringLiteral("PgDn"), 9, VK_NEXT);
    bend = nav("bend", QStringLiteral("End"), 9, VK_END, -11);
}

void TFrmAlphaKeys::BuildNumPad()
{
    for (int digit = 0; digit <= 9; ++digit)
        NumKeys[digit] = NewPadKey(this, PNumPad, {nullptr, QString::number(digit), 0, 9, -24});
    // The letter pad's digit row already uses "Key0" to "Key9" in the same form, so these digits
    // need a prefix of their own.
    for (int digit = 0; digit <= 9; ++digit)
        NumKeys[digit]->SetName(QStringLiteral("Num") + QString::number(digit));
    bdelx = NewPadKey(this, PNumPad, {"bdelx", QStringLiteral("Del"), 99, 9, -24});
    bdelx->OnClick = [this](QObject *sender) { BdelClick(sender); };
    bcalcely = NewPadKey(this, PNumPad, {"bcalcely", QStringLiteral("Esc"), 5, 9, -24});
    bcalcely->SetModalResult(mrCancel);
    bcalcely->SetCancel(true);
    bentery = NewPadKey(this, PNumPad, {"bentery", QStringLiteral("Enter"), 3, 9, -24});
    bentery->SetModalResult(mrOk);
    // The separator is read when the pad is built. Since tag 0 types the caption, a cached pad
    // goes on typing that same separator for as long as it lives.
    bpctx =
        NewPadKey(this, PNumPad, {"bpctx", QString(FormatSettings.DecimalSeparator), 0, 9, -24});
    bminusx = NewPadKey(this, PNumPad, {"bminusx", QStringLiteral("-"), 0, 9, -24});
}

void TFrmAlphaKeys::BuildSearchBar()
{
    PButt = NewBarePanel(this, PTop, QStringLiteral("PButt"), alClient);
    PButt->SetVisible(false);
    // Left-aligned controls keep the order of their places: each key starts right of the last,
    // so the bar reads left to right in the order its keys are made.
    int nextLeft = 0;
    auto bar = [this, &nextLeft](const char *name, const QString &caption, int tag) {
        TKvxGlassButton *button = NewPadKey(this, PButt, {name, caption, tag, 2, -15});
        button->SetLeft(nextLeft);
        button->SetAlign(alLeft);
        nextLeft = RightEdge(button);
        return button;
    };
    BFiltru = bar("BFiltru", QStringLiteral("  &Filtru"), 99);
    BFiltru->OnClick = [this](QObject *sender) { BFiltruClick(sender); };
    BGrila = bar("BGrila", QStringLiteral("  &Grila"), 99);
    BGrila->OnClick = [this](QObject *sender) { BGrilaClick(sender); };
    BSort = bar("BSort", QStringLiteral("  &Sort"), 99);
    BSort->OnClick = [this](QObject *sender) { BSortClick(sender); };
    // No click handler is set here: the modal result is what tells the caller of ShowModal that
    // this key ended the pad. The details key below works in the same way with its own result.
    BAdaug = bar("BAdaug", QStringLiteral("&Adaug"), 99);
    BAdaug->SetHint(QStringLiteral("Adaugare#<Alt A>"));
    BAdaug->SetModalResult(mrYes);
    BAdaug->SetKind(mkAddMic);
    BEdit = bar("BEdit", QStringLiteral("&Detalii"), 99);
    BEdit->SetHint(QStringLiteral("Detalii#<Alt D>"));
    BEdit->SetModalResult(AlphaKeysDetailsResult);
    BEdit->SetKind(mkDetalii);
    auto nav = [&](const char *name, const QString &caption, WORD vk) {
        TKvxGlassButton *button = bar(name, caption, 99);
        button->OnClick = [this, vk](QObject *) { SendKey(vk); };
        return button;
    };
    bleftX = nav("bleftX", QStringLiteral("<"), VK_LEFT);
    bdownx = nav("bdownx", QStringLiteral("V"), VK_DOWN);
    bupx = nav("bupx", QStringLiteral("^"), VK_UP);
    BRightX = nav("BRightX", QStringLiteral(">"), VK_RIGHT);
    benterx = bar("benterx", QStringLiteral("Enter"), 3);
    bCancel = NewPadKey(this, PButt, {"bCancel", QStringLiteral("Esc"), 5, 2, -15});
    bCancel->SetAlign(alRight);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);
    // The filler takes the room between Enter and the right-aligned Esc.
    pFiller = NewBarePanel(this, PButt, QStringLiteral("pFiller"), alClient);
}

// The date can be chosen in the picker XD or in the calendar, which copy each other through
// XDChange and DatePadClick. The time has a picker as well as a strip with step buttons, and
// SizeByKind decides which of the two is usable.
void TFrmAlphaKeys::BuildDatePad()
{
    PDatePick = NewBarePanel(this, this, QStringLiteral("PDatePick"), alClient);
    PDatePick->SetVisible(false);
    PDateTime = NewBarePanel(this, PDatePick, QStringLiteral("PDateTime"), alClient);
    PDateTop = NewBarePanel(this, PDateTime, QStringLiteral("PDateTop"), alTop);
    PDateTop->SetHeight(40);
    XD = new TDateTimePicker(this);
    XD->SetName(QStringLiteral("XD"));
    XD->SetParent(PDateTop);
    XD->SetBounds(0, 4, 180, 32);
    XD->SetColor(0xAFA57A);
    XD->Font()->SetHeight(-21);
    XD->OnChange = [this](QObject *sender) { XDChange(sender); };
    XT = new TDateTimePicker(this);
    XT->SetName(QStringLiteral("XT"));
    XT->SetParent(PDateTop);
    XT->SetKind(dtkTime);
    XT->SetBounds(186, 4, 140, 32);
    XT->SetColor(0xC1B999);
    XT->Font()->SetHeight(-21);
    // Clearing the character first keeps the picker from acting on Enter too. BOk is looked up
    // when the key arrives, so it does not matter that the button is made further down.
    const auto enterPresses = [this](QObject *, QChar &key) {
        if (key == QChar(13)) {
            key = QChar();
            BOk->Click();
        }
    };
    XD->OnKeyPress = enterPresses;
    XT->OnKeyPress = enterPresses;

    PDateBottom = NewBarePanel(this, PDateTime, QStringLiteral("PDateBottom"), alBottom);
    PDateBottom->SetHeight(48);
    // Has no modal result of its own: its click goes through b1Click, which sets mrOk and stores
    // the chosen date.
    BOk = NewPadKey(this, PDateBottom, {"BOk", QStringLiteral("Enter"), 3, 2, -15});
    BOk->SetBounds(0, 4, 120, 40);
    BEscDate = NewPadKey(this, PDateBottom, {"BEscDate", QStringLiteral("Esc"), 5, 2, -15});
    BEscDate->SetBounds(126, 4, 120, 40);
    BEscDate->SetModalResult(mrCancel);
    BEscDate->SetCancel(true);

    PTime = NewBarePanel(this, PDateTime, QStringLiteral("PTime"), alBottom);
    PTime->SetHeight(48);
    auto label = [this](const char *name, const QString &caption, int left) {
        auto *text = new TKvxActiveLabel(this);
        text->SetName(QLatin1String(name));
        text->SetParent(PTime);
        text->SetCaption(caption);
        text->SetBounds(left, 14, 40, 20);
        return text;
    };
    auto number = [this](const char *name, TColor color, int left) {
        auto *panel = new TPanel(this);
        panel->SetName(QLatin1String(name));
        panel->SetParent(PTime);
        panel->SetCaption(QStringLiteral("00"));
        panel->SetColor(color);
        panel->SetParentBackground(false);
        panel->Font()->SetHeight(-21);
        panel->SetBounds(left, 4, 50, 40);
        return panel;
    };
    auto step = [this](const char *name, TKvxButtonKind kind, int left) {
        TKvxGlassButton *button = NewPadKey(this, PTime, {name, QString(), 99, 2, -15});
        button->SetKind(kind);
        button->SetCaptionVisible(false);
        button->SetBounds(left, 4, 40, 40);
        return button;
    };
    Label1 = label("Label1", QStringLiteral("Ora"), 0);
    BSO = step("BSO", mkSagLeft, 42);
    POrax = number("POrax", 0xDFDAC8, 84);
    BCO = step("BCO", mkSagRight, 136);
    Label3 = label("Label3", QStringLiteral("Minut"), 190);
    BSM = step("BSM", mkSagLeft, 236);
    PMinx = number("PMinx", clPaper, 278);
    BCM = step("BCM", mkSagRight, 330);
    PTime->SetWidth(372);
    BSO->OnClick = [this](QObject *sender) { BSOClick(sender); };
    BCO->OnClick = [this](QObject *sender) { BCOClick(sender); };
    BSM->OnClick = [this](QObject *sender) { BSMClick(sender); };
    BCM->OnClick = [this](QObject *sender) { BCMClick(sender); };
    // A click on the number opens a nested number pad through AskNumber, besides the step buttons
    // on both sides.
    POrax->OnClick = [this](QObject *sender) { POraxClick(sender); };
    PMinx->OnClick = [this](QObject *sender) { PMinxClick(sender); };

    DatePad = new TMonthCalendar(this);
    DatePad->SetName(QStringLiteral("DatePad"));
    DatePad->SetParent(PDateTime);
    DatePad->SetAlign(alClient);
    DatePad->Font()->SetHeight(-32);
    DatePad->Font()->SetStyle(fsBold);
    DatePad->SetWeekNumbers(true);
    DatePad->SetBackColor(cl3);
    DatePad->SetTextColor(clBlack);
    DatePad->SetTitleBackColor(0xAFA57A);
    DatePad->SetMonthBackColor(clWindow);
    DatePad->SetTrailingTextColor(cl2);
    DatePad->OnClick = [this](QObject *sender) { DatePadClick(sender); };
    DatePad->OnDblClick = [this](QObject *) { BOk->Click(); };
}

// ---------------------------------------------------------------------------------------------
// Showing

void TFrmAlphaKeys::PrepareNextShow()
{
    // Execute calls this right before ShowModal, because one cached form serves many openings and
    // would otherwise keep these flags from the last one.
    SkipDesign = true;
    HasBeenShown = false;
}

TDataSet *TFrmAlphaKeys::DataSet() const
{
    return DataSource ? DataSource->DataSet() : nullptr;
}

// The steps depend on each other: RouteOutput can change the Tag that SizeByKind reads, Place
// needs the final size, and Dock needs the laid-out buffer. The three panels are hidden first
// because a reused pad still shows those of its last opening.
void TFrmAlphaKeys::DoShow()
{
    TKvxDBEditForm::DoShow();
    PDatePick->SetVisible(false);
    PBuffer->SetVisible(false);
    PButt->SetVisible(false);
    RouteOutput();
    BCancelMic->SetVisible(!PBuffer->Visible());
    SizeByKind();
    Place();
    // Makes LayAlphaPad work again even when the size equals that of the last opening, which it
    // would otherwise take as nothing to do.
    LastW = 0;
    LayOut();
    Dock();
    // The window is not active yet, so the day cannot be selected here; the flag leaves that to
    // the first Activate.
    if (Tag() == pkDate && XD->Visible() && XD->Enabled()) {
        SetActiveControl(XD);
        FSelectDayOnActivate = true;
    }
    if (PBuffer->Visible()) {
        if (auto *edit = qobject_cast<TCustomMaskEdit *>(AlignControl.data())) {
            try {
                // The pad's window is not shown yet: the edit becomes the control it focuses
                // once the window system activates it.
                if (edit->Visible() && edit->Enabled())
                    SetActiveControl(edit);
            } catch (const std::exception &) {
                // A control that cannot take the focus still gets the keys.
            }
            // On the number pad the first digit replaces the old value, while on the other pads
            // typing goes on at the end of the text.
            if (Tag() == pkNumber)
                edit->SelectAll();
            else
                edit->SetSelStart(edit->Text().size());
        }
    }
}

void TFrmAlphaKeys::Activate()
{
    TKvxDBEditForm::Activate();
    // Every opening starts as the first: the day selected, replaced by the first key typed.
    // Later activations of the same opening (back from the hour's pad) leave the caret alone.
    if (std::exchange(FSelectDayOnActivate, false) && ActiveControl() == XD)
        XD->SelectFirstPart();
}

// Decides which control receives the keys and which panel is shown. Search styles show the bar and
// leave the target where it is; the others show the date panel or the buffer. The first and second
// output controls are kept apart so that b1Click can tell, from the one in use, what Enter means.
void TFrmAlphaKeys::RouteOutput()
{
    TWinControl *target = AlignControl.data();
    TWinControl *filter = FilterControl.data();
    // A value of 1 sends the keys to the filter control, and every other value to the target.
    TWinControl *keysTo = CazCuloare == 1 ? filter : target;
    if (DBStyle) {
        if (SearchStyle) {
            OutPutControlPrim = target;
            OutPutControlSec = filter;
            OutPutControl = keysTo;
            PButt->SetVisible(true);
        } else {
            OutPutControl = target;
            if (Tag() == pkDate)
                PrepareDatePad();
            else
                PBuffer->SetVisible(true);
        }
        return;
    }
    if (SearchStyle) {
        SetTag(pkSearch);
        OutPutControlPrim = target;
        OutPutControlSec = nullptr;
        OutPutControl = keysTo;
        PButt->SetVisible(true);
        return;
    }
    OutPutControl = keysTo;
    OutPutControlPrim = target;
    OutPutControlSec = filter;
    if (Tag() == pkDate)
        PrepareDatePad();
    else
        PBuffer->SetVisible(true);
}

// Loads the bound field into the date controls. Without a field it returns early, and the date
// that Execute has set stays as it is.
void TFrmAlphaKeys::PrepareDatePad()
{
    if (!TouchMode)
        DatePad->Font()->Assign(Font());
    TDataSet *dataSet = DataSet();
    TField *field = dataSet ? dataSet->FindField(DataField) : nullptr;
    if (!field)
        return;
    try {
        if (field->IsNull()) {
            Ora = 0;
            Minut = 0;
            const TDateTime today = std::trunc(QDateToDate(QDate::currentDate()));
            // A limit of 0 counts as no limit. When today lies outside the limits, the calendar
            // keeps its date.
            if ((DatePad->MinDate() == 0 || today >= DatePad->MinDate()) &&
                (DatePad->MaxDate() == 0 || today <= DatePad->MaxDate()))
                DatePad->SetDate(today);
            if (TimeVisible) {
                XD->SetDate(today);
                XT->SetTime(QDateTimeToDateTime(QDateTime::currentDateTime()));
            }
        } else {
            const TDateTime value = field->AsDateTime();
            DatePad->SetDate(std::trunc(value));
            XD->SetDate(DatePad->Date());
            if (TimeVisible) {
                // The time is the day's fraction in minutes: 10:30 is 0.4375, which gives 630 and
                // so hour 10 and minute 30. Rounding absorbs small errors of the fraction, and the
                // modulo turns a result of 1440 into 0, so the hour stays below 24.
                const int minutes =
                    int(std::lround((value - std::trunc(value)) * 1440.0)) % (24 * 60);
                Ora = minutes / 60;
                Minut = minutes % 60;
                XT->SetTime(value - std::trunc(value));
            }
        }
    } catch (const std::exception &) {
        // A value the pad cannot show leaves the pad as it was prepared.
    }
    ShowOra();
    ShowMinut();
}

void TFrmAlphaKeys::SizeByKind()
{
    switch (Tag()) {
    case pkNumber:
        if (Width() > 500) {
            SetLeft(Left() + (Width() - 350) / 2);
            SetWidth(350);
        }
        PAlphaPad->SetVisible(false);
        PNumPad->SetVisible(true);
        // Keeps the number pad upright: a height of 400 gives a width of 280. Place sets the final
        // left edge afterwards.
        SetWidth(int(std::lround(Height() * 0.7)));
        break;
    case pkDate: {
        PAlphaPad->SetVisible(false);
        PNumPad->SetVisible(false);
        PTop->SetVisible(false);
        PDatePick->SetVisible(true);
        // The step-button strip and the time picker exclude each other: touch mode shows the
        // strip, otherwise the picker is enabled, and neither is offered when the time is not
        // wanted.
        const bool hourMinute = TouchMode && TimeVisible;
        PTime->SetVisible(hourMinute);
        XT->SetEnabled(!TouchMode && TimeVisible);
        if (AutoTestMode)
            SetBounds(Left(), Top(), 400, 350);
        break;
    }
    case pkSearch:
        for (TKvxGlassButton *button : {BFiltru, BGrila, BSort, BAdaug, BEdit})
            button->SetVisible(false);
        PDatePick->SetVisible(false);
        PAlphaPad->SetVisible(false);
        PNumPad->SetVisible(false);
        PTop->SetVisible(true);
        PTop->SetAlign(alClient);
        // The bar is one strip high, whatever else the form's client holds (its title), and
        // six keys as high as Esc wide, once Esc has the strip's height.
        SetClientHeight(ClientHeight() - PTop->Height() + TopStripHeight);
        // Read after the height was set, since Esc takes its height from the strip: an Esc 60
        // pixels high gives a width of 380.
        SetWidth(bCancel->Height() * 6 + 20);
        break;
    default:
        // Keeps the proportions of the keyboard: a width of 767 gives a height of 333.
        SetHeight(int(std::lround(Width() / 2.3)));
        PAlphaPad->SetVisible(true);
        PNumPad->SetVisible(false);
        // Replaces the choice made earlier in DoShow: the letter pad's Esc gives way when the bar,
        // which has an Esc of its own, is shown above it.
        BCancelMic->SetVisible(!PButt->Visible());
        break;
    }
    // A search opening stretches the strip over the whole client area, so the other kinds must set
    // its alignment and height back.
    if (Tag() != pkSearch) {
        PTop->SetAlign(alTop);
        PTop->SetHeight(TopStripHeight);
        PTop->SetVisible(Tag() != pkDate);
    }
    // Comes last because the search case above hides these same five keys.
    if (DBStyle && SearchStyle)
        for (TKvxGlassButton *button : {BFiltru, BGrila, BSort, BAdaug, BEdit})
            button->SetVisible(true);
}

// Puts the pad below the calling form if there is one, otherwise at its target, otherwise in the
// middle of the screen. SizeByKind must have run, since every branch uses the pad's width and
// height.
void TFrmAlphaKeys::Place()
{
    const int screenWidth = Screen->Width();
    const int screenHeight = Screen->Height();
    // The right edge is corrected before the left one, so a pad wider than the screen ends at 0
    // with its left keys in view.
    auto keepInWidth = [&] {
        if (Left() + Width() > screenWidth)
            SetLeft(screenWidth - Width());
        if (Left() < 0)
            SetLeft(0);
    };
    TWinControl *target = AlignControl.data();
    if (TKvxForm *client = ClientForm.data()) {
        // The pad stands on the screen; a form inside the main window stands in its parent's
        // coordinates, and no higher than the area its child forms take, below the menu bar.
        TWinControl *holder = client->Parent();
        const QPoint offset = holder ? holder->ClientToScreen(QPoint(0, 0)) : QPoint(0, 0);
        IKvxMainWindow *main = KvxMainWindowOf(holder);
        const int highest = main ? main->ChildrenRect().top() : 0;
        const int clientBottom = offset.y() + client->Top() + client->Height();
        SetTop(clientBottom + 5);
        if (TCustomForm *mainForm = Application->MainForm();
            mainForm && Top() + Height() > mainForm->Top() + mainForm->Height())
            SetTop(mainForm->Top() + mainForm->Height() - Height());
        // The pad was pushed up over the form, so the form makes room. With the form at top 100
        // and 400 high, and the pad raised to 468, the form moves to 68. If the highest allowed
        // top is 80, it stays at 80 and shrinks to a height of 388.
        if (Top() < clientBottom) {
            client->SetTop(Top() - offset.y() - client->Height());
            if (client->Top() < highest) {
                client->SetTop(highest);
                client->SetHeight(Top() - offset.y() - highest);
            }
        }
        SetLeft(offset.x() + client->Left() + (client->Width() - Width()) / 2);
        keepInWidth();
    } else if (target && target->Left() + target->Top() != 0) {
        // The pad starts at the target's own top edge. If it would pass the bottom of the screen,
        // it goes above the filter control or, without one, above the target, and it returns to
        // the first place when there is no room above either.
        const QPoint origin = ScreenOrigin(target);
        SetTop(origin.y());
        if (Top() + Height() > screenHeight) {
            TWinControl *above = FilterControl ? FilterControl.data() : target;
            SetTop(ScreenOrigin(above).y() - Height());
            if (Top() < 0)
                SetTop(origin.y());
        }
        SetLeft(origin.x() + (target->Width() - Width()) / 2);
        keepInWidth();
    } else {
        SetLeft((screenWidth - Width()) / 2);
        SetTop((screenHeight - Height()) / 2);
    }
    if (Centrat)
        SetLeft((screenWidth - Width()) / 2);
    // The branches above can still leave the pad too low, so this is the last word on its vertical
    // place.
    if (Top() + Height() > screenHeight)
        SetTop((screenHeight - Height()) / 2);
}

void TFrmAlphaKeys::Resize()
{
    TKvxDBEditForm::Resize();
    // Size changes can arrive while BuildComponents has not yet made the panels, and then there is
    // nothing to lay out.
    if (PAlphaPad)
        LayOut();
}

void TFrmAlphaKeys::LayOut()
{
    if (Tag() == pkDate) {
        // The strips of the date pad keep their keys in the middle.
        auto centre = [](TControl *child, TWinControl *parent) {
            child->SetLeft((parent->ClientWidth() - child->Width()) / 2);
        };
        // The first key is centred alone and then moved left by half of what the second key and
        // the gap add. With a gap of 6 and 400 pixels, 120-pixel keys end at 77 and 203, leaving
        // 77 free on both sides.
        centre(BOk, PDateBottom);
        BEscDate->SetLeft(BOk->Left() + BOk->Width() + Gap);
        BOk->SetLeft(BOk->Left() - (BEscDate->Width() + Gap) / 2);
        BEscDate->SetLeft(BOk->Left() + BOk->Width() + Gap);
        XD->SetLeft((PDateTop->ClientWidth() - (XD->Width() + Gap + XT->Width())) / 2);
        XT->SetLeft(XD->Left() + XD->Width() + Gap);
        return;
    }
    if (Tag() == pkNumber)
        LayNumPad();
    else if (Tag() == pkSearch)
        LaySearchBar();
    else
        LayAlphaPad();
    // A letter or number pad can carry the search bar above its keys, and the bar then needs its
    // own layout as well.
    if (Tag() != pkSearch && PButt->Visible())
        LaySearchBar();
}

void TFrmAlphaKeys::LayNumPad()
{
    // Four columns share what the gaps and margins leave. With a gap of 4 and a margin of 2, a
    // width of 280 gives keys of 65, and the second column starts at 75.
    const int w = (PNumPad->ClientWidth() - 4 * Gap - 2 * Margin) / 4;
    const int h = (PNumPad->ClientHeight() - 4 * Gap - Margin) / 4;
    // The place under Enter stays empty because Enter is made two rows high below.
    const std::array<std::array<TKvxGlassButton *, 4>, 4> rows = {{
        {NumKeys[7], NumKeys[8], NumKeys[9], bdelx},
        {NumKeys[4], NumKeys[5], NumKeys[6], bcalcely},
        {NumKeys[1], NumKeys[2], NumKeys[3], bentery},
        {NumKeys[0], bpctx, bminusx, nullptr},
    }};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            if (TKvxGlassButton *key = rows[r - 1][c - 1])
                key->SetBounds(Margin + c * Gap + (c - 1) * w, r * Gap + (r - 1) * h, w, h);
    bentery->SetHeight(2 * h + Gap);
    FitCaptions(PNumPad);
}

void TFrmAlphaKeys::LaySearchBar()
{
    // The shown keys and Esc share the bar: on its own the bar holds the four moving keys and
    // Enter; over the letter keys of a search form it holds the search form's five keys too,
    // which at their made widths pushed Enter and Esc out of the pad.
    std::vector<TKvxGlassButton *> shown;
    for (TKvxGlassButton *key :
         {BFiltru, BGrila, BSort, BAdaug, BEdit, bleftX, bdownx, bupx, BRightX, benterx})
        if (key->Visible())
            shown.push_back(key);
    // The one added is Esc, which also rules out a division by zero. Five shown keys in 380 pixels
    // get 60 each, so the width chosen in SizeByKind, six Esc heights plus 20, makes the keys
    // about square.
    const int w = (PButt->ClientWidth() - 20) / static_cast<int>(shown.size() + 1);
    for (TKvxGlassButton *key : shown)
        key->SetWidth(w);
    bCancel->SetWidth(w);
    FitCaptions(PButt);
}

// Places the keys row by row. Each row takes its start from keys placed before it, so the rows
// must be laid out from top to bottom.
void TFrmAlphaKeys::LayAlphaPad()
{
    const int width = PAlphaPad->ClientWidth();
    const int height = PAlphaPad->ClientHeight();
    // Resize may call this repeatedly; an unchanged size needs no work unless DoShow has cleared
    // LastW.
    if (width == LastW && height == LastH)
        return;
    const int g = Gap;
    const int w = (width - 15 * g - 2 * Margin) / 15;
    const int h = (height - 5 * g - Margin) / 5;
    // Rows and columns count from 1, and x0 is where the row begins. Column 1 thus stands one gap
    // to the right of x0.
    auto place = [&](TKvxGlassButton *key, int x0, int r, int c) {
        key->SetBounds(x0 + c * g + (c - 1) * w, r * g + (r - 1) * h, w, h);
    };
    // Row 1.
    place(Bdel, Margin, 1, 1);
    // The twelve keys fill columns 2 to 13 after Del, leaving 14 and 15 for Back and Esc.
    for (size_t i = 0; i < DigitRow.size(); ++i)
        place(DigitRow[i], Margin, 1, int(i) + 2);
    place(bbk, Margin, 1, 14);
    place(BCancelMic, Margin, 1, 15);
    // Row 2: Enter two rows high, reaching the right edge of Esc; Shift filling before q.
    const int x2 = DigitRow[0]->Left() + w / 4 + g;
    for (size_t i = 0; i < QRow.size(); ++i)
        place(QRow[i], x2, 2, int(i) + 1);
    place(benter, x2, 2, 13);
    benter->SetBounds(benter->Left(), benter->Top(), RightEdge(BCancelMic) - benter->Left(),
                      2 * h + g);
    bTab->SetBounds(Bdel->Left(), QRow[0]->Top(), QRow[0]->Left() - g - Bdel->Left(), h);
    // Row 3: Caps filling before a; the decorative panel round the backslash.
    const int x3 = QRow[0]->Left() + w / 4 + g;
    for (size_t i = 0; i < ARow.size(); ++i)
        place(ARow[i], x3, 3, int(i) + 1);
    place(bbackslash, x3, 3, 12);
    BCaps->SetBounds(Bdel->Left(), ARow[0]->Top(), ARow[0]->Left() - g - Bdel->Left(), h);
    // One gap larger than the key on all sides, and sent to the back so that it frames the
    // backslash without covering it.
    pFenta->SetBounds(bbackslash->Left() - g, bbackslash->Top() - g, w + 2 * g, h + 2 * g);
    pFenta->SendToBack();
    // Row 4: Home widened to the right edge of Enter.
    const int x4 = ARow[0]->Left() + w / 4 - w;
    place(bslash, x4, 4, 1);
    for (size_t i = 0; i < ZRow.size(); ++i)
        place(ZRow[i], x4, 4, int(i) + 2);
    place(bcomma, x4, 4, 9);
    place(bdot, x4, 4, 10);
    place(bup, x4, 4, 11);
    place(bins, x4, 4, 12);
    place(bpgup, x4, 4, 13);
    place(bhome, x4, 4, 14);
    bhome->SetWidth(RightEdge(benter) - bhome->Left());
    // Row 5, under the keys of row 4.
    const int top5 = 5 * g + 4 * h;
    // Each key is paired with the one above it and copies its left edge, so this row needs row 4
    // to be in place.
    const std::array<std::pair<TKvxGlassButton *, TKvxGlassButton *>, 5> under = {
        {{bleft, bdot}, {bdown, bup}, {bright, bins}, {bpgdown, bpgup}, {bend, bhome}}};
    for (const auto &[key, above] : under)
        key->SetBounds(above->Left(), top5, w, h);
    // Reaches from the left edge of z to the right edge of the comma, which leaves the place under
    // the dot to the left arrow.
    bspace->SetBounds(ZRow[0]->Left(), top5, RightEdge(bcomma) - ZRow[0]->Left(), h);
    bCancel->SetWidth(w);
    bCancel->SetLeft(BCancelMic->Left());
    FitCaptions(PAlphaPad);
    LastW = width;
    LastH = height;
}

// ---------------------------------------------------------------------------------------------
// Docking the target in the buffer

void TFrmAlphaKeys::Dock()
{
    TWinControl *target = AlignControl.data();
    FDocked = false;
    if (!target || SearchStyle || Tag() == pkDate)
        return;
    if (TakesBufferFont(target)) {
        OldFontSize = target->Font()->Size();
        target->Font()->SetSize(19);
    }
    // Parent, bounds and anchors must be read before the move below changes them.
    OldParent = target->Parent();
    OldSize = BoundsOf(target);
    OldAnchors = target->Anchors();
    // A combo's text selected before the pad opened stays selected in the buffer, so that the
    // first key replaces it as the keyboard's own key would; moving the box would drop it.
    auto *combo = qobject_cast<TCustomComboBox *>(target);
    const int selStart = combo ? combo->SelStart() : 0;
    const int selLength = combo ? combo->SelLength() : 0;
    target->SetParent(PBuffer);
    target->SetBounds(JALON->Left(), JALON->Top(), PBuffer->Width() - 40, JALON->Height());
    TraceMessage(QStringLiteral("PBuffer.Height "), QString::number(PBuffer->Height()));
    TraceMessage(QStringLiteral("AlignControl.Height "), QString::number(target->Height()));
    // Set after the bounds, so the control keeps its margins when the buffer is resized later.
    target->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The edit made by Execute is hidden until it sits in the buffer; Undock hides it again.
    if (Clona)
        target->SetVisible(true);
    if (combo)
        combo->SetSelection(selStart, selLength);
    FDocked = true;
}

void TFrmAlphaKeys::Undock()
{
    TWinControl *target = AlignControl.data();
    // Makes a second call, or a call on a pad that docked nothing, do nothing.
    if (!FDocked || !target)
        return;
    FDocked = false;
    if (Clona)
        target->SetVisible(false);
    if (target->Parent() != OldParent.data()) {
        // The parent goes first because the saved bounds are in its coordinates.
        target->SetParent(OldParent.data());
        target->SetAnchors(OldAnchors);
        PutBounds(target, OldSize);
        if (TakesBufferFont(target))
            target->Font()->SetSize(OldFontSize);
    }
}

void TFrmAlphaKeys::DoClose(TCloseAction &action)
{
    // The target goes home before anything else is cleared, and before Execute reads its text.
    // Dropping the output controls afterwards means that a late key finds nothing to type into.
    Undock();
    TKvxDBEditForm::DoClose(action);
    DataSource = nullptr;
    OutPutControl = nullptr;
    OutPutControlPrim = nullptr;
    OutPutControlSec = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Keys

TKvxGlassButton *TFrmAlphaKeys::EnterKey() const
{
    // The Enter key of the kind now showing. KeyPress and BufferKeyPress click it, so a real Enter
    // runs the same steps as the pad's own.
    switch (Tag()) {
    case pkNumber:
        return bentery;
    case pkDate:
        return BOk;
    case pkSearch:
        return benterx;
    default:
        return benter;
    }
}

void TFrmAlphaKeys::SendKey(WORD key)
{
    // The key is dropped if the output control is gone. The last argument is the message's repeat
    // count of one.
    const TTypedKeysScope typed;
    if (TWinControl *output = OutPutControl.data())
        output->Perform(WM_KEYDOWN, key, 1);
}

// The search bar over a list or a filter cell is the window with the keyboard while it shows:
// what a user types on a keyboard goes where its own keys send theirs (the arrows and pages
// move in the searched control, characters type into it, Enter is its Enter key); Escape stays
// its cancel key.
void TFrmAlphaKeys::KeyDown(WORD &key, TShiftState shift)
{
    if (SearchStyle && OutPutControl && !(shift & (ssCtrl | ssAlt)) &&
        (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) {
        SendKey(key);
        // Zero marks the key as used, so it does not also act on the pad's own controls.
        key = 0;
        return;
    }
    TKvxDBEditForm::KeyDown(key, shift);
}

void TFrmAlphaKeys::KeyPress(QChar &key)
{
    if (SearchStyle && !key.isNull()) {
        if (key == QChar(13)) {
            key = QChar();
            EnterKey()->Click();
            return;
        }
        // Backspace and printable characters go to the searched control. Other control characters,
        // Escape among them, fall through to the inherited method.
        if (TWinControl *output = OutPutControl.data();
            output && (key == QChar(8) || key.unicode() >= 32)) {
            const TTypedKeysScope typed;
            output->Perform(WM_CHAR, key.unicode(), 1);
            key = QChar();
            return;
        }
    }
    TKvxDBEditForm::KeyPress(key);
}

// The common handler of the typing keys. In search style Enter either picks the item or confirms
// the filter; elsewhere Enter ends the pad with OK. Other characters go to the output control as
// character messages.
void TFrmAlphaKeys::b1Click(QObject *sender)
{
    auto *key = qobject_cast<TKvxGlassButton *>(sender);
    if (!key)
        return;
    // Read before anything else, because releasing Shift at the end changes the captions.
    const QChar ch = KeyChar(key);
    TWinControl *output = OutPutControl.data();
    // The pad may have been opened from a key's handler (F4, Enter): its keys still type.
    const TTypedKeysScope typed;
    if (SearchStyle) {
        // Enter on the list itself: a caller's handler decides what choosing means and the pad
        // stays open unless that handler ends it; without one, the pad closes with OK.
        if (ch == QChar(13) && output && output == OutPutControlPrim.data()) {
            if (OnSelectItem)
                OnSelectItem(output);
            else
                SetModalResult(mrOk);
        } else if (ch == QChar(13) && output && output == OutPutControlSec.data()) {
            // The filter control takes its Enter first, and only then is the filter reported as
            // confirmed.
            output->Perform(WM_CHAR, 13, 1);
            DoFilterConfirmed();
        } else if (ch == QChar(27)) {
            SetModalResult(mrCancel);
        } else if (output) {
            output->Perform(WM_CHAR, ch.unicode(), 1);
        }
    } else if (ch == QChar(13)) {
        SetModalResult(mrOk);
        if (Tag() == pkDate) {
            // A bound pad writes the date into its field; otherwise the text is kept in
            // dataString, where Execute picks it up after the OK.
            if (DBStyle)
                WriteDateField();
            else
                dataString = DateToStr(DatePad->Date());
        }
    } else {
        // The dataset must be in an editing state before the character arrives, since the control
        // is bound to a field.
        if (DBStyle)
            if (TDataSet *dataSet = DataSet();
                dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
                dataSet->Edit();
        if (output)
            output->Perform(WM_CHAR, ch.unicode(), 1);
        if (ch == QChar(27))
            SetModalResult(mrCancel);
    }
    // Shift lasts for one key: Shift, then a, types A, and the swap here turns the captions back
    // to lower case.
    if (FShiftOn) {
        if (FCapsOn)
            BCapsClick(BCaps);
        FShiftOn = false;
    }
}

// Swaps the captions of the letter pad's keys, which is also what changes the typed characters.
// Keys with other tags, such as Enter or Space, keep theirs.
void TFrmAlphaKeys::BCapsClick(QObject *)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *key = qobject_cast<TKvxGlassButton *>(Components(i));
        if (!key || key->Parent() != PAlphaPad)
            continue;
        // Letters move by the fixed distance of 32 between the cases: a is 97 and A is 65.
        const QChar ch = CaptionChar(key->Caption());
        if (key->Tag() == 1)
            key->SetCaption(QString(QChar(ch.unicode() + (FCapsOn ? 32 : -32))));
        else if (key->Tag() == 2)
            key->SetCaption(KeyCaption(ShiftPartner(ch)));
    }
    // Flipped after the loop, which needs the old state to know the direction. Red then marks a
    // lasting Caps, not the Shift that uses the same swap.
    FCapsOn = !FCapsOn;
    BCaps->Font()->SetColor(FCapsOn && !FShiftOn ? clRed : clBlack);
}

void TFrmAlphaKeys::bTabClick(QObject *)
{
    // Set before the swap, because BCapsClick reads it to choose the colour. A second press swaps
    // the captions back.
    FShiftOn = !FShiftOn;
    BCapsClick(BCaps);
}

// Empties the target instead of deleting one character. A bound edit has its field cleared, with
// the dataset put into editing first; a plain edit gets an empty text, or "0" on an unbound number
// pad. Other kinds of control are left alone.
void TFrmAlphaKeys::BdelClick(QObject *)
{
    TWinControl *target = AlignControl.data();
    if (auto *dbEdit = qobject_cast<TKvxDBActiveEdit *>(target)) {
        if (TField *field = dbEdit->Field()) {
            if (TDataSet *dataSet = field->DataSet();
                dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
                dataSet->Edit();
            field->Clear();
        }
    } else if (auto *edit = qobject_cast<TKvxActiveEdit *>(target)) {
        edit->SetText(!DBStyle && Tag() == pkNumber ? QStringLiteral("0") : QString());
    }
}

// Attached by Execute to the edit it makes, so that Enter on a real keyboard confirms the pad.
void TFrmAlphaKeys::BufferKeyPress(QObject *, QChar &key)
{
    if (key == QChar(13)) {
        key = QChar();
        EnterKey()->Click();
    }
}

// ---------------------------------------------------------------------------------------------
// The date pad

void TFrmAlphaKeys::XDChange(QObject *)
{
    // The flag keeps the two date controls from answering each other: while one copies its date to
    // the other, the other's event returns at once.
    if (SkipCalendar)
        return;
    SkipCalendar = true;
    DatePad->SetDate(XD->Date());
    SkipCalendar = false;
}

void TFrmAlphaKeys::DatePadClick(QObject *)
{
    if (SkipCalendar)
        return;
    SkipCalendar = true;
    XD->SetDate(DatePad->Date());
    SkipCalendar = false;
}

void TFrmAlphaKeys::ShowOra()
{
    POrax->SetCaption(QString::number(Ora));
}

void TFrmAlphaKeys::ShowMinut()
{
    PMinx->SetCaption(QString::number(Minut));
}

void TFrmAlphaKeys::BSOClick(QObject *)
{
    Ora = std::max(0, Ora - 1);
    ShowOra();
}

void TFrmAlphaKeys::BCOClick(QObject *)
{
    Ora = std::min(24, Ora + 1);
    ShowOra();
}

void TFrmAlphaKeys::BSMClick(QObject *)
{
    // Goes to the quarter-hour below the current one: 37 becomes 30 and then 15. Anything under 15
    // ends at 0.
    Minut = std::max(0, Minut / 15 * 15 - 15);
    ShowMinut();
}

void TFrmAlphaKeys::BCMClick(QObject *)
{
    // Goes to the next quarter-hour: 37 becomes 45. From 45 upwards it stays at 45 and does not
    // run over into the next hour.
    Minut = std::min(45, Minut / 15 * 15 + 15);
    ShowMinut();
}

// Opens a nested number pad over the date pad, starting with the panel's caption. Cancelling keeps
// the current value, while an empty, unreadable or out-of-range entry gives 0: with a limit of 24,
// entering 25 returns 0.
int TFrmAlphaKeys::AskNumber(TPanel *panel, const QString &title, int current, int limit)
{
    QString text = panel->Caption();
    const bool oldTouch = TouchMode;
    TouchMode = true;
    int result = mrCancel;
    try {
        result = Execute(title, false, true, nullptr, nullptr, text, nullptr, QString(), false);
    } catch (...) {
        // Touch mode is shared by all pads, so it must go back to its old value when the nested
        // pad fails as well.
        TouchMode = oldTouch;
        throw;
    }
    TouchMode = oldTouch;
    // A pad that ends other than with OK leaves the value as it was.
    if (result != mrOk)
        return current;
    bool ok = false;
    const int value = text.trimmed().isEmpty() ? 0 : text.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return value > limit || value < 0 ? 0 : value;
}

void TFrmAlphaKeys::POraxClick(QObject *)
{
    Ora = AskNumber(POrax, QStringLiteral("Ora"), Ora, 24);
    ShowOra();
}

void TFrmAlphaKeys::PMinxClick(QObject *)
{
    Minut = AskNumber(PMinx, QStringLiteral("Minut"), Minut, 60);
    ShowMinut();
}

// ---------------------------------------------------------------------------------------------
// Execute

int TFrmAlphaKeys::Execute(const QString &Titlu, bool Parola, bool Numeric,
                           TWinControl *aAlignControl, TWinControl *aFilterControl,
                           QString &aDataText, TKvxForm *aForm, const QString &aMask, bool isDate)
{
    // Shows one pad modally and returns its modal result. Without a control to edit, it makes a
    // hidden edit to carry the text and copies the result to the caller after an OK; with a
    // control, the typing goes straight into that control.
    const bool oldTouch = TouchMode;
    std::unique_ptr<TKvxActiveEdit> carrier;
    QPointer<TFrmAlphaKeys> pad;
    int result = mrCancel;
    try {
        if (!aAlignControl) {
            // Has no owner, so it lives exactly as long as this call.
            carrier = std::make_unique<TKvxActiveEdit>(nullptr);
            carrier->isAlphaKeyEditor = true;
            carrier->SetVisible(false);
            if (auto *main = qobject_cast<TWinControl *>(Application->MainForm()))
                carrier->SetParent(main);
            // The hidden edit takes the filter control's place so that the pad opens near it. At
            // 0,0 it makes Place centre the pad instead.
            const QPoint at = aFilterControl ? QPoint(aFilterControl->Left(), aFilterControl->Top())
                                             : QPoint(0, 0);
            carrier->SetBounds(at.x(), at.y(), carrier->Width(), carrier->Height());
            carrier->SetColor(AlphaKeysHighlight);
            carrier->Font()->SetColor(clBlack);
            carrier->SetText(aDataText);
            if (!aMask.isEmpty()) {
                carrier->SetEditMask(aMask);
                carrier->SetTag(1);
            }
            if (Parola)
                carrier->SetPasswordChar(u'*');
            aAlignControl = carrier.get();
        }
        using namespace KvxAlphaKeys;
        // The first match wins: the search text comes before the number flag, and that before the
        // date flag. The search pad's Tag is left to RouteOutput.
        if (aDataText == AlphaKeysSearchText) {
            pad = CachedPad(cSearch);
        } else if (Numeric) {
            pad = CachedPad(cNumber);
            pad->SetTag(pkNumber);
        } else if (isDate) {
            pad = CachedPad(cDate);
            pad->FIsDate = true;
            TDateTime day = 0;
            // A text that is not a date opens the pad on today.
            if (!TryStrToDate(aDataText, day))
                day = QDateToDate(QDate::currentDate());
            // The limits are set before the date, and the last day offered is 1000 days from
            // today. The calendar then takes its date from the picker, so both start equal.
            const TDateTime last = std::trunc(QDateToDate(QDate::currentDate())) + 1000;
            pad->DatePad->SetMinDate(0);
            pad->DatePad->SetMaxDate(last);
            pad->XD->SetMinDate(0);
            pad->XD->SetMaxDate(last);
            pad->XD->SetDate(day);
            pad->SetTag(pkDate);
            pad->DatePad->SetDate(pad->XD->Date());
        } else {
            pad = CachedPad(cAlpha);
            pad->SetTag(pkAlpha);
        }
        // The handler holds a guarded pointer, so a key that arrives after the pad was freed does
        // nothing.
        if (carrier)
            carrier->OnKeyPress = [pad](QObject *sender, QChar &key) {
                if (pad)
                    pad->BufferKeyPress(sender, key);
            };
        // From here on every setting is written, even the empty ones, because a cached pad still
        // holds those of its last opening.
        pad->Centrat = carrier && carrier->Left() + carrier->Top() == 0;
        pad->Clona = carrier != nullptr;
        pad->SearchStyle = aDataText == AlphaKeysSearchText;
        pad->SetCaption(Titlu);
        pad->PasswordStyle = Parola;
        pad->DBStyle = false;
        pad->AlignControl = aAlignControl;
        pad->FilterControl = aFilterControl;
        pad->ClientForm = aForm;
        pad->DataSource = nullptr;
        pad->DataField.clear();
        pad->CazCuloare = 0;
        pad->OnSelectItem = nullptr;
        if (isDate)
            pad->dataString = aDataText;
        pad->PrepareNextShow();
        result = pad->ShowModal();
        // The caller's text changes after an OK alone. The date pad never types into the hidden
        // edit, so its result comes from dataString.
        if (carrier && result == mrOk)
            aDataText = isDate ? pad->dataString : carrier->Text();
        if (auto *form = qobject_cast<TKvxForm *>(aAlignControl->Owner()))
            form->SetBackgroundMoveEnabled(false);
        // The pad outlives this call, while the hidden edit does not.
        if (pad)
            pad->AlignControl = nullptr;
    } catch (...) {
        if (pad)
            pad->AlignControl = nullptr;
        TouchMode = oldTouch;
        throw;
    }
    TouchMode = oldTouch;
    return result;
}

// ---------------------------------------------------------------------------------------------
// The caches

namespace KvxAlphaKeys {

// Returns the pad of the given kind, making it on first use or after it was freed. The application
// owns it, and Finalize deletes it earlier.
TFrmAlphaKeys *CachedPad(TCache cache)
{
    QPointer<TFrmAlphaKeys> &pad = g_Pads.at(cache);
    if (!pad) {
        pad = TForm::Create<TFrmAlphaKeys>(Application.Get());
        pad->SetDoubleBuffered(true);
        // Indexed by the cache kind, so the names must stay in the order of TCache.
        static const char *const saveNames[cCount] = {"FrmSearchPad", "FrmNumPad", "FrmDateKeys",
                                                      "FrmAlphaKeys"};
        pad->SaveName = QLatin1String(saveNames[cache]);
        // Several pads share the application as owner: each takes a name of its own.
        pad->SetName(pad->SaveName);
        if (cache == cSearch || cache == cNumber)
            pad->SetTag(TFrmAlphaKeys::pkNumber);
    }
    return pad.data();
}

bool PadShowing()
{
    for (const QPointer<TFrmAlphaKeys> &pad : g_Pads)
        if (pad && pad->Visible())
            return true;
    return false;
}

void Initialize()
{
    // Initialize may run again after Finalize, but the class is registered once per process. The
    // slots are just emptied here, and nothing is deleted.
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TFrmAlphaKeys>(); });
    for (QPointer<TFrmAlphaKeys> &pad : g_Pads)
        pad = nullptr;
    TouchMode = false;
}

// With a control given, the result is found in that control and text stays as it was; text is
// written back when control is null.
int OpenPadOver(TWinControl *control, bool password, bool numeric, QString &text)
{
    return TFrmAlphaKeys::Execute(QString(), password, numeric, control, nullptr, text, nullptr,
                                  QString(), false);
}

void Finalize()
{
    // The pads made here go with the module: left to the application, which owns them, they
    // would keep their names, and the pads of a module started again could not take them.
    for (QPointer<TFrmAlphaKeys> &pad : g_Pads) {
        // Empty slots need no test, since deleting null does nothing. The pad's destructor also
        // puts the framework's shadow setting back.
        delete pad.data();
        pad = nullptr;
    }
}

} // namespace KvxAlphaKeys
