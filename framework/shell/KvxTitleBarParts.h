#pragma once
// The drawn parts of the main window's title bar: plain objects, not controls. Each knows its
// place, its hover state (Active), whether the bar is shown disabled, and how to draw itself on
// the window's frame canvas. The selectors (company, month) and the month arrows are placed in
// window coordinates; the system buttons and the module switch relative to the right edge.

#include "platform/toolkit/Graphics.h"

#include <QRect>
#include <QString>

class TCanvas;
class TKvxMainWnd;

// The layout metrics with which the window's constructor places the parts. One set per
// process: the constructor sets the normal values and switches to the compact ones on a
// narrow screen.
struct TTitleBarMetrics
{
    int GapLogoFirma = 5;
    int GapFirmaLuna = 15;
    int GapArrows = 2;
    int FirmaLabelSpace = 35;
    int LunaLabelSpace = 65;
    int FirmaWidth = 285;
    int LunaWidth = 240;
    int ArrowSize = 28;
    int BandHeight = 30;
    int ModuleWidth = 110;
    int TitleHeight = 46;

    // The normal values scaled by ppi, or the compact ones of a screen narrower than 1025.
    static TTitleBarMetrics Normal(double ppi);
    static TTitleBarMetrics Compact();
};
extern TTitleBarMetrics TitleBarMetrics;

// A selector: a fixed label and its current value with a drop arrow at its left.
class TKvxTitleBarCombo
{
public:
    explicit TKvxTitleBarCombo(TKvxMainWnd *parent);
    virtual ~TKvxTitleBarCombo() = default;
    TKvxTitleBarCombo(const TKvxTitleBarCombo &) = delete;
    TKvxTitleBarCombo &operator=(const TKvxTitleBarCombo &) = delete;

    virtual void Draw(TCanvas &cs);

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    QRect Rect() const { return FRect; }
    void SetRect(const QRect &value) { FRect = value; }
    QString InactiveLabel;
    QString ActiveLabel;
    bool TitleDisabled = false;
    int LabelSpace() const { return FLabelSpace; }
    void SetLabelSpace(int value) { FLabelSpace = value; }
    int TextSpace() const { return 7; }
    int ArrowHeight() const { return FArrowHeight; }
    int ArrowWidth() const { return FArrowWidth; }
    int LeftMargin() const { return FLeftMargin; }
    // Rect.Right - Rect.Left + 1, as the rectangle's right edge is exclusive.
    int Width() const { return FRect.width() + 1; }

    // Stored only: nothing draws with them.
    TColor MarginColor = 0x808080;
    TColor ArrowMarginColor = 0xC0C0C0;
    TColor ArrowColor;
    TColor ActiveLabelColor;
    TColor InactiveLabelColor = 0x05C4F3;
    TColor ShortcutColor;
    int RightMargin = 4;

protected:
    // Clears the arrow's place and draws the selector's arrow picture.
    virtual void PaintArrow(TCanvas &cs);
    void ClearArrowPlace(TCanvas &cs);

    TKvxMainWnd *FParent;
    bool FActive = false;
    QRect FRect;
    int FLabelSpace = 0;
    int FArrowHeight;
    int FArrowWidth;
    int FLeftMargin = 5;
};

// A previous (Direction true) or next month arrow.
class TKvxTitleBarComboBtn : public TKvxTitleBarCombo
{
public:
    explicit TKvxTitleBarComboBtn(TKvxMainWnd *parent);
    bool Direction = true;

protected:
    void PaintArrow(TCanvas &cs) override;
};

// The base of the parts placed from the window's right edge.
class TKvxTitleBarArrow
{
public:
    TKvxTitleBarArrow(TKvxMainWnd *parent, int aTip);
    virtual ~TKvxTitleBarArrow() = default;
    TKvxTitleBarArrow(const TKvxTitleBarArrow &) = delete;
    TKvxTitleBarArrow &operator=(const TKvxTitleBarArrow &) = delete;

    virtual void Draw(TCanvas &cs);

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    int Tip() const { return FTip; }
    // Relative to the window's right edge: (-RelRight - Width, Top, -RelRight, Top + Height).
    QRect BoundingRect() const;
    // The place in window coordinates for a window WindowWidth wide.
    QRect PlaceIn(int windowWidth) const;

    int Width = 20;
    int Height = 16;
    bool Direction = true;
    int RelRight = 0;
    int Top = 0;
    TColor MarginColor = 0xC0C0C0;
    TColor Color;
    int Offset = 2;
    int WindowWidth = 0;
    bool TitleDisabled = false;

protected:
    TKvxMainWnd *FParent;
    bool FActive = false;
    int FTip;
};

// Close (aTip 1), maximize (2) or minimize (3).
class TKvxTitleBarSys : public TKvxTitleBarArrow
{
public:
    TKvxTitleBarSys(TKvxMainWnd *parent, int aTip);
    void Draw(TCanvas &cs) override;
    void SetEnabled(bool value) { Enabled = value; }

    bool Enabled = true;
    TColor StaticColor = 0;
    TColor FocusColor = 0;
    TColor ClickColor = 0;
};

// The module switch: the current module's name and, right of it, the module it switches to.
class TKvxTitleBarModule : public TKvxTitleBarSys
{
public:
    explicit TKvxTitleBarModule(TKvxMainWnd *parent);
    void Draw(TCanvas &cs) override;
    void DrawFix(TCanvas &cs);

    QString FLabel;
    QString FLabelSpre;

private:
    int FX = 0;
};
