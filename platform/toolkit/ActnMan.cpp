/*
 * Builds menu bars and drop-down menus from a tree of client items linked to actions. A
 * TActionManager owns bar items, each bar item owns a tree of client items, and a bar on screen
 * makes one control per visible item; a change in the tree reaches TActionBarItem::Changed, which
 * has the bar rebuild its controls. Mouse events go from a control to its bar in bar coordinates,
 * and there the menu classes select, open pop-ups or run items. Pop-ups chain from the root bar,
 * whose message hook takes the keyboard and closes the chain on a press elsewhere.
 */
#include "platform/toolkit/ActnMan.h"

#include "platform/rtl/Lists.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"

#include <QColor>
#include <QWidget>
#include <algorithm>

namespace {

// Room of a menu item: the glyph square on the left, the arrow and short cut on the right.
constexpr int kGlyphLeft = 2;
constexpr int kTextLeft = 26;
constexpr int kItemRightRoom = 20;
constexpr int kItemMinHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kButtonMargin = 6;
constexpr int kPopupMinWidth = 100;

// Strips the marks of accelerators before measuring, so that "&Open" is as wide as "Open".
QString WithoutAccelerator(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    return text;
}

// The canvas measuring captions in font.
int TextWidthIn(const TFont *font, const QString &text)
{
    TCanvas canvas;
    canvas.Font()->Assign(const_cast<TFont *>(font));
    return canvas.TextWidth(text);
}

// A fixed sample with a capital and a descender gives the line height, so an item with an empty
// caption is as high as the rest.
int TextHeightIn(const TFont *font)
{
    TCanvas canvas;
    canvas.Font()->Assign(const_cast<TFont *>(font));
    return canvas.TextHeight(QStringLiteral("Wg"));
}

// Presses that can close an open menu, among them a left press on a window's title or frame.
bool IsPress(unsigned msg)
{
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
           msg == WM_NCLBUTTONDOWN;
}

// Releases and characters belong here as well as presses: the hook in StartTracking has to swallow
// a whole key stroke, or the focused control would still get the typed character.
bool IsKey(unsigned msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SYSKEYDOWN ||
           msg == WM_SYSKEYUP;
}

} // namespace

// --- TActionClients ----------------------------------------------------------------------------

TActionClients::TActionClients(TActionBarItem *bar, TActionClientItem *parentItem)
    : FBar(bar)
    , FParentItem(parentItem)
{}

TActionClients::~TActionClients()
{
    // Last made first, as owners free their components.
    while (!FItems.empty())
        FItems.pop_back();
}

TActionClientItem *TActionClients::Items(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)].get();
}

// The bar is told at once and rebuilds its controls for each added item. The returned pointer
// stays good when more items are added, since the vector moves only the unique_ptrs.
TActionClientItem *TActionClients::Add()
{
    FItems.push_back(std::make_unique<TActionClientItem>(FBar, FParentItem));
    if (FBar)
        FBar->Changed();
    return FItems.back().get();
}

void TActionClients::Delete(int index)
{
    // Called for its range check: a bad index has to raise here, before erase is given an invalid
    // iterator.
    Items(index);
    FItems.erase(FItems.begin() + index);
    if (FBar)
        FBar->Changed();
}

// Reports one change for the whole list, after the last item has gone; a list that is already
// empty causes no rebuild.
void TActionClients::Clear()
{
    if (FItems.empty())
        return;
    while (!FItems.empty())
        FItems.pop_back();
    if (FBar)
        FBar->Changed();
}

int TActionClients::IndexOf(const TActionClientItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// Zero makes an item a plain command for the menus, which open a pop-up only for an item with a
// visible sub-item.
int TActionClients::VisibleCount() const
{
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                          [](const auto &item) { return item->Visible(); }));
}

// --- TActionClientItem -------------------------------------------------------------------------

TActionClientItem::TActionClientItem(TActionBarItem *bar, TActionClientItem *parentItem)
    : FBar(bar)
    , FParentItem(parentItem)
    , FItems(std::make_unique<TActionClients>(bar, this))
{}

TActionClientItem::~TActionClientItem()
{
    // The link is cut first, so that no change of the action can reach a half-destroyed item.
    QObject::disconnect(FActionConnection);
    FItems.reset();
}

void TActionClientItem::SetCaption(const QString &value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    NotifyChange();
}

void TActionClientItem::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    NotifyChange();
}

// Takes caption and visibility over from a TAction and remembers them as the last linked values,
// which ActionChanged compares with. A plain TBasicAction, or null, leaves both as they were and
// makes no connection.
void TActionClientItem::SetAction(TBasicAction *action)
{
    if (FAction == action)
        return;
    // Without this the old action's changes would go on calling ActionChanged alongside the new
    // one's.
    QObject::disconnect(FActionConnection);
    FAction = action;
    if (auto *linked = qobject_cast<TAction *>(action)) {
        FCaption = linked->Caption();
        FVisible = linked->Visible();
        FLinkedCaption = FCaption;
        FLinkedVisible = FVisible;
        FActionConnection =
            QObject::connect(linked, &TBasicAction::Changed, this, [this] { ActionChanged(); });
    }
    NotifyChange();
}

// The item follows its action only while it still shows what it last took from it. With "Open"
// taken over, renaming the action to "Load" renames the item too. Had the item been set to "Open
// file" meanwhile, it would keep that, and just FLinkedCaption would move on to "Load". Visibility
// works the same way.
void TActionClientItem::ActionChanged()
{
    auto *linked = qobject_cast<TAction *>(FAction.data());
    if (!linked)
        return;
    bool layout = false;
    if (FCaption == FLinkedCaption && FCaption != linked->Caption()) {
        FCaption = linked->Caption();
        layout = true;
    }
    FLinkedCaption = linked->Caption();
    if (FVisible == FLinkedVisible && FVisible != linked->Visible()) {
        FVisible = linked->Visible();
        layout = true;
    }
    FLinkedVisible = linked->Visible();
    // Caption and visibility alter the sizes or the set of controls, so the bar has to rebuild.
    // Other changes, such as enabled or checked, need no more than a repaint of this item's
    // control.
    if (layout)
        NotifyChange();
    else if (FControl)
        FControl->Invalidate();
}

void TActionClientItem::NotifyChange()
{
    if (FBar)
        FBar->Changed();
}

