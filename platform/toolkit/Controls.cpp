/*
 * Turns Qt events into window-style messages and gives controls their layout, painting, focus,
 * mouse and keyboard behaviour. THandleFilter passes an event of a control's widget to
 * TWinControl::QtEvent, which performs messages that run through WndProc and Dispatch to the
 * virtual methods and their On... handlers. Windowless controls have no widget: their parent
 * hit-tests them, forwards mouse messages in their coordinates and paints them on its own surface.
 * Mouse capture, a running move or size and the key event being dispatched are file-wide state
 * shared by the controls. Handles are made on first use.
 */
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/PerformedKeys.h"

#include "platform/toolkit/Screen.h"

#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/DragDrop.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------------------
// The handle's event forwarding

// Installed on a control's handle (and on widgets it forwards): turns Qt's events into the
// control's messages, inside the exception boundary.
class THandleFilter : public QObject
{
public:
    explicit THandleFilter(TWinControl *control)
        : FControl(control)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A control being destroyed takes no more events (its handle closes and hides last).
        if (!widget || !FControl || FControl->ComponentState() & csDestroying)
            return false;
        bool consumed = false;
        // Starts true and is cleared after QtEvent has returned, so an exception that the boundary
        // swallowed leaves it true.
        bool raised = true;
        ExceptionBoundary(FControl, [&] {
            consumed = FControl->QtEvent(widget, event);
            raised = false;
        });
        // Input whose handler raised has been dealt with: neither the Qt widget nor a parent
        // may act on it a second time (and report the same error again).
        return consumed || (raised && IsInput(event->type()));
    }

private:
    // Events outside this list, such as Paint or Resize, still go on to the Qt widget when their
    // handler raised.
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
    QPointer<TWinControl> FControl;
};

namespace {

// A press on a caption arms a move of its window; the window system takes the move over only
// when the pointer goes on with the button down, so a click or a double click never starts
// one (a move started by a bare press leaves the next press to the window manager).
struct TPendingMove
{
    QPointer<TWinControl> Target;
    QPoint At;
};
TPendingMove PendingMove;

// The widget made for plain windowed controls: it paints nothing itself.
class TControlWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// Set while a key event from Qt is being dispatched, so that a Perform of a key message from
// inside a handler is not turned into a second Qt event.
int QtKeyDepth = 0;
// The key event a Perform of a key message is delivering now.
const QEvent *PerformedKeyEvent = nullptr;
// The modifiers of that key event: the shift state its handlers see, which the keyboard may
// no longer hold by the time a queued event is handled.
Qt::KeyboardModifiers QtKeyModifiers;

// One capture for the whole program. SetMouseCapture moves it from control to control, and the
// holder gets the mouse messages wherever the pointer is; the pointer clears itself when the
// control is destroyed.
QPointer<TControl> CaptureControl;

// A move or size of a child control run by the toolkit, from a press on a caption or sizing hit
// code until the button is released.
struct TSizeMove
{
    QPointer<TControl> Target;
    LRESULT Hit = HTNOWHERE;
    // In screen coordinates, since the control's own coordinates shift with it while it moves.
    QPoint Start;
    // In the parent's coordinates. New bounds are worked out from here and the whole distance
    // moved, not from the last step, so a step held back by a size constraint leaves no lasting
    // error.
    QRect StartBounds;
};
TSizeMove SizeMove;

// The child a capture leaves out while it paints its parent.
const TControl *PaintingWithout = nullptr;

// The eight sizing codes run without a gap from HTLEFT (10) to HTBOTTOMRIGHT (17), so one range
// test covers the edges and corners.
bool IsSizeMoveHit(LRESULT hit)
{
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT);
}

// The cursor the window system shows over a sizing hit code (none for the others).
std::optional<TCursor> CursorForHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return crSizeWE;
    case HTTOP:
    case HTBOTTOM:
        return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return crSizeNESW;
    default:
        return std::nullopt;
    }
}

// The bounds after the mouse moved by delta from where the move or size began.
QRect SizedBounds(const QRect &start, LRESULT hit, const QPoint &delta)
{
    if (hit == HTCAPTION)
        return start.translated(delta);
    int left = start.left();
    int top = start.top();
    int right = RectRight(start);
    int bottom = RectBottom(start);
    // A corner code moves two edges, so the four tests are independent. An edge stops at the
    // opposite one instead of crossing it: with left 10 and right 110, dragging HTLEFT by 150
    // gives min(160, 110) = 110, a width of nothing, and the right edge stays put.
    if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
        left = std::min(left + delta.x(), right);
    if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
        right = std::max(right + delta.x(), left);
    if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
        top = std::min(top + delta.y(), bottom);
    if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
        bottom = std::max(bottom + delta.y(), top);
    return Rect(left, top, right, bottom);
}

// Offers message for target to the application's message hooks; true when one swallowed it.
bool Hooked(TControl *target, TMessage &message)
{
    return Application->RunMessageHooks(target, message);
}

QHash<const QWidget *, QPointer<TWinControl>> &WidgetControls()
{
    // Never freed: controls that outlive main (the application object's hint window) still
    // remove their handles from it while the process ends.
    static auto *map = new QHash<const QWidget *, QPointer<TWinControl>>;
    return *map;
}

// On a release Qt leaves the button that came up out of buttons, so the left button's own release
// carries no MK_LBUTTON and its handlers see no ssLeft. Which button a message is about comes from
// the message number, through ButtonOfMessage.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

TShiftState ShiftFromKeys(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT)
        shift |= ssShift;
    if (keys & MK_CONTROL)
        shift |= ssCtrl;
    if (keys & MK_LBUTTON)
        shift |= ssLeft;
    if (keys & MK_RBUTTON)
        shift |= ssRight;
    if (keys & MK_MBUTTON)
        shift |= ssMiddle;
    // The MK_ flags have no bit for Alt, so its state is asked of the keyboard at this moment
    // instead of being read from the message.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

unsigned MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    // The messages of the three buttons stand in groups of three (down, up, double click) in the
    // order left, right, middle. A middle release is WM_LBUTTONUP + 3 * 2 = 0x202 + 6 = 0x208,
    // which is WM_MBUTTONUP.
    const int column = button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 0;
    switch (type) {
    case QEvent::MouseButtonPress:
        return WM_LBUTTONDOWN + 3 * column;
    case QEvent::MouseButtonRelease:
        return WM_LBUTTONUP + 3 * column;
    case QEvent::MouseButtonDblClick:
        return WM_LBUTTONDBLCLK + 3 * column;
    default:
        return WM_MOUSEMOVE;
    }
}

TMouseButton ButtonOfMessage(unsigned msg)
{
    if (msg >= WM_MBUTTONDOWN && msg <= WM_MBUTTONDBLCLK)
        return mbMiddle;
    if (msg >= WM_RBUTTONDOWN && msg <= WM_RBUTTONDBLCLK)
        return mbRight;
    return mbLeft;
}

bool IsKeyMessage(unsigned msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SYSKEYDOWN ||
           msg == WM_SYSKEYUP;
}

// Compares addresses and does not look into item, so it also works for a control whose destructor
// is already running. An item that is not in the list leaves the list unchanged.
template<class T>
void EraseValue(std::vector<T *> &list, const TControl *item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// While a Qt key event is dispatched the answer is the state stored with that event; outside one
// it is the keyboard's present state. A handler thus sees Ctrl for Ctrl+S even when Ctrl was let
// go before the queued event was handled.
TShiftState CurrentShift()
{
    if (QtKeyDepth > 0)
        return ShiftStateFrom(QtKeyModifiers);
    return ShiftStateFrom(QGuiApplication::queryKeyboardModifiers());
}

} // namespace

Qt::CursorShape DefaultCursorShape(TCursor cursor)
{
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
    case crVSplit:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
    case crHSplit:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    // Cursor numbers without a case above, custom ones among them, come out as the arrow.
    default:
        return Qt::ArrowCursor;
    }
}

Qt::CursorShape CursorShapeFor(TCursor cursor)
{
    return Screen->Cursors(cursor);
}

TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Maps a Qt key to a virtual key code, or 0 when there is none. With 0, HandleKeyEvent sends no
// key down or key up message, but the text of a press still arrives as WM_CHAR.
WORD VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt's codes for the letters and digits are their upper-case ASCII values, as the virtual key
    // codes are, so they pass through unchanged.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<WORD>(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Qt gives the digits of the keypad the same key codes as the top row and tells them apart
        // by a modifier: Key_5 with KeypadModifier becomes VK_NUMPAD0 + 5, without it '5'.
        if (modifiers & Qt::KeypadModifier)
            return static_cast<WORD>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        return static_cast<WORD>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Asterisk:
        // Off the keypad the asterisk is a shifted character with no code of its own here, so it
        // yields 0 and reaches the control as WM_CHAR alone.
        return (modifiers & Qt::KeypadModifier) ? VK_MULTIPLY : 0;
    // Plus off the keypad and Equal further down both give VK_OEM_PLUS, one key with and without
    // Shift. The way back in QtKeyFromVirtualKey settles on Key_Equal.
    case Qt::Key_Plus:
        return (modifiers & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return (modifiers & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash:
        return (modifiers & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period:
        return (modifiers & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Semicolon:
        return VK_OEM_1;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_QuoteLeft:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// The way back for key messages performed by code. Ranges are computed and the rest is found by
// trying the keys listed below through VirtualKeyFromQt, so the two directions cannot disagree on
// a listed key; a code that matches none gives Key_unknown.
int QtKeyFromVirtualKey(WORD key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return key;
    if (key >= VK_F1 && key <= VK_F1 + 23)
        return Qt::Key_F1 + (key - VK_F1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return Qt::Key_0 + (key - VK_NUMPAD0);
    // The keys are tried without modifiers, so the symbol keys match their main keyboard codes:
    // VK_OEM_MINUS finds Key_Minus, while VK_SUBTRACT finds nothing here.
    for (int qtKey :
         {Qt::Key_Return,    Qt::Key_Escape,  Qt::Key_Tab,   Qt::Key_Backspace, Qt::Key_Space,
          Qt::Key_Delete,    Qt::Key_Insert,  Qt::Key_Home,  Qt::Key_End,       Qt::Key_PageUp,
          Qt::Key_PageDown,  Qt::Key_Left,    Qt::Key_Up,    Qt::Key_Right,     Qt::Key_Down,
          Qt::Key_Shift,     Qt::Key_Control, Qt::Key_Alt,   Qt::Key_Pause,     Qt::Key_Comma,
          Qt::Key_Semicolon, Qt::Key_Equal,   Qt::Key_Minus, Qt::Key_Period,    Qt::Key_Slash}) {
        if (VirtualKeyFromQt(qtKey) == key)
            return qtKey;
    }
    return Qt::Key_unknown;
}

// ---------------------------------------------------------------------------------------------
// TMargins, TSizeConstraints

void TMargins::Assign(TPersistent *source)
{
    if (auto *other = qobject_cast<TMargins *>(source)) {
        SetBounds(other->FLeft, other->FTop, other->FRight, other->FBottom);
        return;
    }
    TPersistent::Assign(source);
}

void TMargins::SetBounds(int left, int top, int right, int bottom)
{
    // The four sides are stored before the one notification, so a change of several margins
    // realigns the parent once and no listener sees a half-changed set. Equal values raise
    // nothing.
    if (left == FLeft && top == FTop && right == FRight && bottom == FBottom)
        return;
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    if (OnChange)
        OnChange(this);
}

void TMargins::Set(int &field, int value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange(this);
}

void TSizeConstraints::Assign(TPersistent *source)
{
    if (auto *other = qobject_cast<TSizeConstraints *>(source)) {
        MinWidth = other->MinWidth;
        MinHeight = other->MinHeight;
        MaxWidth = other->MaxWidth;
        MaxHeight = other->MaxHeight;
        return;
    }
    TPersistent::Assign(source);
}

QSize TSizeConstraints::Constrain(QSize size) const
{
    // A maximum of 0 means no limit. The minimum is applied last and so wins over a smaller
    // maximum: with MaxWidth 100 and MinWidth 120, a width of 110 is first cut to 100 and then
    // raised to 120.
    if (MaxWidth > 0)
        size.setWidth(std::min(size.width(), MaxWidth));
    if (MaxHeight > 0)
        size.setHeight(std::min(size.height(), MaxHeight));
    size.setWidth(std::max(size.width(), MinWidth));
    size.setHeight(std::max(size.height(), MinHeight));
    return size;
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent *owner)
    : TComponent(owner)
    , FMargins(std::make_unique<TMargins>())
    , FConstraints(std::make_unique<TSizeConstraints>())
    , FFont(std::make_unique<TFont>())
{
    // A change of the font by code makes it the control's own and ends the inheritance from the
    // parent. ParentFontChanged sets FUpdatingParentFont around its Assign so that taking over the
    // parent's font does not count as such a change.
    FFont->OnChange = [this](QObject *) {
        if (!FUpdatingParentFont)
            FParentFont = false;
        ExceptionBoundary(this, [this] { Perform(CM_FONTCHANGED); });
    };
    // Margins matter to the layout while FAlignWithMargins is set; otherwise a change is stored
    // and waits for SetAlignWithMargins, which realigns itself.
    FMargins->OnChange = [this](QObject *) {
        if (FAlignWithMargins)
            RequestAlign();
    };
}

TControl::~TControl()
{
    Destroying();
    if (CaptureControl == this)
        CaptureControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EComponentError(QStringLiteral("A control cannot be its own parent"));
    // A loop in the parent chain would keep the walks up it, such as ContainsControl or Showing,
    // from ending. Both checks come before the control leaves its old parent, so a refused call
    // changes nothing.
    if (auto *self = qobject_cast<TWinControl *>(this);
        self && parent && self->ContainsControl(parent))
        throw EComponentError(QStringLiteral("A control cannot be a child of its own child"));
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0 before the constraints apply, and the comparison below uses the
    // constrained size. Asking again for a size that the constraints cut back to the present one
    // therefore does nothing.
    const QSize constrained =
        FConstraints->Constrain(QSize(std::max(0, width), std::max(0, height)));
    width = constrained.width();
    height = constrained.height();
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const QRect old = BoundsRect();
    const bool resized = width != FWidth || height != FHeight;
    // A windowless control is painted on its parent's surface, so its old place must be marked
    // there before the fields change; the Invalidate near the end marks the new place. A windowed
    // control's widget is moved by BoundsChanged.
    if (FParent && !qobject_cast<TWinControl *>(this))
        FParent->InvalidateRect(
            old.translated(FParent->ClientInset().left(), FParent->ClientInset().top()));
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged();
    // A control that is aligned, or anchored other than to the left and top, makes its parent lay
    // out again. When the parent itself is setting these bounds its FAligning flag stops the
    // request, so the two do not call each other without end.
    if (FAlign != alNone || (FAnchors != (akLeft | akTop)))
        RequestAlign();
    // Windowed controls raise Resize from their own SetBounds, after their children have been laid
    // out for the new size.
    if (resized && !qobject_cast<TWinControl *>(this))
        Resize();
    Invalidate();
    if (FParent)
        FParent->ControlChanged(this);
}

QRect TControl::ClientRect() const
{
    return {0, 0, FWidth, FHeight};
}

void TControl::SetClientWidth(int value)
{
    // Adds the difference between outer and client width, so the frame keeps its size: a control
    // 200 wide with a client width of 190, asked for 100, is set to 110.
    SetWidth(value + FWidth - ClientWidth());
}

void TControl::SetClientHeight(int value)
{
    SetHeight(value + FHeight - ClientHeight());
}

QPoint TControl::ClientOrigin() const
{
    if (!FParent)
        return {FLeft, FTop};
    return FParent->ClientOrigin() + QPoint(FLeft, FTop);
}

QPoint TControl::ClientToParent(const QPoint &p, const TWinControl *parent) const
{
    QPoint result = p;
    const TControl *control = this;
    while (control && control != parent) {
        const TWinControl *up = control->Parent();
        if (!up)
            break;
        result += QPoint(control->Left(), control->Top());
        if (control != this) {
            if (auto *win = qobject_cast<const TWinControl *>(control))
                result += QPoint(win->ClientInset().left(), win->ClientInset().top());
        }
        if (up == parent)
            break;
        control = up;
    }
    return result;
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    // An aligned control gets its place from AlignAll, so its anchors go back to left and top.
    // They stay so when the alignment is taken away later; anchors set before are not restored.
    if (value != alNone)
        FAnchors = akLeft | akTop;
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool value)
{
    if (value == FAlignWithMargins)
        return;
    FAlignWithMargins = value;
    RequestAlign();
}

// Stored for the next change of the parent's client size, when ApplyAnchors reads it. Nothing
// moves now.
void TControl::SetAnchors(TAnchors value)
{
    FAnchors = value;
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    // Invalidate does nothing for a windowless control that is not visible, so the area is marked
    // while the flag is still true when hiding, and after it has become true when showing.
    if (!value)
        Invalidate();
    FVisible = value;
    VisibleChanged();
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    RequestAlign();
    if (value)
        Invalidate();
    if (FParent)
        FParent->ControlChanged(this);
}

bool TControl::Showing() const
{
    if (!FVisible)
        return false;
    return FParent ? FParent->Showing() : true;
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value)
{
    // Setting the same colour still goes on while the colour is inherited, because the call then
    // makes it the control's own and later changes of the parent's colour pass it by.
    if (value == FColor && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    // Without a parent there is nothing to take over yet; InsertControl sends the same message
    // when the control gets one. SetParentFont works in the same way.
    if (value && FParent)
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent)
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    FUpdatingParentFont = true;
    FFont->Assign(FParent->Font());
    FUpdatingParentFont = false;
}

void TControl::ParentColorChanged()
{
    if (!FParentColor || !FParent)
        return;
    // Written to the field directly, since SetColor would end the inheritance. The flag is set
    // again after the message, so a handler that sets the colour on CM_COLORCHANGED does not cut
    // the control off from its parent.
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
    FParentColor = true;
}

void TControl::SetText(const QString &value)
{
    if (value == FText)
        return;
    FText = value;
    TextChanged();
    Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool value)
{
    // A value set here is the control's own, so the parent's hint setting is switched off even
    // when the value does not change.
    FShowHint = value;
    FParentShowHint = false;
}

void TControl::SetCursor(TCursor value)
{
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TComponent *menu)
{
    // The menu comes in as a plain component, so its kind is checked here and a wrong one raises
    // an error at once, before FPopupMenu changes. nullptr takes the menu away.
    if (menu && !dynamic_cast<IPopupMenu *>(menu))
        throw EInvalidOperation(
            QStringLiteral("%1 is not a popup menu")
                .arg(menu->Name().isEmpty() ? menu->ClassName() : menu->Name()));
    FPopupMenu = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::BringToFront()
{
    if (!FParent)
        return;
    // The end of a list is the top: ControlAtPos searches from the back and PaintChildren paints
    // from the front. Windowed and windowless children have separate lists, so a windowless
    // control brought to the front still lies under its windowed siblings, whose widgets cover the
    // parent's surface.
    auto move = [this](auto &list) {
        EraseValue(list, this);
        list.push_back(static_cast<typename std::decay_t<decltype(list)>::value_type>(this));
    };
    if (auto *win = qobject_cast<TWinControl *>(this)) {
        move(FParent->FWinControls);
        if (win->HandleAllocated())
            win->Handle()->raise();
    } else {
        move(FParent->FGraphicControls);
    }
    Invalidate();
}

void TControl::SendToBack()
{
    if (!FParent)
        return;
    auto move = [this](auto &list) {
        EraseValue(list, this);
        // The beginning of the list is the bottom: painted first and hit-tested last. The order
        // also decides ties between aligned controls in AlignAll and, for windowed ones, equal tab
        // orders in TabList.
        list.insert(list.begin(),
                    static_cast<typename std::decay_t<decltype(list)>::value_type>(this));
    };
    if (auto *win = qobject_cast<TWinControl *>(this)) {
        move(FParent->FWinControls);
        if (win->HandleAllocated())
            win->Handle()->lower();
    } else {
        move(FParent->FGraphicControls);
    }
    Invalidate();
}

// The control on whose widget a windowless one is painted, with the distance from its own corner
// to that widget's corner. The parent's client inset is part of it because bounds count from the
// client area while the widget covers the frame too.
TWinControl *TControl::SurfaceOwner(QPoint *offset) const
{
    if (!FParent)
        return nullptr;
    if (offset)
        *offset = QPoint(FLeft, FTop) +
                  QPoint(FParent->ClientInset().left(), FParent->ClientInset().top());
    return FParent;
}

void TControl::InvalidateRect(const QRect &rect)
{
    if (auto *win = qobject_cast<TWinControl *>(this)) {
        if (win->HandleAllocated())
            win->FHandle->update(rect);
        return;
    }
    QPoint offset;
    if (TWinControl *surface = SurfaceOwner(&offset); surface && surface->HandleAllocated())
        surface->FHandle->update(rect.translated(offset));
}

void TControl::Invalidate()
{
    if (FVisible)
        InvalidateRect(QRect(0, 0, FWidth, FHeight));
}

void TControl::Repaint()
{
    QPoint offset;
    TWinControl *surface = SurfaceOwner(&offset);
    if (surface && surface->HandleAllocated() && FVisible)
        surface->FHandle->repaint(QRect(offset, QSize(FWidth, FHeight)));
}

void TControl::Update()
{
    if (FParent)
        FParent->Update();
}

void TControl::RequestAlign()
{
    // The parent's FAligning is set while it places its children, so the bounds it gives them do
    // not start another layout from within.
    if (FParent && !FParent->FAligning)
        FParent->Realign();
}

LRESULT TControl::Perform(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // A key message performed by code becomes a real key event of the handle, so that Qt's
    // editors react to it as to a typed key.
    if (IsKeyMessage(msg) && QtKeyDepth == 0) {
        // Windowless controls have no widget to receive a key event; for them the message goes to
        // WndProc below like others. For windowed ones the key event comes back through the filter
        // and HandleKeyEvent, where QtKeyDepth is above 0, so the messages then raised go straight
        // to WndProc.
        if (auto *win = qobject_cast<TWinControl *>(this)) {
            QWidget *target = win->Handle();
            // The keys go to the inner widget that has the focus, if the handle contains one, as
            // typed keys would.
            if (QWidget *focus = target->focusWidget(); focus && target->isAncestorOf(focus))
                target = focus;
            const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
            const auto modifiers = ModifiersOf(CurrentShift());
            const auto deliver = [target](QKeyEvent &event) {
                // A handler may perform another key message while this one is delivered, so the
                // event marked before is put back afterwards, also when an exception leaves
                // sendEvent.
                const QEvent *outer = PerformedKeyEvent;
                PerformedKeyEvent = &event;
                const auto restore = qScopeGuard([outer] { PerformedKeyEvent = outer; });
                QCoreApplication::sendEvent(target, &event);
            };
            if (msg == WM_CHAR) {
                // A backspace character erases as the key does: Qt's editors act on the key,
                // not on its text.
                const Qt::Key key = wParam == 8 ? Qt::Key_Backspace : Qt::Key_unknown;
                QKeyEvent press(QEvent::KeyPress, key, modifiers,
                                QString(QChar(static_cast<char16_t>(wParam))));
                deliver(press);
                return 0;
            }
            // The event carries no text, so a performed letter key raises no WM_CHAR. Return,
            // Escape and Backspace do, since HandleKeyEvent supplies their control character
            // itself.
            QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease,
                            QtKeyFromVirtualKey(static_cast<WORD>(wParam)), modifiers, QString());
            deliver(event);
            return 0;
        }
    }
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage &message)
{
    Dispatch(message);
}

void TControl::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        HandleMouseMessage(message);
        break;
    case WM_MOUSEWHEEL: {
        // The high word holds a signed step: -120 travels as 0xFF88 = 65416, and without the cast
        // to 16 bits scrolling down would look like a big step up.
        const auto delta = static_cast<std::int16_t>(HiWord(message.WParam));
        const QPoint pos = SmallPointToPoint(message.LParam);
        if (DoMouseWheel(ShiftFromKeys(LoWord(message.WParam)), delta, pos))
            message.Result = 1;
        else if (FParent)
            message.Result = FParent->Perform(WM_MOUSEWHEEL, message.WParam, message.LParam);
        break;
    }
    case CM_MOUSEENTER:
        MouseEnter();
        break;
    case CM_MOUSELEAVE:
        MouseLeave();
        break;
    case CM_FONTCHANGED:
        FontChanged();
        break;
    case CM_COLORCHANGED:
        ColorChanged();
        break;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        break;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        break;
    case CM_HITTEST:
    case WM_NCHITTEST:
        message.Result = HTCLIENT;
        break;
    case WM_CANCELMODE:
        // A press that lost the mouse ends without a click, and a drag from here without a
        // drop.
        FMouseDownInside = false;
        if (DragSource() == this)
            CancelDrag();
        break;
    default:
        break;
    }
}

void TControl::HandleMouseMessage(TMessage &message)
{
    const QPoint pos = SmallPointToPoint(message.LParam);
    const TShiftState shift = ShiftFromKeys(message.WParam);
    const unsigned msg = message.Msg;
    // A drag in progress gets the first look; a message it takes raises no mouse event, and
    // neither capture nor the pressed state changes here.
    if (DragDropInternal::HandleMouse(this, msg, shift, pos))
        return;
    if (msg == WM_MOUSEMOVE) {
        MouseMove(shift, pos.x(), pos.y());
        return;
    }
    const TMouseButton button = ButtonOfMessage(msg);
    const bool isDown = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    const bool isDouble =
        msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    if (isDown || isDouble) {
        // Capture comes before the handlers, so a handler that gives the mouse to another control,
        // or releases it, has the last word.
        if (FControlStyle & csCaptureMouse)
            SetMouseCapture(true);
        if (button == mbLeft)
            FMouseDownInside = true;
        // The second press of a double click raises DblClick and then MouseDown with ssDouble. A
        // control without csDoubleClicks gets MouseDown alone, and in both cases the press is
        // armed for a click on release.
        if (isDouble && button == mbLeft && (FControlStyle & csDoubleClicks))
            DblClick();
        MouseDown(button, isDouble ? shift | ssDouble : shift, pos.x(), pos.y());
        return;
    }
    // A release.
    const bool wasCaptured = MouseCapture();
    SetMouseCapture(false);
    // A click needs a left press that began here and a release inside the control. A press that
    // was cancelled by WM_CANCELMODE has lost FMouseDownInside and ends as MouseUp without Click.
    const bool clicked = button == mbLeft && FMouseDownInside &&
                         QRect(0, 0, FWidth, FHeight).contains(pos) &&
                         (FControlStyle & csClickEvents);
    if (button == mbLeft)
        FMouseDownInside = false;
    // Click and MouseUp run handlers that may delete this control, a close button for example, so
    // no member is touched after them unless the guard is still set.
    QPointer<TControl> guard(this);
    if (clicked && wasCaptured)
        Click();
    if (guard)
        MouseUp(button, shift, pos.x(), pos.y());
    if (guard && button == mbRight && FPopupMenu) {
        if (auto *menu = dynamic_cast<IPopupMenu *>(FPopupMenu.data()); menu && menu->AutoPopup()) {
            const QPoint screen = ClientToScreen(pos);
            menu->Popup(screen.x(), screen.y());
        }
    }
}

bool TControl::MouseCapture() const
{
    return CaptureControl == this;
}

void TControl::SetMouseCapture(bool value)
{
    if (value) {
        QPointer<TControl> previous = CaptureControl;
        // The new holder is entered before the old one is told. If the old one calls
        // SetMouseCapture(false) while cancelling, it is no longer the holder and cannot take the
        // capture away from the new one.
        CaptureControl = this;
        // The control the mouse was taken from ends whatever its capture was for.
        if (previous && previous != this)
            previous->Perform(WM_CANCELMODE);
    } else if (CaptureControl == this) {
        CaptureControl = nullptr;
    }
}

bool TControl::ExecuteAction(TBasicAction *action)
{
    const bool handles = action && action->HandlesTarget(this);
    if (handles)
        action->ExecuteTarget(this);
    return handles;
}

bool TControl::UpdateAction(TBasicAction *action)
{
    const bool handles = action && action->HandlesTarget(this);
    if (handles)
        action->UpdateTarget(this);
    return handles;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::FontChanged()
{
    Invalidate();
}

void TControl::ColorChanged()
{
    Invalidate();
}

void TControl::EnabledChanged()
{
    Invalidate();
}

void TControl::VisibleChanged() {}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent *owner)
    : TControl(owner)
    , FWindowCanvas(std::make_unique<TCanvas>())
{}

namespace {

// A window timer may be the one whose tick is running: it stops at once and goes once the tick
// has returned.
void ReleaseWindowTimer(std::unique_ptr<TTimer> timer)
{
    timer->SetEnabled(false);
    timer.release()->deleteLater();
}

} // namespace

TWinControl::~TWinControl()
{
    Destroying();
    // Done here and not left to the base destructor: by then the object no longer casts to
    // TWinControl, and RemoveControl could not deal with its handle. The base destructor finds no
    // parent and skips the step.
    if (Parent())
        Parent()->RemoveControl(this);
    // Child controls go first, while this control and its handle still exist.
    while (!FWinControls.empty() || !FGraphicControls.empty()) {
        TControl *child = !FWinControls.empty() ? static_cast<TControl *>(FWinControls.back())
                                                : FGraphicControls.back();
        // The child is taken out before it is deleted, so its destructor finds no parent to call
        // back. The lists are read afresh on each turn because deleting one child may remove
        // others.
        RemoveControl(child);
        delete child;
    }
    for (auto &entry : FTimers)
        ReleaseWindowTimer(std::move(entry.second));
    FTimers.clear();
    DestroyHandle();
}

QWidget *TWinControl::Handle()
{
    if (FHandle)
        return FHandle;
    QWidget *parentWidget = Parent() ? Parent()->Handle() : nullptr;
    AdoptWidget(CreateWidget(parentWidget));
    CreateWnd();
    // Runs over a copy, so a child added or removed while the handles are made does not upset the
    // iteration.
    for (TWinControl *child : std::vector<TWinControl *>(FWinControls)) {
        // A child taken from another parent while this control had no handle (a control lent
        // to a window not shown yet) kept a handle of its own, parented nowhere: it joins this
        // one, or it would show as a window of its own.
        if (child->HandleAllocated() && child->FHandle->parentWidget() != FHandle) {
            child->FHandle->setParent(FHandle);
            child->UpdateHandle();
        }
        child->HandleNeeded();
    }
    return FHandle;
}

QWidget *TWinControl::CreateWidget(QWidget *parentWidget)
{
    return new TControlWidget(parentWidget);
}

void TWinControl::AdoptWidget(QWidget *widget)
{
    FHandle = widget;
    WidgetControls().insert(widget, this);
    // Any other widget, such as a Qt editor, counts as painting itself, unless the control has no
    // parent. UpdateHandle chooses the focus policy by this flag.
    FOwnerDrawn = dynamic_cast<TControlWidget *>(widget) != nullptr || !Parent();
    FFilter = std::make_unique<THandleFilter>(this);
    widget->installEventFilter(FFilter.get());
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover, false);
    UpdateHandle();
}

// Lets a widget inside the handle, an editor's viewport for example, bring its events to the same
// control; QtEvent compares its widget with FHandle where the difference matters. AdoptWidget
// makes a new filter, so the forwarding must be asked for again after the handle was recreated.
void TWinControl::ForwardEventsFrom(QWidget *widget)
{
    if (!FFilter)
        HandleNeeded();
    widget->installEventFilter(FFilter.get());
    widget->setMouseTracking(true);
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    QWidget *widget = FHandle;
    // The field, the lookup table and the filter are cleared before the widget is hidden and
    // deleted, so the events of its end no longer reach this control. A later Handle call makes a
    // new widget.
    FHandle = nullptr;
    WidgetControls().remove(widget);
    widget->removeEventFilter(FFilter.get());
    widget->hide();
    delete widget;
}

// Bounds count from the parent's client area, a widget's geometry from the parent widget's corner.
// With a parent inset of 4 on the left and 20 on top, bounds at 10, 10 put the widget at 14, 30.
QRect TWinControl::HandleGeometry() const
{
    QRect r = BoundsRect();
    if (Parent())
        r.translate(Parent()->ClientInset().left(), Parent()->ClientInset().top());
    return r;
}

void TWinControl::UpdateHandle()
{
    if (!FHandle)
        return;
    FHandle->setGeometry(HandleGeometry());
    FHandle->setEnabled(Enabled());
    FHandle->setFont(Font()->ToQFont());
    FHandle->setCursor(CursorShapeFor(Cursor()));
    FHandle->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // A handle the toolkit paints takes no focus from a click by itself when it is no tab stop;
    // its control has to ask for the focus in code. Widgets that paint themselves keep Qt's click
    // focus.
    if (FOwnerDrawn)
        FHandle->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::NoFocus);
    if (Parent())
        FHandle->setVisible(Visible());
    FLastClientSize = ClientRect().size();
    ApplyShape();
}

int TWinControl::ControlCount() const
{
    return static_cast<int>(FGraphicControls.size() + FWinControls.size());
}

TControl *TWinControl::Controls(int index) const
{
    const int graphicCount = static_cast<int>(FGraphicControls.size());
    if (index < 0 || index >= ControlCount())
        throw EListError(QStringLiteral("Control index out of bounds (%1)").arg(index));
    // Windowless children come first in this numbering, then the windowed ones: with 2 windowless
    // and 3 windowed children, index 3 is the second windowed one. Adding a windowless child
    // therefore shifts the indices of the windowed ones.
    if (index < graphicCount)
        return FGraphicControls[index];
    return FWinControls[index - graphicCount];
}

// Walks up from the given control and counts the control itself as contained; SetParent relies on
// the walk to find a loop before it is made. A null control gives false.
bool TWinControl::ContainsControl(const TControl *control) const
{
    for (const TControl *c = control; c; c = c->Parent()) {
        if (c == this)
            return true;
    }
    return false;
}

TControl *TWinControl::ControlAtPos(const QPoint &point, bool allowDisabled,
                                    bool allowWinControls) const
{
    const auto hits = [&](const TControl *c) {
        return c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().contains(point);
    };
    if (allowWinControls) {
        // Searched from the back, as the last in a list lies on top, and windowed children before
        // windowless ones, since their widgets cover the parent's surface.
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it) {
            if (hits(*it))
                return *it;
        }
    }
    for (auto it = FGraphicControls.rbegin(); it != FGraphicControls.rend(); ++it) {
        if (hits(*it))
            return *it;
    }
    return nullptr;
}

