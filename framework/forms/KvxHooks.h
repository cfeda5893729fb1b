#pragma once
// Entries into parts of the framework that come later or that a program may be built without
// (the translation store and editor, the colour picker, the transparent panel, the button
// toolbars). Each hook answers neutrally until its part installs it: no reader, nothing edited,
// the colour unchanged, no panel.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <functional>

class IKvxReader;
class TComponent;
class TControl;
class TKvxButtonList;
class TWinControl;

// The translation editor opened over a control; nothing is opened without it.
inline std::function<void(TComponent *object)> TranslateObjectHook;
inline void TranslateObject(TComponent *object)
{
    if (TranslateObjectHook)
        TranslateObjectHook(object);
}

// The colour picker, started on a colour; without it the colour comes back unchanged, which
// callers read as "nothing chosen".
inline std::function<TColor(TColor color)> ChooseColorHook;
inline TColor ChooseColor(TColor color)
{
    return ChooseColorHook ? ChooseColorHook(color) : color;
}

namespace KvxHooks {

// Points the translation store at a form's translation file and answers its reader, or
// nullptr when there is nothing to translate with.
inline std::function<IKvxReader *(const QString &formName)> OpenTranslationReader =
    [](const QString &) -> IKvxReader * { return nullptr; };
// Lets go of the reader that OpenTranslationReader answered.
inline std::function<void()> ReleaseTranslationReader = [] {};
// Makes the translucent cover panel of a form (owned by the form), or nullptr.
inline std::function<TWinControl *(TWinControl *form)> CreateTransparentPanel =
    [](TWinControl *) -> TWinControl * { return nullptr; };
// A button toolbar hands its buttons to a form's button list.
inline std::function<void(TControl *toolbar, TKvxButtonList &list)> ExportToolbarButtons =
    [](TControl *, TKvxButtonList &) {};

} // namespace KvxHooks
