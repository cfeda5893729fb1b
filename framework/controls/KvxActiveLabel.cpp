/*
 * Lays out and paints a label caption made of separately styled runs, with shadows, blinking and a
 * coloured accelerator letter. BuildTextLayout reads the markup into rows of measured words,
 * RedrawLayout enlarges the label to fit them, and DrawTextLayout sets the final positions and
 * draws. TextIsDraw tells whether the layout matches the caption and font; clearing it makes the
 * next RedrawLayout or Paint of a formatted label build a new one. The timer tick relies on
 * positions left by the last paint, and FBlinkingList holds bare pointers into FText, so the two
 * must be replaced together.
 */
#include "framework/controls/KvxActiveLabel.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxLabelMarkup.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/TextRun.h"

#include <algorithm>

namespace {

constexpr int BlinkingIntervalMs = 400;

// Draws a run with its top-left corner at (x, y) in the canvas font's colour; tabs are expanded
// as the label's text is.
void DrawRun(TCanvas &canvas, int x, int y, const TKvx_Word &word)
{
    if (!word.Word.contains(u'\t')) {
        word.Run().Draw(canvas, x, y);
        return;
    }
    // Assigning the word's font brings that font's colour with it, so the colour the caller chose
    // is kept and put back; shadows and hidden runs depend on it.
    const TColor color = canvas.Font()->Color();
    canvas.Font()->Assign(word.Font());
    canvas.Font()->SetColor(color);
    constexpr unsigned flags = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;
    QRect rect(x, y, 0x7FFF, 0x7FFF);
    // The first call only measures: DT_CALCRECT fits the oversized rectangle to the text, and the
    // second call draws inside it.
    canvas.DrawText(word.Word, rect, flags | DT_CALCRECT);
    canvas.DrawText(word.Word, rect, flags);
}

// The area a word covers, from the positions the last drawing stored. A shadow adds its shifted
// copy: a word of 40 by 13 with shadow size 2 gives 42 by 15, so a blink repaints both.
QRect WordRect(const TKvx_Word &word, int shadowSize)
{
    const QRect rect(word.XBase + word.PozX, word.PozY, word.Width(), word.Height());
    return word.IsShadow ? rect.united(rect.translated(shadowSize, shadowSize)) : rect;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvx_Word, TKvx_Row, TKvx_MultiLine

TKvx_Word::TKvx_Word()
    : FFont(std::make_unique<TFont>())
{}

TKvx_Word::~TKvx_Word() = default;

void TKvx_Word::SetFont(TFont *font, const TKvx_Word *measured)
{
    FFont->Assign(font);
    // The earlier measure is taken only when text and font both match; a candidate that does not
    // fit is ignored. Word must be set before this call, as it is both compared and measured.
    if (measured && measured->Word == Word && measured->Font()->Equals(*FFont))
        FRun = measured->FRun;
    else
        FRun = TTextRun(Word, *FFont);
}

void TKvx_Row::AddWord(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                       const TKvx_Word *measured)
{
    auto added = std::make_unique<TKvx_Word>();
    added->Word = word;
    added->SetFont(font, measured);
    MaxAscent = std::max(MaxAscent, added->Ascent());
    Height = std::max(Height, added->Height());
    // The word starts where the row ended so far, so PozX is taken before Width grows: words 30
    // and 20 wide get 0 and 30, and the row becomes 50 wide.
    added->PozX = Width;
    added->IsShadow = isShadow;
    added->IsBlinking = isBlinking;
    Width += added->Width();
    FWords.push_back(std::move(added));
}

TKvx_Word *TKvx_Row::GetWord(int index) const
{
    return index >= 0 && index < Count() ? FWords[static_cast<size_t>(index)].get() : nullptr;
}

void TKvx_MultiLine::AddWord(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                             const TKvx_Word *measured)
{
    if (FRows.empty())
        FRows.push_back(std::make_unique<TKvx_Row>());
    TKvx_Row &row = *FRows.back();
    // Only the growth of the last row is added, since its earlier height is already counted: a row
    // of 13 that receives a word 20 high adds 7.
    const int before = row.Height;
    row.AddWord(word, font, isShadow, isBlinking, measured);
    Height += row.Height - before;
    const TKvx_Word *last = row.GetWord(row.Count() - 1);
    Width = std::max(Width, row.Width + last->Overhang());
}

// A new row counts in full, so that a label grown to the block shows every row.
void TKvx_MultiLine::NewLine(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                             const TKvx_Word *measured)
{
    // The row is filled before the block owns it, so AddRow counts its height once.
    auto row = std::make_unique<TKvx_Row>();
    row->AddWord(word, font, isShadow, isBlinking, measured);
    AddRow(std::move(row));
}

void TKvx_MultiLine::AddRow(std::unique_ptr<TKvx_Row> row)
{
    Height += row->Height;
    Width = std::max(Width, row->Width);
    FRows.push_back(std::move(row));
}

TKvx_Row *TKvx_MultiLine::GetRow(int index) const
{
    // The range test lets IsAccelChar pass the initial FShortcutLine of -1 and get nullptr back.
    return index >= 0 && index < Count() ? FRows[static_cast<size_t>(index)].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKvxActiveLabel

TKvxActiveLabel::TKvxActiveLabel(TComponent *owner)
    : TLabel(owner)
    , FBlinkingTimer(std::make_unique<TTimer>(nullptr))
{
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetAutoSize(false);
    FBlinkingTimer->SetEnabled(false);
    FBlinkingTimer->SetInterval(BlinkingIntervalMs);
    FBlinkingTimer->OnTimer = [this](QObject *) { BlinkTimerTick(); };
    FBlinkingColor = Color();
}

TKvxActiveLabel::~TKvxActiveLabel()
{
    // The handler captures this, so it is dropped before the timer goes; the list is emptied
    // before FText frees the words it points to.
    FBlinkingTimer->OnTimer = nullptr;
    FBlinkingTimer.reset();
    FBlinkingList.clear();
}

void TKvxActiveLabel::SetIsFormated(bool value)
{
    if (value == FIsFormated)
        return;
    FIsFormated = value;
    // The caption may have changed while it was plain text: read it afresh.
    if (FIsFormated)
        TextIsDraw = false;
    RedrawLayout();
    Invalidate();
}

void TKvxActiveLabel::SetIsBold(bool value)
{
    // There is no early return for an equal value: FIsBold does not follow styles set directly on
    // the font, so setting it again still applies the style.
    FIsBold = value;
    Font()->SetStyle(value ? TFontStyles(fsBold) : TFontStyles());
    Invalidate();
}

void TKvxActiveLabel::SetAccelColor(TColor value)
{
    if (value == FAccelColor)
        return;
    // The colour is read when painting, so TextIsDraw stays set and no run is measured again. The
    // shadow's colour and size work the same way.
    FAccelColor = value;
    RedrawLayout();
    Invalidate();
}

void TKvxActiveLabel::SetShadowColor(TColor value)
{
    if (value == FShadowColor)
        return;
    FShadowColor = value;
    RedrawLayout();
    Invalidate();
}

void TKvxActiveLabel::SetShadowSize(int value)
{
    // Clamped before the comparison, so 300 counts as 255 and changes nothing when the size is
    // already 255.
    value = std::clamp(value, 0, 255);
    if (value == FShadowSize)
        return;
    FShadowSize = value;
    RedrawLayout();
    Invalidate();
}

uint TKvxActiveLabel::BlinkingInterval() const
{
    return static_cast<uint>(FBlinkingTimer->Interval());
}

void TKvxActiveLabel::SetBlinkingInterval(uint value)
{
    // The cap keeps the cast from turning large values negative.
    FBlinkingTimer->SetInterval(static_cast<int>(std::min<uint>(value, 0x7FFFFFFF)));
}

bool TKvxActiveLabel::BlinkingEnabled() const
{
    return FBlinkingTimer->Enabled();
}

void TKvxActiveLabel::SetBlinkingEnabled(bool value)
{
    FBlinkingTimer->SetEnabled(value);
}

void TKvxActiveLabel::BuildTextLayout()
{
    TextIsDraw = true;
    // The list points into the words about to be replaced, so it is emptied before they go.
    FBlinkingList.clear();
    // A changed caption mostly keeps its runs in place: each run still of the same text and
    // font takes the measure of the run that stood at its place.
    std::vector<const TKvx_Word *> earlier;
    if (FText) {
        for (int r = 0; r < FText->Count(); ++r)
            for (int w = 0; w < FText->GetRow(r)->Count(); ++w)
                earlier.push_back(FText->GetRow(r)->GetWord(w));
    }
    // Moving the old block keeps its words alive until the function returns, so the pointers in
    // earlier stay valid while new runs are compared with them.
    const std::unique_ptr<TKvx_MultiLine> previous = std::move(FText);
    FText = std::make_unique<TKvx_MultiLine>();
    const TLabelMarkupText markup = KvxLabelMarkup::Read(Caption(), Font()->Style());
    TFont font;
    size_t index = 0;
    for (const TLabelRun &run : markup.Runs) {
        // Each run starts again from the label's font, so a size or colour set for the run before
        // does not carry over.
        font.Assign(Font());
        font.SetStyle(run.Font.Style);
        if (run.Font.Size)
            font.SetSize(*run.Font.Size);
        if (run.Font.ColorRow)
            font.SetColor(KvxColorIdents[static_cast<size_t>(*run.Font.ColorRow)].Value);
        // Places are counted through all rows in one sequence, so a moved row break does not spoil
        // the match. An inserted run shifts those after it, and they are measured afresh unless
        // text and font happen to agree.
        const TKvx_Word *measured = index < earlier.size() ? earlier[index] : nullptr;
        ++index;
        if (run.NewRow)
            FText->NewLine(run.Text, &font, run.Shadow, run.Blinking, measured);
        else
            FText->AddWord(run.Text, &font, run.Shadow, run.Blinking, measured);
    }
    FShortcutLine = markup.ShortcutRow;
    FShortcutColumn = markup.ShortcutColumn;
    int stacked = 0;
    for (int r = 0; r < FText->Count(); ++r) {
        const TKvx_Row *row = FText->GetRow(r);
        // These pointers hold as long as the layout does, because each word is allocated on its
        // own and does not move when the row's vector grows.
        for (int w = 0; w < row->Count(); ++w)
            if (row->GetWord(w)->IsBlinking)
                FBlinkingList.push_back(row->GetWord(w));
        stacked += row->Height;
    }
    FCalculatedHeight = stacked;
}

void TKvxActiveLabel::RedrawLayout()
{
    if (!FIsFormated || (ComponentState() & csLoading))
        return;
    if (!TextIsDraw)
        BuildTextLayout();
    // Each side grows on its own and neither shrinks: a label of 100 by 13 with a layout of 80 by
    // 26 becomes 100 by 26.
    if (Width() < FText->Width || Height() < FText->Height)
        SetBounds(Left(), Top(), std::max(Width(), FText->Width),
                  std::max(Height(), FText->Height));
    Invalidate();
}

void TKvxActiveLabel::UpdateBlinkingColor()
{
    if (!Transparent()) {
        FBlinkingColor = Color();
        return;
    }
    // A transparent label hides its runs in the colour of the window that owns it (a form,
    // panel or group box, or the brush of any other windowed owner); otherwise the colour stays.
    if (const auto *owner = qobject_cast<const TWinControl *>(Owner()))
        FBlinkingColor = owner->Color();
}

void TKvxActiveLabel::Paint()
{
    if (!FIsFormated) {
        TLabel::Paint();
        return;
    }
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetStyle(bsClear);
    // Catches a layout that RedrawLayout has not built, for instance because csLoading was set.
    // The label is not resized here.
    if (!TextIsDraw)
        BuildTextLayout();
    UpdateBlinkingColor();
    DrawTextLayout(canvas);
}

void TKvxActiveLabel::DrawTextLayout(TCanvas &canvas)
{
    canvas.Brush()->SetColor(Color());
    if (!Transparent()) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.FillRect(ClientRect());
    }
    canvas.Brush()->SetStyle(bsClear);
    const bool showAccel = ShowAccelChar();
    // A run's colour that would not read on what lies behind the label is drawn in a darker
    // (or lighter) shade of itself: the markup names colours whatever the label stands on.
    const TColor back = Transparent() && Parent() ? Parent()->Color() : Color();
    int y = 0;
    for (int r = 0; r < FText->Count(); ++r) {
        const TKvx_Row &row = *FText->GetRow(r);
        int offset = 0;
        // In a label 100 wide, a row of 60 starts at 40 when right-aligned and at 20 when centred.
        if (Alignment() == taRightJustify)
            offset = Width() - row.Width;
        else if (Alignment() == taCenter)
            offset = (Width() - row.Width) / 2;
        for (int i = 0; i < row.Count(); ++i) {
            TKvx_Word &word = *row.GetWord(i);
            // Lowers smaller words to the common baseline: with a MaxAscent of 16, a word whose
            // ascent is 11 starts 5 pixels below the row's top. PozY and XBase are stored because
            // WordRect needs them at the next tick.
            word.PozY = y + row.MaxAscent - word.Ascent();
            word.XBase = offset;
            const int x = offset + word.PozX;
            const bool hidden = word.IsBlinking && !FBlinkingState;
            // The shadow is drawn first so that the text lies over it.
            if (word.IsShadow) {
                canvas.Font()->SetColor(hidden ? FBlinkingColor : FShadowColor);
                DrawRun(canvas, x + FShadowSize, word.PozY + FShadowSize, word);
            }
            // A hidden run is painted in the blinking colour rather than left out, and the
            // continue also keeps its accelerator letter from appearing.
            if (hidden) {
                canvas.Font()->SetColor(FBlinkingColor);
                DrawRun(canvas, x, word.PozY, word);
                continue;
            }
            canvas.Font()->SetColor(ReadableTextColor(word.Font()->Color(), back));
            DrawRun(canvas, x, word.PozY, word);
            if (showAccel && r == FShortcutLine && i == FShortcutColumn && !word.Word.isEmpty() &&
                word.Word.front() != u'\t') {
                // The one run drawn from text: the accelerator's first letter, underlined.
                canvas.Font()->Assign(word.Font());
                // Set after Assign, which has just replaced colour and style with the word's own.
                canvas.Font()->SetColor(FAccelColor);
                canvas.Font()->SetStyle(word.Font()->Style() | fsUnderline);
                canvas.TextOut(x, word.PozY, word.Word.left(1));
            }
        }
        y += row.Height;
    }
    FCalculatedHeight = y;
}

void TKvxActiveLabel::BlinkTimerTick()
{
    // Without a current layout the stored positions do not count, and without blinking runs the
    // phase stays as it is. FBlockTimer turns away a tick that arrives while this one is still
    // running.
    if (!TextIsDraw || FBlockTimer || FBlinkingList.empty())
        return;
    FBlockTimer = true;
    for (const TKvx_Word *word : FBlinkingList)
        InvalidateRect(WordRect(*word, FShadowSize));
    FBlinkingState = !FBlinkingState;
    FBlockTimer = false;
}

void TKvxActiveLabel::TextChanged()
{
    // Unlike the plain label, a caption change does not size the label.
    TextIsDraw = false;
    // A formatted caption is laid out at once and may enlarge the label. For a plain one this does
    // nothing, and the cleared flag waits for the next layout.
    RedrawLayout();
    Invalidate();
    if (Parent() && qobject_cast<TPanel *>(Parent()))
        Parent()->Invalidate();
}

void TKvxActiveLabel::FontChanged()
{
    // Runs take whatever the markup leaves open from the label's font, so every run may measure
    // differently now.
    TextIsDraw = false;
    RedrawLayout();
    Invalidate();
}

void TKvxActiveLabel::Loaded()
{
    // The font rule comes first so that the runs are measured in the final size. RedrawLayout
    // comes after the base call because it does nothing while csLoading is set.
    KvxActiveLabel::ApplyLoadedFontRule(Font());
    TLabel::Loaded();
    RedrawLayout();
}

bool TKvxActiveLabel::IsAccelChar(QChar typed) const
{
    // A formatted caption answers to the first letter of the run at the shortcut position, a plain
    // one to the letter StripAccelerator finds. Case is ignored in both, and without an
    // accelerator nothing matches.
    if (FIsFormated && FText) {
        const TKvx_Row *row = FText->GetRow(FShortcutLine);
        const TKvx_Word *word = row ? row->GetWord(FShortcutColumn) : nullptr;
        return word && !word->Word.isEmpty() && word->Word.at(0).toUpper() == typed.toUpper();
    }
    const TAccelText accel = StripAccelerator(Caption());
    return accel.AccelIndex >= 0 && accel.Text.at(accel.AccelIndex).toUpper() == typed.toUpper();
}

void TKvxActiveLabel::WndProc(TMessage &message)
{
    if (message.Msg != CM_DIALOGCHAR) {
        TLabel::WndProc(message);
        return;
    }
    const QChar typed(static_cast<char16_t>(message.WParam));
    TWinControl *focus = FocusControl();
    // The key is taken only if the focus control can receive the focus now; Result 1 reports it as
    // handled. Click then moves the focus, just as a mouse click does.
    if (focus && Enabled() && ShowAccelChar() && IsAccelChar(typed) && focus->CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    // Not the base label's accelerator handling: its caption is not what a formatted one shows.
    TGraphicControl::WndProc(message);
}

void TKvxActiveLabel::Click()
{
    TLabel::Click();
    // The focus control is looked up after the base click, so changes made during the click count.
    if (TWinControl *focus = FocusControl(); focus && focus->CanFocus())
        focus->SetFocus();
}

void TKvxActiveLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // In translation mode a right click opens the editor for this label and does not reach the
    // base class.
    if (button == mbRight && TranslationMode) {
        KvxHooks::OpenTranslationEditor(this);
        return;
    }
    TLabel::MouseDown(button, shift, x, y);
}

// Moves and releases never reach the label's events.
void TKvxActiveLabel::MouseMove(TShiftState, int, int) {}

void TKvxActiveLabel::MouseUp(TMouseButton, TShiftState, int, int) {}

namespace KvxActiveLabel {

void ApplyLoadedFontRule(TFont *font)
{
    const int size = font->Size();
    // At scale 1.0 a size of 9 drops to 8; at 1.25 a 9 stays and a 7 is raised to 8.
    const bool shrink = PpiScale == 1.0 ? (size == 10 || size == 9) : (size == 6 || size == 7);
    if (shrink)
        font->SetSize(8);
}

} // namespace KvxActiveLabel
