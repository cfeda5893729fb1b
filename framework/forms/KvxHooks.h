#pragma once
// Entries into parts of the framework that a program may be built without (the translation
// editor, the colour picker). Each hook is empty until its part installs it; the call beside it
// then gives the neutral answer, so callers never test the hook themselves.

#include "platform/toolkit/Graphics.h"

#include <functional>

class TComponent;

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
