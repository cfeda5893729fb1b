#pragma once
// The host's status texts that show the module and the option whose right is being checked.
// They live at the bottom, because a framework form puts them back when it goes while the
// rights routines (framework/data/Permissions) below the forms fill them. The host installs
// them; nothing here does.

#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QString>

namespace KvxStatusControls {

inline QPointer<TControl> g_ModuleStatusControl;
inline QPointer<TControl> g_OptionStatusControl;
// What the module control shows again once an option check is over.
inline QString g_SavedModuleStatus;

// Gives an installed status control its text; a control that refuses it is left as it is,
// since a status line never stops the work it reports.
inline void SetStatusText(TControl *control, const QString &text) noexcept
{
    if (!control)
        return;
    try {
        control->SetText(text);
    } catch (...) {
    }
}

// What a framework form leaves behind when it is destroyed: no module, the general option
// text.
inline void ResetStatusControls() noexcept
{
    SetStatusText(g_ModuleStatusControl, QString());
    SetStatusText(g_OptionStatusControl, QStringLiteral("Optiuni pe module"));
}

} // namespace KvxStatusControls
