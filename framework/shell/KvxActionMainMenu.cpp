/*
 * Builds the parts of an action menu and paints them in theme colours. The bar's factory methods
 * make the buttons and pop-ups and the pop-up's makes the items, with the creator passed as owner;
 * the constructors read the kind from that owner once, so a later SetKind on the bar does not
 * reach parts that already exist. The themed colours are looked up by kind while painting, so a
 * change in a design object shows at the next paint. For an item, Paint must run first: it sets
 * the colour and the separator colour that the background and separator drawing then read.
 */
#include "framework/shell/KvxActionMainMenu.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ClassRegistry.h"

namespace {

// The theme of a kind; before the design module starts, an object with its defaults.
const TDesignObj &Design(TKvxModuleKind kind)
{
    // The range is tested before the array is read, so a kind outside the table gets the defaults
    // just as an empty slot does.
    const int index = static_cast<int>(kind);
    if (index >= 0 && index < kDesignObjectCount && DesignObjects[index])
        return *DesignObjects[index];
    // Built once, at the first call that needs it, and kept for the whole run, so the returned
    // reference stays valid.
    static const TDesignObj fallback;
    return fallback;
}

// A one-pixel line of color covering span exactly (both ends included).
void Line(TCanvas *canvas, TColor color, const QRect &span)
{
    // The brush is left solid and in the line's colour; a caller that still needs its own brush
    // must set it again, as TKvxMenuItem::DrawBackground does.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(span);
}

// The cast gives null for a null owner as well as for one of another class, so both end in mDate.
template<class Owner>
TKvxModuleKind KindOfOwner(TComponent *owner)
{
    if (auto *o = qobject_cast<Owner *>(owner))
        return o->Kind();
    return mDate;
}

} // namespace

// --- TKvxActionMainMenuBar ---------------------------------------------------------------------

TKvxActionMainMenuBar::TKvxActionMainMenuBar(TComponent *owner)
    : TActionMainMenuBar(owner)
    , FKind(KindOfOwner<TKvxMainWnd>(owner))
{
    SetColor(0x727272);
}

TKvxActionMainMenuBar::~TKvxActionMainMenuBar() = default;

TCustomActionControl *TKvxActionMainMenuBar::CreateControl(TActionClientItem *)
{
    return new TKvxCustomMenuButton(this);
}

TCustomActionPopupMenu *TKvxActionMainMenuBar::CreatePopup(TCustomActionControl *)
{
    return new TKvxCustomActionPopupMenu(this);
}

void TKvxActionMainMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The press ends here: the base class does not see it, so the menu does not react to it.
    if (button == mbRight && TranslationMode) {
        TranslateObject(this);
        return;
    }
    TActionMainMenuBar::MouseDown(button, shift, x, y);
}

// --- TKvxCustomMenuButton ----------------------------------------------------------------------

TKvxCustomMenuButton::TKvxCustomMenuButton(TComponent *owner)
    : TCustomMenuButton(owner)
    , FMenuTrackingColor(clMenuTracking)
    , FKind(KindOfOwner<TKvxActionMainMenuBar>(owner))
{
    SetColor(0x000009);
}

TKvxCustomMenuButton::~TKvxCustomMenuButton() = default;

void TKvxCustomMenuButton::DrawText(QRect &rect, unsigned flags)
{
    TCanvas *canvas = Canvas();
    // The highlight colour is put on the canvas's font just for the base class's call; without the
    // restore it would stay there for whatever is drawn next.
    const TColor saved = canvas->Font()->Color();
    if (MouseInControl() || Down())
        canvas->Font()->SetColor(ThemedMenus ? Design(FKind).MainMenuSelFontColor
                                             : FMenuTrackingColor);
    TCustomMenuButton::DrawText(rect, flags);
    canvas->Font()->SetColor(saved);
}

void TKvxCustomMenuButton::DrawFrame(const QRect &rect, bool down)
{
    if (!ThemedMenus) {
        TCustomMenuButton::DrawFrame(rect, down);
        return;
    }
    // Themed, a button gets its line when it is enabled and also pressed, not flat, under the
    // mouse or checked. The line is one pixel wide, one pixel in from the left edge, and down does
    // not change it.
    if (!ItemEnabled() || !(Down() || !Flat() || MouseInControl() || Checked()))
        return;
    Line(Canvas(), Design(FKind).MainMenuFontColor,
         QRect(rect.left() + 1, rect.top(), 1, rect.height()));
}