TControl *TWinControl::FindChildControl(const QString &name) const
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

// Offers one message to the direct children and stops at the first that sets a result. A windowed
// child passes dialog messages on to its own children in Dispatch, so CM_DIALOGKEY and
// CM_DIALOGCHAR walk down the tree branch by branch.
void TWinControl::Broadcast(TMessage &message)
{
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WndProc(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::InsertControl(TControl *control)
{
    // Set before the messages below, since ParentFontChanged and ParentColorChanged do nothing for
    // a control without a parent.
    control->FParent = this;
    if (auto *win = qobject_cast<TWinControl *>(control)) {
        FWinControls.push_back(win);
        if (HandleAllocated()) {
            if (win->HandleAllocated()) {
                win->FHandle->setParent(FHandle);
                win->UpdateHandle();
            } else {
                win->HandleNeeded();
            }
        }
    } else {
        FGraphicControls.push_back(control);
    }
    if (control->FParentFont)
        control->Perform(CM_PARENTFONTCHANGED);
    if (control->FParentColor)
        control->Perform(CM_PARENTCOLORCHANGED);
    if (control->Align() != alNone)
        Realign();
    control->Invalidate();
    ControlChanged(control);
    // Comes last, when the child is in its list, has taken over font and colour and stands in its
    // aligned place.
    Perform(WM_PARENTNOTIFY, WM_CREATE, ObjectToId(control));
}

void TWinControl::RemoveControl(TControl *control)
{
    // Must come while the parent is still set: a windowless control finds the surface to mark
    // through it.
    control->Invalidate();
    if (FCaptureControl == control)
        FCaptureControl = nullptr;
    if (FHoverControl == control)
        FHoverControl = nullptr;
    if (auto *win = qobject_cast<TWinControl *>(control)) {
        // A child that leaves a living parent keeps its widget, which then belongs to no other;
        // InsertControl joins it to the next parent. When this control is itself going, the widget
        // is just hidden, and the child's own destructor removes it.
        if (win->HandleAllocated() && !(ComponentState() & csDestroying))
            win->FHandle->setParent(nullptr);
        if (win->HandleAllocated() && (ComponentState() & csDestroying))
            win->FHandle->hide();
    }
    // Both lists: a control being destroyed may no longer know its own kind.
    EraseValue(FWinControls, control);
    EraseValue(FGraphicControls, control);
    control->FParent = nullptr;
    if (control->Align() != alNone && !(ComponentState() & csDestroying))
        Realign();
    if (!(ComponentState() & csDestroying)) {
        ControlChanged(control);
        // A child on its way out is not named: it is no object to look up any more.
        const bool dying = control->ComponentState() & csDestroying;
        Perform(WM_PARENTNOTIFY, WM_DESTROY, dying ? 0 : ObjectToId(control));
    }
}

void TWinControl::SetParent(TWinControl *parent)
{
    // A handle moved to no parent becomes a window of its own: recreate it on next use.
    if (!parent && HandleAllocated() && Parent())
        DestroyHandle();
    TControl::SetParent(parent);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    const QSize oldClient = ClientRect().size();
    const QRect oldBounds = BoundsRect();
    // An unchanged request ends here without any message. Past this point the order is fixed: the
    // control may change the request, the bounds are stored, children are laid out, and then
    // WM_MOVE, WM_SIZE, Resize and WM_WINDOWPOSCHANGED report what came of it.
    if (QRect(left, top, width, height) == oldBounds)
        return;
    // The control hears of the change first and may move or size it elsewhere.
    TWindowPos pos{left, top, width, height, 0};
    if (QPoint(left, top) == oldBounds.topLeft())
        pos.flags |= SWP_NOMOVE;
    if (QSize(width, height) == oldBounds.size())
        pos.flags |= SWP_NOSIZE;
    // The message carries the address of pos, which lives on this stack frame: a handler may
    // change its fields during the call but must not keep the pointer. Size constraints apply to
    // the result afterwards.
    Perform(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    TControl::SetBounds(pos.x, pos.y, pos.cx, pos.cy);
    // The handler or the constraints may have brought the bounds back to the old ones; then
    // nothing moved and nobody is told.
    if (BoundsRect() == oldBounds)
        return;
    TWindowPos done{Left(), Top(), Width(), Height(), 0};
    if (BoundsRect().topLeft() == oldBounds.topLeft())
        done.flags |= SWP_NOMOVE;
    if (BoundsRect().size() == oldBounds.size())
        done.flags |= SWP_NOSIZE;
    if (ClientRect().size() != oldClient) {
        // Anchored children move by the difference between the old and new client size, and
        // aligned ones share out the new area afterwards. Both happen before WM_SIZE and Resize,
        // so handlers see the children in their new places.
        ApplyAnchors(oldClient);
        AlignAll();
    }
    if (oldBounds.topLeft() != BoundsRect().topLeft())
        Perform(WM_MOVE, 0, MakeLParam(Left(), Top()));
    if (oldBounds.size() != BoundsRect().size()) {
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(ClientWidth(), ClientHeight()));
        Resize();
    }
    Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

void TWinControl::BoundsChanged()
{
    // Skipped when the widget already stands there. A window moved by the user comes in through
    // SyncFromWidget, and setting its geometry again would answer the window system with a move of
    // our own.
    if (FHandle && FHandle->geometry() != HandleGeometry())
        FHandle->setGeometry(HandleGeometry());
}

QRect TWinControl::ClientRect() const
{
    // Never below 0, so a control smaller than its frame has an empty client area and not a
    // negative one: width 6 with insets of 4 and 4 gives 0.
    return {0, 0, std::max(0, Width() - FClientInset.left() - FClientInset.right()),
            std::max(0, Height() - FClientInset.top() - FClientInset.bottom())};
}

QPoint TWinControl::ClientOrigin() const
{
    const QPoint inset(FClientInset.left(), FClientInset.top());
    // The widget of a window knows its true place on the screen, so it is asked; the stored bounds
    // serve until there is such a widget. For a child the places add up along the parents.
    if (FHandle && FHandle->isWindow())
        return FHandle->mapToGlobal(QPoint(0, 0)) + inset;
    if (!Parent())
        return QPoint(Left(), Top()) + inset;
    return Parent()->ClientOrigin() + QPoint(Left(), Top()) + inset;
}

void TWinControl::SetClientInset(const QMargins &inset)
{
    if (inset == FClientInset)
        return;
    const QSize oldClient = ClientRect().size();
    FClientInset = inset;
    // The children's bounds do not change with the inset, but their widgets must: HandleGeometry
    // adds the inset, and BoundsChanged brings each widget to its new place.
    for (TWinControl *child : FWinControls)
        child->BoundsChanged();
    ApplyAnchors(oldClient);
    AlignAll();
    Invalidate();
}

void TWinControl::Realign()
{
    AlignAll();
}

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    // Calls nest, and the last matching one runs the layout that was held back. A call too many
    // finds the level at 0 and does nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        AlignAll();
}

namespace {

// A child hidden marks the area it covered as stale, in one piece, and Qt passes over every later
// change inside a stale area. Marked one by one instead, a batch over hundreds of children adds
// up their old and new places, or (after a stop of the handle's updates) makes each child a
// painting of its own: unions whose cost grows with the square of the count. The cover is a
// hidden child of the handle, made on first use and owned by it. False when the handle is not
// shown: its showing paints it whole.
bool MarkWholeForRepaint(QWidget *handle)
{
    if (!handle || !handle->isVisible())
        return false;
    static const QString coverName = QStringLiteral("KxRedrawCover");
    auto *cover = handle->findChild<QWidget *>(coverName, Qt::FindDirectChildrenOnly);
    if (!cover) {
        cover = new QWidget(handle);
        cover->setObjectName(coverName);
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->setAttribute(Qt::WA_NoSystemBackground);
        cover->hide();
    }
    cover->setGeometry(handle->rect());
    cover->show();
    cover->hide();
    return true;
}

} // namespace

void TWinControl::DisableRedraw()
{
    // Calls nest; the outermost one marks the handle and remembers in FRedrawHeld whether it was
    // shown, so that EnableRedraw marks again just in that case.
    if (FRedrawLevel++ == 0)
        FRedrawHeld = MarkWholeForRepaint(FHandle);
}

void TWinControl::EnableRedraw()
{
    if (FRedrawLevel == 0 || --FRedrawLevel > 0)
        return;
    // Again, in case the batch let the event loop paint meanwhile.
    if (FRedrawHeld)
        MarkWholeForRepaint(FHandle);
    FRedrawHeld = false;
}

void TWinControl::ApplyAnchors(const QSize &oldClient)
{
    const QSize now = ClientRect().size();
    const int dx = now.width() - oldClient.width();
    const int dy = now.height() - oldClient.height();
    // A client area that was empty has no size to measure from: growing from 0 to 300 would
    // stretch a child anchored on both sides by 300. The children keep their bounds then.
    if ((dx == 0 && dy == 0) || oldClient.isEmpty())
        return;
    FAligning = true;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (c->Align() != alNone)
            continue;
        const TAnchors a = c->Anchors();
        QRect r = c->BoundsRect();
        // Anchored on both sides a child grows, on the right alone it moves, on neither it moves
        // half way. When the client widens from 200 to 240, these give 40 more width, a shift of
        // 40 and a shift of 20; anchored on the left alone it stays. Height follows the same
        // scheme with top and bottom.
        if (a & akRight) {
            if (a & akLeft)
                r.setWidth(r.width() + dx);
            else
                r.translate(dx, 0);
        } else if (!(a & akLeft)) {
            r.translate(dx / 2, 0);
        }
        if (a & akBottom) {
            if (a & akTop)
                r.setHeight(r.height() + dy);
            else
                r.translate(0, dy);
        } else if (!(a & akTop)) {
            r.translate(0, dy / 2);
        }
        c->SetBoundsRect(r);
    }
    FAligning = false;
}

void TWinControl::AlignAll()
{
    if (FAlignLevel > 0 || FAligning || (ComponentState() & csDestroying))
        return;
    FAligning = true;
    // The free area that AlignControls cuts down child by child. With 200 by 100 free, an alTop
    // child 30 high takes 200 by 30, an alLeft child 50 wide then gets 50 by 70, and alClient
    // receives the remaining 150 by 70.
    QRect rect = AlignRect();
    std::vector<TControl *> children;
    for (int i = 0; i < ControlCount(); ++i)
        children.push_back(Controls(i));
    // This order decides the corners: top and bottom strips span the full width, and left and
    // right ones fit between them. alClient comes after the four sides, so it gets what they left
    // whatever order the children were added in.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) {
        std::vector<TControl *> list;
        for (TControl *c : children) {
            if (c->Align() == align && c->Visible())
                list.push_back(c);
        }
        // The order of controls of one kind comes from where they stand now; equal places
        // keep the z-order.
        const auto key = [align](const TControl *c) {
            // Sorting goes from the edge inwards, hence the negative keys: of two alBottom
            // children whose lower edges are at 100 and 80, the keys -100 and -80 put the lower
            // one first, and it keeps its place at the edge.
            switch (align) {
            case alTop:
                return c->Top();
            case alBottom:
                return -(c->Top() + c->Height());
            case alLeft:
                return c->Left();
            case alRight:
                return -(c->Left() + c->Width());
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](const TControl *a, const TControl *b) { return key(a) < key(b); });
        for (TControl *c : list)
            AlignControls(c, rect);
    }
    FAligning = false;
    FLastClientSize = ClientRect().size();
}

