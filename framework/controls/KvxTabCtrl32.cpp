/*
 * Draws a page control whose tabs are cut from one face bitmap, together with its pages and a
 * themed variant for the main window's tab bar. A picture is copied into the working face and
 * recoloured or flood-filled, then each paint slices that face into tabs and samples its pixels
 * for the lines around them. Colour setters rebuild the face first, then derive the metrics from
 * it, then repaint, because each step reads what the one before left. Without a usable face,
 * painting falls back to the toolkit's page control. The hot tab index is shared by the mouse
 * handlers and the painting code.
 */
#include "framework/controls/KvxTabCtrl32.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/KvxTitledFormFace.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Centred on one line: DT_CENTER | DT_VCENTER | DT_SINGLELINE.
constexpr unsigned TabCaptionFormat = 37;
// The caption's rectangle is the bottom of the tab.
constexpr int TabCaptionHeight = 30;
// Used when TabHSize is 0 and the control is not a menu tab; a menu tab takes the height of its
// face instead.
constexpr int DefaultTabHeight = 34;

// Each channel a + (b - a) * f, truncated.
TColor Blend(TColor a, TColor b, double f)
{
    const QColor ca = ColorToQColor(a);
    const QColor cb = ColorToQColor(b);
    const auto channel = [f](int x, int y) {
        // Truncation drops the fraction: going a quarter of the way from 255 to 214 gives 244.75,
        // stored as 244.
        return std::clamp(static_cast<int>(std::trunc(x + (y - x) * f)), 0, 255);
    };
    return RGB(channel(ca.red(), cb.red()), channel(ca.green(), cb.green()),
               channel(ca.blue(), cb.blue()));
}

TKvxFacesImageProvider *Faces()
{
    // The image source may not exist yet, so callers have to accept nullptr and carry on without a
    // face.
    return GlobalImageSource ? GlobalImageSource->FacesImg() : nullptr;
}

// The strip drawn along the foot of a rebuilt face.
TGraphic *TabStripPicture()
{
    if (!GlobalImageSource)
        return nullptr;
    TImage *tab = GlobalImageSource->GrafSource()->Tab;
    return tab ? tab->Picture()->Graphic() : nullptr;
}

const TDesignObj *Theme(int kind)
{
    // The kind can come from the writable TipTab property, so it is checked before it indexes the
    // table; callers treat nullptr as no theme.
    if (kind < 0 || kind >= kDesignObjectCount)
        return nullptr;
    return DesignObjects[kind];
}

} // namespace

// For a middle grey of 214 the seven greys come out as 244, 234, 224, 209, 203, 193 and 173, in
// key order. RecolourFace applies them in this order, and the order matters because a replacement
// can change the pixel that a later key reads.
std::array<TTabFaceKey, 7> TabFaceKeys(TColor middle)
{
    // A system colour is resolved to plain RGB first, so that its channels can be used in
    // arithmetic.
    const TColor m = ColorToRGB(middle);
    const QColor c = ColorToQColor(m);
    // Mirrors white across the channel's value: 214 becomes 173, and anything below 128 ends at 0.
    const auto dark = [](int x) { return std::clamp(2 * x - 255, 0, 255); };
    const TColor d = RGB(dark(c.red()), dark(c.green()), dark(c.blue()));
    const TColor w = clWhite;
    // Lighter shades towards white for the first three keys, darker ones towards d for the
    // rest; the last key takes four quarter steps, which is d itself.
    return {{{1, Blend(w, m, 1.0 / 4)},
             {2, Blend(w, m, 2.0 / 4)},
             {3, Blend(w, m, 3.0 / 4)},
             {67, Blend(m, d, 1.0 / 10)},
             {71, Blend(m, d, 1.0 / 4)},
             {68, Blend(m, d, 2.0 / 4)},
             {69, Blend(m, d, 4.0 / 4)}}};
}

// ---------------------------------------------------------------------------------------------
// TKvxTabCtrl32

TKvxTabCtrl32::TKvxTabCtrl32(TComponent *owner)
    : TKvxTabCtrl32(owner, false)
{}

