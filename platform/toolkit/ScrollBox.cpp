#include "platform/toolkit/ScrollBox.h"

#include "platform/toolkit/Application.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

QScrollBar *CreateMessageScrollBar(TWinControl *control, Qt::Orientation orientation,
                                   const bool &syncing)
{
    auto *bar = new QScrollBar(orientation, control->Handle());
    const unsigned msg = orientation == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    QObject::connect(bar, &QScrollBar::valueChanged, control, [control, msg, &syncing](int value) {
        if (syncing)
            return;
        ExceptionBoundary(control,
                          [&] { control->Perform(msg, MakeLParam(SB_THUMBPOSITION, value)); });
    });
    return bar;
}

std::optional<int> ScrollRequestTarget(unsigned code, int current, int line, int page, int pos,
                                       int last)
{
    switch (code) {
    case SB_LINEUP:
        return current - line;
    case SB_LINEDOWN:
        return current + line;
    case SB_PAGEUP:
        return current - page;
    case SB_PAGEDOWN:
        return current + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return pos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return last;
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// TControlScrollBar

TControlScrollBar::TControlScrollBar(TScrollingWinControl *control, TScrollBarKind kind)
    : FControl(control)
    , FKind(kind)
{}

int TControlScrollBar::ClientExtent() const
{
    const QRect client = FControl->ClientRect();
    return FKind == sbHorizontal ? client.width() : client.height();
}

int TControlScrollBar::MaxPosition() const
{
    return IsScrollBarVisible() ? std::max(0, FRange - ClientExtent()) : 0;
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    return FVisible && FRange > ClientExtent();
}

void TControlScrollBar::SetPosition(int value)
{
    const int position = std::clamp(value, 0, MaxPosition());
    const int delta = position - FPosition;
    if (delta == 0)
        return;
    FPosition = position;
    if (FKind == sbHorizontal)
        FControl->ScrollBy(-delta, 0);
    else
        FControl->ScrollBy(0, -delta);
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetRange(int value)
{
    FRange = std::max(0, value);
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value)
{
    FVisible = value;
    FControl->UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(TComponent *owner)
    : TCustomControl(owner)
    , FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal))
    , FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical))
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool value)
{
    FAutoScroll = value;
    UpdateScrollBars();
}

int TScrollingWinControl::BarExtent() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TScrollingWinControl::CalcAutoRange()
{
    if (!FAutoScroll)
        return;
    // The children's extent measured from the unscrolled origin.
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl *child = Controls(i);
        if (!child->Visible() || child->Align() != alNone)
            continue;
        right = std::max(right, RectRight(child->BoundsRect()) + FHorzScrollBar->FPosition);
        bottom = std::max(bottom, RectBottom(child->BoundsRect()) + FVertScrollBar->FPosition);
    }
    FHorzScrollBar->FRange = right;
    FVertScrollBar->FRange = bottom;
}

void TScrollingWinControl::UpdateScrollBars()
{
    if (FScrolling || (ComponentState() & csDestroying))
        return;
    FScrolling = true;
    CalcAutoRange();
    // A bar takes room from the other direction, so settle the inset twice.
    const int border = BorderWidth();
    for (int pass = 0; pass < 2; ++pass) {
        const int right = FVertScrollBar->IsScrollBarVisible() ? BarExtent() : 0;
        const int bottom = FHorzScrollBar->IsScrollBarVisible() ? BarExtent() : 0;
        SetClientInset(QMargins(border, border, border + right, border + bottom));
    }
    FScrolling = false;
    // A bar that shows less now scrolls back within its new limit.
    for (TControlScrollBar *bar : {FHorzScrollBar.get(), FVertScrollBar.get()})
        bar->SetPosition(bar->FPosition);
    PlaceQtBars();
}

