/*
 * Drags forms, paints see-through panels, draws the designer's rubber band and folds a toolbar,
 * each in its own group of methods. The drag runs from press through moves to release, on flags
 * that a cancelled mouse mode also clears. The see-through panel keeps a captured picture that
 * moving, resizing or hiding discards and the next erase rebuilds. On a main window that picture
 * comes from the gradient bands computed first below. The designable container hands its messages
 * and mouse events to two helper members before, or instead of, the toolkit's handling.
 */
#include "framework/controls/KvxPanels.h"

#include "framework/base/KvxHooks.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"

#include <algorithm>
#include <cmath>

// Walks the rows once, adding a fractional step to each channel and closing a band when the
// truncated colour differs from the band's. Red 0 to 2 over rows 0 to 4 steps by 0.5 and gives
// rows 0 to 3 in red 0 and row 3 in red 1; the end colour itself gets no row.
std::vector<TKvxGradientBand> MainWindowGradientBands(TColor start, TColor end, int top, int bottom)
{
    std::vector<TKvxGradientBand> bands;
    if (bottom <= top)
        return bands;
    // Symbolic system colours have no channels to read, so both ends are resolved to RGB first.
    start = ColorToRGB(start);
    end = ColorToRGB(end);
    const double rows = bottom - top;
    const double steps[3] = {(GetRValue(end) - GetRValue(start)) / rows,
                             (GetGValue(end) - GetGValue(start)) / rows,
                             (GetBValue(end) - GetBValue(start)) / rows};
    double channels[3] = {double(GetRValue(start)), double(GetGValue(start)),
                          double(GetBValue(start))};
    TColor band = start;
    TColor running = start;
    int bandTop = top;
    for (int r = top + 1; r <= bottom; ++r) {
        // The test comes before the step, so it sees the colour computed for the previous row.
        // This is what opens a band one row late; stepping first would shift the bands against
        // those of the main window.
        if (running != band) {
            bands.push_back({bandTop, r, band});
            band = running;
            bandTop = r;
        }
        for (int c = 0; c < 3; ++c)
            channels[c] += steps[c];
        running = RGB(int(std::trunc(channels[0])), int(std::trunc(channels[1])),
                      int(std::trunc(channels[2])));
    }
    // The last band is empty when the colour changed at the last row: it paints nothing.
    if (bandTop < bottom)
        bands.push_back({bandTop, bottom, band});
    return bands;
}

// ---------------------------------------------------------------------------------------------
// TKvxMovePanel

TKvxMovePanel::TKvxMovePanel(TComponent *owner)
    : TPanel(owner)
{
    // A second press is a press: only the title strip hears double clicks.
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
}

// The owner wins over the form: a panel owned by another windowed control drags that control, and
// one without such an owner drags the form it lies on.
TWinControl *TKvxMovePanel::MovedControl()
{
    if (auto *owner = qobject_cast<TWinControl *>(Owner()))
        return owner;
    return GetParentForm(this);
}

void TKvxMovePanel::WndProc(TMessage &message)
{
    TPanel::WndProc(message);
    // For WM_SETCURSOR the high word of LParam is the mouse message that caused it and WParam
    // names the window under the mouse. Capture is taken only for a left press on this panel
    // itself, not on a child, so that the drag still gets its moves when the mouse runs off the
    // panel.
    if (message.Msg == WM_SETCURSOR && !(ComponentState() & csDesigning) &&
        HiWord(message.LParam) == WM_LBUTTONDOWN && ObjectFromId(message.WParam) == this) {
        SetMouseCapture(true);
    } else if (message.Msg == WM_CANCELMODE) {
        // The mouse went elsewhere: the drag is over.
        FDown = false;
        FMoved = false;
    }
}

void TKvxMovePanel::MouseDown(TMouseButton, TShiftState, int x, int y)
{
    // The press is the panel's own: no OnMouseDown.
    FMoved = false;
    // In touch mode a press never starts a drag, so neither the moving nor the snapping below
    // takes place.
    FDown = !TouchMode;
    FOrig = QPoint(x, y);
    // The form's left edge at the press is kept for the release, which compares against it to find
    // whether and in which direction the form travelled.
    if (TCustomForm *form = GetParentForm(this))
        FStartMoving = form->Left();
}

