#pragma once
// The run-time designer's switches, which the framework's containers and designable controls
// consult on their mouse events. The designer's entry points are hooks of base's registry
// (KvxHooks.h: LaunchDesigner, DropNewObject, SelectInRubberBand, ChooseLines).

#include <QPointer>

class TForm;

// The open design surface; nullptr while no designer is open.
inline QPointer<TForm> DesignForm;
// The surface's object inspector; nullptr while none is open.
inline QPointer<TForm> DesignInspector;
// A designer is open over an edit form.
inline bool DesignerActive = false;
// Single-select mode: designable controls show resize grips only then, containers open a
// rubber band only when it is off.
inline bool DesignSingleSelect = true;
// The kind the next click on a container creates: 0 none, a control kind, or
// DesignDropBoundFields.
inline int DesignDropKind = 0;
constexpr int DesignDropBoundFields = 255;
// Posted (no parameters) to the active form by a selected control the user moved or resized.
constexpr unsigned DesignSyncMessage = 5124;
