#pragma once
// Where the data layer's save path reaches a window: the timed notice over a control that cannot
// change now and the rules' report. Each answers neutrally until its part installs it at start
// (the message box, the shell's version form): no notice, and the report goes to the user talk.

#include "framework/base/KvxUserTalk.h"

#include <QString>
#include <functional>

class TButton;
class TControl;

namespace KvxHooks {

// Shows for a moment, over control, that its field cannot be changed now, pointing at the form's
// edit button (nullptr when it has none).
inline void NoNotEditableNotice(TButton *, TControl *) {}
inline std::function<void(TButton *editBtn, TControl *control)> ShowNotEditable =
    NoNotEditableNotice;

// Shows the rules' report of a save (kind 0 an error, 2 a warning) and answers the form's modal
// result, 1 when the user ignores a warning; without the version form no warning is ignored.
inline std::function<int(const QString &text, const QString &caption, int kind)> ShowRulesReport =
    [](const QString &text, const QString &caption, int kind) {
        KvxUserTalk::Show(text, caption, kind == 2 ? mtWarning : mtError);
        return 0;
    };

} // namespace KvxHooks