void TWinControl::AlignControls(TControl *control, QRect &rect)
{
    const QMargins m = control->AlignWithMargins() ? control->Margins()->ToQMargins() : QMargins();
    const int w = control->Width();
    const int h = control->Height();
    const int spanW = std::max(0, rect.width() - m.left() - m.right());
    const int spanH = std::max(0, rect.height() - m.top() - m.bottom());
    switch (control->Align()) {
    case alTop:
        control->SetBounds(rect.x() + m.left(), rect.y() + m.top(), spanW, h);
        // The strip is taken off by the size the control really has after SetBounds, as
        // constraints or WM_WINDOWPOSCHANGING may have changed it, and the margins count as part
        // of the strip.
        rect.setTop(rect.y() + control->Height() + m.top() + m.bottom());
        break;
    case alBottom:
        control->SetBounds(rect.x() + m.left(), RectBottom(rect) - h - m.bottom(), spanW, h);
        rect.setBottom(rect.bottom() - (control->Height() + m.top() + m.bottom()));
        break;
    case alLeft:
        control->SetBounds(rect.x() + m.left(), rect.y() + m.top(), w, spanH);
        rect.setLeft(rect.x() + control->Width() + m.left() + m.right());
        break;
    case alRight:
        control->SetBounds(RectRight(rect) - w - m.right(), rect.y() + m.top(), w, spanH);
        rect.setRight(rect.right() - (control->Width() + m.left() + m.right()));
        break;
    case alClient:
        // The area is not reduced, so several visible alClient children get the same place and lie
        // on top of one another.
        control->SetBounds(rect.x() + m.left(), rect.y() + m.top(), spanW, spanH);
        break;
    default:
        break;
    }
    // Strips larger than the space left would make the area negative; held at 0, the controls that
    // follow get an empty span.
    if (rect.width() < 0)
        rect.setWidth(0);
    if (rect.height() < 0)
        rect.setHeight(0);
}

