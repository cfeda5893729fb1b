/*
 * Paints the pieces of a main window's title bar on a canvas passed in by the caller: selectors
 * placed by their own rectangle, and system buttons and a module box measured from the window's
 * right edge. Colours and fonts come from the parent window and, for the module box, from the
 * design object of the window's kind; pictures come from the global image source. A missing
 * picture or design is tolerated, but the drawing code reads the parent unchecked. Right-aligned
 * parts need WindowWidth and RelRight set before they draw, since they work out their position
 * from them each time.
 */
#include "framework/shell/KvxTitleBarParts.h"

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

namespace {

// The title-bar picture of that name, or nullptr without an image source.
const TGraphic *Picture(TImage *TKvxImageSource1::*member)
{
    if (!GlobalImageSource)
        return nullptr;
    TKvxImageSource1 *source = GlobalImageSource->GrafSource();
    // The pointer to member lets callers name a picture without touching the source, so both a
    // missing source and an unset image end as nullptr here.
    TImage *image = source ? source->*member : nullptr;
    return image ? image->Picture()->Graphic() : nullptr;
}

void DrawPicture(TCanvas &cs, int x, int y, TImage *TKvxImageSource1::*member)
{
    if (const TGraphic *graphic = Picture(member))
        cs.Draw(x, y, graphic);
}

const TDesignObj *DesignOf(const TKvxMainWnd *wnd)
{
    // The cast to an unsigned type turns a negative kind into a huge index, so the one bounds
    // check below rejects it as well as kinds past the end.
    const auto index = static_cast<size_t>(wnd->Kind());
    return index < DesignObjects.size() ? DesignObjects[index] : nullptr;
}

constexpr unsigned kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

} // namespace

// --- Selector ------------------------------------------------------------------------------

TKvxTitleBarCombo::TKvxTitleBarCombo(TKvxMainWnd *parent)
    : ArrowColor(clOther)
    , ActiveLabelColor(parent ? parent->ModuleColor : 0)
    , ShortcutColor(cl2)
    , FParent(parent)
    , FArrowHeight(TitleBarMetrics.ArrowSize)
    , FArrowWidth(TitleBarMetrics.ArrowSize)
{}

// Paints background, label, value and arrow in that order; the fill covers the whole rectangle, so
// it has to come first.
void TKvxTitleBarCombo::Draw(TCanvas &cs)
{
    // Drawing marks the selector active, so it always shows in the selected colour.
    FActive = true;
    cs.Brush()->SetStyle(bsSolid);
    cs.Font()->SetStyle(FParent->FLBold == 1 ? TFontStyles(fsBold) : TFontStyles());
    cs.Brush()->SetColor(FParent->BckColor);
    cs.FillRect(FRect);
    // Text starts 6 pixels right of the arrow column: with an arrow width of 40, the label begins
    // 46 pixels from the left edge.
    const QRect r(QPoint(FRect.left() + FArrowWidth + 6, FRect.top() + 8), FRect.bottomRight());
    cs.Font()->SetName(FParent->FLFontName);
    cs.Font()->SetSize(FParent->FLFontSize);
    // Measured only after style, name and size are set, because the width depends on them; the
    // value is then placed after the label by this amount plus TextSpace().
    FLabelSpace = cs.TextWidth(InactiveLabel);
    cs.Font()->SetColor(FActive ? FParent->FLSelColor : FParent->FLColor);
    cs.Brush()->SetStyle(bsClear);
    DrawAccelText(cs, InactiveLabel, r, kLabelFormat, cs.Font()->Color());
    const QRect value(QPoint(r.left() + TextSpace() + FLabelSpace, r.top()), r.bottomRight());
    DrawAccelText(cs, ActiveLabel, value, kLabelFormat, cs.Font()->Color());
    PaintArrow(cs);
}

// Clears only the strip below the arrow picture, not the picture's own area. For a rectangle at
// top 0 with height 40 and an arrow height of 28, it covers rows 27 to 38.
void TKvxTitleBarCombo::ClearArrowPlace(TCanvas &cs)
{
    cs.Brush()->SetStyle(bsSolid);
    cs.Brush()->SetColor(FParent->BckColor);
    const int bottom = FRect.top() + FRect.height();
    cs.FillRect(QRect(QPoint(FRect.left(), FRect.top() + FArrowHeight - 1),
                      QPoint(FRect.left() + FArrowWidth, bottom - 2)));
}

void TKvxTitleBarCombo::PaintArrow(TCanvas &cs)
{
    ClearArrowPlace(cs);
    DrawPicture(cs, FRect.left(), FRect.top() + 2,
                FActive ? &TKvxImageSource1::TitleBut0 : &TKvxImageSource1::TitleBut1);
    // The canvas is left with the module font instead of the label font, so text drawn after the
    // arrow starts from that.
    cs.Font()->SetName(FParent->ModuleFontName);
    cs.Font()->SetSize(FParent->ModuleFontSize);
}

TKvxTitleBarComboBtn::TKvxTitleBarComboBtn(TKvxMainWnd *parent)
    : TKvxTitleBarCombo(parent)
{
    // Replaces the arrow size the base constructor took from the metrics; Draw and ClearArrowPlace
    // both work from these fields, so text and cleared strip move with them.
    FArrowHeight = 28;
    FArrowWidth = 40;
    FLeftMargin = 4;
    RightMargin = 5;
    Direction = true;
    ArrowColor = clOther;
}

