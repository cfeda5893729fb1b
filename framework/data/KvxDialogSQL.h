#pragma once
// What the titled forms use of the database layer: the current connection, on which a dialog
// runs its own SQL parameter script while it shows and puts the session's script back when it
// closes. The data layer installs the real connection; until then there is none.
// The message console's writers as the data layer and the titled forms reach them: trace and
// timing lines, the SQL trace and the process timing holder. The console installs them; until
// then the lines go nowhere and the SQL box reads as unchecked.

#include <QString>
#include <functional>

namespace KvxDialogSQL {

// The parts of the framework's database connection that a titled form uses.
class TKvxDialogConnection
{
public:
    virtual ~TKvxDialogConnection() = default;
    // The last SQL parameter script the connection ran.
    virtual QString CurrentSQLParams() const = 0;
    // Runs script unless it is empty or the current one, and remembers it as current.
    virtual void ExecSQLParams(const QString &script) = 0;
    // Empties the work context (project, client, domain ... texts empty, codes 0).
    virtual void ClearWorkContext() = 0;
};

// The framework's current connection; nullptr when there is none.
inline TKvxDialogConnection *g_CurrentConnection = nullptr;

// The SQL parameter script stored for a dialog key, else the default one of the kind (1 for
// dialogs); empty without a connection.
inline std::function<QString(TKvxDialogConnection *connection, int kind, const QString &dialog)>
    GetDialogSQLParams = [](TKvxDialogConnection *, int, const QString &) { return QString(); };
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