// An item without a TAction counts as enabled, since a plain action carries no enabled state.
bool TActionClientItem::Enabled() const
{
    auto *linked = qobject_cast<TAction *>(FAction.data());
    return !linked || linked->Enabled();
}

bool TActionClientItem::Checked() const
{
    auto *linked = qobject_cast<TAction *>(FAction.data());
    return linked && linked->Checked();
}

// This tests the state as last known; TAction::Execute updates it and tests again. An item without
// an action does nothing.
void TActionClientItem::Execute()
{
    if (FAction && Enabled())
        FAction->Execute();
}

// A sub-item is looked up in its parent's list, a top-level item in the bar's; the result is -1
// when it has neither.
int TActionClientItem::Index() const
{
    if (FParentItem)
        return FParentItem->Items()->IndexOf(this);
    return FBar ? FBar->Items()->IndexOf(this) : -1;
}

// --- TActionBarItem ----------------------------------------------------------------------------

TActionBarItem::TActionBarItem(TActionManager *manager)
    : FManager(manager)
    , FItems(std::make_unique<TActionClients>(this, nullptr))
{}

// The bar is detached first, so that it drops its controls and pop-up while the items they show
// still exist. reset then makes FItems null before it frees the list, and that null is what
// Changed tests for.
TActionBarItem::~TActionBarItem()
{
    if (FActionBar)
        FActionBar->SetActionClients(nullptr);
    FItems.reset();
}

// The old bar is emptied before the new one takes the item list, so the two do not show it
// together. Null just detaches.
void TActionBarItem::SetActionBar(TCustomActionBar *bar)
{
    if (FActionBar == bar)
        return;
    if (FActionBar)
        FActionBar->SetActionClients(nullptr);
    FActionBar = bar;
    if (bar)
        bar->SetActionClients(FItems.get());
}

int TActionBarItem::Index() const
{
    return FManager ? FManager->IndexOfActionBar(this) : -1;
}

void TActionBarItem::Changed()
{
    // Items made while the tree is being torn down have no bar to tell.
    if (FActionBar && FItems)
        FActionBar->RecreateControls();
}

// --- TActionManager ----------------------------------------------------------------------------

TActionManager::TActionManager(TComponent *owner)
    : TActionList(owner)
{}

// Each bar item detaches its bar as it goes, last one first. The actions are let go afterwards by
// the TActionList destructor.
TActionManager::~TActionManager()
{
    while (!FActionBars.empty())
        FActionBars.pop_back();
}

TActionBarItem *TActionManager::ActionBars(int index) const
{
    if (index < 0 || index >= ActionBarCount())
        RaiseListIndexError(index);
    return FActionBars[static_cast<size_t>(index)].get();
}

TActionBarItem *TActionManager::AddActionBar(TCustomActionBar *bar)
{
    FActionBars.push_back(std::make_unique<TActionBarItem>(this));
    if (bar)
        FActionBars.back()->SetActionBar(bar);
    return FActionBars.back().get();
}

void TActionManager::DeleteActionBar(int index)
{
    // Called for the range check alone, as in TActionClients::Delete.
    ActionBars(index);
    FActionBars.erase(FActionBars.begin() + index);
}

