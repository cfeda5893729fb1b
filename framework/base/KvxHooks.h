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

// The version and notification form: a message, its link caption, a link, the kind (0 an
// error, 2 a warning the user may ignore, 1 and 3 notifications) and the form's tag. Answers 1
// when the user chose "Ignora atentionarea", else 2. The data layer's validation and the main
// window both show through it.
using TShowInfoVerForm = std::function<int(const QString &message, const QString &linkCaption,
                                           const QString &url, int kind, int tagValue)>;
// Until the form exists: the message box captioned with the link caption; a warning asks (Yes
// answers 1, No 2), anything else is an error box answering 2.
int ShowInfoVerFormBox(const QString &message, const QString &linkCaption, int kind);
inline TShowInfoVerForm ShowInfoVerForm = [](const QString &message, const QString &linkCaption,
                                             const QString &, int kind, int) {
    return ShowInfoVerFormBox(message, linkCaption, kind);
};

} // namespace KvxHooks