TKvxTabCtrl32::TKvxTabCtrl32(TComponent *owner, bool menuTab)
    : TPageControl(owner)
    , FTitleFont(std::make_unique<TFont>())
    , FTmpFont(std::make_unique<TFont>())
    , FIsMenuTab(menuTab)
    , FMarks(this)
{
    FTitleFont->OnChange = [this](QObject *) { Invalidate(); };
    // An empty but existing bitmap makes SetUp skip the loading and recolouring of the ordinary
    // tab face. It has to be made before SetUp runs.
    if (menuTab)
        FTabCtlFace = std::make_unique<TBitmap>();
    SetUp();
}

TKvxTabCtrl32::~TKvxTabCtrl32() = default;

void TKvxTabCtrl32::SetUp()
{
    SetOwnerDraw(true);
    // This runs inside the base constructor, where a virtual call reaches this class's
    // RecolourFace and not an override. No refresh is asked for, so metrics wait for a later call.
    if (!FTabCtlFace && LoadFace(faceTabCtrl))
        RecolourFace(false);
}

bool TKvxTabCtrl32::LoadFace(int faceKind)
{
    TKvxFacesImageProvider *faces = Faces();
    FImageBuffer = faces ? faces->FacesGetImage(static_cast<TKvxFacesKindType>(faceKind)) : nullptr;
    // On failure the previous working face stays as it was, so a control that already has a face
    // keeps drawing with it.
    if (!FImageBuffer)
        return false;
    if (!FTabCtlFace)
        FTabCtlFace = std::make_unique<TBitmap>();
    // Recolouring and flood fills work on this copy, so the provider's picture stays unchanged and
    // can be the starting point again.
    FTabCtlFace->Assign(FImageBuffer.data());
    return true;
}

TColor TKvxTabCtrl32::FacePixel(int x, int y) const
{
    // clNone doubles as the answer for no face, and callers test for it before using the colour.
    return HasFace() ? FTabCtlFace->Canvas()->Pixels(x, y) : clNone;
}

void TKvxTabCtrl32::RecolourFace(bool refresh)
{
    if (!HasFace())
        return;
    TBitmap *face = FTabCtlFace.get();
    for (const TTabFaceKey &key : TabFaceKeys(FMiddleColor)) {
        // Read after the previous replacement: a key that took an earlier key's colour is
        // replaced with it.
        const TColor old = FacePixel(key.X, TabFaceKeyRow);
        if (old != clNone)
            ReplaceBitmapColor(face, old, key.Colour);
    }
    if (refresh) {
        UpdateTabMetrics();
        Invalidate();
    }
}

// Needs a loaded face, which both CreateFace versions check beforehand. With fsSurface a fill
// spreads over connected pixels of the colour found at its starting point, so each region must be
// one flat colour in the picture.
void TKvxTabCtrl32::PaintFaceRegions(TColor outer, TColor inner)
{
    TCanvas *canvas = FTabCtlFace->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(outer);
    canvas->FloodFill(0, 0, canvas->Pixels(0, 0), fsSurface);
    // Read after the outer fill, so the inner fill matches the colour that is there now, even if
    // the outer fill reached this point.
    const TColor at = canvas->Pixels(TabFaceInnerX, TabFaceInnerY);
    if (at != clNone) {
        canvas->Brush()->SetColor(inner);
        canvas->FloodFill(TabFaceInnerX, TabFaceInnerY, at, fsSurface);
    }
    // Drawn last and aligned to the face's bottom edge, so that the fills cannot colour over it.
    if (TGraphic *strip = TabStripPicture(); strip && !strip->Empty())
        canvas->Draw(0, FTabCtlFace->Height() - strip->Height(), strip);
}

void TKvxTabCtrl32::CreateFace()
{
    // Each rebuild starts from a fresh copy of the picture; filling the old face again would
    // depend on the colours left by the last fill.
    if (!LoadFace(faceMenuTabCtrl) || !HasFace())
        return;
    PaintFaceRegions(FMisterColor, FMiddleColor);
}