void TKvxMovePanel::MouseMove(TShiftState shift, int x, int y)
{
    TPanel::MouseMove(shift, x, y);
    // Set by moves without a button too, which is why the press resets it and the release tests it
    // together with FDown.
    FMoved = true;
    if (!FDown)
        return;
    FMoveToTheLeft = FOrig.x() >= x;
    if (TWinControl *target = MovedControl()) {
        // The coordinates are relative to the panel, which travels with its target, so the
        // difference to the press point is just the latest step. Pressed at x 10 and now at 14,
        // the target goes 4 to the right and the mouse is over 10 again; FOrig must therefore stay
        // unchanged during the drag.
        target->SetLeft(target->Left() + x - FOrig.x());
        target->SetTop(target->Top() + y - FOrig.y());
    }
}

void TKvxMovePanel::MouseUp(TMouseButton, TShiftState, int, int)
{
    TCustomForm *form = GetParentForm(this);
    // Snapping needs a real sideways move: a click, or a drag that ends at the same left edge,
    // leaves the form where it is.
    if (AutoArange && FDown && FMoved && form && form->Left() != FStartMoving) {
        if (const std::optional<QRect> area = KvxHooks::TreeMenuRect(form->Owner())) {
            // Only a move of more than 10 pixels to the left goes to the left edge. From 500, a
            // release at 480 snaps left, while 495 or 520 snaps right. This replaces the direction
            // noted by the last mouse move.
            FMoveToTheLeft = FStartMoving - form->Left() > 10;
            const int left = FMoveToTheLeft ? area->left() : RectRight(*area) - form->Width();
            form->SetTop(MinY);
            if (MaxY > MinY)
                form->SetHeight(MaxY - MinY);
            form->SetLeft(left);
        }
    }
    FDown = false;
    FMoved = false;
}

TKvxTitleMovePanel::TKvxTitleMovePanel(TComponent *owner)
    : TKvxMovePanel(owner)
{
    // The base constructor has already removed the style, so it is added back here.
    SetControlStyle(ControlStyle() | csDoubleClicks);
}

// ---------------------------------------------------------------------------------------------
// TKvxTransparentPanel

TKvxTransparentPanel::TKvxTransparentPanel(TComponent *owner)
    : TCustomPanel(owner)
{
    // The panel shows no caption of its own (neither its name).
    SetControlStyle(ControlStyle() & ~TControlStyle(csSetCaption));
    SetCaption(QString());
}

TKvxTransparentPanel::~TKvxTransparentPanel() = default;

void TKvxTransparentPanel::SetBlendColor(TColor value)
{
    // The tint is laid on at paint time and is not part of the captured picture, so a repaint is
    // enough and the capture stays valid.
    FBlendColor = value;
    Invalidate();
}

void TKvxTransparentPanel::SetBlendAlpha(int value)
{
    FBlendAlpha = std::clamp(value, 0, 255);
    Invalidate();
}

TCustomForm *TKvxTransparentPanel::MainWindowParent() const
{
    // Null also when the parent is a main window but no TCustomForm.
    return KvxMainWindowOf(Parent()) ? qobject_cast<TCustomForm *>(Parent()) : nullptr;
}

void TKvxTransparentPanel::ClearBackground()
{
    FBackground.reset();
}