int TActionManager::IndexOfActionBar(const TActionBarItem *item) const
{
    for (size_t i = 0; i < FActionBars.size(); ++i)
        if (FActionBars[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// A null bar finds nothing; without that test it would match the first item that has no bar.
TActionBarItem *TActionManager::FindActionBar(const TCustomActionBar *bar) const
{
    for (const auto &item : FActionBars)
        if (bar && item->ActionBar() == bar)
            return item.get();
    return nullptr;
}

// --- Colours -----------------------------------------------------------------------------------

TCustomActionBarColorMap::TCustomActionBarColorMap() = default;
TCustomActionBarColorMap::~TCustomActionBarColorMap() = default;

// Copies all the colours and then reports a single change, so a bar repaints once and not once per
// colour. A source of another class is left to the base class.
void TCustomActionBarColorMap::Assign(TPersistent *source)
{
    auto *map = qobject_cast<TCustomActionBarColorMap *>(source);
    if (!map) {
        TPersistent::Assign(source);
        return;
    }
    FColor = map->FColor;
    FFontColor = map->FFontColor;
    FMenuColor = map->FMenuColor;
    FSelectedColor = map->FSelectedColor;
    FSelectedFontColor = map->FSelectedFontColor;
    FBtnSelectedFontColor = map->FBtnSelectedFontColor;
    FDisabledFontColor = map->FDisabledFontColor;
    FDisabledShadowColor = map->FDisabledShadowColor;
    FFrameTopLeftColor = map->FFrameTopLeftColor;
    FFrameBottomRightColor = map->FFrameBottomRightColor;
    if (OnChange)
        OnChange(this);
}

void TCustomActionBarColorMap::Set(TColor &field, TColor value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange(this);
}

// Raises the lightness by a step, or lowers it when raising would pass 255. A luminance of 19
// gives a step of 19 * 255 / 240 = 20: a lightness of 100 becomes 120, while white, at 255, lies
// above 235 and comes down to 235. Hue and saturation are kept.
TColor GetHighLightColor(TColor color, int luminance)
{
    // Hue, luminance and saturation on the 0..240 scale the menus were designed with.
    QColor c = ColorToQColor(color);
    int h = 0;
    int s = 0;
    int l = 0;
    c.getHsl(&h, &s, &l);
    const int step = luminance * 255 / 240;
    l = l > 255 - step ? std::max(0, l - step) : std::min(255, l + step);
    c.setHsl(h, s, l);
    return RGB(c.red(), c.green(), c.blue());
}

// --- TCustomActionControl ----------------------------------------------------------------------

TCustomActionControl::TCustomActionControl(TComponent *owner)
    : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
}

TCustomActionControl::~TCustomActionControl() = default;

// Keeps item and control pointing at each other. The old item is released only if it still names
// this control, as another control may have taken it over since.
void TCustomActionControl::SetActionClient(TActionClientItem *item)
{
    if (FActionClient && FActionClient->Control() == this)
        FActionClient->SetControl(nullptr);
    FActionClient = item;
    if (item)
        item->SetControl(this);
    Invalidate();
}

// Null when the parent is not an action bar; the measuring and painting methods then fall back to
// the control's own font and colours.
TCustomActionBar *TCustomActionControl::ActionBar() const
{
    return qobject_cast<TCustomActionBar *>(Parent());
}

void TCustomActionControl::SetSelected(bool value)
{
    if (FSelected == value)
        return;
    FSelected = value;
    Invalidate();
}

void TCustomActionControl::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    Invalidate();
}

bool TCustomActionControl::ItemEnabled() const
{
    return !FActionClient || FActionClient->Enabled();
}

bool TCustomActionControl::Checked() const
{
    return FActionClient && FActionClient->Checked();
}

bool TCustomActionControl::Separator() const
{
    return FActionClient && FActionClient->Separator();
}

QString TCustomActionControl::ItemCaption() const
{
    return FActionClient ? FActionClient->Caption() : Caption();
}

// Measures in the bar's font because Paint draws with it; with another font the caption would not
// fit the size returned here.
QSize TCustomActionControl::CalcSize() const
{
    const TFont *font = ActionBar() ? ActionBar()->Font() : Font();
    return {TextWidthIn(font, WithoutAccelerator(ItemCaption())), TextHeightIn(font)};
}

TColor TCustomActionControl::TextColor() const
{
    const TCustomActionBar *bar = ActionBar();
    if (!bar)
        return Font()->Color();
    if (!ItemEnabled())
        return bar->ColorMap()->DisabledFontColor();
    return bar->ColorMap()->FontColor();
}

// Font and text colour are set before anything is drawn, because DrawText reads the colour back
// from the canvas. Buttons and menu items override single steps of this sequence; a separator gets
// its line in place of glyph, text and frame.
void TCustomActionControl::Paint()
{
    TCanvas *canvas = Canvas();
    if (const TCustomActionBar *bar = ActionBar())
        canvas->Font()->Assign(bar->Font());
    canvas->Font()->SetColor(TextColor());
    QRect paintRect = ClientRect();
    DrawBackground(paintRect);
    if (Separator()) {
        DrawSeparator(ClientRect());
    } else {
        DrawGlyph(GlyphLocation());
        QRect text = TextBounds();
        DrawText(text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        DrawFrame(ClientRect(), Selected());
    }
    DrawEdge(ClientRect());
}

void TCustomActionControl::DrawBackground(QRect &paintRect)
{
    if (FTransparent)
        return;
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(ActionBar() ? ActionBar()->Color() : Color());
    canvas->FillRect(paintRect);
}

void TCustomActionControl::DrawGlyph(const QPoint &location)
{
    Q_UNUSED(location);
}

// The clear brush keeps the text from painting over the background, and the brush is made solid
// again for whatever is drawn next. The shadow is left out for a selected item, in design mode and
// off a bar.
void TCustomActionControl::DrawText(QRect &rect, unsigned flags)
{
    TCanvas *canvas = Canvas();
    const QString caption = ItemCaption();
    canvas->Brush()->SetStyle(bsClear);
    const TCustomActionBar *bar = ActionBar();
    if (!ItemEnabled() && !Selected() && bar && !bar->DesignMode()) {
        // The embossed look of disabled text: its shadow one pixel down and right first.
        const TColor color = canvas->Font()->Color();
        canvas->Font()->SetColor(bar->ColorMap()->DisabledShadowColor());
        QRect shadow = rect.translated(1, 1);
        canvas->DrawText(caption, shadow, flags);
        canvas->Font()->SetColor(color);
    }
    canvas->DrawText(caption, rect, flags);
    canvas->Brush()->SetStyle(bsSolid);
}

void TCustomActionControl::DrawFrame(const QRect &rect, bool down)
{
    Q_UNUSED(rect);
    Q_UNUSED(down);
}

// A dark line above a light one looks like a groove. In a separator 7 pixels high middle is 3, so
// the lines lie at 3 and 4.
void TCustomActionControl::DrawSeparator(const QRect &rect)
{
    TCanvas *canvas = Canvas();
    const int middle = rect.top() + rect.height() / 2;
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->MoveTo(rect.left() + 1, middle);
    canvas->LineTo(rect.right(), middle);
    canvas->Pen()->SetColor(clBtnHighlight);
    canvas->MoveTo(rect.left() + 1, middle + 1);
    canvas->LineTo(rect.right(), middle + 1);
}

void TCustomActionControl::DrawEdge(const QRect &rect)
{
    Q_UNUSED(rect);
}

QRect TCustomActionControl::TextBounds() const
{
    return ClientRect();
}

QPoint TCustomActionControl::GlyphLocation() const
{
    return {kGlyphLeft, 0};
}

// Adds the control's position to turn its own coordinates into the bar's, which FindControlAt
// works in: a press at x 5 on a control whose left edge is 60 reaches the bar as 65. MouseMove and
// MouseUp do the same.
void TCustomActionControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (TCustomActionBar *bar = ActionBar())
        bar->ControlMouseDown(this, button, shift, x + Left(), y + Top());
}

void TCustomActionControl::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (TCustomActionBar *bar = ActionBar())
        bar->ControlMouseMove(this, shift, x + Left(), y + Top());
}

void TCustomActionControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (TCustomActionBar *bar = ActionBar())
        bar->ControlMouseUp(this, button, shift, x + Left(), y + Top());
}

// The flag is set before the repaint is asked for, as menu buttons choose their colours and edge
// by it; MouseLeave clears it in the same order.
void TCustomActionControl::MouseEnter()
{
    FMouseInControl = true;
    Invalidate();
    TGraphicControl::MouseEnter();
    if (TCustomActionBar *bar = ActionBar())
        bar->ControlMouseEnter(this);
}

void TCustomActionControl::MouseLeave()
{
    FMouseInControl = false;
    Invalidate();
    TGraphicControl::MouseLeave();
    if (TCustomActionBar *bar = ActionBar())
        bar->ControlMouseLeave(this);
}

// --- TCustomMenuButton -------------------------------------------------------------------------

TCustomMenuButton::TCustomMenuButton(TComponent *owner)
    : TCustomActionControl(owner)
{}

TCustomMenuButton::~TCustomMenuButton() = default;

void TCustomMenuButton::SetDown(bool value)
{
    if (FDown == value)
        return;
    FDown = value;
    Invalidate();
}

// Adds 6 pixels on either side, and the vertical margin above and below plus 2 more. Text of 30 by
// 13 with a margin of 2 gives 42 by 19. The max keeps a negative margin from taking the height
// below that of the text.
QSize TCustomMenuButton::CalcSize() const
{
    const QSize text = TCustomActionControl::CalcSize();
    const int margin = ActionBar() ? ActionBar()->VerticalMargin() : 2;
    return {text.width() + 2 * kButtonMargin,
            std::max(text.height(), text.height() + 2 * margin + 2)};
}