void TScrollingWinControl::PlaceQtBars()
{
    if (!FQtHorz || !FQtVert)
        return;
    FSyncing = true;
    const QRect client = ClientRect();
    const int origin = BorderWidth();
    for (TControlScrollBar *bar : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
        QScrollBar *qt = bar->FKind == sbHorizontal ? FQtHorz.data() : FQtVert.data();
        const bool shown = bar->IsScrollBarVisible();
        if (bar->FKind == sbHorizontal)
            qt->setGeometry(origin, origin + client.height(), client.width(), BarExtent());
        else
            qt->setGeometry(origin + client.width(), origin, BarExtent(), client.height());
        qt->setRange(0, bar->MaxPosition());
        qt->setPageStep(std::max(1, bar->ClientExtent()));
        qt->setSingleStep(bar->FIncrement);
        qt->setValue(bar->FPosition);
        qt->setVisible(shown);
    }
    FSyncing = false;
}

void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    const bool wasScrolling = FScrolling;
    FScrolling = true;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *child = Controls(i);
        if (child->Align() == alNone)
            child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(),
                             child->Height());
    }
    EnableAlign();
    FScrolling = wasScrolling;
    Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl *control)
{
    if (!control || !ContainsControl(control))
        return;
    UpdateScrollBars();
    // The control's rectangle in this control's client coordinates.
    const QPoint topLeft = control->ClientToParent(QPoint(0, 0), this);
    const QRect rect(topLeft, control->BoundsRect().size());
    const QRect client = ClientRect();
    const auto distance = [](int start, int end, int extent) {
        if (end > extent)
            return std::min(start, end - extent);
        return start < 0 ? start : 0;
    };
    const int dx = distance(rect.left(), RectRight(rect), client.width());
    const int dy = distance(rect.top(), RectBottom(rect), client.height());
    FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + dx);
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition + dy);
}

void TScrollingWinControl::Scroll(TControlScrollBar *bar, unsigned code, int pos)
{
    const int page = std::max(1, bar->ClientExtent() * 9 / 10);
    if (const auto target =
            ScrollRequestTarget(code, bar->FPosition, bar->FIncrement, page, pos, bar->FRange))
        bar->SetPosition(*target);
}

void TScrollingWinControl::WndProc(TMessage &message)
{
    if (message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) {
        TControlScrollBar *bar =
            message.Msg == WM_HSCROLL ? FHorzScrollBar.get() : FVertScrollBar.get();
        Scroll(bar, LoWord(message.WParam), static_cast<std::int16_t>(HiWord(message.WParam)));
        message.Result = 0;
        return;
    }
    TCustomControl::WndProc(message);
}

void TScrollingWinControl::ControlChanged(TControl *control)
{
    TCustomControl::ControlChanged(control);
    UpdateScrollBars();
}

void TScrollingWinControl::CreateWnd()
{
    TCustomControl::CreateWnd();
    FQtHorz = CreateMessageScrollBar(this, Qt::Horizontal, FSyncing);
    FQtVert = CreateMessageScrollBar(this, Qt::Vertical, FSyncing);
    PlaceQtBars();
}

void TScrollingWinControl::Resize()
{
    UpdateScrollBars();
    TCustomControl::Resize();
}

bool TScrollingWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    TControlScrollBar *bar = shift & ssShift ? FHorzScrollBar.get() : FVertScrollBar.get();
    if (!bar->IsScrollBarVisible())
        return false;
    bar->SetPosition(bar->FPosition - wheelDelta / 120 * 3 * bar->FIncrement);
    return true;
}

void TScrollingWinControl::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    TCustomControl::Paint();
}

// ---------------------------------------------------------------------------------------------
// TScrollBox

TScrollBox::TScrollBox(TComponent *owner)
    : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TFormBorderStyle value)
{
    FBorderStyle = value == bsSingle ? bsSingle : bsNone;
    UpdateScrollBars();
    Invalidate();
}

void TScrollBox::WndProc(TMessage &message)
{
    if (message.Msg == WM_NCPAINT && WindowCanvas()) {
        TCanvas &canvas = *WindowCanvas();
        const QRect whole(0, 0, Width(), Height());
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clBtnFace);
        canvas.FillRect(whole);
        if (FBorderStyle == bsSingle)
            canvas.DrawEdge(whole, EDGE_SUNKEN, BF_RECT);
        message.Result = 0;
        return;
    }
    TScrollingWinControl::WndProc(message);
}
