/*
 * Runs mouse drag and drop between controls inside the process, one drag at a time, with its state
 * in the single record behind Current(). A press seen by HandleMouse, or a call to BeginDrag, arms
 * the drag; moving past the threshold, or an immediate BeginDrag, makes Start set it running. Move
 * then asks the control under the pointer whether it accepts, and Drop delivers to it. Drop and
 * CancelDrag end in Finish, which clears the record before telling the source. Handlers may cancel
 * the drag or destroy controls, so the state is read again after they run.
 */
#include "platform/toolkit/DragDrop.h"

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// What the one drag of the process is doing.
struct TDrag
{
    // Becomes null by itself when the control is destroyed, which also makes Dragging() false.
    QPointer<TControl> Source;
    QPoint Start;         // screen point of the press
    bool Running = false; // past the threshold
    QPointer<TControl> Target;
    bool Accepted = false;
    bool CursorSet = false;
};

TDrag &Current()
{
    static TDrag drag;
    return drag;
}

// Escape ends a running drag wherever the focus is.
class TEscapeFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        // Only a running drag takes the key; while a press is merely armed, Escape goes on to the
        // focused widget.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && Dragging()) {
            CancelDrag();
            return true;
        }
        return false;
    }
};

TEscapeFilter &EscapeFilter()
{
    static TEscapeFilter filter;
    return filter;
}

void ShowCursor(TCursor cursor)
{
    TDrag &drag = Current();
    const QCursor shape(CursorShapeFor(cursor));
    // Qt stacks override cursors. One push per drag, changed in place afterwards, matches the
    // single restore in Finish.
    if (drag.CursorSet) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        drag.CursorSet = true;
    }
}

// The widget under a screen point. While a modal form is up only its window takes input, so
// only its widgets are drop targets (whatever the window system stacks above it).
QWidget *WidgetAtScreen(const QPoint &screen)
{
    TCustomForm *modal = TopModalForm();
    if (!modal || !modal->HandleAllocated())
        return QApplication::widgetAt(screen);
    QWidget *window = modal->Handle()->window();
    const QPoint local = window->mapFromGlobal(screen);
    // A point outside the modal window has no target, even if another window of the application is
    // there.
    if (!window->rect().contains(local))
        return nullptr;
    QWidget *child = window->childAt(local);
    return child ? child : window;
}

// The control under a screen point: the windowed control whose widget is there, or its
// windowless child at the point.
TControl *ControlAtScreen(const QPoint &screen)
{
    TWinControl *win = FindControl(WidgetAtScreen(screen));
    if (!win)
        return nullptr;
    if (TControl *child = win->ControlAtPos(win->ScreenToClient(screen)))
        return child;
    return win;
}

bool AskTarget(TControl *target, TControl *source, const QPoint &screen, TDragState state)
{
    // Refusal is the default: a control without settings or without an OnDragOver handler never
    // accepts.
    bool accept = false;
    TDragSettings *settings = target ? TDragSettings::Find(target) : nullptr;
    if (settings && settings->OnDragOver) {
        const QPoint p = target->ScreenToClient(screen);
        settings->OnDragOver(target, source, p.x(), p.y(), state, accept);
    }
    return accept;
}

// Clears the drag and gives the cursor back; the source's OnEndDrag then runs with target.
void Finish(TControl *target, const QPoint &screen)
{
    // Works on a copy, with the shared record cleared first, so OnEndDrag already sees no drag and
    // may begin another without having it wiped here.
    TDrag ended = Current();
    Current() = {};
    if (ended.CursorSet)
        QGuiApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&EscapeFilter());
    // A press that never became a drag ends silently, without OnEndDrag.
    if (!ended.Running || !ended.Source)
        return;
    ended.Source->SetMouseCapture(false);
    if (TDragSettings *settings = TDragSettings::Find(ended.Source);
        settings && settings->OnEndDrag) {
        const QPoint p = ended.Source->ScreenToClient(screen);
        settings->OnEndDrag(ended.Source, target, p.x(), p.y());
    }
}

void Start(TControl *source)
{
    TDrag &drag = Current();
    drag.Running = true;
    qApp->installEventFilter(&EscapeFilter());
    if (TDragSettings *settings = TDragSettings::Find(source); settings && settings->OnStartDrag)
        settings->OnStartDrag(source);
    // OnStartDrag may have cancelled the drag; setting a cursor then would leave it with no Finish
    // to restore it.
    if (Current().Source == source)
        ShowCursor(crNoDrop);
}

