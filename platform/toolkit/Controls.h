#pragma once
// Controls: components that show themselves on the screen.
//
// A control is a TComponent, not a widget. A windowed control (TWinControl) owns a QWidget as
// its handle, made on demand by the virtual CreateWidget (a plain painted widget unless a kind
// needs a Qt editor or list); the handle forwards paint, mouse, key, focus, enter/leave and size
// events to the control as numbered messages through the virtual WndProc, which dispatches them
// to the virtual methods (Paint, MouseDown, KeyDown, DoEnter ...) and from there to the OnXxx
// events. Framework code overrides the control's methods, never the widget's.
//
// Visual Parent (a TWinControl, whose handle is the widget parent) and Owner (who frees the
// control) are separate; destroying a control destroys its child controls. A windowless
// TGraphicControl paints on its parent's surface, so it is transparent wherever it paints
// nothing, and receives its mouse messages from the parent.
//
// Every call from Qt into a control is an exception boundary: an exception goes to
// Application->HandleException and never unwinds through Qt.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Messages.h"

#include <QFlags>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QEvent;
class QTimer;
class TTimer;
class TWinControl;
class TCustomForm;
class THandleFilter;
class TBitmap;
class TBasicAction;

using WORD = unsigned short;

// The shortest timer period: shorter intervals tick at this rate, as the window system the
// forms were written for does.
constexpr int MinTimerInterval = 10;

namespace ControlsTypes {
Q_NAMESPACE

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
Q_ENUM_NS(TAlign)

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)

// Which scroll bars a scrolled control shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum TShiftStateFlag {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_FLAG_NS(TShiftState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

enum TControlStyleFlag {
    csAcceptsControls = 1,
    csCaptureMouse = 2,
    csClickEvents = 4,
    csSetCaption = 8,
    csOpaque = 16,
    csDoubleClicks = 32,
    csParentBackground = 64,
};
Q_DECLARE_FLAGS(TControlStyle, TControlStyleFlag)
Q_FLAG_NS(TControlStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TControlStyle)
} // namespace ControlsTypes

using ControlsTypes::TAlign;
using enum ControlsTypes::TAlign;
using ControlsTypes::TAnchorKind;
using enum ControlsTypes::TAnchorKind;
using ControlsTypes::TAnchors;
using ControlsTypes::TMouseButton;
using enum ControlsTypes::TMouseButton;
using ControlsTypes::TScrollStyle;
using enum ControlsTypes::TScrollStyle;
using ControlsTypes::TShiftStateFlag;
using enum ControlsTypes::TShiftStateFlag;
using ControlsTypes::TControlStyleFlag;
using ControlsTypes::TShiftState;
using enum ControlsTypes::TControlStyleFlag;
using ControlsTypes::TControlStyle;

// Cursors by the platform's numbers; Screen->Cursor and TControl::Cursor take them.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// The shape a cursor number shows: the screen's cursor table (Screen->Cursors).
Qt::CursorShape CursorShapeFor(TCursor cursor);
// The shape a cursor number has before anything changes the screen's table.
Qt::CursorShape DefaultCursorShape(TCursor cursor);

using TMouseEvent =
    std::function<void(QObject *sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject *sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent = std::function<void(QObject *sender, TShiftState shift, int wheelDelta,
                                            const QPoint &mousePos, bool &handled)>;
using TKeyEvent = std::function<void(QObject *sender, WORD &key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

// Space kept free around a control aligned with AlignWithMargins.
class TMargins : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Right READ Right WRITE SetRight)
    Q_PROPERTY(int Bottom READ Bottom WRITE SetBottom)
public:
    void Assign(TPersistent *source) override;
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int value) { Set(FLeft, value); }
    void SetTop(int value) { Set(FTop, value); }
    void SetRight(int value) { Set(FRight, value); }
    void SetBottom(int value) { Set(FBottom, value); }
    void SetBounds(int left, int top, int right, int bottom);
    QMargins ToQMargins() const { return {FLeft, FTop, FRight, FBottom}; }

    TNotifyEvent OnChange;

