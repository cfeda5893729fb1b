#pragma once
// Entries into parts of the framework that come later or that a program may be built without:
// the script recorder's line routines, the translation store and editor, the colour picker, the
// transparent panel and the button toolbars. Each hook answers neutrally until its
// part installs it, so the controls that call them behave as if recording and translation were off:
// no name, no line, no reader, nothing edited, the colour unchanged, no panel.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <functional>

class IKvxReader;
class TComponent;
class TControl;
class TForm;
class TKvxButtonList;
class TWinControl;

// The recorder's name of the form a control lies on; empty while no recorder memo exists.
inline std::function<QString(TControl *control)> RecorderFormNameHook;
inline QString RecorderFormName(TControl *control)
{
    return RecorderFormNameHook ? RecorderFormNameHook(control) : QString();
}

// The opening of a recorder line that addresses a control's form; empty without a recorder.
inline std::function<QString(TControl *control)> RecorderExecuteFormLineHook;
inline QString RecorderExecuteFormLine(TControl *control)
{
    return RecorderExecuteFormLineHook ? RecorderExecuteFormLineHook(control) : QString();
}

// The script path of a form ("Aliases.KXQ..."); empty while no recorder memo exists.
inline std::function<QString(TControl *control)> RecorderAliasPathHook;
inline QString RecorderAliasPath(TControl *control)
{
    return RecorderAliasPathHook ? RecorderAliasPathHook(control) : QString();
}

// Text put between quotes in a recorder line: a quote inside would end it early, doubled it
// stays part of the text.
inline QString RecorderQuoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return text;
}

// A caption as the recorder names it: without its accelerator ("&") and line-break ("#") marks.
inline QString RecorderCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('#'));
    return text;
}

// Appends one line to the recorder memo; nothing without one.
inline std::function<void(const QString &line)> RecorderAddLineHook;
inline void RecorderAddLine(const QString &line)
{
    if (RecorderAddLineHook)
        RecorderAddLineHook(line);
}

// The form that owns a control for the recorder and for disabling while a click runs.
inline std::function<TForm *(TControl *control)> FormOfControlHook;
inline TForm *FormOfControl(TControl *control)
{
    return FormOfControlHook ? FormOfControlHook(control) : nullptr;
}

// The translation editor opened over a control; nothing is opened without it.
inline std::function<void(TComponent *object)> TranslateObjectHook;
inline void TranslateObject(TComponent *object)
{
    if (TranslateObjectHook)
        TranslateObjectHook(object);
}

// Lets the user pick a colour starting from `color`; without a picker the colour comes back
// unchanged (as it does while a right click answers message windows).
inline std::function<TColor(TColor color)> ChooseColorGuardedHook;
inline TColor ChooseColorGuarded(TColor color)
{
    return ChooseColorGuardedHook ? ChooseColorGuardedHook(color) : color;
}

// The colour picker, started on a colour; without it the colour comes back unchanged, which
// callers read as "nothing chosen".
inline std::function<TColor(TColor color)> ChooseColorHook;
inline TColor ChooseColor(TColor color)
{
    return ChooseColorHook ? ChooseColorHook(color) : color;
}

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
// Hands a number to the pop-up calculator bar of a form; nothing while no bar module is started.
inline std::function<void(TComponent *form, double x)> CalculatorAddOperand = [](TComponent *,
                                                                                 double) {};

} // namespace KvxHooks