void Move(const QPoint &screen)
{
    TDrag &drag = Current();
    QPointer<TControl> source = drag.Source;
    QPointer<TControl> target = ControlAtScreen(screen);
    // The old target hears dsDragLeave before the new one hears dsDragEnter; its answer to leaving
    // is ignored.
    if (drag.Target && drag.Target != target)
        AskTarget(drag.Target, source, screen, dsDragLeave);
    const TDragState state = drag.Target == target ? dsDragMove : dsDragEnter;
    Current().Target = target;
    const bool accepted = target && AskTarget(target, source, screen, state);
    if (!Current().Running || Current().Source != source)
        return; // a handler ended the drag
    Current().Accepted = accepted;
    TDragSettings *settings = source ? TDragSettings::Find(source) : nullptr;
    ShowCursor(accepted && settings ? settings->DragCursor : crNoDrop);
}

void Drop(const QPoint &screen)
{
    TDrag &drag = Current();
    QPointer<TControl> source = drag.Source;
    QPointer<TControl> target = ControlAtScreen(screen);
    // Asks once more at the release point instead of relying on the last move, since the pointer
    // or the target's answer may have changed.
    const bool accepted = target && AskTarget(target, source, screen, dsDragMove);
    QPointer<TControl> taken = accepted ? target : nullptr;
    if (taken) {
        if (TDragSettings *settings = TDragSettings::Find(taken);
            settings && settings->OnDragDrop) {
            const QPoint p = taken->ScreenToClient(screen);
            settings->OnDragDrop(taken, source, p.x(), p.y());
        }
    }
    // OnDragDrop comes before OnEndDrag. If a handler has already ended the drag, Finish must not
    // run a second time.
    if (Current().Source == source && Current().Running)
        Finish(taken, screen);
}

} // namespace

TDragSettings *TDragSettings::Of(TControl *control)
{
    if (TDragSettings *settings = Find(control))
        return settings;
    return new TDragSettings(control);
}

TDragSettings *TDragSettings::Find(const TControl *control)
{
    // Direct children only, so that a parent control does not pick up the settings of a control
    // inside it.
    return control ? control->findChild<TDragSettings *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void BeginDrag(TControl *control, bool immediate)
{
    if (!control || Dragging())
        return;
    Current() = {};
    Current().Source = control;
    Current().Start = QCursor::pos();
    // Capture keeps the mouse messages coming to the source once the pointer leaves it, which
    // HandleMouse needs to follow the drag.
    control->SetMouseCapture(true);
    if (immediate)
        Start(control);
}

bool Dragging()
{
    return Current().Running && Current().Source;
}

TControl *DragSource()
{
    return Current().Source.data();
}

void CancelDrag()
{
    if (Current().Source)
        Finish(nullptr, QCursor::pos());
}

namespace DragDropInternal {

bool HandleMouse(TControl *control, unsigned msg, TShiftState shift, const QPoint &pos)
{
    TDrag &drag = Current();
    if (drag.Source != control) {
        if (msg == WM_LBUTTONDOWN) {
            TDragSettings *settings = TDragSettings::Find(control);
            if (settings && settings->DragMode == dmAutomatic && !Dragging()) {
                // The press does its usual work first (a list selects the item under it);
                // the drag waits for the threshold.
                Current() = {};
                Current().Source = control;
                Current().Start = control->ClientToScreen(pos);
            }
        }
        // False lets the control handle the message as usual; true means the drag has consumed it.
        return false;
    }
    const QPoint screen = control->ClientToScreen(pos);
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!drag.Running)
            drag.Start = screen;
        return drag.Running;
    case WM_MOUSEMOVE:
        if (!drag.Running) {
            // The button is already up, so the armed press is stale and is dropped rather than
            // started by a later move.
            if (!(shift & ssLeft)) {
                Current() = {};
                return false;
            }
            // The distance is horizontal plus vertical: with a threshold of 10, a move of 6 and 3
            // gives 9 and stays a press, while 6 and 4 starts the drag.
            if ((screen - drag.Start).manhattanLength() < QApplication::startDragDistance())
                return false;
            Start(control);
            // OnStartDrag cancelled the drag; this move is still consumed.
            if (!Dragging())
                return true;
        }
        Move(screen);
        return true;
    case WM_LBUTTONUP:
        // Released before the threshold: a plain click, left to the control.
        if (!drag.Running) {
            Current() = {};
            return false;
        }
        Drop(screen);
        return true;
    default:
        return drag.Running;
    }
}

} // namespace DragDropInternal
