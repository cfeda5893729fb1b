/*
 * Builds a calculator bar and keeps its result panel in step with the sum in the edit. Typing, the
 * operator buttons, the back and clear buttons and SCAdd all end in a change of SComp's text; its
 * change handler evaluates that text and sets the caption and colour of SmartResult. Going on from
 * a result works the other way round: the caption is written back into SComp and evaluated again.
 * The components exist only after BuildComponents has run, which Shown and SCAdd test for before
 * they use them.
 */
#include "framework/forms/SmarComp.h"

#include "framework/data/KvxDBFilterMath.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <QImage>
#include <QPainter>

#include <memory>

// One flag for the whole process: a change in any bar overwrites what the bar before it left here.
bool SmartCompError = false;

namespace {

// A TColor keeps blue in its high byte, so this is red 0x4B, green 0xA5 and blue 0xC2.
constexpr TColor kBarColor = 0xC2A54B;
constexpr int kGlyphSize = 16;

// A four-image glyph strip (up, disabled, down, held down) showing one operator sign, on the
// bottom-left key colour so that the button draws it transparently.
std::unique_ptr<TBitmap> OperatorGlyph(const QString &sign)
{
    // Four cells of 16 pixels side by side make a 64 by 16 strip; cell 2, for instance, starts at
    // x = 32. The format has no alpha channel, hence the key colour as background.
    QImage image(kGlyphSize * 4, kGlyphSize, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    const QColor colours[] = {Qt::black, Qt::gray, Qt::white, Qt::white};
    for (int cell = 0; cell < 4; ++cell) {
        painter.setPen(colours[cell]);
        painter.drawText(QRect(cell * kGlyphSize, 0, kGlyphSize, kGlyphSize), Qt::AlignCenter,
                         sign);
    }
    // The painter has to let go of the image before the bitmap takes it over.
    painter.end();
    auto glyph = std::make_unique<TBitmap>();
    glyph->AssignImage(image);
    return glyph;
}

} // namespace

// The bar owns the control through its constructor argument, while parent merely decides where it
// is shown. A width of 0 leaves the control's own width, as the alTop and alClient controls here
// need.
template<class T>
T *TFrmSmartComp::Place(const char *name, TWinControl *parent, TAlign align, int width)
{
    auto *control = new T(this);
    control->SetName(QLatin1String(name));
    control->SetParent(parent);
    control->SetAlign(align);
    if (width > 0)
        control->SetWidth(width);
    return control;
}

TFrmSmartComp::TFrmSmartComp(TComponent *owner)
    : TForm(owner)
{}

void TFrmSmartComp::BuildComponents()
{
    SetName(QStringLiteral("SmartComputer"));
    SetCaption(QStringLiteral("SmartComputer"));
    SetClientWidth(1029);
    SetClientHeight(58);
    SetColor(kBarColor);

    KvxTitleBar1 = Place<TKvxTitleBar>("KvxTitleBar1", this, alTop);
    KvxTitleBar1->SetCaption(QStringLiteral("SmartComputer"));
    KvxTitleBar1->SetStartColor(kBarColor);
    KvxTitleBar1->SetEndColor(kBarColor);

    FmtLabelInfo1 = new TKvxFmtLabel(this);
    FmtLabelInfo1->SetName(QStringLiteral("FmtLabelInfo1"));
    FmtLabelInfo1->SetParent(this);
    FmtLabelInfo1->SetTransparent(true);
    FmtLabelInfo1->SetCaption(QString());

    CompPanel = Place<TKvxNetscapeToolbar>("CompPanel", this, alTop);
    CompPanel->SetHeight(25);
    CompPanel->SetBorderWidth(2);
    CompPanel->SetAlignment(taRightJustify);
    CompPanel->SetParentColor(true);

    BClear = Place<TKvxTouchButton>("BClear", CompPanel, alLeft, 33);
    BClear->SetCaption(QStringLiteral("Clr"));

    Panel1 = Place<TPanel>("Panel1", CompPanel, alRight, 93);
    Panel1->SetCaption(QString());
    // Buttons with the same non-zero group index release one another, so a single operator is down
    // at a time and SCAdd can read the choice from Down. The widths 21 + 22 + 22 + 22 make 87,
    // which fits in the 93 of Panel1.
    const auto makeOperator = [this](const char *name, const QString &sign, int width) {
        auto *button = Place<TSpeedButton>(name, Panel1, alRight, width);
        button->SetGroupIndex(17);
        // The strip is destroyed at the end of this statement, so the button must not hold on to
        // the pointer.
        button->SetGlyph(OperatorGlyph(sign).get());
        button->SetNumGlyphs(4);
        return button;
    };
    // Made right to left, so that they line up as + - * / from the left.
    BPe = makeOperator("BPe", QStringLiteral("/"), 21);
    BOri = makeOperator("BOri", QStringLiteral("*"), 22);
    BMinus = makeOperator("BMinus", QStringLiteral("-"), 22);
    BPlus = makeOperator("BPlus", QStringLiteral("+"), 22);
    // Gives SCAdd an operator before the user has picked one.
    BPlus->SetDown(true);

    Panel2 = Place<TPanel>("Panel2", CompPanel, alClient);
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetCaption(QString());

    // Right-aligned from the right edge: Bk, then =, then the result.
    BBack = Place<TKvxTouchButton>("BBack", Panel2, alRight, 25);
    BBack->SetCaption(QStringLiteral("Bk"));
    BEgal = Place<TKvxTouchButton>("BEgal", Panel2, alRight, 25);
    BEgal->SetColor(0x95C043);
    BEgal->SetUseBorderColor(true);
    BEgal->SetGlyph(OperatorGlyph(QStringLiteral("=")).get());
    BEgal->SetNumGlyphs(4);

    SmartResult = Place<TPanel>("SmartResult", Panel2, alRight, 158);
    SmartResult->SetCaption(QStringLiteral("0"));
    SmartResult->SetColor(ResultColor);
    SmartResult->SetParentFont(false);
    SmartResult->Font()->SetStyle(fsBold);
    SmartResult->Font()->SetColor(clBlack);

    // Takes the width left in Panel2 after the right-aligned 25 + 25 + 158 = 208 pixels.
    SComp = Place<TKvxActiveEdit>("SComp", Panel2, alClient);
    SComp->SetAlignWithMargins(true);
    SComp->SetBorderStyle(bsNone);
    SComp->SetColor(kBarColor);
    SComp->SetParentFont(false);
    SComp->Font()->SetName(QStringLiteral("Tahoma"));
    SComp->Font()->SetColor(clWhite);
    SComp->Font()->SetStyle(fsItalic);
    // Set before OnChange is connected below, so the placeholder is not evaluated as a sum and the
    // bar does not start out red.
    SComp->SetText(Placeholder);

    BClear->OnClick = [this](QObject *sender) { SCBClearClick(sender); };
    // A single click on an operator just selects it for SCAdd; a double click also writes its sign
    // into the sum.
    BPlus->OnDblClick = [this](QObject *sender) { SCBPlusDblClick(sender); };
    BMinus->OnDblClick = [this](QObject *sender) { SCBMinusDblClick(sender); };
    BOri->OnDblClick = [this](QObject *sender) { SCBOriDblClick(sender); };
    BPe->OnDblClick = [this](QObject *sender) { BPeClick(sender); };
    SComp->OnChange = [this](QObject *sender) { SCSCompChange(sender); };
    SComp->OnEnter = [this](QObject *sender) { SCompEnter(sender); };
    SComp->OnKeyPress = [this](QObject *sender, QChar &key) { SCompKeyPress(sender, key); };
    SmartResult->OnDblClick = [this](QObject *sender) { SCSmartResultClick(sender); };
    BEgal->OnClick = [this](QObject *sender) { SCSmartResultClick(sender); };
    BBack->OnClick = [this](QObject *sender) { SCBBackClick(sender); };
}

bool TFrmSmartComp::Shown() const
{
    return CompPanel && !CompPanel->Hidden();
}

TFrmSmartComp *ShownSmartComp(TComponent *form)
{
    // The cast yields null when the component called SComp is of another class, so a form with an
    // unrelated control of that name counts as having no bar.
    auto *bar = form ? qobject_cast<TFrmSmartComp *>(form->FindComponent(QStringLiteral("SComp")))
                     : nullptr;
    return bar && bar->Shown() ? bar : nullptr;
}

void TFrmSmartComp::SCSCompChange(QObject *)
{
    // Cleared first, so that an error from the previous text cannot colour this one.
    SmartCompError = false;
    bool hasMulDiv = false;
    const long double value =
        KvxDBFilterMath::EvaluateExpression(SComp->Text(), SmartCompError, hasMulDiv);
    // On an error the caption keeps the last good value and only the colour changes. If "12+3"
    // gave 15 and the next text fails, 15 stays, and copying the result back still yields 15.
    if (!SmartCompError)
        SmartResult->SetCaption(KvxDBFilterMath::FormatNumber(value));
    SmartResult->SetColor(SmartCompError ? ErrorColor : ResultColor);
}

void TFrmSmartComp::ClearPlaceholder()
{
    // The text itself marks the untouched state, so a second call does nothing once the user has a
    // sum in the box. The font goes from the placeholder's white italic to black bold.
    if (SComp->Text() != Placeholder)
        return;
    SComp->SetText(QString());
    SComp->Font()->SetStyle(fsBold);
    SComp->Font()->SetColor(clBlack);
}

void TFrmSmartComp::SCompEnter(QObject *)
{
    ClearPlaceholder();
}

void TFrmSmartComp::SCompKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        // Enter works as a click on BEgal, which replaces the text; the caret is then put at the
        // end so that typing goes on behind the result.
        BEgal->Click();
        CaretToEnd();
    } else if (key == u',' || key == u'.') {
        // Either key gives the separator of the current format settings, whichever of the two the
        // keyboard offers.
        key = FormatSettings.DecimalSeparator;
    }
}

