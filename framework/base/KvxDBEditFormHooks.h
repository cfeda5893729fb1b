#pragma once
// What the data-bound edit form reaches in parts built later: the macro player's step panel.
// It answers neutrally until its part installs it: no panel.

#include <QString>
#include <functional>
#include <memory>

class TKvxDBEditForm;
class TKvxTitleForm;

namespace KvxDBEditFormHooks {

// Makes the macro player's step panel, owned by the form; nullptr while there is none.
inline std::function<TKvxTitleForm *(TKvxDBEditForm *form)> MakeAccelPanel;

} // namespace KvxDBEditFormHooks