// Replaces the background and the flags that say how to paint it. An ordinary parent is drawn into
// a picture and the panel's rectangle cut out; for a main window the gradient is computed instead,
// without asking the parent to draw. The new picture is stored only once it is complete.
void TKvxTransparentPanel::CaptureBackground()
{
    TWinControl *parent = Parent();
    if (!parent)
        return;
    const int w = ClientWidth(), h = ClientHeight();
    auto picture = std::make_unique<TBitmap>(w, h);
    IKvxMainWindow *main = KvxMainWindowOf(parent);
    if (!main) {
        FUniColor = false;
        FMainWndParent = false;
        // What the parent shows beneath the panel, drawn by the toolkit without the panel.
        TBitmap whole;
        parent->CaptureTo(whole, this);
        // Left and Top count from the parent's client area, while the captured picture begins
        // further out by the inset. A panel at (10, 20) with an inset of (2, 2) is cut out from
        // (12, 22).
        const QPoint inset(parent->ClientInset().left(), parent->ClientInset().top());
        picture->AssignImage(whole.Image().copy(QRect(QPoint(Left(), Top()) + inset, QSize(w, h))));
        FBackground = std::move(picture);
        return;
    }
    FMainWndParent = true;
    FKind = main->Kind();
    const TDesignObj *design = DesignObjects[std::size_t(FKind)];
    // A kind without a design object uses the parent's colour at both ends, which makes it a solid
    // fill. The colours are also kept for SetBounds, which compares them with the theme's to
    // notice a change.
    FStartColor = design ? design->StartBkColor : parent->Color();
    FEndColor = design ? design->EndBkColor : parent->Color();
    FUniColor = FStartColor == FEndColor;
    TCanvas &canvas = *picture->Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    if (FUniColor) {
        canvas.Brush()->SetColor(FStartColor);
        canvas.FillRect(QRect(0, 0, w, h));
    } else {
        const QRect client = parent->ClientRect();
        for (const TKvxGradientBand &band :
             MainWindowGradientBands(FStartColor, FEndColor, client.top(), RectBottom(client))) {
            // Bands are in the parent's rows and are shifted into the panel's. With the panel at
            // 50, a band from 30 to 50 ends at 0 and is skipped, and one from 40 to 60 is cut to
            // rows 0 to 10.
            const int bottom = band.Bottom - Top();
            if (bottom <= 0)
                continue;
            canvas.Brush()->SetColor(band.Color);
            canvas.FillRect(Rect(0, std::max(0, band.Top - Top()), w, bottom));
        }
    }
    FBackground = std::move(picture);
    // The glass buttons on the panel rebuild their faces over the new background.
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto *glass = qobject_cast<TKvxGlassButton *>(Controls(i)))
            glass->ForceRedraw = true;
    }
}

// Both flags are cleared so that the erase draws this picture rather than a solid theme colour.
// The picture lasts until the next move, resize, child notification or hiding, which discard it
// like a captured one.
void TKvxTransparentPanel::AssignBackground(const QImage &picture)
{
    auto background = std::make_unique<TBitmap>();
    background->AssignImage(picture);
    FUniColor = false;
    FMainWndParent = false;
    FBackground = std::move(background);
}

// Needs a background: the caller checks for one first. The tint goes onto a copy, as tinting the
// stored picture would darken it further with each call.
QImage TKvxTransparentPanel::Tinted() const
{
    TBitmap copy;
    copy.AssignImage(FBackground->Image());
    TBitmap tint(copy.Width(), copy.Height());
    tint.Canvas()->Brush()->SetColor(FBlendColor);
    tint.Canvas()->FillRect(QRect(0, 0, tint.Width(), tint.Height()));
    copy.Canvas()->Draw(0, 0, &tint, FBlendAlpha);
    return copy.Image();
}

TColor TKvxTransparentPanel::GetColor(int x, int y)
{
    // Captures on demand; without a parent the capture leaves nothing and the answer is clNone.
    if (!FBackground)
        CaptureBackground();
    if (!FBackground || !FBackground->Image().rect().contains(x, y))
        return clNone;
    return QColorToColor(Tinted().pixelColor(x, y));
}

void TKvxTransparentPanel::SetBounds(int left, int top, int width, int height)
{
    const TDesignObj *design = MainWindowParent() ? DesignObjects[std::size_t(FKind)] : nullptr;
    const bool themeChanged =
        design && (design->StartBkColor != FStartColor || design->EndBkColor != FEndColor);
    // After a theme change the panel is hidden while it moves, so that the parent repaints its own
    // area before the panel shows again over a fresh background. The colours compared are those of
    // the last capture.
    if (Visible() && HandleAllocated() && MainWindowParent() && !Designing() && themeChanged) {
        ClearBackground();
        Hide();
        TCustomPanel::SetBounds(left, top, width, height);
        Parent()->Update();
        Show();
        return;
    }
    TCustomPanel::SetBounds(left, top, width, height);
}