void TKvxTabCtrl32::UpdateTabMetrics()
{
    if (!HasFace() || FInMetrics)
        return;
    // SetMiddleColor, called below, calls this method again; the flag makes that inner call return
    // at once instead of recursing.
    FInMetrics = true;
    FTitleFont->SetStyle(FTitleFont->Style() | fsBold);
    TColor sheet;
    if (FCustomTabWidth > 0 && FIsMenuTab) {
        SetTabWidth(FCustomTabWidth);
        sheet = FacePixel(TabFaceInnerX, TabFaceInnerY);
    } else {
        // Equal outer and inner colours would leave the page indistinguishable from its
        // surroundings, so a lighter inner colour is derived from the control's own.
        if (FMiddleColor == FMisterColor)
            SetMiddleColor(LightenColor(Color(), 30));
        sheet = FMiddleColor;
    }
    // Read only now, because SetMiddleColor above may have rebuilt the face.
    const int faceHeight = FTabCtlFace->Height();
    int height = FIsMenuTab ? faceHeight : DefaultTabHeight;
    // A requested height cannot go more than 12 pixels below the face's height: with a face 50
    // high, a request of 20 gives 38 and one of 45 gives 45.
    if (FTabHSize != 0)
        height = std::max(FTabHSize, faceHeight - 12);
    if (height != TabHeight())
        SetTabHeight(height);
    for (int i = 0; i < PageCount(); ++i)
        Pages(i)->SetColor(sheet);
    FInMetrics = false;
}

void TKvxTabCtrl32::ApplyTabWidth()
{
    // UpdateTabMetrics has already set the fixed width in this case, and sharing out the control's
    // width would overwrite it.
    if (FCustomTabWidth > 0 && FIsMenuTab)
        return;
    // At least one pixel: 0 would make each tab as wide as its caption.
    const int width = std::max(1, PageCount() > 0 ? Width() / PageCount() - 2 : Width());
    // Four pages in a control 400 wide get 400 / 4 - 2 = 98 pixels each. Paint calls this on every
    // pass, so the width is set only when it differs.
    if (width != TabWidth())
        SetTabWidth(width);
}

// Paint finds the tabs' baseline by taking the same 4 off this rectangle's top, so the two numbers
// have to change together.
QRect TKvxTabCtrl32::DisplayRect() const
{
    // A margin of four pixels in the inner colour frames the page, below the tabs' baseline.
    return TPageControl::DisplayRect().adjusted(2, 4, -2, -2);
}

bool TKvxTabCtrl32::CanShowTab(int tabIndex)
{
    // The designer must be able to open every page, including those whose tab is disabled.
    if (ComponentState() & csDesigning)
        return true;
    if (tabIndex < 0 || tabIndex >= TabCount())
        return false;
    TTabSheet *page = PageForTab(tabIndex);
    if (auto *sheet = qobject_cast<TKvxTabSheet *>(page))
        return sheet->TabEnabled();
    // Reached for pages that are not TKvxTabSheet; they have no TabEnabled, so the toolkit
    // decides.
    return TPageControl::CanShowTab(tabIndex);
}

void TKvxTabCtrl32::DrawTab(int tabIndex, const QRect &rect, bool active)
{
    if (!HasFace()) {
        TPageControl::DrawTab(tabIndex, rect, active);
        return;
    }
    // With a face the given rectangle is not used: PaintTab asks TabRect for its own. A page of
    // another class counts as enabled.
    auto *sheet = qobject_cast<TKvxTabSheet *>(PageForTab(tabIndex));
    PaintTab(*Canvas(), tabIndex, active, tabIndex == LastFocused, !sheet || sheet->TabEnabled());
}

void TKvxTabCtrl32::Paint()
{
    if (!HasFace()) {
        TPageControl::Paint();
        return;
    }
    TCanvas &canvas = *Canvas();
    TWinControl *parent = Parent();
    const TColor parentColour =
        parent && (qobject_cast<TCustomForm *>(parent) || qobject_cast<TPanel *>(parent) ||
                   qobject_cast<TKvxTabSheet *>(parent))
            ? parent->Color()
            : clSilver;
    if (TabIndex() < 0) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(parentColour);
        canvas.FillRect(ClientRect());
        return;
    }
    // The outer colour follows the parent. A difference found here replaces FMisterColor and
    // rebuilds the face before any of it is drawn, so a change of the parent's colour needs no
    // notification.
    if (FMisterColor != parentColour) {
        SetColor(parentColour);
        FMisterColor = parentColour;
        CreateFace();
    }
    ApplyTabWidth();
    const QRect client = ClientRect();
    const int baseline = DisplayRect().top() - 4;
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(FMisterColor);
    canvas.FillRect(client);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(QRect(0, 0, client.width(), baseline));
    canvas.Brush()->SetColor(FMiddleColor);
    canvas.FillRect(QRect(0, baseline, client.width(), client.height() - baseline));
    const int faceHeight = FTabCtlFace->Height();
    // The face's bottom three rows, sampled at its left edge, run across the full width just above
    // the baseline. They carry the tabs' foot through the gaps between tabs, which are painted
    // over them afterwards.
    for (int i = 1; i <= 3; ++i) {
        canvas.Brush()->SetColor(FacePixel(0, faceHeight - i));
        canvas.FillRect(QRect(0, baseline - i, client.width(), 1));
    }
    const int current = TabIndex();
    for (int i = 0; i < TabCount(); ++i) {
        auto *sheet = qobject_cast<TKvxTabSheet *>(PageForTab(i));
        PaintTab(canvas, i, i == current, i == LastFocused, !sheet || sheet->TabEnabled());
    }
}