bool TWinControl::Focused() const
{
    return FHandle && FHandle->hasFocus();
}

// One hidden or disabled control anywhere up the chain of parents is enough to refuse the focus. A
// control outside any form is judged by that chain alone.
bool TWinControl::CanFocus() const
{
    for (const TControl *c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    auto *form = GetParentForm(const_cast<TWinControl *>(this));
    return !form || form->Visible();
}

void TWinControl::SetFocus()
{
    // Inside a form the focus moves through the form, which keeps track of its active control. The
    // form itself, and a control without one, set the focus on their widget directly.
    if (auto *form = GetParentForm(this); form && form != this) {
        form->SetActiveControl(this);
        return;
    }
    QWidget *handle = Handle();
    // A window of its own becomes the active window as the focus moves into it.
    if (handle->isWindow() && handle->isVisible() && !handle->isActiveWindow())
        handle->activateWindow();
    handle->setFocus(Qt::OtherFocusReason);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto list = Parent()->TabList();
    // The answer is the place among the siblings as TabList sorts them, not the stored number, so
    // it has no gaps and no duplicates. Without a parent it is -1.
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? FTabOrder : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    FTabOrder = value;
    if (!Parent())
        return;
    // Renumber the siblings so that orders stay 0..n-1 with this one at value.
    auto siblings = Parent()->TabList();
    EraseValue(siblings, this);
    // A value beyond the end goes last. With A, B and C in order, setting C to 0 gives C, A, B
    // numbered 0, 1, 2; setting A to 9 is held at 2, since two siblings remain, and gives B, C, A.
    const int index = std::clamp(value, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    for (size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->FTabOrder = static_cast<int>(i);
}

std::vector<TWinControl *> TWinControl::TabList() const
{
    std::vector<TWinControl *> list(FWinControls.begin(), FWinControls.end());
    std::stable_sort(list.begin(), list.end(), [](const TWinControl *a, const TWinControl *b) {
        // Controls without an order yet (negative) sort behind the numbered ones. The sort is
        // stable, so equal orders keep the sequence of the children list.
        const int ka = a->FTabOrder < 0 ? INT_MAX : a->FTabOrder;
        const int kb = b->FTabOrder < 0 ? INT_MAX : b->FTabOrder;
        return ka < kb;
    });
    return list;
}

void TWinControl::Invalidate()
{
    if (FHandle)
        FHandle->update();
}

void TWinControl::InvalidateFrame()
{
    // The frame is painted with the client area, on the same widget.
    if (FHandle)
        FHandle->update();
}

void TWinControl::SetWindowRegion(const QRegion &region)
{
    FWindowRegion = region;
    ApplyShape();
}

void TWinControl::SetColorKey(std::optional<TColor> key)
{
    if (key == FColorKey)
        return;
    FColorKey = key;
    // The picture and the mask belong to the old key. With the picture gone ApplyShape treats the
    // shape as unknown and shows everything until the next paint has filled it again.
    FKeyBuffer = QImage();
    FKeyMask = QRegion();
    ApplyShape();
    Invalidate();
}

void TWinControl::UpdateKeyMask()
{
    const QRgb key = ColorToQColor(*FColorKey).rgb();
    // The mask's set bits are the pixels that are not the key.
    QRegion shown(QBitmap::fromImage(FKeyBuffer.createMaskFromColor(key, Qt::MaskInColor)));
    // Windowed children paint on widgets of their own and so are missing from the picture; without
    // their areas the mask would cut them away where the surface beneath shows the key.
    for (TWinControl *child : FWinControls) {
        if (child->Visible())
            shown += child->HandleGeometry();
    }
    if (shown == FKeyMask)
        return;
    FKeyMask = shown;
    ApplyShape();
}

void TWinControl::ApplyShape()
{
    if (!FHandle)
        return;
    // Until the first paint the key's pixels are not known: everything shows.
    const bool keyed = FColorKey && !FKeyBuffer.isNull();
    if (FWindowRegion.isEmpty() && !keyed) {
        if (!FHandle->mask().isEmpty())
            FHandle->clearMask();
        return;
    }
    // With both a key and a region set, a pixel shows when both allow it. Comparing with the
    // present mask first saves setting the same shape again.
    QRegion shape = keyed ? FKeyMask : FWindowRegion;
    if (keyed && !FWindowRegion.isEmpty())
        shape &= FWindowRegion;
    if (FHandle->mask() != shape)
        FHandle->setMask(shape);
}

namespace {

// Renders widget and, above it, its child widgets except skip, at offset on painter.
void RenderWithout(QWidget *widget, QPainter &painter, const QPoint &offset, const QWidget *skip)
{
    // Rendered without Qt's own drawing of children, which could not leave one out; the loop draws
    // them one by one instead, each offset by its place in its parent.
    widget->render(&painter, offset, QRegion(), QWidget::DrawWindowBackground);
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child == skip || child->isWindow() || child->isHidden())
            continue;
        RenderWithout(child, painter, offset + child->pos(), skip);
    }
}

} // namespace

void TWinControl::CaptureTo(TBitmap &bitmap, const TControl *without)
{
    QWidget *widget = Handle();
    QImage picture(widget->size(), QImage::Format_RGB32);
    picture.fill(ColorToQColor(Color()));
    const QWidget *skip = nullptr;
    if (auto *win = qobject_cast<const TWinControl *>(without))
        skip = win->FHandle;
    // A windowless child is left out by PaintChildren, which compares with PaintingWithout; a
    // windowed one by its widget in skip. The old value is restored for a capture begun while
    // another is painting.
    const TControl *outer = PaintingWithout;
    PaintingWithout = without;
    {
        // The inner block ends the painter before the picture is handed to the bitmap.
        QPainter painter(&picture);
        RenderWithout(widget, painter, QPoint(0, 0), skip);
    }
    PaintingWithout = outer;
    bitmap.AssignImage(picture);
}

void TWinControl::Repaint()
{
    if (FHandle && FHandle->isVisible())
        FHandle->repaint();
}

void TWinControl::Update()
{
    // Carries out the paints already asked for, now instead of when the event loop comes round. It
    // marks nothing itself; areas not invalidated before stay as they are.
    if (FHandle && FHandle->isVisible())
        QCoreApplication::sendPostedEvents(FHandle->window(), QEvent::UpdateRequest);
}

void TWinControl::SetTimer(WPARAM id, int intervalMs)
{
    // One timer per id: the same id finds its timer again and restarts it with the new interval.
    // The tick arrives as WM_TIMER with the id, and KillTimer or the destructor ends it.
    auto &timer = FTimers[id];
    if (!timer) {
        timer = std::make_unique<TTimer>(nullptr);
        timer->OnTimer = [this, id](QObject *) { Perform(WM_TIMER, id); };
    }
    // Disabled first, so that setting the same interval again starts a fresh period.
    timer->SetEnabled(false);
    timer->SetInterval(intervalMs);
    timer->SetEnabled(true);
}

bool TWinControl::KillTimer(WPARAM id)
{
    const auto it = FTimers.find(id);
    if (it == FTimers.end())
        return false;
    ReleaseWindowTimer(std::move(it->second));
    FTimers.erase(it);
    return true;
}

void TWinControl::KeyDown(WORD &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

bool TWinControl::WantsKey(WORD key) const
{
    // Asking is a message to the control itself, which changes nothing of its state.
    const LRESULT code = const_cast<TWinControl *>(this)->Perform(WM_GETDLGCODE);
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return code & DLGC_WANTARROWS;
    case VK_TAB:
        return code & (DLGC_WANTTAB | DLGC_WANTALLKEYS);
    default:
        return code & DLGC_WANTALLKEYS;
    }
}

void TWinControl::VisibleChanged()
{
    if (FHandle && Parent())
        FHandle->setVisible(Visible());
    Perform(CM_SHOWINGCHANGED);
}

void TWinControl::EnabledChanged()
{
    if (FHandle && Parent())
        FHandle->setEnabled(Enabled());
    TControl::EnabledChanged();
}

void TWinControl::TextChanged()
{
    Invalidate();
}

void TWinControl::FontChanged()
{
    if (FHandle)
        FHandle->setFont(Font()->ToQFont());
    // Sent to the children whether or not they inherit; one with its own font drops it in
    // ParentFontChanged.
    TMessage message{CM_PARENTFONTCHANGED, 0, 0, 0};
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WndProc(message);
    TControl::FontChanged();
}

void TWinControl::ColorChanged()
{
    // An inheriting child takes the colour and raises CM_COLORCHANGED in turn, so the colour walks
    // down the tree and stops at a child that has its own.
    TMessage message{CM_PARENTCOLORCHANGED, 0, 0, 0};
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WndProc(message);
    TControl::ColorChanged();
}

void TWinControl::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_NCHITTEST: {
        const QPoint p = ScreenToClient(SmallPointToPoint(message.LParam));
        message.Result = ClientRect().contains(p) ? HTCLIENT : HTNOWHERE;
        return;
    }
    case WM_SETCURSOR:
        // Parents hear first, as the window system asks them.
        if (Parent())
            message.Result = Parent()->Perform(WM_SETCURSOR, message.WParam, message.LParam);
        return;
    case WM_ERASEBKGND:
        // A canvas is set here just while PaintClient runs, so an erase message performed at
        // another time paints nothing. An opaque control covers its whole area itself, and filling
        // it first would be wasted and could flicker.
        if (FPaintCanvas && !(ControlStyle() & csOpaque)) {
            FPaintCanvas->Brush()->SetColor(Color());
            FPaintCanvas->FillRect(ClientRect());
        }
        message.Result = 1;
        return;
    case WM_PAINT:
        if (FPaintCanvas)
            PaintWindow(*FPaintCanvas);
        return;
    case WM_SETFOCUS: {
        TCustomForm *form = GetParentForm(this);
        if (form)
            form->FocusControl(this);
        // A form inside a control keeps its own active control as well.
        if (TCustomForm *inner = GetParentForm(this, false); inner && inner != form)
            inner->FocusControl(this);
        return;
    }
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        auto key = static_cast<WORD>(message.WParam);
        const TShiftState shift = CurrentShift();
        TCustomForm *form = GetParentForm(this);
        // The form's menu and action short cuts come first, as the form's own keys.
        if (form && key != 0 && form->IsShortCut(key, shift)) {
            message.Result = 1;
            return;
        }
        const bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
        // Tab, Enter and Escape belong to the form (focus moves, default and cancel buttons)
        // unless the control takes them itself; the form's key preview comes after.
        if (dialogKey && !WantsKey(key) && form &&
            form->Perform(CM_DIALOGKEY, key, static_cast<LPARAM>(shift.toInt())) != 0) {
            message.Result = 1;
            return;
        }
        // The form sees the key before the control and may change it: key goes by reference, so a
        // different code set there is what KeyDown receives, and 0 ends the key. The form itself
        // skips this step, or it would handle its own key twice.
        if (form && form != this && form->KeyPreview()) {
            form->KeyDown(key, shift);
            if (key == 0) {
                message.Result = 1;
                return;
            }
        }
        KeyDown(key, shift);
        message.WParam = key;
        // A handler takes the key by setting it to 0. The result 1 tells HandleKeyEvent to stop,
        // so no WM_CHAR follows and the Qt widget does not act on the key.
        message.Result = key == 0 ? 1 : 0;
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = static_cast<WORD>(message.WParam);
        const TShiftState shift = CurrentShift();
        TCustomForm *form = GetParentForm(this);
        if (form && form != this && form->KeyPreview()) {
            form->KeyUp(key, shift);
            if (key == 0) {
                message.Result = 1;
                return;
            }
        }
        KeyUp(key, shift);
        message.WParam = key;
        message.Result = key == 0 ? 1 : 0;
        return;
    }
    case WM_CHAR: {
        QChar ch(static_cast<char16_t>(message.WParam));
        TCustomForm *form = GetParentForm(this);
        // A character typed with Alt is the form's accelerator first, as the system's own
        // character of a key with Alt is: a control that refuses the letter (a number field, a
        // list that searches by it) must not swallow the form's shortcut.
        if (!ch.isNull() && (CurrentShift() & ssAlt) && form &&
            form->Perform(CM_DIALOGCHAR, ch.unicode()) != 0) {
            message.WParam = 0;
            message.Result = 1;
            return;
        }
        if (form && form != this && form->KeyPreview()) {
            form->KeyPress(ch);
            if (ch.isNull()) {
                message.Result = 1;
                return;
            }
        }
        KeyPress(ch);
        // The character goes back through WParam, where HandleKeyEvent compares it with the typed
        // one and hands the editor the changed one. A null character counts as eaten.
        message.WParam = ch.unicode();
        message.Result = ch.isNull() ? 1 : 0;
        return;
    }
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        Broadcast(message);
        return;
    default:
        TControl::Dispatch(message);
        return;
    }
}