void TKvxTransparentPanel::Paint()
{
    // At run time the look comes wholly from the background erase; painting here as well would
    // cover it.
    if (Designing())
        TCustomPanel::Paint();
}

void TKvxTransparentPanel::VisibleChanged()
{
    TCustomPanel::VisibleChanged();
    // What lies behind may change while the panel is away: it is captured anew when shown.
    if (!Visible())
        ClearBackground();
}

void TKvxTransparentPanel::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND: {
        TCanvas *canvas = PaintCanvas();
        if (Designing() || !canvas)
            break;
        // First paint, or the first one after the background was dropped.
        if (!FBackground)
            CaptureBackground();
        const QRect client(0, 0, Width(), Height());
        if (FMainWndParent && FUniColor) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(FStartColor);
            canvas->FillRect(client);
        } else if (FBackground) {
            canvas->Draw(0, 0, FBackground.get());
            TBitmap tint(client.width(), client.height());
            tint.Canvas()->Brush()->SetColor(FBlendColor);
            tint.Canvas()->FillRect(client);
            canvas->Draw(0, 0, &tint, FBlendAlpha);
        }
        // A result of 1 reports the background as erased, and returning here keeps the inherited
        // erase from filling over it.
        message.Result = 1;
        return;
    }
    case WM_MOVE:
    // A new size needs a picture of the new size: the toolkit moves (WM_MOVE) only when the
    // place changes.
    case WM_SIZE:
    case WM_PARENTNOTIFY:
        // The inherited handling comes first, so that the capture below works with the new place
        // and size.
        TCustomPanel::WndProc(message);
        ClearBackground();
        // Recaptured at once where the parent can be drawn, else at the next paint.
        if (Parent() && Parent()->HandleAllocated())
            CaptureBackground();
        return;
    default:
        break;
    }
    TCustomPanel::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
// TKvxResizePanels

TKvxResizePanels::TKvxResizePanels(TWinControl *parent, int left, int top)
    : Left(left)
    , Top(top)
    , LastLeft(left)
    , LastTop(top)
{
    for (QPointer<TPanel> *line : {&PLeft, &PTop, &PRight, &PBott}) {
        // The lines have no owner, only a parent, so the destructor deletes those the parent has
        // not already taken with it.
        auto *panel = new TPanel(nullptr);
        *line = panel;
        panel->SetParent(parent);
        panel->SetName(parent->Name() + QStringLiteral("RSZ1"));
        panel->SetParentBackground(false);
        panel->SetBevelInner(bvNone);
        panel->SetBevelOuter(bvNone);
        panel->SetBorderStyle(bsNone);
        panel->SetBorderWidth(0);
        panel->SetBounds(left, top, 1, 1);
        panel->SetColor(clRed);
        panel->SetEnabled(false);
        panel->SetVisible(true);
        panel->SetCaption(QString());
        panel->SetTag(DesignMarkTag);
        panel->BringToFront();
    }
}

TKvxResizePanels::~TKvxResizePanels()
{
    // Lines whose container went first went with it; the guarded references are then null.
    for (QPointer<TPanel> *line : {&PLeft, &PTop, &PRight, &PBott})
        delete line->data();
}

// Works for a drag in any direction, by taking the smaller coordinate of each pair as the corner.
// Anchor (10, 10) and mouse (4, 30) give corner (4, 10), width 6 and height 20; the right line
// then stands at x 11 and the bottom line at y 31, one pixel beyond the mouse's row.
void TKvxResizePanels::PaintAt(int x, int y)
{
    Width = std::abs(x - Left);
    Height = std::abs(y - Top);
    LastLeft = x - Left > 0 ? Left : x;
    LastTop = y - Top > 0 ? Top : y;
    if (PLeft)
        PLeft->SetBounds(LastLeft, LastTop, 1, Height + 1);
    if (PTop)
        PTop->SetBounds(LastLeft, LastTop, Width + 1, 1);
    if (PRight)
        PRight->SetBounds(LastLeft + Width + 1, LastTop, 1, Height + 1);
    if (PBott)
        PBott->SetBounds(LastLeft, LastTop + Height + 1, Width + 1, 1);
}