// A face 90 wide has columns of 30 and slices of 10, so a selected tab takes its left cap from x
// 60, its tile from 70 and its right cap from 80. Selected wins over hot when both are set.
void TKvxTabCtrl32::PaintTabFace(TCanvas &canvas, const QRect &tab, bool selected, bool hot)
{
    const int faceWidth = FTabCtlFace->Width();
    const int faceHeight = FTabCtlFace->Height();
    const int third = faceWidth / 3;
    const int ninth = third / 3;
    if (ninth < 1) {
        // Slices of no width would tile for ever; the tab takes the outer colour instead.
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(FMisterColor);
        canvas.FillRect(tab);
        return;
    }
    const TCanvas *face = FTabCtlFace->Canvas();
    QRect source(0, faceHeight - tab.height(), ninth, tab.height());
    source.translate(selected ? 2 * third : hot ? third : 0, 0);
    canvas.CopyRect(QRect(tab.left(), tab.top(), ninth, tab.height()), face, source);
    source.translate(ninth, 0);
    int x = tab.left() + ninth;
    // For a tab 98 wide and slices of 10, eight tiles cover offsets 10 to 89. The leftover is
    // narrower than a slice, and the right cap, drawn last from 88, covers it and overlaps the
    // last tile.
    for (int remaining = tab.width() - ninth; remaining >= ninth; remaining -= ninth) {
        canvas.CopyRect(QRect(x, tab.top(), ninth, tab.height()), face, source);
        x += ninth;
    }
    source.translate(ninth, 0);
    canvas.CopyRect(QRect(tab.left() + tab.width() - ninth, tab.top(), ninth, tab.height()), face,
                    source);
}

void TKvxTabCtrl32::PaintTabCaption(TCanvas &canvas, int index, bool enabled,
                                    const TColor *fontColour)
{
    const TTabSheet *page = PageForTab(index);
    if (!page)
        return;
    const QRect tab = TabRect(index);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetStyle({});
    // The canvas is shared by all tabs, so its font is kept here and put back at the end. The
    // style is cleared before the copy, so the restored font is a plain one.
    FTmpFont->Assign(canvas.Font());
    canvas.Font()->Assign(FTitleFont.get());
    // Has to follow the Assign, which brings the title font's own colour; a null pointer keeps
    // that colour.
    if (fontColour)
        canvas.Font()->SetColor(*fontColour);
    QRect text = tab;
    // setTop moves only the top edge, so in a tab 34 high the text area starts 4 pixels down and
    // ends at the tab's bottom.
    text.setTop(tab.top() + tab.height() - TabCaptionHeight);
    if (enabled)
        DrawAccelText(canvas, page->Caption(), text, TabCaptionFormat, FShortcutColor);
    else
        DrawColoredText(canvas, text, page->Caption(), TabCaptionFormat, clBtnShadow);
    canvas.Font()->Assign(FTmpFont.get());
}

void TKvxTabCtrl32::PaintTab(TCanvas &canvas, int index, bool selected, bool hot, bool enabled)
{
    if (!HasFace())
        return;
    PaintTabFace(canvas, TabRect(index), selected, hot);
    PaintTabCaption(canvas, index, enabled, nullptr);
}

void TKvxTabCtrl32::InvalidateTab(int index)
{
    // Accepts -1, the value for no hot tab, so callers can pass LastFocused without a check.
    if (index >= 0 && index < TabCount())
        InvalidateRect(TabRect(index));
}