// An enabled button lights up while it is down or under the mouse. TextColor uses the same test,
// and the two must agree, or the text would be drawn in a colour meant for the other background.
void TCustomMenuButton::DrawBackground(QRect &paintRect)
{
    if (Transparent())
        return;
    const TCustomActionBar *bar = ActionBar();
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    const bool hot = ItemEnabled() && (FDown || MouseInControl());
    if (bar)
        canvas->Brush()->SetColor(hot ? bar->ColorMap()->SelectedColor() : bar->Color());
    else
        canvas->Brush()->SetColor(Color());
    canvas->FillRect(paintRect);
}

TColor TCustomMenuButton::TextColor() const
{
    const TCustomActionBar *bar = ActionBar();
    if (bar && ItemEnabled() && (FDown || MouseInControl()))
        return bar->ColorMap()->BtnSelectedFontColor();
    return TCustomActionControl::TextColor();
}

// The base class asks for left alignment; a button centres the text and leaves the shadow of
// disabled text to the base.
void TCustomMenuButton::DrawText(QRect &rect, unsigned flags)
{
    TCustomActionControl::DrawText(rect, (flags & ~DT_LEFT) | DT_CENTER);
}

// Goes by FDown and not by the selection passed in. A flat button has an edge only while down or
// under the mouse, and a disabled one has none. Swapping the two colours turns the raised edge
// into a sunken one.
void TCustomMenuButton::DrawFrame(const QRect &rect, bool down)
{
    Q_UNUSED(down);
    if (!ItemEnabled() || !(FDown || MouseInControl() || !FFlat))
        return;
    QRect edge = rect;
    Canvas()->Frame3D(edge, FDown ? clBtnShadow : clBtnHighlight,
                      FDown ? clBtnHighlight : clBtnShadow, 1);
}

QRect TCustomMenuButton::TextBounds() const
{
    return ClientRect();
}

// --- TCustomMenuItem ---------------------------------------------------------------------------

TCustomMenuItem::TCustomMenuItem(TComponent *owner)
    : TCustomActionControl(owner)
{}

TCustomMenuItem::~TCustomMenuItem() = default;

// Adds the room left of the text and the room right of it. Text of 60 by 13 gives 26 + 60 + 20 =
// 106 wide, and 20 high because 13 + 6 is under the minimum. A short cut 35 wide adds 35 + 12,
// which makes 153. A separator asks for no more than a pop-up's minimum width, so it does not
// widen the menu.
QSize TCustomMenuItem::CalcSize() const
{
    if (Separator())
        return {kPopupMinWidth, kSeparatorHeight};
    const QSize text = TCustomActionControl::CalcSize();
    int width = kTextLeft + text.width() + kItemRightRoom;
    if (const TActionClientItem *item = ActionClient())
        if (auto *action = qobject_cast<TAction *>(item->Action()); action && action->ShortCut()) {
            const TFont *font = ActionBar() ? ActionBar()->Font() : Font();
            width += TextWidthIn(font, ShortCutToText(action->ShortCut())) + kButtonMargin * 2;
        }
    return {width, std::max(kItemMinHeight, text.height() + 6)};
}

// A disabled item is highlighted when the keyboard reached it, so the user can see where the
// selection stands, but not when the mouse did. A transparent item paints a background only while
// selected.
void TCustomMenuItem::DrawBackground(QRect &paintRect)
{
    const TCustomActionBar *bar = ActionBar();
    if (Transparent() && !Selected())
        return;
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    TColor color = bar ? bar->ColorMap()->MenuColor() : Color();
    if (bar && Selected() && (ItemEnabled() || !MouseSelected()) && !bar->DesignMode())
        color = bar->ColorMap()->SelectedColor();
    canvas->Brush()->SetColor(color);
    canvas->FillRect(paintRect);
}

// A disabled item keeps its disabled colour even while it is highlighted.
TColor TCustomMenuItem::TextColor() const
{
    const TCustomActionBar *bar = ActionBar();
    if (bar && ItemEnabled() && Selected())
        return bar->ColorMap()->SelectedFontColor();
    return TCustomActionControl::TextColor();
}

// Leaves out the same room that CalcSize added. The width stays at 0 when the control is narrower
// than 26 + 20 = 46 pixels.
QRect TCustomMenuItem::TextBounds() const
{
    const QRect client = ClientRect();
    return {kTextLeft, 0, std::max(0, client.width() - kTextLeft - kItemRightRoom),
            client.height()};
}

QPoint TCustomMenuItem::GlyphLocation() const
{
    return {kGlyphLeft, 0};
}