private:
    void Set(int &field, int value);
    int FLeft = 3;
    int FTop = 3;
    int FRight = 3;
    int FBottom = 3;
};

// Size limits of a control; 0 means no limit.
class TSizeConstraints : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int MinWidth MEMBER MinWidth)
    Q_PROPERTY(int MinHeight MEMBER MinHeight)
    Q_PROPERTY(int MaxWidth MEMBER MaxWidth)
    Q_PROPERTY(int MaxHeight MEMBER MaxHeight)
public:
    void Assign(TPersistent *source) override;
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
    // width and height limited to the constraints.
    QSize Constrain(QSize size) const;
};

// A pop-up menu a control shows on a right click; the menu classes implement it.
class IPopupMenu
{
public:
    virtual ~IPopupMenu() = default;
    virtual void Popup(int screenX, int screenY) = 0;
    // False keeps the menu from showing on a right click (it shows only when called).
    virtual bool AutoPopup() const { return true; }
};

class TControl : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString HelpKeyword READ HelpKeyword WRITE SetHelpKeyword)
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(ControlsTypes::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AlignWithMargins READ AlignWithMargins WRITE SetAlignWithMargins)
    Q_PROPERTY(ControlsTypes::TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TMargins *Margins READ Margins)
    Q_PROPERTY(TSizeConstraints *Constraints READ Constraints)
    Q_PROPERTY(TComponent *PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
public:
    explicit TControl(TComponent *owner);
    ~TControl() override;

    // --- Place ---------------------------------------------------------------------------
    TWinControl *Parent() const { return FParent; }
    virtual void SetParent(TWinControl *parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // Every change of place and size passes here: descendants override it to react.
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return {FLeft, FTop, FWidth, FHeight}; }
    void SetBoundsRect(const QRect &r) { SetBounds(r.x(), r.y(), r.width(), r.height()); }
    // The client area in the control's own coordinates.
    virtual QRect ClientRect() const;
    int ClientWidth() const { return ClientRect().width(); }
    int ClientHeight() const { return ClientRect().height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    // Screen position of the client area's top-left corner.
    virtual QPoint ClientOrigin() const;
    QPoint ClientToScreen(const QPoint &p) const { return p + ClientOrigin(); }
    QPoint ScreenToClient(const QPoint &p) const { return p - ClientOrigin(); }
    // The client point in the coordinates of parent's client area (any ancestor).
    QPoint ClientToParent(const QPoint &p, const TWinControl *parent = nullptr) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    TMargins *Margins() const { return FMargins.get(); }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TSizeConstraints *Constraints() const { return FConstraints.get(); }

    // --- Look ----------------------------------------------------------------------------
    // The control's own flag; Showing() adds the parents' visibility.
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    QString Caption() const { return Text(); }
    void SetCaption(const QString &value) { SetText(value); }
    virtual QString Text() const { return FText; }
    virtual void SetText(const QString &value);

    QString Hint() const { return FHint; }
    // A free keyword; the run-time designer marks the controls it adds with "New".
    QString HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString &value) { FHelpKeyword = value; }
    // The control's help topic; the designer's inspector also hands a control values through it.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    void SetHint(const QString &value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }

    TCursor Cursor() const { return FCursor; }
    virtual void SetCursor(TCursor value);
    TComponent *PopupMenu() const { return FPopupMenu.data(); }
    void SetPopupMenu(TComponent *menu);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }

    // --- Order and painting ---------------------------------------------------------------
    void BringToFront();
    void SendToBack();
    virtual void Invalidate();
    // Paints now.
    virtual void Repaint();
    // Paints what is invalid now.
    virtual void Update();
    void Refresh() { Repaint(); }

    // --- Messages --------------------------------------------------------------------------
    // Delivers the message to WndProc synchronously and returns its result.
    LRESULT Perform(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Every message passes here; overrides call the base for what they do not handle.
    virtual void WndProc(TMessage &message);
    // Sends message to every child control (windowed controls pass it on to theirs).
    virtual void Broadcast(TMessage &message) { Q_UNUSED(message); }

    // --- Action targets --------------------------------------------------------------------
    // Offers this control to an action that nothing else handled: true when the action takes
    // it as its target and has run (or updated itself) on it. Data-aware controls then offer
    // their data source.
    virtual bool ExecuteAction(TBasicAction *action);
    virtual bool UpdateAction(TBasicAction *action);

    // --- Events ----------------------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnResize;

    // Raised by mouse, keyboard or program.
    virtual void Click();

    // True while the control has captured the mouse (between a press and its release).
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

protected:
    // The default handling of messages that WndProc passes on.
    virtual void Dispatch(TMessage &message);
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos);
    virtual void Resize();
    virtual void Changed() {}
    // Hooks for descendants: the control's text, font or colour changed.
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void EnabledChanged();
    virtual void VisibleChanged();

    // The handle-less place of the control changed: descendants push it to their widget.
    virtual void BoundsChanged() {}
    // Asks the parent to realign after a change that affects the align pass.
    void RequestAlign();
    // Paints the area of the control on its parent (or its handle).
    void InvalidateRect(const QRect &rect);
    // The control owning the surface this control paints on and the offset on it.
    TWinControl *SurfaceOwner(QPoint *offset) const;