// --- TKvxCustomActionPopupMenu -----------------------------------------------------------------

TKvxCustomActionPopupMenu::TKvxCustomActionPopupMenu(TComponent *owner)
    : TCustomActionPopupMenu(owner)
    , FKind(KindOfOwner<TKvxActionMainMenuBar>(owner))
{
    SetColor(Design(FKind).SubMenuColor);
}

TKvxCustomActionPopupMenu::~TKvxCustomActionPopupMenu() = default;

TCustomActionControl *TKvxCustomActionPopupMenu::CreateControl(TActionClientItem *)
{
    return new TKvxMenuItem(this);
}

void TKvxCustomActionPopupMenu::NCPaint(TCanvas &canvas)
{
    // The colour must be set before the base class paints the border area. It stays on the pop-up
    // afterwards, in place of the SubMenuColor given by the constructor.
    SetColor(Design(FKind).SubMenuSelColor);
    TCustomActionPopupMenu::NCPaint(canvas);
}

// --- TKvxMenuItem ------------------------------------------------------------------------------

TKvxMenuItem::TKvxMenuItem(TComponent *owner)
    : TCustomMenuItem(owner)
    , FKind(KindOfOwner<TKvxCustomActionPopupMenu>(owner))
{}

TKvxMenuItem::~TKvxMenuItem() = default;

void TKvxMenuItem::Paint()
{
    // The order matters: the separator colour is derived from Color(), and both must be current
    // before the base class paints.
    SetColor(Design(FKind).SubMenuColor);
    fSepColor = EmphasizeColor(Color(), 10, 2);
    // The colour map belongs to the bar, not to the item, so the disabled colours are written
    // again at each item's paint.
    if (TCustomActionBar *bar = ActionBar()) {
        bar->ColorMap()->SetDisabledFontColor(fSepColor);
        bar->ColorMap()->SetDisabledShadowColor(Color());
    }
    TCustomMenuItem::Paint();
}

