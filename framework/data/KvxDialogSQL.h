#pragma once
// What the titled forms use of the database layer: the current connection, on which a dialog
// runs its own SQL parameter script while it shows and puts the session's script back when it
// closes. The data layer installs the real connection; until then there is none.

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

} // namespace KvxDialogSQL
