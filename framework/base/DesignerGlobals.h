#pragma once
// What the framework's forms and controls use of the run-time designer: the designer's
// switches, which containers and designable controls consult on their mouse events, and the
// designer's entry points, which the designer (framework/designer) defines.

#include <QPointer>
#include <QString>
#include <QStringList>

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

// Opens the designer over a data-bound edit form and returns when it closed.
void LaunchDesigner(TForm *form);
// Creates a control of the pending DesignDropKind on parinte at (x, y) of the open surface;
// nothing without one. The drop is disarmed in every case a surface is open.
bool DesignDropNewObject(TForm *frm, TWinControl *parinte, int x, int y);
// Selects the children of parinte that meet the rectangle; nothing without an open surface.
void DesignSelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess);
// The multi-choice list (the designer's chooser), filled between opening and showing and read
// after an OK.
void OpenChooseForm(const QString &caption);
// Adds a line to the open list, ticked when asked.
void AddChooseLine(const QString &text, bool ticked);
bool ShowChooseForm(TButton *button, bool noneTicked);
// The texts of the ticked lines, in the list's order.
QStringList ChosenLines();
void CloseChooseForm();