void TCustomMenuItem::Paint()
{
    // The base paints the background, which would cover the short cut and the arrow if it came
    // after them.
    TCustomActionControl::Paint();
    const TActionClientItem *item = ActionClient();
    if (!item || Separator())
        return;
    TCanvas *canvas = Canvas();
    const QRect client = ClientRect();
    if (auto *action = qobject_cast<TAction *>(item->Action()); action && action->ShortCut()) {
        // The short cut shares the caption's rectangle but stands at its right end; CalcSize has
        // widened the item so that the two do not meet. DT_NOPREFIX is there because an ampersand
        // in a short cut is a key and not an accelerator mark.
        QRect room(kTextLeft, 0, client.width() - kTextLeft - kItemRightRoom, client.height());
        canvas->Font()->SetColor(TextColor());
        canvas->Brush()->SetStyle(bsClear);
        canvas->DrawText(ShortCutToText(action->ShortCut()), room,
                         DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        canvas->Brush()->SetStyle(bsSolid);
    }
    if (item->Items()->VisibleCount() > 0) {
        // The sub-menu arrow: a small triangle pointing right.
        const int x = client.right() - 10;
        // In a client area 100 wide and 20 high x is 89 and m is 10, so the corners are (89, 7),
        // (92, 10) and (89, 13), within the 20 pixels kept free on the right.
        const int m = client.top() + client.height() / 2;
        canvas->Brush()->SetColor(canvas->Font()->Color());
        canvas->Pen()->SetColor(canvas->Font()->Color());
        canvas->Polygon(QPolygon({QPoint(x, m - 3), QPoint(x + 3, m), QPoint(x, m + 3)}));
    }
}

// --- TCustomActionBar --------------------------------------------------------------------------

TCustomActionBar::TCustomActionBar(TComponent *owner)
    : TCustomControl(owner)
    , FColorMap(std::make_unique<TCustomActionBarColorMap>())
{
    // A colour has no effect on the layout, so a repaint is enough.
    FColorMap->OnChange = [this](QObject *) { Invalidate(); };
    SetColor(FColorMap->Color());
}

TCustomActionBar::~TCustomActionBar()
{
    // The handler holds a plain pointer to this bar, so it is taken off before the bar's parts go.
    FColorMap->OnChange = nullptr;
}

void TCustomActionBar::SetVerticalMargin(int value)
{
    if (FVerticalMargin == value)
        return;
    FVerticalMargin = value;
    LayoutControls();
}

void TCustomActionBar::SetOrientation(TBarOrientation value)
{
    if (FOrientation == value)
        return;
    FOrientation = value;
    LayoutControls();
}

bool TCustomActionBar::DesignMode() const
{
    return ComponentState().testFlag(csDesigning);
}

// A pop-up shows the sub-items of an item that may be deleted meanwhile. Such a list is fetched
// through its item each time, which gives null once FClientsItem is null; the stored list pointer
// serves a bar that shows a top-level list.
TActionClients *TCustomActionBar::ActionClients() const
{
    if (FFollowsItem)
        return FClientsItem ? FClientsItem->Items() : nullptr;
    return FActionClients;
}

void TCustomActionBar::SetActionClients(TActionClients *clients)
{
    FActionClients = clients;
    FClientsItem = clients ? clients->ParentItem() : nullptr;
    // Kept apart from FClientsItem, which by itself could not tell a list that has no parent item
    // from one whose item has gone.
    FFollowsItem = FClientsItem != nullptr;
    RecreateControls();
}

// The list is emptied before the controls are deleted, so that anything asking for the bar's
// controls during the deletions finds none, and not some that are already gone.
void TCustomActionBar::ClearControls()
{
    std::vector<QPointer<TCustomActionControl>> old;
    old.swap(FItems);
    for (const auto &control : old)
        delete control.data();
}

// Deletes the controls and makes new ones for the visible items, in list order. A pointer to one
// of the bar's controls does not outlive this call, so the pop-up opened from such a control is
// closed first.
void TCustomActionBar::RecreateControls()
{
    if (auto *menu = qobject_cast<TCustomActionMenuBar *>(this))
        menu->CloseChildPopup();
    ClearControls();
    if (TActionClients *clients = ActionClients())
        for (int i = 0; i < clients->Count(); ++i) {
            TActionClientItem *item = clients->Items(i);
            if (!item->Visible())
                continue;
            TCustomActionControl *control = CreateControl(item);
            control->SetParent(this);
            control->SetActionClient(item);
            FItems.emplace_back(control);
        }
    LayoutControls();
    Invalidate();
}

TCustomActionControl *TCustomActionBar::ActionControls(int index) const
{
    if (index < 0 || index >= ItemCount())
        RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)].data();
}

// The point is in bar coordinates; the result is null over empty ground, which callers have to
// expect.
TCustomActionControl *TCustomActionBar::FindControlAt(const QPoint &point) const
{
    for (const auto &control : FItems)
        if (control && control->Visible() && control->BoundsRect().contains(point))
            return control.data();
    return nullptr;
}

TCustomActionControl *TCustomActionBar::CreateControl(TActionClientItem *item)
{
    Q_UNUSED(item);
    return new TCustomActionControl(this);
}

void TCustomActionBar::LayoutControls()
{
    // FLayingOut stops a nested call that setting bounds may bring about. While the component is
    // loading nothing is laid out, and Loaded makes up for it afterwards.
    if (FLayingOut || ComponentState().testFlag(csLoading))
        return;
    FLayingOut = true;
    if (FOrientation == boLeftToRight) {
        int x = 0;
        int height = 0;
        for (const auto &control : FItems)
            if (control)
                height = std::max(height, control->CalcSize().height());
        // An empty bar still gets the height of one line: text 13 high with a margin of 2 gives 13
        // + 4 + 2 = 19, the height a menu button would have.
        if (height == 0)
            height = TextHeightIn(Font()) + 2 * FVerticalMargin + 2;
        for (const auto &control : FItems) {
            if (!control)
                continue;
            const int width = control->CalcSize().width();
            control->SetBounds(x, 0, width, height);
            x += width;
        }
        // With these three alignments the parent decides the height, so the bar must not set its
        // own.
        if (Align() != alClient && Align() != alLeft && Align() != alRight)
            SetHeight(height);
    } else {
        int width = 0;
        for (const auto &control : FItems)
            if (control)
                width = std::max(width, control->CalcSize().width());
        // Controls fill at least the width of the bar, so a click beside a short caption still
        // hits its item. The bar itself is not resized in this direction.
        width = std::max(width, ClientWidth());
        int y = 0;
        for (const auto &control : FItems) {
            if (!control)
                continue;
            const int height = control->CalcSize().height();
            control->SetBounds(0, y, width, height);
            y += height;
        }
    }
    FLayingOut = false;
}

void TCustomActionBar::Paint()
{
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
}

void TCustomActionBar::FontChanged()
{
    TCustomControl::FontChanged();
    LayoutControls();
}

// Of the two layouts just the vertical one depends on the bar's size, through ClientWidth.
void TCustomActionBar::Resize()
{
    TCustomControl::Resize();
    if (FOrientation == boTopToBottom)
        LayoutControls();
}

void TCustomActionBar::Loaded()
{
    TCustomControl::Loaded();
    LayoutControls();
}

// A bar treats the mouse events of its controls as its own. The menus build on this: they override
// MouseDown, MouseMove and MouseUp and find the control again from the point.
void TCustomActionBar::ControlMouseDown(TCustomActionControl *control, TMouseButton button,
                                        TShiftState shift, int x, int y)
{
    Q_UNUSED(control);
    MouseDown(button, shift, x, y);
}

void TCustomActionBar::ControlMouseMove(TCustomActionControl *control, TShiftState shift, int x,
                                        int y)
{
    Q_UNUSED(control);
    MouseMove(shift, x, y);
}

void TCustomActionBar::ControlMouseUp(TCustomActionControl *control, TMouseButton button,
                                      TShiftState shift, int x, int y)
{
    Q_UNUSED(control);
    MouseUp(button, shift, x, y);
}