private:
    friend class TWinControl;
    void HandleMouseMessage(TMessage &message);
    void ParentFontChanged();
    void ParentColorChanged();

    QPointer<TWinControl> FParent;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FAlignWithMargins = false;
    std::unique_ptr<TMargins> FMargins;
    TAnchors FAnchors = akLeft | akTop;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FUpdatingParentFont = false;
    QString FText;
    QString FHint;
    QString FHelpKeyword;
    int FHelpContext = 0;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    QPointer<TComponent> FPopupMenu;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    bool FMouseDownInside = false;
};

class TWinControl : public TControl
{
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool DoubleBuffered READ DoubleBuffered WRITE SetDoubleBuffered)
public:
    explicit TWinControl(TComponent *owner);
    ~TWinControl() override;

    // --- Handle ----------------------------------------------------------------------------
    // The widget, made on first use (and with it the handles of the parents).
    QWidget *Handle();
    bool HandleAllocated() const { return !FHandle.isNull(); }
    void HandleNeeded() { Handle(); }
    // The widget whose events reach this control as messages besides the handle (the
    // viewport of a scrolled view, the editor of a combo box).
    void ForwardEventsFrom(QWidget *widget);

    // --- Children --------------------------------------------------------------------------
    // Child controls in z-order, bottom first: windowless ones, then windowed ones.
    int ControlCount() const;
    TControl *Controls(int index) const;
    bool ContainsControl(const TControl *control) const;
    // The topmost visible child under point (client coordinates), windowless or windowed.
    TControl *ControlAtPos(const QPoint &point, bool allowDisabled = false,
                           bool allowWinControls = false) const;
    TControl *FindChildControl(const QString &name) const;
    void Broadcast(TMessage &message) override;

    // --- Align pass ------------------------------------------------------------------------
    // Places the aligned and anchored children again: top, bottom, left, right, then client.
    void Realign();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    // Brackets a batch of changes inside this control (nested pairs count): the control's whole
    // area is marked for one repaint at the next pass of the event loop, so that showing, hiding
    // and moving children meanwhile add no scattered pieces to paint one by one.
    void DisableRedraw();
    void EnableRedraw();
    // Space at the sides of the control that is not client area (a self-drawn frame and title
    // bar); children and the client painting start inside it.
    QMargins ClientInset() const { return FClientInset; }
    void SetClientInset(const QMargins &inset);
    QRect ClientRect() const override;
    QPoint ClientOrigin() const override;

    // --- Focus -----------------------------------------------------------------------------
    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    // Children that take the focus in tab order.
    std::vector<TWinControl *> TabList() const;

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }

    // --- Painting --------------------------------------------------------------------------
    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    // Paints the frame (the area outside the client inset) again with the rest.
    void InvalidateFrame();
    // During WM_NCPAINT: a canvas over the whole widget, frame included; nullptr otherwise.
    TCanvas *WindowCanvas() const { return FWindowCanvasActive ? FWindowCanvas.get() : nullptr; }
    // During WM_ERASEBKGND and WM_PAINT: the canvas over the client area; nullptr otherwise.
    TCanvas *PaintCanvas() const { return FPaintCanvas; }

    // --- Shape and capture -----------------------------------------------------------------
    // Only the pixels of region (in the control's own coordinates) show; an empty region
    // shows the whole control again.
    void SetWindowRegion(const QRegion &region);
    QRegion WindowRegion() const { return FWindowRegion; }
    // The pixels the control paints in key (its own surface and windowless children) show
    // what lies beneath; windowed children show whole. std::nullopt ends it.
    void SetColorKey(std::optional<TColor> key);
    std::optional<TColor> ColorKey() const { return FColorKey; }
    // The control's picture (client area and frame, with its children) in bitmap, painted
    // without the child without when one is given, as if it were not there.
    void CaptureTo(TBitmap &bitmap, const TControl *without = nullptr);

    // --- Window timers ---------------------------------------------------------------------
    // Starts (or restarts) timer id; every interval (at least MinTimerInterval) it performs
    // WM_TIMER with wParam id. Window timers are TTimers, so they follow the manual timer
    // clock (ExtCtrls.h) as every other timer does.
    void SetTimer(WPARAM id, int intervalMs);
    bool KillTimer(WPARAM id);

    // --- Events ----------------------------------------------------------------------------
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void SetParent(TWinControl *parent) override;
    void SetBounds(int left, int top, int width, int height) override;

    // The key handlers; a handler consumes a key by zeroing it.
    virtual void KeyDown(WORD &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(WORD &key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();

protected:
    // Makes the handle for this kind of control; parentWidget is the parent's handle (nullptr
    // for a top-level window). The default is a plain widget the control paints itself.
    virtual QWidget *CreateWidget(QWidget *parentWidget);
    // Called once the handle exists and carries the control's state.
    virtual void CreateWnd() {}
    // True when the control paints its whole handle itself (plain widgets); false leaves the
    // painting and the input of a Qt editor to the editor after the control has seen them.
    virtual bool OwnerDrawnHandle() const { return FOwnerDrawn; }
    void Dispatch(TMessage &message) override;
    // Paints the client area (windowless children are painted after it).
    virtual void PaintWindow(TCanvas &canvas);
    // The area the aligned children share: the client area unless a container keeps an inset.
    virtual QRect AlignRect() const { return ClientRect(); }
    // Aligns one control inside rect, which it shrinks; overrides place alCustom children.
    virtual void AlignControls(TControl *control, QRect &rect);
    // A child control was inserted, removed, moved, resized, shown or hidden (scrolled
    // containers follow the extent of their children).
    virtual void ControlChanged(TControl *control) { Q_UNUSED(control); }
    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    // True when the control takes the key itself (arrows in a grid, Enter in a memo) instead
    // of leaving it to the form as a dialog key. By default the control is asked through
    // WM_GETDLGCODE.
    virtual bool WantsKey(WORD key) const;
    // A widget given by the Qt side: makes it this control's handle and applies the state.
    void AdoptWidget(QWidget *widget);
    void DestroyHandle();
    // Pushes the control's state to the handle.
    virtual void UpdateHandle();
    // The widget's geometry: the control's bounds on its parent's handle.
    virtual QRect HandleGeometry() const;
    // Every Qt event of the handle (and of forwarded widgets) passes here first; true
    // consumes it.
    virtual bool QtEvent(QWidget *widget, QEvent *event);
    // Paints the client area with painter, whose origin is the client area's top-left corner:
    // WM_ERASEBKGND, WM_PAINT, then the windowless children. A control that shows its client
    // area on another widget than the handle (a scrolled view's viewport) calls it from there.
    void PaintClient(QPainter &painter, const QRect &clientClip);

private:
    friend class TControl;
    friend class THandleFilter;
    friend class TCustomForm;
    void InsertControl(TControl *control);
    void RemoveControl(TControl *control);
    void AlignAll();
    void ApplyAnchors(const QSize &oldClient);
    void PaintHandle(QEvent *event);
    void PaintSurface(QPainter &painter, const QRect &clip);
    void PaintChildren(QPainter &painter, const QRect &clip);
    void UpdateKeyMask();
    void ApplyShape();
    bool HandleMouseEvent(QWidget *widget, QEvent *event);
    // Starts the toolkit's own move or size of target (this control or a windowless child)
    // for a press on a sizing or caption hit code; true when one started.
    bool StartSizeMove(TControl *target, LRESULT hit, const QPoint &screen, WPARAM keys);
    void ShowHitCursor(QWidget *widget, LRESULT hit);
    bool HandleKeyEvent(QEvent *event);
    void DeliverMouse(unsigned msg, WPARAM keys, const QPoint &clientPos);
    void TrackHover(TControl *now);
    bool NonClientMouse(QWidget *widget, QEvent *event, LRESULT hit);
    void SyncFromWidget();

    QPointer<QWidget> FHandle;
    std::unique_ptr<THandleFilter> FFilter;
    std::vector<TControl *> FGraphicControls;
    std::vector<TWinControl *> FWinControls;
    int FAlignLevel = 0;
    int FRedrawLevel = 0;
    // Whether the outermost DisableRedraw marked the handle's area (a handle shown only later is
    // painted whole by its showing); the last EnableRedraw then marks it again.
    bool FRedrawHeld = false;
    bool FAligning = false;
    QSize FLastClientSize;
    QMargins FClientInset;
    int FTabOrder = -1;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    bool FOwnerDrawn = true;
    std::unique_ptr<TCanvas> FWindowCanvas;
    bool FWindowCanvasActive = false;
    TCanvas *FPaintCanvas = nullptr;
    std::map<WPARAM, std::unique_ptr<TTimer>> FTimers;
    QPointer<TControl> FCaptureControl;
    QPointer<TControl> FHoverControl;
    bool FPendingChar = false;
    bool FHitCursorShown = false;
    QRegion FWindowRegion;
    std::optional<TColor> FColorKey;
    QImage FKeyBuffer;
    QRegion FKeyMask;
};

// A windowed control that paints itself: Paint() draws on Canvas() during paint events.
class TCustomControl : public TWinControl
{
    Q_OBJECT
public:
    explicit TCustomControl(TComponent *owner);
    ~TCustomControl() override;
    TCanvas *Canvas() const { return FCanvas.get(); }
    TNotifyEvent OnPaint;

protected:
    virtual void Paint();
    void PaintWindow(TCanvas &canvas) override;

private:
    std::unique_ptr<TCanvas> FCanvas;
};

// A windowless control: it paints on its parent's surface through Canvas() in Paint().
class TGraphicControl : public TControl
{
    Q_OBJECT
public:
    explicit TGraphicControl(TComponent *owner);
    ~TGraphicControl() override;
    TCanvas *Canvas() const { return FCanvas.get(); }
    TNotifyEvent OnPaint;

protected:
    virtual void Paint();
    void Dispatch(TMessage &message) override;

private:
    friend class TWinControl;
    std::unique_ptr<TCanvas> FCanvas;
};

// The windowed control whose handle is widget or holds it; nullptr for foreign widgets.
TWinControl *FindControl(const QWidget *widget);

// Raised for a call the control's state does not allow (a visible form made modal ...).
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// The shift state of Qt's modifiers and buttons.
TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
// The virtual-key code of a Qt key (0 when it has none).
WORD VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = {});
int QtKeyFromVirtualKey(WORD key);
