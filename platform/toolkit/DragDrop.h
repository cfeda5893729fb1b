#pragma once
// Dragging between controls: a control whose drag settings say dmAutomatic starts a drag when
// the left button goes down on it and the mouse then travels the drag threshold; BeginDrag
// starts one by program. While the drag runs the source keeps the mouse: the control under the
// pointer is asked through its OnDragOver whether it accepts the source (a control without one
// refuses), the cursor shows the source's DragCursor where it is accepted and crNoDrop
// elsewhere, and releasing the button over an accepting control raises its OnDragDrop. The
// source's OnEndDrag comes last, with the target (nullptr when nothing took the drop). Escape
// or a lost capture ends the drag without a drop.
//
// The settings live in a small object made on first use as the control's child, so any
// control can take part without a field of its own.

#include "platform/toolkit/Controls.h"

#include <QObject>
#include <functional>

namespace DragDropTypes {
Q_NAMESPACE
enum TDragMode { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
Q_ENUM_NS(TDragState)
} // namespace DragDropTypes

using DragDropTypes::TDragMode;
using enum DragDropTypes::TDragMode;
using DragDropTypes::TDragState;
using enum DragDropTypes::TDragState;

using TStartDragEvent = std::function<void(QObject *sender)>;
// accept comes in false; the handler sets it to take the source.
using TDragOverEvent = std::function<void(QObject *sender, QObject *source, int x, int y,
                                          TDragState state, bool &accept)>;
using TDragDropEvent = std::function<void(QObject *sender, QObject *source, int x, int y)>;
// target: the control that took the drop, or nullptr.
using TEndDragEvent = std::function<void(QObject *sender, QObject *target, int x, int y)>;

class TDragSettings : public QObject
{
    Q_OBJECT
public:
    // The settings of control, made on first use.
    static TDragSettings *Of(TControl *control);
    // The settings of control, or nullptr when it has none.
    static TDragSettings *Find(const TControl *control);

    TDragMode DragMode = dmManual;
    TCursor DragCursor = crDrag;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

private:
    using QObject::QObject;
};

// Starts a drag from control: at once with immediate, else once the mouse (with the left
// button down) has travelled the drag threshold.
void BeginDrag(TControl *control, bool immediate);
// True while a drag runs (not while one only waits for the threshold).
bool Dragging();
TControl *DragSource();
// Ends a running or waiting drag without a drop; the source's OnEndDrag gets no target.
void CancelDrag();

namespace DragDropInternal {
// Called by every control for its mouse messages first: true when the drag took the message.
bool HandleMouse(TControl *control, unsigned msg, TShiftState shift, const QPoint &pos);
} // namespace DragDropInternal