void TCustomActionBar::ControlMouseEnter(TCustomActionControl *control)
{
    Q_UNUSED(control);
}

void TCustomActionBar::ControlMouseLeave(TCustomActionControl *control)
{
    Q_UNUSED(control);
}

// --- TCustomActionMenuBar ----------------------------------------------------------------------

TCustomActionMenuBar::TCustomActionMenuBar(TComponent *owner)
    : TCustomActionBar(owner)
{}

TCustomActionMenuBar::~TCustomActionMenuBar()
{
    // The hook's function captures this menu, so it must be removed before the menu dies.
    StopTracking();
}

// Climbs from parent to parent until it meets a menu that is no pop-up, or a pop-up without a
// parent, which is then its own root.
TCustomActionMenuBar *TCustomActionMenuBar::RootMenu() const
{
    const TCustomActionMenuBar *menu = this;
    while (auto *popup = qobject_cast<const TCustomActionPopupMenu *>(menu)) {
        if (!popup->ParentMenu())
            break;
        menu = popup->ParentMenu();
    }
    return const_cast<TCustomActionMenuBar *>(menu);
}

// Keeps at most one control selected. The mouse flag is set before the selection because a menu
// item's background depends on both. Selecting the same control again just updates how it was
// reached.
void TCustomActionMenuBar::SelectControl(TCustomActionControl *control, bool byMouse)
{
    if (FSelected == control) {
        if (control)
            control->SetMouseSelected(byMouse);
        return;
    }
    if (FSelected)
        FSelected->SetSelected(false);
    FSelected = control;
    if (control) {
        control->SetMouseSelected(byMouse);
        control->SetSelected(true);
    }
}

// A pop-up opens below the button of a horizontal bar, or to the right of an item in a vertical
// menu. There it is raised by its own frame width, so that its first item lines up with the item
// it belongs to.
QPoint TCustomActionMenuBar::PopupPoint(TCustomActionControl *control) const
{
    if (Orientation() == boLeftToRight)
        return control->ClientToScreen(QPoint(0, control->Height()));
    return control->ClientToScreen(QPoint(control->Width(), -TCustomActionPopupMenu::FrameWidth));
}

TCustomActionPopupMenu *TCustomActionMenuBar::CreatePopup(TCustomActionControl *control)
{
    Q_UNUSED(control);
    return new TActionPopupMenu(this);
}

// An open child is closed first, even when the new control has nothing to show and the result is
// null. The root makes the pop-up and supplies font, colours and margin, so the levels of a menu
// look alike.
TCustomActionPopupMenu *TCustomActionMenuBar::OpenChildPopup(TCustomActionControl *control)
{
    CloseChildPopup();
    TActionClientItem *item = control ? control->ActionClient() : nullptr;
    if (!item || item->Items()->VisibleCount() == 0)
        return nullptr;
    TCustomActionMenuBar *root = RootMenu();
    TCustomActionPopupMenu *popup = root->CreatePopup(control);
    // Set before the pop-up is used, as RootMenu finds the root through it.
    popup->SetParentMenu(this);
    popup->Font()->Assign(root->Font());
    popup->ColorMap()->Assign(root->ColorMap());
    popup->SetVerticalMargin(root->VerticalMargin());
    // Comes after the font and the margin, because this call builds and measures the controls.
    popup->SetActionClients(item->Items());
    FChildPopup = popup;
    if (auto *button = qobject_cast<TCustomMenuButton *>(control))
        button->SetDown(true);
    // The root alone tracks. When a deeper level opens, tracking is already on and this call does
    // nothing.
    root->StartTracking();
    popup->Popup(PopupPoint(control));
    return popup;
}

void TCustomActionMenuBar::CloseChildPopup()
{
    TCustomActionPopupMenu *popup = FChildPopup.data();
    if (!popup)
        return;
    // Forgotten before it is closed, so a nested call returns at once, and the pop-up's
    // destructor, which runs later, leaves a newer child of this menu alone.
    FChildPopup = nullptr;
    // Takes down the deeper levels before this one is hidden.
    popup->CloseChildPopup();
    for (int i = 0; i < ItemCount(); ++i)
        if (auto *button = qobject_cast<TCustomMenuButton *>(ActionControls(i)))
            button->SetDown(false);
    popup->Hide();
    // The pop-up may be handling the mouse or key event that closes it.
    popup->deleteLater();
    // A pop-up in the middle of the chain must not end the tracking, as the menus above it are
    // still open.
    if (RootMenu() == this)
        StopTracking();
}

// Works from any level, since everything is done on the root: the whole chain closes and the root
// loses its selection.
void TCustomActionMenuBar::CloseMenu()
{
    TCustomActionMenuBar *root = RootMenu();
    root->CloseChildPopup();
    root->SelectControl(nullptr, false);
    root->StopTracking();
}

bool TCustomActionMenuBar::InMenuLoop() const
{
    return RootMenu()->ChildPopup() != nullptr;
}

void TCustomActionMenuBar::ExecuteItem(TActionClientItem *item)
{
    // Closing first gives the keyboard back before the action runs; an action that opens a dialog
    // would otherwise have its keys taken by the hook. The guard covers an item destroyed while
    // the menu closes.
    QPointer<TActionClientItem> guard(item);
    CloseMenu();
    if (guard)
        guard->Execute();
}

TCustomActionMenuBar *TCustomActionMenuBar::InnermostMenu()
{
    TCustomActionMenuBar *menu = this;
    while (menu->ChildPopup())
        menu = menu->ChildPopup();
    return menu;
}

// Passes over separators and wraps at the ends: among five controls a step down from index 4 gives
// (4 + 1 + 5) % 5 = 0, and a step up from 0 gives 4. With nothing selected a step down starts at
// the first. The loop ends after count steps, so a menu of separators alone keeps its selection.
// Disabled items can be reached too.
void TCustomActionMenuBar::StepSelection(int delta)
{
    const int count = ItemCount();
    if (count == 0)
        return;
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (ActionControls(i) == FSelected)
            index = i;
    for (int step = 0; step < count; ++step) {
        index = (index + delta + count) % count;
        TCustomActionControl *control = ActionControls(index);
        if (!control->Separator()) {
            SelectControl(control, false);
            return;
        }
    }
}