void TWinControl::PaintWindow(TCanvas &canvas)
{
    Q_UNUSED(canvas);
}

void TWinControl::PaintHandle(QEvent *event)
{
    auto *paint = static_cast<QPaintEvent *>(event);
    const QRect clip = paint->rect();
    if (!FColorKey) {
        QPainter painter(FHandle);
        PaintSurface(painter, clip);
        return;
    }
    // With a colour key the surface is kept in a picture, so that the pixels of the key can
    // be left out of the window's shape.
    if (FKeyBuffer.size() != FHandle->size()) {
        FKeyBuffer = QImage(FHandle->size(), QImage::Format_RGB32);
        // A fresh picture starts out as nothing but the key colour, so what the control does not
        // paint stays out of the window's shape.
        FKeyBuffer.fill(ColorToQColor(*FColorKey));
    }
    {
        QPainter buffer(&FKeyBuffer);
        buffer.setClipRect(clip);
        PaintSurface(buffer, clip);
    }
    QPainter painter(FHandle);
    painter.drawImage(clip, FKeyBuffer, clip);
    // The painter ends before the mask is worked out, because UpdateKeyMask may change the shape
    // of the very widget it was drawing on.
    painter.end();
    UpdateKeyMask();
}

void TWinControl::PaintSurface(QPainter &painter, const QRect &clip)
{
    // The frame is painted first, on a canvas covering the whole widget, and just for controls
    // that have a frame or stand alone. The client area is then drawn over it, clipped so that it
    // cannot spill onto the frame.
    if (!FClientInset.isNull() || !Parent()) {
        FWindowCanvas->Attach(&painter, clip);
        FWindowCanvasActive = true;
        Perform(WM_NCPAINT, 1);
        FWindowCanvasActive = false;
        FWindowCanvas->Detach();
    }
    painter.save();
    const QPoint inset(FClientInset.left(), FClientInset.top());
    painter.translate(inset);
    const QRect client = ClientRect();
    painter.setClipRect(client);
    // The damaged area moves into client coordinates: with insets of 4 and 20, the widget's pixel
    // 10, 30 is the client's 6, 10.
    PaintClient(painter, clip.translated(-inset) & client);
    painter.restore();
}