void TFrmSmartComp::SCSmartResultClick(QObject *)
{
    QString result = SmartResult->Caption();
    // Grouping marks are for display: with a comma as thousand separator, "1,234.5" goes back into
    // the sum as "1234.5".
    result.remove(FormatSettings.ThousandSeparator);
    SComp->SetText(result);
}

void TFrmSmartComp::SCBBackClick(QObject *)
{
    // chopped must not be asked for more characters than there are, so an empty text drops 0.
    // "12+" becomes "12".
    SComp->SetText(SComp->Text().chopped(SComp->Text().isEmpty() ? 0 : 1));
    CaretToEnd();
}

void TFrmSmartComp::SCBClearClick(QObject *)
{
    SComp->SetText(QString());
}

void TFrmSmartComp::Append(const QString &text)
{
    SComp->SetText(SComp->Text() + text);
    CaretToEnd();
}

void TFrmSmartComp::CaretToEnd()
{
    SComp->SetSelStart(int(SComp->Text().size()));
    // With nothing selected, the next key adds to the text instead of replacing part of it.
    SComp->SetSelLength(0);
}

void TFrmSmartComp::SCBPlusDblClick(QObject *)
{
    Append(QStringLiteral("+"));
}

void TFrmSmartComp::SCBMinusDblClick(QObject *)
{
    Append(QStringLiteral("-"));
}