// Each path returns true, for unknown keys as well: while a menu is open the keys belong to it.
bool TCustomActionMenuBar::MenuKey(WORD key)
{
    auto *popup = qobject_cast<TCustomActionPopupMenu *>(this);
    switch (key) {
    case VK_ESCAPE:
        // In a deeper pop-up this closes one level. In the first one, whose parent is the root, it
        // closes the whole menu.
        if (popup && popup->ParentMenu() && popup->ParentMenu() != RootMenu())
            popup->ParentMenu()->CloseChildPopup();
        else
            CloseMenu();
        return true;
    case VK_DOWN:
        StepSelection(1);
        return true;
    case VK_UP:
        StepSelection(-1);
        return true;
    case VK_LEFT:
        // Closes a deeper level as Escape does, but on the first level it does nothing.
        if (popup && popup->ParentMenu() && popup->ParentMenu() != RootMenu())
            popup->ParentMenu()->CloseChildPopup();
        return true;
    case VK_RIGHT:
    case VK_RETURN:
        // Both keys open a sub-menu with its first item selected. An item without one runs on
        // Return, if it is enabled, and ignores the right arrow.
        if (TCustomActionControl *control = FSelected.data()) {
            TActionClientItem *item = control->ActionClient();
            if (item && item->Items()->VisibleCount() > 0) {
                if (TCustomActionPopupMenu *child = OpenChildPopup(control))
                    child->StepSelection(1);
            } else if (key == VK_RETURN && item && control->ItemEnabled()) {
                ExecuteItem(item);
            }
        }
        return true;
    default:
        return true;
    }
}

void TCustomActionMenuBar::StartTracking()
{
    // A non-zero id means the hook is in place, so opening deeper levels does not add a second
    // one.
    if (FHookId)
        return;
    FHookId = Application->AddMessageHook([this](TControl *target, TMessage &message) {
        if (IsKey(message.Msg)) {
            if (message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN)
                InnermostMenu()->MenuKey(static_cast<WORD>(message.WParam));
            return true;
        }
        if (IsPress(message.Msg)) {
            // Climbs from the pressed control through its parents. If that meets a menu whose root
            // is this one, the press is left to that menu; otherwise the menu closes. Either way
            // false lets the press go on to its target, so a click outside both closes the menu
            // and does its own work.
            for (TControl *c = target; c; c = c->Parent())
                if (auto *menu = qobject_cast<TCustomActionMenuBar *>(c);
                    menu && menu->RootMenu() == this)
                    return false;
            CloseMenu();
        }
        return false;
    });
}

void TCustomActionMenuBar::StopTracking()
{
    if (!FHookId)
        return;
    // The id is cleared before the hook is removed, so a second call finds nothing left to do.
    const int id = FHookId;
    FHookId = 0;
    if (Application)
        Application->RemoveMessageHook(id);
}

// --- TCustomActionMainMenuBar ------------------------------------------------------------------

TCustomActionMainMenuBar::TCustomActionMainMenuBar(TComponent *owner)
    : TCustomActionMenuBar(owner)
{
    SetAlign(alTop);
    if (Application)
        FKeyHookId = Application->AddKeyHook(
            [this](unsigned short key, Qt::KeyboardModifiers modifiers, bool keyUp) {
                // F10 counts on the press, without modifiers, while no menu is open and in the
                // active window. The items are tried in order until one takes the key, so
                // separators and disabled items are passed over.
                if (keyUp || key != VK_F10 || modifiers != Qt::NoModifier || InMenuLoop() ||
                    !WindowTakesKeys())
                    return false;
                for (int i = 0; i < ItemCount(); ++i)
                    if (DropDownByKey(ActionControls(i)))
                        return true;
                return false;
            });
}

TCustomActionMainMenuBar::~TCustomActionMainMenuBar()
{
    if (FKeyHookId && Application)
        Application->RemoveKeyHook(FKeyHookId);
    // The base class destructor ends the tracking but closes no pop-up, so that is done here.
    CloseChildPopup();
}

// The key hook is registered with the application and not with one window, so a bar has to check
// that its own form is the active one before it answers.
bool TCustomActionMainMenuBar::WindowTakesKeys() const
{
    const TCustomForm *form = GetParentForm(const_cast<TCustomActionMainMenuBar *>(this));
    return form && Showing() && Enabled() && form->Enabled() && form->Active();
}

// Tells whether the key was used, so that callers can go on to the next item on false. An item
// without visible sub-items runs at once; otherwise its pop-up opens, and the simulated down key
// selects the first item in it.
bool TCustomActionMainMenuBar::DropDownByKey(TCustomActionControl *control)
{
    TActionClientItem *item = control ? control->ActionClient() : nullptr;
    if (!item || control->Separator() || !control->Visible() || !control->ItemEnabled())
        return false;
    SelectControl(control, false);
    if (item->Items()->VisibleCount() == 0) {
        ExecuteItem(item);
        return true;
    }
    if (TCustomActionPopupMenu *popup = OpenChildPopup(control))
        popup->MenuKey(VK_DOWN);
    return true;
}

// Looks the typed character up among the accelerators without regard to case, so f and F both drop
// "&File". If the matching item is disabled, DropDownByKey declines and a later item with the same
// letter gets its turn. The loop ends as soon as one is taken, because running an item may rebuild
// the controls.
void TCustomActionMainMenuBar::Dispatch(TMessage &message)
{
    if (message.Msg == CM_DIALOGCHAR && !InMenuLoop() && WindowTakesKeys()) {
        const QChar typed(static_cast<char16_t>(message.WParam));
        for (int i = 0; i < ItemCount(); ++i) {
            TCustomActionControl *control = ActionControls(i);
            const TAccelText accel = StripAccelerator(control->ItemCaption());
            if (accel.AccelIndex >= 0 &&
                accel.Text.at(accel.AccelIndex).toUpper() == typed.toUpper() &&
                DropDownByKey(control)) {
                message.Result = 1;
                return;
            }
        }
    }
    TCustomActionMenuBar::Dispatch(message);
}

TCustomActionControl *TCustomActionMainMenuBar::CreateControl(TActionClientItem *item)
{
    Q_UNUSED(item);
    return new TCustomMenuButton(this);
}