void TWinControl::PaintClient(QPainter &painter, const QRect &clientClip)
{
    // A custom control paints on its own canvas, which its Paint code uses; other controls get a
    // temporary one, so their background is still filled.
    TCanvas fallback;
    TCanvas *canvas = &fallback;
    if (auto *custom = qobject_cast<TCustomControl *>(this))
        canvas = custom->Canvas();
    canvas->Attach(&painter, clientClip);
    FPaintCanvas = canvas;
    // Background, own picture, windowless children: each lies over the one before. The canvas is
    // detached before the children, as they bring their own.
    Perform(WM_ERASEBKGND);
    Perform(WM_PAINT);
    FPaintCanvas = nullptr;
    canvas->Detach();
    PaintChildren(painter, clientClip);
}

void TWinControl::PaintChildren(QPainter &painter, const QRect &clip)
{
    // Goes over a copy, so a paint handler that reorders or adds children does not upset the
    // iteration. First in the list is painted first and so lies at the bottom.
    for (TControl *child : std::vector<TControl *>(FGraphicControls)) {
        auto *graphic = qobject_cast<TGraphicControl *>(child);
        if (!graphic || !graphic->Visible() || graphic == PaintingWithout)
            continue;
        const QRect bounds = graphic->BoundsRect();
        const QRect visible = bounds & clip;
        if (visible.isEmpty())
            continue;
        painter.save();
        // Clip and origin are set for each child, so it paints from 0, 0 in its own coordinates
        // and cannot draw outside its bounds or the damaged area. The save and restore around it
        // keep both from reaching the next child.
        painter.setClipRect(visible, Qt::IntersectClip);
        painter.translate(bounds.topLeft());
        graphic->Canvas()->Attach(&painter, visible.translated(-bounds.topLeft()));
        graphic->Perform(WM_PAINT);
        graphic->Canvas()->Detach();
        painter.restore();
    }
}

void TWinControl::SyncFromWidget()
{
    // A window moved or sized by the window system (or by the user) tells us its new place.
    if (!FHandle || !FHandle->isWindow())
        return;
    const QRect g = FHandle->geometry();
    // Equal bounds end here; this is also where the move events caused by our own setGeometry run
    // out, since the stored bounds were changed first.
    if (g != BoundsRect())
        SetBounds(g.x(), g.y(), g.width(), g.height());
}

bool TWinControl::QtEvent(QWidget *widget, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (widget != FHandle || !OwnerDrawnHandle())
            return false;
        PaintHandle(event);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return HandleMouseEvent(widget, event);
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint screen = wheel->globalPosition().toPoint();
        const auto keys = MouseKeys(wheel->buttons(), wheel->modifiers());
        Perform(WM_MOUSEWHEEL, MakeLParam(static_cast<int>(keys), wheel->angleDelta().y()),
                PointToLParam(screen));
        // Dispatch has already offered the step to the parents, so a painted handle keeps Qt from
        // carrying it up the widgets a second time. An editor still gets it for its own scrolling.
        return OwnerDrawnHandle();
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKeyEvent(event);
    case QEvent::FocusIn:
        Perform(WM_SETFOCUS);
        // Focus changes are reported but not consumed: the Qt widget needs them for its caret and
        // selection.
        return false;
    case QEvent::FocusOut:
        Perform(WM_KILLFOCUS);
        return false;
    case QEvent::Enter:
        if (widget == FHandle)
            Perform(CM_MOUSEENTER);
        return false;
    case QEvent::Leave:
        if (widget == FHandle) {
            // A windowless child gets no leave event of its own from Qt, so the one under the
            // pointer is told when the pointer leaves the whole handle.
            TrackHover(nullptr);
            Perform(CM_MOUSELEAVE);
        }
        return false;
    case QEvent::Resize:
    case QEvent::Move:
        if (widget == FHandle)
            SyncFromWidget();
        return false;
    default:
        return false;
    }
}

bool TWinControl::HandleMouseEvent(QWidget *widget, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint screen = mouse->globalPosition().toPoint();
    const unsigned msg = MouseMessage(event->type(), mouse->button());
    const WPARAM keys = MouseKeys(mouse->buttons(), mouse->modifiers());

    if (SizeMove.Target) {
        // The control being moved or sized has the mouse until the button comes up.
        if (msg == WM_MOUSEMOVE) {
            SizeMove.Target->SetBoundsRect(
                SizedBounds(SizeMove.StartBounds, SizeMove.Hit, screen - SizeMove.Start));
        } else if (msg == WM_LBUTTONUP) {
            // The state is cleared before the release is reported, so a handler of WM_NCLBUTTONUP
            // finds the move over and may start another.
            const TSizeMove ended = SizeMove;
            SizeMove = {};
            ended.Target->SetMouseCapture(false);
            ended.Target->Perform(WM_NCLBUTTONUP, ended.Hit, PointToLParam(screen));
        }
        return true;
    }
    if (PendingMove.Target == this) {
        if (msg == WM_MOUSEMOVE && (mouse->buttons() & Qt::LeftButton)) {
            // The distance counts both directions together: with a drag distance of 10, a move of
            // 6 and 5 pixels makes 11 and starts the move. Shorter ones are swallowed, and a
            // release or another message clears the pending move below.
            if ((screen - PendingMove.At).manhattanLength() >= QApplication::startDragDistance()) {
                PendingMove = {};
                if (QWindow *window = FHandle ? FHandle->window()->windowHandle() : nullptr)
                    window->startSystemMove();
            }
            return true;
        }
        PendingMove = {};
    }
    // The control holding the mouse (this one or a windowless child of it) gets every mouse
    // message as a client one, wherever the pointer is: a press that travels out of it, as a
    // drag to another control does, still reaches it until the button comes up.
    const bool captured =
        CaptureControl &&
        (CaptureControl == this ||
         (CaptureControl->Parent() == this && !qobject_cast<TWinControl *>(CaptureControl.data())));
    const LRESULT hit = captured ? HTCLIENT : Perform(WM_NCHITTEST, 0, PointToLParam(screen));
    Perform(WM_SETCURSOR, ObjectToId(this),
            MakeLParam(static_cast<int>(hit), static_cast<int>(msg)));
    // A child control answering a caption or sizing code is moved and sized by the toolkit,
    // as the window system does with windows.
    if (FHandle && !FHandle->isWindow() && IsSizeMoveHit(hit)) {
        ShowHitCursor(widget, hit);
        if (msg == WM_LBUTTONDOWN)
            StartSizeMove(this, hit, screen, keys);
        return true;
    }
    if (hit != HTCLIENT) {
        ShowHitCursor(widget, hit);
        return NonClientMouse(widget, event, hit);
    }
    // Positions travel in screen coordinates up to here and become client ones for the control or
    // its windowless child. An editor's handle is then left to act on the event itself.
    DeliverMouse(msg, keys, ScreenToClient(screen));
    return OwnerDrawnHandle();
}

bool TWinControl::StartSizeMove(TControl *target, LRESULT hit, const QPoint &screen, WPARAM keys)
{
    Q_UNUSED(keys);
    TMessage message{WM_NCLBUTTONDOWN, hit, PointToLParam(screen), 0};
    if (Hooked(target, message))
        return false;
    // The handler may close or delete the target, so the move starts just when it still exists.
    // Its bounds are read after the handler, which makes a change it made the starting point.
    QPointer<TControl> guard(target);
    target->WndProc(message);
    if (!guard)
        return false;
    SizeMove = {target, hit, screen, target->BoundsRect()};
    target->SetMouseCapture(true);
    return true;
}

