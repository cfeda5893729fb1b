#pragma once
// Framework-wide entry points into units that come later (the translation store, the
// translation editor, the transparent panel). Each hook answers neutrally until its unit
// installs it: no reader, nothing edited, no panel.

#include <QString>
#include <functional>

class IKvxReader;
class QObject;
class TControl;
class TKvxButtonList;
class TWinControl;

namespace KvxHooks {

// Points the translation store at a form's translation file and answers its reader, or
// nullptr when there is nothing to translate with.
inline std::function<IKvxReader *(const QString &formName)> OpenTranslationReader =
    [](const QString &) -> IKvxReader * { return nullptr; };
// Lets go of the reader that OpenTranslationReader answered.
inline std::function<void()> ReleaseTranslationReader = [] {};
// The translation editor's entry on a right-button press while translation editing is on.
inline std::function<void(QObject *sender)> TranslateObject = [](QObject *) {};
// Makes the translucent cover panel of a form (owned by the form), or nullptr.
inline std::function<TWinControl *(TWinControl *form)> CreateTransparentPanel =
    [](TWinControl *) -> TWinControl * { return nullptr; };
// A button toolbar hands its buttons to a form's button list.
inline std::function<void(TControl *toolbar, TKvxButtonList &list)> ExportToolbarButtons =
    [](TControl *, TKvxButtonList &) {};

} // namespace KvxHooks
