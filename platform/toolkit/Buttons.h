#pragma once
// Buttons with pictures: TBitBtn, a push button with a glyph beside its caption, and
// TSpeedButton, a windowless button that can stay down, alone or as one of a group.
//
// Both take their glyph as a strip of NumGlyphs cells side by side, one per state: up,
// disabled, down and stay-down (exclusive). A missing cell falls back to the up cell (greyed
// for the disabled state). The strip's transparent colour is its bottom-left pixel.

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/StdCtrls.h"

#include <functional>
#include <memory>

// The glyph strip of a button, where it goes beside the caption, and its drawing. Every change
// raises OnChange, so the button repaints.
class TButtonGlyph
{
public:
    TButtonGlyph();
    ~TButtonGlyph();

    TBitmap *Glyph() const { return FGlyph.get(); }
    // Copies value (nullptr empties the glyph).
    void SetGlyph(TBitmap *value);
    int NumGlyphs() const { return FNumGlyphs; }
    // Values outside 1..4 are ignored.
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    // -1 centres glyph and caption together.
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    // -1 spreads the free space evenly.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    // The size of one cell; empty without a glyph.
    QSize CellSize() const;
    // The picture for state, transparent where the strip has its key colour.
    QImage Cell(TButtonState state) const;

    // Lays glyph and caption out in rect and draws them; pressed states move both one pixel
    // down and right. Returns the rectangle of the caption.
    QRect Draw(TCanvas &canvas, const QRect &rect, const QString &caption,
               TButtonState state) const;

    std::function<void()> OnChange;

private:
    void Changed();
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
};

// Where glyph and caption go inside client for a glyph and a caption of the given sizes
// (empty for none). A margin of -1 centres them; a spacing of -1 spreads the free space
// evenly.
struct TButtonLayoutResult
{
    QPoint GlyphPos;
    QRect TextBounds;
};
TButtonLayoutResult CalcButtonLayout(const QRect &client, const QSize &glyph, const QSize &text,
                                     TButtonLayout layout, int margin, int spacing);

// ---------------------------------------------------------------------------------------------

class TBitBtn : public TButton
{
    Q_OBJECT
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(StdCtrlsTypes::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
public:
    explicit TBitBtn(TComponent *owner);
    ~TBitBtn() override;

    TBitmap *Glyph() const { return FGlyph.Glyph(); }
    void SetGlyph(TBitmap *value) { FGlyph.SetGlyph(value); }
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int value) { FGlyph.SetNumGlyphs(value); }
    TButtonLayout Layout() const { return FGlyph.Layout(); }
    void SetLayout(TButtonLayout value) { FGlyph.SetLayout(value); }
    int Margin() const { return FGlyph.Margin(); }
    void SetMargin(int value) { FGlyph.SetMargin(value); }
    int Spacing() const { return FGlyph.Spacing(); }
    void SetSpacing(int value) { FGlyph.SetSpacing(value); }

protected:
    void DrawItem(const TDrawItemStruct &item) override;

private:
    TButtonGlyph FGlyph;
};

// ---------------------------------------------------------------------------------------------

class TSpeedButton : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(StdCtrlsTypes::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
public:
    explicit TSpeedButton(TComponent *owner);
    ~TSpeedButton() override;

    // Buttons of one parent with the same non-zero GroupIndex act as one group: at most one of
    // them is down. 0: the button never stays down.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    // Putting a button down releases the others of its group; a down button goes up only when
    // its group allows all buttons up.
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    // Applies to the whole group.
    void SetAllowAllUp(bool value);
    // Flat buttons show their bevel only under the mouse or while down.
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);

    TBitmap *Glyph() const { return FGlyph.Glyph(); }
    void SetGlyph(TBitmap *value) { FGlyph.SetGlyph(value); }
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int value) { FGlyph.SetNumGlyphs(value); }
    TButtonLayout Layout() const { return FGlyph.Layout(); }
    void SetLayout(TButtonLayout value) { FGlyph.SetLayout(value); }
    int Margin() const { return FGlyph.Margin(); }
    void SetMargin(int value) { FGlyph.SetMargin(value); }
    int Spacing() const { return FGlyph.Spacing(); }
    void SetSpacing(int value) { FGlyph.SetSpacing(value); }

    // The look the button is drawn with now.
    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    void TextChanged() override;
    const TButtonGlyph &ButtonGlyph() const { return FGlyph; }

private:
    // The state of a button at rest.
    TButtonState RestState() const;
    void SetState(TButtonState value);
    // The other speed buttons of the same group.
    std::vector<TSpeedButton *> GroupMembers() const;

    TButtonGlyph FGlyph;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FMouseInControl = false;
    bool FDragging = false;
    TButtonState FState = bsUp;
};