void TKvxTabCtrl32::MouseMove(TShiftState shift, int x, int y)
{
    if (Enabled()) {
        for (int i = 0; i < TabCount(); ++i) {
            if (!TabRect(i).contains(x, y) || i == LastFocused)
                continue;
            // The old hot tab is invalidated before its index is overwritten, otherwise it would
            // stay drawn as lit. Moving to a spot outside the tabs changes nothing here; the light
            // goes out on CM_MOUSELEAVE.
            InvalidateTab(LastFocused);
            LastFocused = i;
            InvalidateTab(i);
            break;
        }
    }
    TPageControl::MouseMove(shift, x, y);
}

void TKvxTabCtrl32::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // In translation mode the right button belongs to the editor, and the press does not reach the
    // toolkit's handler.
    if (TranslationMode && button == mbRight) {
        KvxHooks::OpenTranslationEditor(ActivePage());
        return;
    }
    TPageControl::MouseDown(button, shift, x, y);
}

void TKvxTabCtrl32::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbRight && !FIsMenuTab) {
        const TColor chosen = KvxHooks::ChooseControlColor(FMisterColor);
        if (chosen != FMisterColor) {
            SetMisterColor(chosen);
            FMiddleColor = LightenColor(FMisterColor, 20);
        }
    }
    TPageControl::MouseUp(button, shift, x, y);
}

void TKvxTabCtrl32::Dispatch(TMessage &message)
{
    // The control's own handling is passed to FMarks as a callback. On a size message the metrics
    // and tab width are brought up to date before the toolkit handles it; a hidden control or one
    // with a zero side is skipped.
    FMarks.Dispatch(message, [this](TMessage &m) {
        if (m.Msg == WM_SIZE && Showing() && Width() != 0 && Height() != 0) {
            UpdateTabMetrics();
            if (HasFace())
                ApplyTabWidth();
        }
        TPageControl::Dispatch(m);
    });
}

void TKvxTabCtrl32::WndProc(TMessage &message)
{
    if (message.Msg == CM_MOUSELEAVE) {
        // Must come before the reset, since InvalidateTab does nothing for -1.
        InvalidateTab(LastFocused);
        LastFocused = -1;
    }
    TPageControl::WndProc(message);
}

void TKvxTabCtrl32::PageInserted(TTabSheet *page)
{
    if (PageCount() > 0 && HasFace()) {
        UpdateTabMetrics();
        ApplyTabWidth();
    }
    const auto state = ComponentState();
    // A page added by hand in the designer becomes the current one. While a form loads this is
    // skipped, so streaming does not move the selection or the focus.
    if ((state & csDesigning) && !(state & csLoading)) {
        SetActivePage(page);
        if (CanFocus())
            SetFocus();
    }
}

void TKvxTabCtrl32::PageRemoved(TTabSheet *page)
{
    Q_UNUSED(page);
    if (HasFace())
        ApplyTabWidth();
    // At run time only the widths are shared out again; choosing the first page as the new current
    // one is done in the designer alone.
    if (!(ComponentState() & csDesigning))
        return;
    UpdateTabMetrics();
    if (PageCount() > 0)
        SetActivePage(Pages(0));
}

void TKvxTabCtrl32::ActivePageChanged()
{
    AddWiz();
}

void TKvxTabCtrl32::AddWiz()
{
    // Nothing is recorded while the control loads or is destroyed, since page changes then are not
    // a user's choice. FaraAddWiz turns recording off for this control.
    if (FaraAddWiz || (ComponentState() & (csLoading | csDestroying)) || !ScriptRecorderOn)
        return;
    if (KvxTitledFormWaiting(Owner()))
        return;
    if (RecorderFormName(this).isEmpty())
        return;
    const QString caption = RecorderCaption(ActivePage() ? ActivePage()->Caption() : Hint());
    // Each literal closes one quoted argument and opens the next. For a control named Tabs1, page
    // 2 and caption Orders, the line ends in Tabs1', '2', 'Orders'); //ActivePageIndex.
    RecorderAddLine(RecorderExecuteFormLine(this) + Name() + QStringLiteral("', '") +
                    QString::number(ActivePageIndex()) + QStringLiteral("', '") +
                    RecorderQuoted(caption) + QStringLiteral("'); //ActivePageIndex"));
}