// ---------------------------------------------------------------------------------------------
// TKvxPaintedPanel

TKvxPaintedPanel::TKvxPaintedPanel(TComponent *owner)
    : TPanel(owner)
    , FMarks(this)
    , FDrop(this)
{
    SetParentBackground(false);
}

TKvxPaintedPanel::~TKvxPaintedPanel() = default;

void TKvxPaintedPanel::Loaded()
{
    TPanel::Loaded();
    // Loading may have set the property from the form description after the constructor cleared
    // it, so it is cleared again.
    SetParentBackground(false);
}

void TKvxPaintedPanel::Dispatch(TMessage &message)
{
    // The marks see each message first and get the rest of the handling as a callback, so the code
    // below runs only when they call it.
    FMarks.Dispatch(message, [this](TMessage &m) {
        if (m.Msg == WM_MOUSEMOVE) {
            // The band follows the mouse; the container raises no OnMouseMove.
            const QPoint at = SmallPointToPoint(m.LParam);
            FDrop.MouseMove(at.x(), at.y());
            return;
        }
        TPanel::Dispatch(m);
    });
}

void TKvxPaintedPanel::DblClick()
{
    FDrop.DblClick();
    TPanel::DblClick();
}

void TKvxPaintedPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The inherited press is passed as a callback that refers to this call's parameters, so it
    // must be run before the call returns and not be stored.
    FDrop.MouseDown(button, shift, x, y, [&] { TPanel::MouseDown(button, shift, x, y); });
}

void TKvxPaintedPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FDrop.MouseUp([&] { TPanel::MouseUp(button, shift, x, y); });
}

// ---------------------------------------------------------------------------------------------
// TKvxNetscapeToolbar

namespace {

constexpr int CollapsedHeight = 15;

int ButtonUnit()
{
    // Falls back to 8 pixels while the size table has no positive entry, so the button never gets
    // a zero width.
    return PixelSizes[8] > 0 ? PixelSizes[8] : 8;
}

TBitmap *ToolGlyph(TKvxGlifeKind kind)
{
    if (!GlobalImageSource || !GlobalImageSource->GlifeImg())
        return nullptr;
    return GlobalImageSource->GlifeImg()->GlifeGetImage(kind);
}

} // namespace

TKvxNetscapeToolbar::TKvxNetscapeToolbar(TComponent *owner)
    : TPanel(owner)
    , FButton(std::make_unique<TKvxTouchButton>(nullptr))
    , HHorz(ToolGlyph(glToolOriz))
    , HVert(ToolGlyph(glToolVert))
{
    SetAlign(alTop);
    SetHeight(38);
    SetCaption(QString());
    TKvxTouchButton *button = FButton.get();
    button->SetTag(-999);
    button->SetParent(this);
    button->SetAlign(alLeft);
    button->SetWidth(ButtonUnit());
    // The button is a member of the bar and goes before the rest of it, so capturing this is sound
    // for as long as the button can be clicked.
    button->OnClick = [this](QObject *) { Toggle(); };
    button->SetGlyph(HVert);
    button->SetNumGlyphs(1);
    button->SetCaptionVisible(false);
    button->SetTabStop(false);
    button->SetShowHint(true);
    button->SetHint(QStringLiteral("Ascunde#bara de butoane"));
}

TKvxNetscapeToolbar::~TKvxNetscapeToolbar() = default;

void TKvxNetscapeToolbar::SetHidden(bool value)
{
    if (value != FHidden) {
        // In the designer only the value changes, so the bar stays open and its children can still
        // be edited.
        if (ComponentState() & csDesigning)
            FHidden = value;
        else if (value)
            Collapse();
        else
            Expand();
    }
    if (OnShowHide)
        OnShowHide(this);
}