// A press on the button whose menu is open, or beside the buttons, closes the menu. An item
// without sub-items runs on the press here, while in a pop-up it runs on the release.
void TCustomActionMainMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomActionMenuBar::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    TCustomActionControl *control = FindControlAt(QPoint(x, y));
    if (!control || (ChildPopup() && SelectedControl() == control)) {
        CloseMenu();
        return;
    }
    SelectControl(control, true);
    TActionClientItem *item = control->ActionClient();
    if (item && item->Items()->VisibleCount() > 0)
        OpenChildPopup(control);
    else if (item && control->ItemEnabled())
        ExecuteItem(item);
}

void TCustomActionMainMenuBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomActionMenuBar::MouseMove(shift, x, y);
    if (!ChildPopup())
        return;
    TCustomActionControl *control = FindControlAt(QPoint(x, y));
    if (!control || control == SelectedControl())
        return;
    TActionClientItem *item = control->ActionClient();
    // Passing over a button without a sub-menu leaves the open one as it is.
    if (!item || item->Items()->VisibleCount() == 0)
        return;
    // With a menu dropped, the menu follows the mouse across the buttons.
    SelectControl(control, true);
    OpenChildPopup(control);
}

// --- TCustomActionPopupMenu --------------------------------------------------------------------

TCustomActionPopupMenu::TCustomActionPopupMenu(TComponent *owner)
    : TCustomActionMenuBar(owner)
{
    SetVisible(false);
    SetOrientation(boTopToBottom);
    SetColor(clMenu);
    // Keeps the items clear of the frame that NCPaint draws.
    SetClientInset(QMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth));
}

TCustomActionPopupMenu::~TCustomActionPopupMenu()
{
    // Covers a pop-up destroyed without CloseChildPopup. After a regular close the parent has
    // already forgotten this one and may hold a newer child, which must stay.
    if (TCustomActionMenuBar *parent = ParentMenu(); parent && parent->ChildPopup() == this)
        parent->FChildPopup = nullptr;
}

// The window is shown without being activated, so the form stays active and keeps the focus; the
// keys reach the menu through the root's message hook.
QWidget *TCustomActionPopupMenu::CreateWidget(QWidget *parentWidget)
{
    QWidget *widget = TCustomActionMenuBar::CreateWidget(parentWidget);
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    return widget;
}

TCustomActionControl *TCustomActionPopupMenu::CreateControl(TActionClientItem *item)
{
    Q_UNUSED(item);
    return new TCustomMenuItem(this);
}

// Unlike a plain bar, a pop-up takes its size from its items. The widest one, or 100 if that is
// more, sets the width for all, so a highlight spans the menu. Items 20, 7 and 20 high stand at 0,
// 20 and 27 and make a client area 47 high; the frame is then added on each side.
void TCustomActionPopupMenu::LayoutControls()
{
    int width = kPopupMinWidth;
    for (int i = 0; i < ItemCount(); ++i)
        width = std::max(width, ActionControls(i)->CalcSize().width());
    int y = 0;
    for (int i = 0; i < ItemCount(); ++i) {
        TCustomActionControl *control = ActionControls(i);
        const int height = control->CalcSize().height();
        control->SetBounds(0, y, width, height);
        y += height;
    }
    SetBounds(Left(), Top(), width + 2 * FrameWidth, y + 2 * FrameWidth);
}

// The size is settled first, and the window gets its place before it is shown, so it does not
// appear somewhere else for a moment.
void TCustomActionPopupMenu::Popup(const QPoint &screenPos)
{
    LayoutControls();
    SetBounds(screenPos.x(), screenPos.y(), Width(), Height());
    QWidget *widget = Handle();
    widget->setGeometry(QRect(screenPos, QSize(Width(), Height())));
    SetVisible(true);
    widget->show();
    widget->update();
}

// A pop-up without a parent control is a window of its own, whose visibility has to be passed on
// here. Without a handle there is no window to show or hide.
void TCustomActionPopupMenu::VisibleChanged()
{
    TCustomActionMenuBar::VisibleChanged();
    if (HandleAllocated() && !Parent())
        Handle()->setVisible(Visible());
}

void TCustomActionPopupMenu::WndProc(TMessage &message)
{
    if (message.Msg == WM_NCPAINT && WindowCanvas()) {
        NCPaint(*WindowCanvas());
        message.Result = 0;
        return;
    }
    TCustomActionMenuBar::WndProc(message);
}

void TCustomActionPopupMenu::NCPaint(TCanvas &canvas)
{
    // Only the frame: the client area is the items'.
    const QRect whole(0, 0, Width(), Height());
    // Leaves just the ring of FrameWidth pixels open to drawing, so the fill below cannot wipe out
    // the items.
    canvas.SetClipRegion(QRegion(whole).subtracted(
        QRegion(whole.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth))));
    QRect frame = whole;
    canvas.Frame3D(frame, ColorMap()->FrameTopLeftColor(), ColorMap()->FrameBottomRightColor(), 1);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(frame);
    // The limit is lifted again, or later painting on this canvas would stay confined to the ring.
    canvas.SetClipRegion(std::nullopt);
}

void TCustomActionPopupMenu::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomActionMenuBar::MouseDown(button, shift, x, y);
}

void TCustomActionPopupMenu::MouseMove(TShiftState shift, int x, int y)
{
    TCustomActionMenuBar::MouseMove(shift, x, y);
    TCustomActionControl *control = FindControlAt(QPoint(x, y));
    // Moving within the selected item changes nothing, so its open sub-menu is not rebuilt at each
    // move. Leaving the items for empty ground keeps the selection as well.
    if (!control || control == SelectedControl())
        return;
    SelectControl(control, true);
    TActionClientItem *item = control->ActionClient();
    // Hovering over an item with sub-items opens them; any other item closes what a neighbour had
    // opened.
    if (item && item->Items()->VisibleCount() > 0 && !control->Separator())
        OpenChildPopup(control);
    else
        CloseChildPopup();
}

// Items run on the release of the left button. One with sub-items does not run; its release opens
// the pop-up unless that is already open. A disabled item does nothing and the menu stays open.
void TCustomActionPopupMenu::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomActionMenuBar::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    TCustomActionControl *control = FindControlAt(QPoint(x, y));
    if (!control || control->Separator())
        return;
    TActionClientItem *item = control->ActionClient();
    if (!item)
        return;
    if (item->Items()->VisibleCount() > 0) {
        if (ChildPopup() == nullptr || SelectedControl() != control) {
            SelectControl(control, true);
            OpenChildPopup(control);
        }
        return;
    }
    if (control->ItemEnabled())
        ExecuteItem(item);
}