QString TKvxTabCtrl32::ActiveCaption() const
{
    return ActivePage() ? ActivePage()->Caption() : QString();
}

void TKvxTabCtrl32::SetActiveCaption(const QString &value)
{
    if (ActivePage())
        ActivePage()->SetCaption(value);
}

void TKvxTabCtrl32::SetTabWSize(int value)
{
    if (value == FTabWSize)
        return;
    FTabWSize = value;
    UpdateTabMetrics();
    Invalidate();
}

void TKvxTabCtrl32::SetTabHSize(int value)
{
    if (value == FTabHSize)
        return;
    // Zero goes back to the automatic height; other values pass through the lower limit in
    // UpdateTabMetrics.
    FTabHSize = value;
    UpdateTabMetrics();
    Invalidate();
}

void TKvxTabCtrl32::SetCustomTabWidth(int value)
{
    if (value == FCustomTabWidth)
        return;
    // Takes effect on a menu tab only, and only when positive; elsewhere ApplyTabWidth goes on
    // dividing the control's width.
    FCustomTabWidth = value;
    UpdateTabMetrics();
    Invalidate();
}

void TKvxTabCtrl32::SetTitleFont(TFont *value)
{
    if (value)
        FTitleFont->Assign(value);
    Invalidate();
}

void TKvxTabCtrl32::SetShortcutColor(TColor value)
{
    if (value == FShortcutColor)
        return;
    FShortcutColor = value;
    Invalidate();
}

void TKvxTabCtrl32::SetMisterColor(TColor value)
{
    if (value == FMisterColor)
        return;
    FMisterColor = value;
    // The order counts: the face is filled with the new colour first, because the metrics read
    // their height and possibly the sheet colour from it.
    CreateFace();
    UpdateTabMetrics();
    Invalidate();
}

void TKvxTabCtrl32::SetMiddleColor(TColor value)
{
    if (value == FMiddleColor)
        return;
    FMiddleColor = value;
    // Zero stands for an outer colour not yet set, so one is derived before CreateFace fills the
    // outer region with it.
    if (FMisterColor == 0)
        FMisterColor = DarkenColor(Color(), 10);
    CreateFace();
    UpdateTabMetrics();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TKvxTabSheet

TKvxTabSheet::TKvxTabSheet(TComponent *owner)
    : TTabSheet(owner)
    , FDrop(this)
{}

void TKvxTabSheet::SetTabEnabled(bool value)
{
    if (value == FTabEnabled)
        return;
    FTabEnabled = value;
    // A sheet may have no page control yet. Disabling the current page's tab leaves that page
    // current; CanShowTab is consulted only when a tab is to be shown.
    if (PageControl())
        PageControl()->Invalidate();
}

void TKvxTabSheet::Paint()
{
    auto *control = qobject_cast<TKvxTabCtrl32 *>(PageControl());
    if (!control || control->IsMenuTab()) {
        TTabSheet::Paint();
        return;
    }
    const TColor middle = control->MiddleColor();
    // The page always takes the control's inner colour here, whatever colour it was given, so that
    // it merges with the margin around it.
    if (Color() != middle)
        SetColor(middle);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(middle);
    Canvas()->FillRect(ClientRect());
    // Calls past TTabSheet on purpose of order: the background is already filled above, and only
    // the general control painting is still wanted.
    TCustomControl::Paint();
}

void TKvxTabSheet::DblClick()
{
    FDrop.DblClick();
    TTabSheet::DblClick();
}

void TKvxTabSheet::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The toolkit's handler travels as a callback that captures the arguments by reference, so it
    // is valid only during this call and must not be stored.
    FDrop.MouseDown(button, shift, x, y, [&] { TTabSheet::MouseDown(button, shift, x, y); });
}

void TKvxTabSheet::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FDrop.MouseUp([&] { TTabSheet::MouseUp(button, shift, x, y); });
}

