#pragma once
// Entry points of framework units that are not part of this program yet: the script recorder's
// line routines, the translation editor and the guarded colour picker. Each is a function
// pointer that its unit installs; until then the wrapper gives the neutral answer, so the
// controls that call them behave as if recording and translation were off.

#include "platform/toolkit/Graphics.h"

#include <QString>

class TComponent;
class TControl;
class TForm;

// The recorder's name of the form a control lies on; empty while no recorder memo exists.
inline QString (*RecorderFormNameHook)(TControl *control) = nullptr;
inline QString RecorderFormName(TControl *control)
{
    return RecorderFormNameHook ? RecorderFormNameHook(control) : QString();
}

// The opening of a recorder line that addresses a control's form; empty without a recorder.
inline QString (*RecorderExecuteFormLineHook)(TControl *control) = nullptr;
inline QString RecorderExecuteFormLine(TControl *control)
{
    return RecorderExecuteFormLineHook ? RecorderExecuteFormLineHook(control) : QString();
}

// Appends one line to the recorder memo; nothing without one.
inline void (*RecorderAddLineHook)(const QString &line) = nullptr;
inline void RecorderAddLine(const QString &line)
{
    if (RecorderAddLineHook)
        RecorderAddLineHook(line);
}

// The form that owns a control for the recorder and for disabling while a click runs.
inline TForm *(*FormOfControlHook)(TControl *control) = nullptr;
inline TForm *FormOfControl(TControl *control)
{
    return FormOfControlHook ? FormOfControlHook(control) : nullptr;
}

// Opens the translation editor on an object; nothing without one.
inline void (*TranslateObjectHook)(TComponent *object) = nullptr;
inline void TranslateObject(TComponent *object)
{
    if (TranslateObjectHook)
        TranslateObjectHook(object);
}

// Lets the user pick a colour starting from `color`; without a picker the colour comes back
// unchanged (as it does while a right click answers message windows).
inline TColor (*ChooseColorGuardedHook)(TColor color) = nullptr;
inline TColor ChooseColorGuarded(TColor color)
{
    return ChooseColorGuardedHook ? ChooseColorGuardedHook(color) : color;
}
