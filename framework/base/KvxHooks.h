#pragma once
// Entries into parts of the framework that come later or that a program may be built without:
// the procedure timing, the transparent panel, the button toolbars and the version form. Each
// hook answers neutrally until its part installs it: nothing timed, no panel; the version
// form's stand-in is a message box.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <functional>

class TControl;
class TForm;
class TKvxButtonList;
class TWinControl;

// Times a named procedure in the framework's timing holder; nothing without one.
inline std::function<void(const QString &name)> BeginProcTimingHook;
inline void BeginProcTiming(const QString &name)
{
    if (BeginProcTimingHook)
        BeginProcTimingHook(name);
}
inline std::function<void(const QString &name)> EndProcTimingHook;
inline void EndProcTiming(const QString &name)
{
    if (EndProcTimingHook)
        EndProcTimingHook(name);
}

namespace KvxHooks {

// Makes the translucent cover panel of a form (owned by the form), or nullptr.
inline std::function<TWinControl *(TWinControl *form)> CreateTransparentPanel =
    [](TWinControl *) -> TWinControl * { return nullptr; };
// A button toolbar hands its buttons to a form's button list.
inline std::function<void(TControl *toolbar, TKvxButtonList &list)> ExportToolbarButtons =
    [](TControl *, TKvxButtonList &) {};

} // namespace KvxHooks