void TKvxTabSheet::WndProc(TMessage &message)
{
    // The page raises no OnMouseMove: a move only stretches an open selection.
    if (message.Msg == WM_MOUSEMOVE) {
        const QPoint at = SmallPointToPoint(message.LParam);
        FDrop.MouseMove(at.x(), at.y());
        return;
    }
    TTabSheet::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
// TKvxMenuTabCtrl32

TKvxMenuTabCtrl32::TKvxMenuTabCtrl32(TComponent *owner)
    : TKvxTabCtrl32(owner, true)
{
    // The base constructor left the face empty, and SetTipTab builds it. With no main window
    // found, the bar paints as the toolkit's control until something calls CreateFace.
    if (auto *main = KvxMainWindowOf(owner))
        SetTipTab(main->Kind());
    SetAlign(alTop);
}

void TKvxMenuTabCtrl32::SetTipTab(int value)
{
    // There is no early return for an equal value: FTipTab starts at 0, so kind 0 would otherwise
    // never get its face built.
    FTipTab = value;
    CreateFace();
    Invalidate();
}

void TKvxMenuTabCtrl32::RecolourFace(bool refresh)
{
    // The bar keeps the shades of its picture; its theme colours enter through CreateFace instead.
    Q_UNUSED(refresh);
}

void TKvxMenuTabCtrl32::CreateFace()
{
    const TDesignObj *theme = Theme(FTipTab);
    // LoadFace is tested before the theme, so a kind without a theme still loads a picture but
    // leaves it unfilled, and Paint then falls back to the toolkit.
    if (!LoadFace(FTipTab != 0 ? faceMenuTabCtrlL : faceMenuTabCtrl) || !HasFace() || !theme)
        return;
    PaintFaceRegions(theme->StartTabInactivColor, theme->StartTabColor);
}

void TKvxMenuTabCtrl32::Paint()
{
    const TDesignObj *theme = Theme(FTipTab);
    if (!HasFace() || !theme || TabIndex() < 0) {
        // Goes straight to the toolkit, because the base class's Paint would apply the parent's
        // colour and rebuild the face.
        TPageControl::Paint();
        return;
    }
    TCanvas &canvas = *Canvas();
    const QRect client = ClientRect();
    const int h = TabHeight();
    const int faceHeight = FTabCtlFace->Height();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(theme->StartTabInactivColor);
    canvas.FillRect(QRect(0, 0, client.width(), h + 2));
    // The baseline is row h + 2. With a tab height of 50, the face's last three rows land on rows
    // 51, 50 and 49, from the bottom up.
    for (int i = 0; i <= 3; ++i) {
        // Row faceHeight - 0 lies below the face: nothing to copy from there.
        const TColor line = FacePixel(0, faceHeight - i);
        if (line == clNone)
            continue;
        canvas.Brush()->SetColor(line);
        canvas.FillRect(QRect(0, h + 2 - i, client.width(), 1));
    }
    canvas.Brush()->SetColor(FacePixel(TabFaceInnerX, TabFaceInnerY));
    canvas.FillRect(QRect(0, h + 2, client.width(), client.height() - h - 2));
    canvas.Brush()->SetColor(LightenColor(theme->StartTabInactivColor, 20));
    canvas.FillRect(QRect(0, 0, client.width(), 1));
    canvas.Brush()->SetStyle(bsClear);
    const int current = TabIndex();
    for (int i = 0; i < TabCount(); ++i) {
        auto *sheet = qobject_cast<TKvxTabSheet *>(PageForTab(i));
        PaintTab(canvas, i, i == current, i == LastFocused, !sheet || sheet->TabEnabled());
    }
}

void TKvxMenuTabCtrl32::PaintTab(TCanvas &canvas, int index, bool selected, bool hot, bool enabled)
{
    const TDesignObj *theme = Theme(FTipTab);
    if (!HasFace() || !theme)
        return;
    PaintTabFace(canvas, TabRect(index), selected, hot);
    // The theme's colour replaces the title font's own for an enabled tab; a disabled one is drawn
    // in the shadow colour.
    const TColor colour = selected ? theme->TabFontColor : theme->TabInactivFontColor;
    PaintTabCaption(canvas, index, enabled, &colour);
}

void RegisterKvxTabCtrl32Classes()
{
    // The toolkit's classes are registered first, on each call; only the three classes below are
    // guarded by the once flag.
    RegisterToolkitClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxTabCtrl32>();
        RegisterClass<TKvxTabSheet>();
        RegisterClass<TKvxMenuTabCtrl32>();
    });
}