void TKvxMenuItem::DrawBackground(QRect &paintRect)
{
    const TActionClientItem *client = ActionClient();
    const TCustomActionBar *bar = ActionBar();
    if (!client || !bar)
        return;
    const TDesignObj &d = Design(FKind);
    TCanvas *canvas = Canvas();
    // A disabled item shows the selected face when it was reached without the mouse, but not when
    // the mouse is over it.
    if (Selected() && (ItemEnabled() || !MouseSelected()) && !bar->DesignMode()) {
        canvas->Brush()->SetColor(ThemedMenus ? d.SubMenuSelColor : TColor(0x800000));
        // This shortens the caller's rectangle too, as it comes by reference; the lines and the
        // check mark below use the shortened width.
        paintRect.setRight(paintRect.right() - 1);
    } else {
        // A separator between two unused items belongs to their group's look.
        bool unusedSeparator = false;
        // Index 0 is left out because the item before the separator is read below.
        if (Separator() && client->Index() > 0) {
            // An item at the top level has no parent item; its siblings then hang on the bar's own
            // item.
            const TActionClients *siblings = client->ParentItem()
                                                 ? client->ParentItem()->Items()
                                                 : client->ActionBarItem()->Items();
            const int index = client->Index();
            // The bound is tested before the next sibling is read. With three items and the
            // separator at 1, 2 < 3 holds and items 0 and 2 decide; a separator that comes last is
            // not counted as unused.
            unusedSeparator = index + 1 < siblings->Count() &&
                              siblings->Items(index - 1)->Unused() &&
                              siblings->Items(index + 1)->Unused();
        }
        canvas->Brush()->SetColor(
            client->Unused() || unusedSeparator ? GetHighLightColor(Color(), 19) : Color());
    }
    // A selected item is filled even when transparent, except in design mode, where transparency
    // alone decides.
    const bool clear = bar->DesignMode() ? Transparent() : Transparent() && !Selected();
    canvas->Brush()->SetStyle(clear ? bsClear : bsSolid);
    // Items never carry a background picture of their parent item: the face is always filled.
    canvas->FillRect(paintRect);
    canvas->Brush()->SetStyle(bsSolid);
    // Line changes the brush colour, so the face is kept here and put back after the two edge
    // lines.
    const TColor face = canvas->Brush()->Color();
    if (Selected()) {
        Line(canvas, 0x808080, QRect(paintRect.left(), paintRect.top(), paintRect.width(), 1));
        Line(canvas, 0x808080, QRect(paintRect.left(), paintRect.bottom(), paintRect.width(), 1));
        canvas->Brush()->SetColor(face);
    }
    if (Checked()) {
        // A 4 by 4 outline near the right edge. In a rectangle at 0, 0 of 100 by 20, middle is 10
        // and the square starts at 99 + 1 - 10 - 4 = 86, 8.
        const int middle = paintRect.top() + paintRect.height() / 2;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(Selected() ? d.SubMenuColor : d.SubMenuSelColor);
        canvas->Rectangle(QRect(paintRect.right() + 1 - 10 - 4, middle - 2, 4, 4));
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void TKvxMenuItem::DrawText(QRect &rect, unsigned flags)
{
    const TDesignObj &d = Design(FKind);
    const TCustomActionBar *bar = ActionBar();
    TCanvas *canvas = Canvas();
    if (ItemEnabled() || (bar && bar->DesignMode()))
        canvas->Font()->SetColor(Selected() ? d.SubMenuSelFontColor : d.SubMenuFontColor);
    else
        canvas->Font()->SetColor(Selected() ? d.SubMenuSelColor : d.SubMenuColor);
    // With a clear brush the text leaves the face painted by DrawBackground visible between its
    // letters.
    canvas->Brush()->SetStyle(bsClear);
    TCustomMenuItem::DrawText(rect, flags);
}

void TKvxMenuItem::DrawGlyph(const QPoint &location)
{
    const TDesignObj &d = Design(FKind);
    TCanvas *canvas = Canvas();
    const int x = location.x();
    // The glyph square, right and bottom edges exclusive.
    const QRect square(QPoint(x - 1, 1), QPoint(x + 17, Height() - 2));
    // The same test as for the selected face in DrawBackground, widened to checked items.
    const bool marked = (Selected() && (ItemEnabled() || !MouseSelected())) || Checked();
    if (!(HasGlyph() || Checked()) || !marked || Transparent())
        return;
    if (Checked() && !Selected()) {
        canvas->Pen()->SetColor(d.SubMenuSelColor);
    } else if (ActionClient() && ActionClient()->Unused()) {
        canvas->Brush()->SetColor(0x0000FF);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(square.adjusted(-1, -1, 1, 1));
        canvas->Pen()->SetColor(d.SubMenuColor);
    }
    if (Selected()) {
        // An arrowhead pointing right. With x = 4 and Height() = 22, c is 17 and m is 11, so the
        // line runs from 14, 5 through 20, 11 to 14, 17.
        const int c = square.right() + 1 - 5;
        const int m = square.top() + (square.height()) / 2;
        canvas->Pen()->SetColor(d.MainMenuSelFontColor);
        canvas->MoveTo(c - 3, m - 6);
        canvas->LineTo(c + 3, m);
        canvas->LineTo(c - 3, m + 6);
    }
}

void TKvxMenuItem::DrawSeparator(const QRect &rect)
{
    TCanvas *canvas = Canvas();
    const TCustomActionBar *bar = ActionBar();
    if (Selected() && bar && bar->DesignMode()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(ClientRect());
    }
    // On a left-to-right bar the separator is a vertical line at half the width; otherwise, also
    // without a bar, it is horizontal at half the height. Both start one pixel in.
    if (bar && bar->Orientation() == boLeftToRight)
        Line(canvas, fSepColor,
             QRect(rect.left() + rect.width() / 2, rect.top() + 1, 1, rect.height() - 1));
    else
        Line(canvas, fSepColor,
             QRect(rect.left() + 1, rect.top() + rect.height() / 2, rect.width() - 1, 1));
}

// Left empty on purpose of the override: the base class's edge is not drawn.
void TKvxMenuItem::DrawEdge(const QRect &) {}

// --- Start-up ----------------------------------------------------------------------------------

void KvxActionMainMenuInit()
{
    RegisterClass<TKvxActionMainMenuBar>();
    RegisterClass<TKvxCustomMenuButton>();
    RegisterClass<TKvxCustomActionPopupMenu>();
    RegisterClass<TKvxMenuItem>();
}