void TFrmSmartComp::SCBOriDblClick(QObject *)
{
    Append(QStringLiteral("*"));
}

void TFrmSmartComp::BPeClick(QObject *)
{
    Append(QStringLiteral("/"));
}

void TFrmSmartComp::SCBPeDblClick(QObject *)
{
    Append(QStringLiteral("/"));
}

void TFrmSmartComp::SCBCifraClick(QObject *sender)
{
    // A sender that is no control has no caption and is ignored.
    if (const auto *control = qobject_cast<TControl *>(sender))
        Append(control->Caption());
}

void TFrmSmartComp::SCSpeedButton1Click(QObject *)
{
    Append(QString(FormatSettings.DecimalSeparator));
}

void TFrmSmartComp::SpeedButton1Click(QObject *)
{
    Append(QString(FormatSettings.DecimalSeparator));
}

void TFrmSmartComp::SCBLParClick(QObject *)
{
    Append(QStringLiteral("("));
}

void TFrmSmartComp::SCBRParClick(QObject *)
{
    Append(QStringLiteral(")"));
}

void TFrmSmartComp::SCScrollToEnd()
{
    SComp->SetSelStart(int(SComp->Text().size()));
    SComp->SetSelLength(1);
}

void TFrmSmartComp::SCAdd(long double tzi)
{
    // A bar whose components were never built has no sum to add to.
    if (!SComp || !BPlus)
        return;
    // Has to come before the text is read below, or the operand would be put behind the
    // placeholder.
    ClearPlaceholder();
    // Plus stands when none of the other three is down.
    QString op = QStringLiteral("+");
    if (BPe->Down())
        op = QStringLiteral("/");
    else if (BOri->Down())
        op = QStringLiteral("*");
    else if (BMinus->Down())
        op = QStringLiteral("-");
    QString operand = FloatToStr(static_cast<double>(tzi));
    if (tzi < 0)
        operand = QLatin1Char('(') + operand + QLatin1Char(')');
    // An operator is written only behind a digit or a closing parenthesis. With BMinus down, "12"
    // and -5 give "12-(-5)"; an empty sum gives "(-5)"; "12+" and 5 give "12+5", as the operator
    // is already there.
    const QString text = SComp->Text();
    const bool afterOperand =
        !text.isEmpty() && (text.back() == u')' || (text.back() >= u'0' && text.back() <= u'9'));
    Append(afterOperand ? op + operand : operand);
}

void SmarCompInit()
{
    RegisterClass<TFrmSmartComp>();
}

void SmarCompDone() {}
