#pragma once
// TKvxActiveLabel: the framework's label. Besides the plain label it shows a caption written in
// the markup of KvxLabelMarkup (runs with their own style, size and colour, a drop shadow,
// blinking runs and an accelerator drawn in a colour of its own). TKvx_MultiLine lays the runs
// out in rows of TKvx_Words that share one baseline per row; the layout only ever grows the
// label, and is built outside the paint where the caption, the font or the markup switch change.
//
// Blinking runs change their phase on a timer tick, which only invalidates them; the paint
// draws them hidden (in BlinkingColor) or shown.

#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TextRun.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TTimer;

// One run of text measured and shaped in its own font.
class TKvx_Word
{
public:
    TKvx_Word();
    ~TKvx_Word();
    TKvx_Word(const TKvx_Word &) = delete;
    TKvx_Word &operator=(const TKvx_Word &) = delete;

    TFont *Font() const { return FFont.get(); }
    // Copies the font and measures the word in it; a word of the same text measured in the same
    // font before (measured, when given) lends its measure instead.
    void SetFont(TFont *font, const TKvx_Word *measured = nullptr);
    int Ascent() const { return FRun.Ascent(); }
    int Descent() const { return FRun.Descent(); }
    int Height() const { return FRun.Height(); }
    // Fonts here have no overhang.
    int Overhang() const { return 0; }
    int Width() const { return FRun.Width(); }
    // The word shaped in its font, as it is drawn.
    const TTextRun &Run() const { return FRun; }

    QString Word;
    int PozX = 0;  // left edge inside the row
    int PozY = 0;  // top edge, set when drawn
    int XBase = 0; // the row's offset for the label's alignment, set when drawn
    bool IsShadow = false;
    bool IsBlinking = false;

private:
    std::unique_ptr<TFont> FFont;
    TTextRun FRun;
};

// One row of runs on a common baseline.
class TKvx_Row
{
public:
    // measured: a word of an earlier layout that may lend its measure (SetFont).
    void AddWord(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                 const TKvx_Word *measured = nullptr);
    // nullptr outside 0..Count() - 1.
    TKvx_Word *GetWord(int index) const;
    int Count() const { return static_cast<int>(FWords.size()); }

    int MaxAscent = 0;
    int Height = 0;
    int Width = 0;

private:
    std::vector<std::unique_ptr<TKvx_Word>> FWords;
};

// The rows of a caption. Height and Width are the size the label grows to: the rows stacked
// and the widest row.
class TKvx_MultiLine
{
public:
    // Appends a run to the last row (making the first row when there is none).
    void AddWord(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                 const TKvx_Word *measured = nullptr);
    // Starts a new row holding the run.
    void NewLine(const QString &word, TFont *font, bool isShadow, bool isBlinking,
                 const TKvx_Word *measured = nullptr);
    void AddRow(std::unique_ptr<TKvx_Row> row);
    // nullptr outside 0..Count() - 1.
    TKvx_Row *GetRow(int index) const;
    int Count() const { return static_cast<int>(FRows.size()); }

    int Height = 0;
    int Width = 0;

private:
    std::vector<std::unique_ptr<TKvx_Row>> FRows;
};

class TKvxActiveLabel : public TLabel
{
    Q_OBJECT
    Q_PROPERTY(bool IsFormated READ IsFormated WRITE SetIsFormated)
    Q_PROPERTY(TColor ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(TColor BlinkingColor READ BlinkingColor WRITE SetBlinkingColor)
    Q_PROPERTY(int ShadowSize READ ShadowSize WRITE SetShadowSize)
    Q_PROPERTY(uint BlinkingInterval READ BlinkingInterval WRITE SetBlinkingInterval)
    Q_PROPERTY(bool BlinkingEnabled READ BlinkingEnabled WRITE SetBlinkingEnabled)
    Q_PROPERTY(TColor AccelColor READ AccelColor WRITE SetAccelColor)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(int calculatedHeight READ calculatedHeight)
public:
    explicit TKvxActiveLabel(TComponent *owner);
    ~TKvxActiveLabel() override;

    bool IsFormated() const { return FIsFormated; }
    void SetIsFormated(bool value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    // Recomputed before every drawing of a formatted caption.
    TColor BlinkingColor() const { return FBlinkingColor; }
    void SetBlinkingColor(TColor value) { FBlinkingColor = value; }
    // Pixels to the right and down; 0 to 255.
    int ShadowSize() const { return FShadowSize; }
    void SetShadowSize(int value);
    uint BlinkingInterval() const;
    void SetBlinkingInterval(uint value);
    bool BlinkingEnabled() const;
    void SetBlinkingEnabled(bool value);
    TColor AccelColor() const { return FAccelColor; }
    void SetAccelColor(TColor value);
    bool IsBold() const { return FIsBold; }
    // The font's style becomes exactly bold, or exactly plain.
    void SetIsBold(bool value);
    // The stacked height of the rows last drawn.
    int calculatedHeight() const { return FCalculatedHeight; }

    // The current layout; nullptr before the first one is built.
    const TKvx_MultiLine *Layout() const { return FText.get(); }
    // The blinking runs of the current layout, each once.
    const std::vector<TKvx_Word *> &BlinkingList() const { return FBlinkingList; }
    // True while the next tick hides the blinking runs (they show now).
    bool BlinkingState() const { return FBlinkingState; }
    int ShortcutLine() const { return FShortcutLine; }
    int ShortcutColumn() const { return FShortcutColumn; }
    // One blink: flips the phase and invalidates the blinking runs. The timer calls it.
    void BlinkTimerTick();

    void Click() override;
    void Loaded() override;

    // Shared by the framework's designable controls.
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QPointer<QObject> Original;
    QString Prefix = QStringLiteral("KXQ_Label");

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void WndProc(TMessage &message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void BuildTextLayout();
    // Builds the layout when it is missing, grows the label to it and repaints; nothing while
    // loading, since caption and font arrive one by one.
    void RedrawLayout();
    void DrawTextLayout(TCanvas &canvas);
    void UpdateBlinkingColor();
    bool IsAccelChar(QChar typed) const;

    bool FIsFormated = false;
    std::unique_ptr<TKvx_MultiLine> FText;
    bool TextIsDraw = false;
    TColor FShadowColor = clBtnShadow;
    TColor FBlinkingColor = clBtnFace;
    int FShadowSize = 1;
    int FShortcutLine = -1;
    int FShortcutColumn = -1;
    std::unique_ptr<TTimer> FBlinkingTimer;
    std::vector<TKvx_Word *> FBlinkingList;
    TColor FAccelColor = clRed;
    bool FBlinkingState = true;
    bool FBlockTimer = false;
    bool FIsBold = false;
    int FCalculatedHeight = 0;
};

namespace KvxActiveLabel {

// The labels' font rule after loading: at a screen scale of exactly 1, sizes 10 and 9 become 8;
// at any other scale, sizes 6 and 7 do.
void ApplyLoadedFontRule(TFont *font);

} // namespace KvxActiveLabel