void TWinControl::ShowHitCursor(QWidget *widget, LRESULT hit)
{
    if (widget != FHandle)
        return;
    // FHitCursorShown remembers that a sizing cursor replaced the control's own, so the own one is
    // set back once on leaving the edge and not at each mouse move.
    if (const auto cursor = CursorForHit(hit)) {
        FHandle->setCursor(CursorShapeFor(*cursor));
        FHitCursorShown = true;
    } else if (FHitCursorShown) {
        FHandle->setCursor(CursorShapeFor(Cursor()));
        FHitCursorShown = false;
    }
}

bool TWinControl::NonClientMouse(QWidget *widget, QEvent *event, LRESULT hit)
{
    Q_UNUSED(widget);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint screen = mouse->globalPosition().toPoint();
    if (hit == HTTRANSPARENT) {
        // The press falls through to the control beneath: the parent.
        if (Parent() && Parent()->HandleAllocated()) {
            const QPoint local = Parent()->FHandle->mapFromGlobal(screen);
            QMouseEvent forwarded(event->type(), local, mouse->scenePosition(),
                                  mouse->globalPosition(), mouse->button(), mouse->buttons(),
                                  mouse->modifiers());
            // The parent runs its own hit test on the forwarded event, so a parent that also
            // answers HTTRANSPARENT passes it on to the next one up.
            return Parent()->HandleMouseEvent(Parent()->FHandle, &forwarded);
        }
        return true;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    const bool left = mouse->button() == Qt::LeftButton;
    if (dbl && left) {
        Perform(WM_NCLBUTTONDBLCLK, hit, PointToLParam(screen));
        return true;
    }
    // Moves, releases and the other buttons end here without a message; a left press goes on to
    // move or size the window.
    if (!press || !left)
        return true;
    // The control hears of the press first; afterwards the window system takes over a sizing press
    // at once, while one on the caption waits in PendingMove until the pointer travels.
    Perform(WM_NCLBUTTONDOWN, hit, PointToLParam(screen));
    QWindow *window = FHandle ? FHandle->window()->windowHandle() : nullptr;
    if (!window)
        return true;
    Qt::Edges edges;
    switch (hit) {
    case HTCAPTION:
        // A maximised window stays where it is, as the caption of one does not move it.
        if (!(window->windowStates() & Qt::WindowMaximized))
            PendingMove = {this, screen};
        return true;
    case HTLEFT:
        edges = Qt::LeftEdge;
        break;
    case HTRIGHT:
        edges = Qt::RightEdge;
        break;
    case HTTOP:
        edges = Qt::TopEdge;
        break;
    case HTBOTTOM:
        edges = Qt::BottomEdge;
        break;
    case HTTOPLEFT:
        edges = Qt::TopEdge | Qt::LeftEdge;
        break;
    case HTTOPRIGHT:
        edges = Qt::TopEdge | Qt::RightEdge;
        break;
    case HTBOTTOMLEFT:
        edges = Qt::BottomEdge | Qt::LeftEdge;
        break;
    case HTBOTTOMRIGHT:
        edges = Qt::BottomEdge | Qt::RightEdge;
        break;
    default:
        return true;
    }
    window->startSystemResize(edges);
    return true;
}

void TWinControl::DeliverMouse(unsigned msg, WPARAM keys, const QPoint &clientPos)
{
    TControl *target = this;
    if (CaptureControl == this) {
        // The mouse was pressed on this control itself: it keeps every message until the
        // button comes up, also over a windowless child made meanwhile (a selection frame).
    } else if (CaptureControl && CaptureControl->Parent() == this &&
               !qobject_cast<TWinControl *>(CaptureControl.data())) {
        target = CaptureControl;
    } else if (TControl *child = ControlAtPos(clientPos)) {
        target = child;
        // Windowless children are hit-tested as windows are: they can ask to be moved or
        // sized, or let the mouse through to their parent.
        const QPoint screen = ClientToScreen(clientPos);
        const LRESULT hit = child->Perform(WM_NCHITTEST, 0, PointToLParam(screen));
        if (IsSizeMoveHit(hit)) {
            ShowHitCursor(FHandle, hit);
            if (msg == WM_LBUTTONDOWN)
                StartSizeMove(child, hit, screen, keys);
            return;
        }
        if (hit == HTTRANSPARENT || hit == HTNOWHERE)
            target = this;
    }
    ShowHitCursor(FHandle, HTCLIENT);
    if (msg == WM_MOUSEMOVE)
        TrackHover(target == this ? nullptr : target);
    // Children's bounds count from the client area, so taking off the corner gives the child's own
    // coordinates: 50, 40 on a child at 30, 30 arrives as 20, 10.
    const QPoint local = target == this ? clientPos : clientPos - target->BoundsRect().topLeft();
    TMessage message{msg, keys, PointToLParam(local), 0};
    if (Hooked(target, message))
        return;
    target->WndProc(message);
}

void TWinControl::TrackHover(TControl *now)
{
    if (FHoverControl == now)
        return;
    // The new control is stored before the messages go out, so a handler that causes another mouse
    // message does not repeat them. The guarded pointer covers an old control deleted meanwhile.
    QPointer<TControl> previous = FHoverControl;
    FHoverControl = now;
    if (previous)
        previous->Perform(CM_MOUSELEAVE);
    if (now)
        now->Perform(CM_MOUSEENTER);
}

bool TWinControl::HandleKeyEvent(QEvent *event)
{
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const bool down = event->type() == QEvent::KeyPress;
    const WORD vk = VirtualKeyFromQt(keyEvent->key(), keyEvent->modifiers());
    const bool alt = keyEvent->modifiers() & Qt::AltModifier;
    bool eat = false;
    ++QtKeyDepth;
    // Puts depth and modifiers back on every way out of this method, also when a handler raises.
    // Nested key events each restore what the one around them had set.
    struct Depth
    {
        Qt::KeyboardModifiers Outer = QtKeyModifiers;
        ~Depth()
        {
            --QtKeyDepth;
            QtKeyModifiers = Outer;
        }
    } depth;
    QtKeyModifiers = keyEvent->modifiers();
    QPointer<TWinControl> guard(this);
    // A key press becomes up to two messages: the key down message with the virtual key, then
    // WM_CHAR with the text. A key without a code skips the first, and a result set by the first
    // cancels the second.
    if (vk != 0) {
        const unsigned msg =
            down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        TMessage message{msg, vk, 0, 0};
        if (Hooked(this, message))
            return true;
        WndProc(message);
        eat = message.Result != 0;
    }
    // A handler may have destroyed the control; the event then counts as dealt with, and no member
    // is read any more.
    if (!guard)
        return true;
    if (!down || eat)
        return eat || OwnerDrawnHandle();
    QString text = keyEvent->text();
    if (text.isEmpty()) {
        // Keys that type a control character on the platform the forms know.
        if (vk == VK_RETURN)
            text = QStringLiteral("\r");
        else if (vk == VK_ESCAPE)
            text = QString(QChar(27));
        else if (vk == VK_BACK)
            text = QString(QChar(8));
    }
    // Delete types no character on the platform the forms know, though X11 gives it the DEL
    // code: a control would judge it as typed (a filter cell refused it with a hint showing
    // an unprintable character) and eat the key its editor deletes with.
    if (text.isEmpty() || (vk == VK_DELETE && text.at(0) == QChar(127)))
        return OwnerDrawnHandle();
    const QChar original = text.at(0);
    TMessage message{WM_CHAR, original.unicode(), 0, 0};
    if (Hooked(this, message))
        return true;
    WndProc(message);
    if (!guard || message.Result != 0)
        return true;
    const QChar typed(static_cast<char16_t>(message.WParam));
    // A key press handler that turns 'a' into 'A' gets here with the two values. The event sent
    // instead has no known key, so it raises no second key down message. A painted handle has no
    // editor to feed, as the handler already had the character.
    if (typed != original && !OwnerDrawnHandle()) {
        // The handler changed the character: the editor gets the new one instead.
        QKeyEvent replaced(QEvent::KeyPress, Qt::Key_unknown, keyEvent->modifiers(),
                           QString(typed));
        QCoreApplication::sendEvent(
            FHandle->focusWidget() ? FHandle->focusWidget() : FHandle.data(), &replaced);
        return true;
    }
    return OwnerDrawnHandle();
}

// ---------------------------------------------------------------------------------------------
// TCustomControl, TGraphicControl

TCustomControl::TCustomControl(TComponent *owner)
    : TWinControl(owner)
    , FCanvas(std::make_unique<TCanvas>())
{}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(TCanvas &canvas)
{
    Q_UNUSED(canvas);
    // Font and brush are set afresh for each paint, so what the last Paint left on the canvas does
    // not carry over.
    FCanvas->Font()->Assign(Font());
    FCanvas->Brush()->SetColor(Color());
    Paint();
}

void TCustomControl::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

TGraphicControl::TGraphicControl(TComponent *owner)
    : TControl(owner)
    , FCanvas(std::make_unique<TCanvas>())
{}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage &message)
{
    if (message.Msg == WM_PAINT) {
        // The canvas is attached just while the parent paints its children, so a WM_PAINT
        // performed at another time has nothing to draw on and is dropped.
        if (FCanvas->HandleAllocated()) {
            FCanvas->Font()->Assign(Font());
            FCanvas->Brush()->SetColor(Color());
            Paint();
        }
        return;
    }
    TControl::Dispatch(message);
}

void TGraphicControl::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// ---------------------------------------------------------------------------------------------

bool IsPerformedKeyEvent(const QEvent *event)
{
    return event && event == PerformedKeyEvent;
}

// For code that runs inside a key handler but wants performed keys to act as typed ones: with the
// depth at 0, Perform makes Qt key events again. The scope must end before the handler does, as
// HandleKeyEvent counts the restored depth down.
TTypedKeysScope::TTypedKeysScope()
    : FOuterDepth(std::exchange(QtKeyDepth, 0))
{}

TTypedKeysScope::~TTypedKeysScope()
{
    QtKeyDepth = FOuterDepth;
}

// Climbs from the widget until one belongs to a control, so an editor's inner widget finds the
// control around it. An entry whose control is gone counts as none, and the search goes on
// upwards.
TWinControl *FindControl(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto found = WidgetControls().value(w))
            return found;
    }
    return nullptr;
}