void TKvxNetscapeToolbar::Toggle()
{
    // The handlers run by SetHidden or by the main form may destroy the bar, so the guard is
    // tested before members are touched again.
    QPointer<TKvxNetscapeToolbar> guard(this);
    SetHidden(!FHidden);
    if (!guard)
        return;
    // The height sent is the same both ways: a bar 38 high reports 23 on folding and again on
    // unfolding, since FFullHeight is kept.
    if (TCustomForm *main = Application->MainForm())
        main->Perform(NetscapeShowHideMessage, FFullHeight - CollapsedHeight, FHidden ? 1 : 0);
    if (guard && OnShowHide)
        OnShowHide(this);
}

void TKvxNetscapeToolbar::ShowOthers(bool visible)
{
    for (int i = 0; i < ControlCount(); ++i) {
        // The fold button is left out, as it must stay visible to open the bar again.
        if (TControl *child = Controls(i); child != FButton.get())
            child->SetVisible(visible);
    }
}

void TKvxNetscapeToolbar::Collapse()
{
    if (FHidden)
        return;
    FButton->SetHint(QStringLiteral("Arata#bara de butoane"));
    FHidden = true;
    FButton->SetGlyph(HHorz);
    FButton->SetNumGlyphs(1);
    // Must be read before the bar shrinks; Expand restores exactly this height.
    FFullHeight = Height();
    // A bottom bar keeps its lower edge: at top 100 and height 38 it goes to top 123 and height
    // 15, still ending at 138.
    if (Align() == alBottom)
        SetBounds(Left(), Top() + FFullHeight - CollapsedHeight, Width(), CollapsedHeight);
    else
        SetHeight(CollapsedHeight);
    FButton->SetWidth(3 * ButtonUnit());
    ShowOthers(false);
}

void TKvxNetscapeToolbar::Expand()
{
    // Besides saving work, this keeps a bar that was never folded from taking the FFullHeight of 0
    // as its height.
    if (!FHidden)
        return;
    FButton->SetHint(QStringLiteral("Ascunde#bara de butoane"));
    FHidden = false;
    FButton->SetTag(-999);
    FButton->SetGlyph(HVert);
    FButton->SetColor(Color());
    FButton->SetNumGlyphs(1);
    // The reverse of the fold: from top 123 the bar goes back up by 23 to 100 before it regains
    // its height.
    if (Align() == alBottom)
        SetTop(Top() - (FFullHeight - CollapsedHeight));
    SetHeight(FFullHeight);
    FButton->SetWidth(ButtonUnit());
    ShowOthers(true);
}

// ---------------------------------------------------------------------------------------------

TPanel *NewBarePanel(TComponent *owner, TWinControl *parent, const QString &name, TAlign align)
{
    auto *panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetAlign(align);
    // Comes after SetName, because naming a toolkit control can also set its caption.
    panel->SetCaption(QString());
    panel->SetBevelOuter(bvNone);
    return panel;
}

// Also covers the paper panel and the scroll box, which are implemented in KvxMiscCtrl.
void KvxPanelsInit()
{
    RegisterClass<TKvxMovePanel>();
    RegisterClass<TKvxTitleMovePanel>();
    RegisterClass<TKvxPaperPanel>();
    RegisterClass<TKvxTransparentPanel>();
    RegisterClass<TKvxPaintedPanel>();
    RegisterClass<TKvxNetscapeToolbar>();
    RegisterClass<TKvxScrollBox>();
}

TWinControl *NewFormCover(TWinControl *form)
{
    // The form owns the cover but is not made its parent here; until it has a parent or an
    // assigned picture, the cover has no background. At 150 of 255 a white pixel behind it shows
    // as a grey of about 105.
    auto *panel = new TKvxTransparentPanel(form);
    panel->SetBlendColor(0);
    panel->SetBlendAlpha(150);
    return panel;
}
