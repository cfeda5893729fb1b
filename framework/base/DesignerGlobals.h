#pragma once
// What the framework's forms and controls use of the run-time designer: the designer's
// switches, which containers and designable controls consult on their mouse events, and the
// designer's entry points, hooks the designer (framework/designer) installs at start and takes
// back at shut-down; until then each does nothing and chooses nothing.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class TButton;
class TComponent;
class TForm;
class TWinControl;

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

namespace DesignerEntry {

// Opens the designer over a data-bound edit form and returns when it closed (DesignFormInit).
inline void NoDesigner(TForm *) {}
inline std::function<void(TForm *form)> LaunchDesigner = NoDesigner;
// Creates a control of the pending DesignDropKind on parinte at (x, y) of the open surface;
// nothing without one. The drop is disarmed in every case a surface is open (DesignFormInit).
inline bool NoDrop(TForm *, TWinControl *, int, int)
{
    return false;
}
inline std::function<bool(TForm *frm, TWinControl *parinte, int x, int y)> DropNewObject = NoDrop;
// Selects the children of parinte that meet the rectangle; nothing without an open surface
// (DesignFormInit).
inline void NoSelection(TWinControl *, int, int, int, int, bool) {}
inline std::function<void(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess)>
    SelectItems = NoSelection;

// The multi-choice list (the designer's chooser, ChooseFrmInit), filled between opening and
// showing and read after an OK: opened under a caption, lines added (ticked when asked), shown
// under a button (true on OK), the ticked lines' texts in the list's order, closed. Without the
// chooser nothing shows and nothing is chosen.
struct TChooser
{
    std::function<void(const QString &caption)> Open = [](const QString &) {};
    std::function<void(const QString &text, bool ticked)> AddLine = [](const QString &, bool) {};
    std::function<bool(TButton *button, bool noneTicked)> Show = [](TButton *, bool) {
        return false;
    };
    std::function<QStringList()> Chosen = [] { return QStringList(); };
    std::function<void()> Close = [] {};
};
inline TChooser Chooser;

} // namespace DesignerEntry
