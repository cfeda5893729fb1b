#pragma once
// The message console's writers as the data layer and the titled forms reach them: trace and
// timing lines, the SQL trace and the process timing holder. The console installs them; until
// then the lines go nowhere and the SQL box reads as unchecked.

#include <QString>
#include <functional>

namespace KvxDialogSQL {

// A line for the console's trace: prefix + text.
inline std::function<void(const QString &prefix, const QString &text)> TraceMessage =
    [](const QString &, const QString &) {};
// A timing line for the console: time since the timing started and since the last step.
inline std::function<void(const QString &label, const QString &text)> TimingStep =
    [](const QString &, const QString &) {};

// Stand-ins for the console's SQL lines and the process timing holder, which the console's
// unit provides: whether its SQL box is checked, the text of a command, the time it took, and
// the start and stop of a procedure's timing.
inline std::function<bool()> SQLTraceOn = [] { return false; };
inline std::function<void(const QString &sql)> TraceSQL = [](const QString &) {};
inline std::function<void(const QString &text)> TraceSQLTime = [](const QString &) {};
inline std::function<void(const QString &name)> StartProcTiming = [](const QString &) {};
inline std::function<void(const QString &name)> StopProcTiming = [](const QString &) {};

} // namespace KvxDialogSQL