void TKvxTitleBarComboBtn::PaintArrow(TCanvas &cs)
{
    ClearArrowPlace(cs);
    TImage *TKvxImageSource1::*picture = nullptr;
    // Direction picks the picture pair and the active state picks one picture within it.
    if (Direction)
        picture = FActive ? &TKvxImageSource1::TitleLuna2 : &TKvxImageSource1::TitleLuna1;
    else
        picture = FActive ? &TKvxImageSource1::TitleLuna2A : &TKvxImageSource1::TitleLuna1A;
    DrawPicture(cs, FRect.left(), FRect.top() + 2, picture);
    cs.Font()->SetName(FParent->ModuleFontName);
    cs.Font()->SetSize(FParent->ModuleFontSize);
}

// --- Right-aligned parts -------------------------------------------------------------------

TKvxTitleBarArrow::TKvxTitleBarArrow(TKvxMainWnd *parent, int aTip)
    : Color(clOther)
    , FParent(parent)
    , FTip(aTip)
{}

void TKvxTitleBarArrow::Draw(TCanvas &) {}

// Coordinates are relative to the window's right edge, hence negative. QRect corners are
// inclusive, so Width 40 and RelRight 10 give x from -50 to -11.
QRect TKvxTitleBarArrow::BoundingRect() const
{
    return QRect(QPoint(-RelRight - Width, Top), QPoint(-RelRight - 1, Top + Height - 1));
}

// Shifts the edge-relative rectangle into window coordinates: for a width of 800, -50 to -11
// becomes 750 to 789.
QRect TKvxTitleBarArrow::PlaceIn(int windowWidth) const
{
    return BoundingRect().translated(windowWidth, 0);
}

TKvxTitleBarSys::TKvxTitleBarSys(TKvxMainWnd *parent, int aTip)
    : TKvxTitleBarArrow(parent, aTip)
{
    Height = 26;
    // An unlisted tip keeps the inherited width; the module box passes 0 and sets its own
    // afterwards.
    Width = aTip == 1 ? 40 : aTip == 2 ? 30 : aTip == 3 ? 32 : Width;
    Offset = 2;
}

void TKvxTitleBarSys::Draw(TCanvas &cs)
{
    // Gives the same left edge as PlaceIn for an equal window width; change both together, or the
    // painted button and its reported rectangle drift apart.
    const int x = WindowWidth - Width - RelRight;
    cs.Brush()->SetStyle(bsSolid);
    cs.Brush()->SetColor(FParent->SysColor);
    cs.FillRect(QRect(x, Top, Width, Height));
    TImage *TKvxImageSource1::*picture = nullptr;
    switch (FTip) {
    case 1:
        picture = FActive ? &TKvxImageSource1::Close1 : &TKvxImageSource1::Close2;
        break;
    case 2:
        picture = FActive ? &TKvxImageSource1::Max1 : &TKvxImageSource1::Max2;
        break;
    case 3:
        picture = FActive ? &TKvxImageSource1::Min1 : &TKvxImageSource1::Min2;
        break;
    default:
        // Other tips get the background fill but no picture.
        return;
    }
    DrawPicture(cs, x, Top, picture);
}

TKvxTitleBarModule::TKvxTitleBarModule(TKvxMainWnd *parent)
    : TKvxTitleBarSys(parent, 0)
{
    Width = TitleBarMetrics.ModuleWidth;
    Height = 26;
    Offset = 2;
}

void TKvxTitleBarModule::Draw(TCanvas &cs)
{
    const TDesignObj *design = DesignOf(FParent);
    cs.Font()->SetName(FParent->ModuleFontName);
    cs.Font()->SetSize(FParent->ModuleFontSize);
    // Kept in a field because DrawFix places its box from it, so this must be set before that
    // call.
    FX = WindowWidth - RelRight - Width;
    cs.Brush()->SetStyle(bsSolid);
    cs.Brush()->SetColor(FParent->SysColor);
    cs.FillRect(QRect(FX, Top, Width, Height));
    // Without a design the tip counts as 0, which selects Date2.
    const int tip = design ? design->TipTitleBAR : 0;
    DrawPicture(cs, FX, Top,
                tip == 1 || tip == 3 || tip == 5 ? &TKvxImageSource1::Date1
                                                 : &TKvxImageSource1::Date2);
    cs.Brush()->SetStyle(bsClear);
    // Without a design the text keeps whatever colour the canvas font already has.
    if (design)
        cs.Font()->SetColor(FActive ? design->ModulSelFontColor : design->ModulFontColor);
    cs.Font()->SetStyle(TFontStyles());
    QRect box(FX, Top, Width, Height);
    cs.DrawText(FLabelSpre, box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    DrawFix(cs);
}

// Draws a second box of the same size directly left of the module box. With FX at 640 and Width 60
// it spans 580 to 639, which lies outside BoundingRect, as that covers the module box alone.
void TKvxTitleBarModule::DrawFix(TCanvas &cs)
{
    const TDesignObj *design = DesignOf(FParent);
    const int x2 = FX - Width;
    cs.Brush()->SetStyle(bsSolid);
    // The design's unselected text colour serves as the background here, with 0 (black) when there
    // is no design.
    cs.Brush()->SetColor(design ? design->ModulFontColor : TColor(0));
    cs.FillRect(QRect(x2, Top, Width, Height));
    DrawPicture(cs, x2, Top, &TKvxImageSource1::Date3);
    cs.Brush()->SetStyle(bsClear);
    cs.Font()->SetColor(clWhite);
    cs.Font()->SetStyle(TFontStyles(fsBold));
    QRect box(QPoint(x2 + 1, Top), QPoint(x2 + Width - 1, Top + Height - 1));
    cs.DrawText(FLabel, box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}
