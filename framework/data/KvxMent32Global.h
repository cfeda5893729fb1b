#pragma once
// The process-wide connections of the framework: the current connection, which every dataset,
// stored procedure and routine uses when given none, and the pool of extra connections from
// which a document that needs its own transaction scope gets a session cloned from the
// current one.

#include "framework/data/KvxSQLConnection.h"
#include "platform/rtl/Component.h"

#include <QPointer>
#include <memory>
#include <vector>

class TStringList;

// A pooled connection: the pool hands it out and owns it.
class TConnectionInstance : public TKvxSQLConnection
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TConnectionInstance(TComponent *owner)
        : TKvxSQLConnection(owner)
    {}

    // It serves a multi-document edit.
    bool MultiDocument = false;
    // Handed out; nothing in the pool clears it.
    bool Busy = false;
    // The company, month, sub-unit or user changed since the session was made.
    bool FirmaChanged = false;
    bool LunaChanged = false;
    bool SubunitChanged = false;
    bool UserChanged = false;
};

class TConnectionList
{
public:
    using TConnectionEvent = std::function<void(TConnectionInstance *sender)>;

    TConnectionList() = default;
    ~TConnectionList();
    TConnectionList(const TConnectionList &) = delete;
    TConnectionList &operator=(const TConnectionList &) = delete;

    bool IsEmpty() const { return FConnectionList.empty(); }
    int Count() const { return static_cast<int>(FConnectionList.size()); }
    TConnectionInstance *Items(int index) const { return FConnectionList.at(index).get(); }
    // Disconnects and frees every pooled connection, in list order.
    void Emptylist();
    // Disconnects, frees and removes a pooled connection; one not in the pool is left alone.
    void ReleaseConection(TConnectionInstance *aConnection);
    void ResetUserChanged();
    void ResetFirmaChanged();
    void ResetLunaChanged();
    void ResetSubunitChanged();
    void ResetAllChanged();
    // The first free pooled connection, else a new one cloned from the current connection and
    // set up; a multi-document one becomes the current connection. Raises EDatabaseError
    // before adding anything when there is no current connection to clone.
    TConnectionInstance *GetaFreeConnection(bool isMultiDocument);

    TConnectionEvent OnNewConnectioAdded;
    TConnectionEvent OnGetAFreeConnection;

private:
    std::vector<std::unique_ptr<TConnectionInstance>> FConnectionList;
    qint32 FIndexUnicConn = 0;
};

namespace KvxMent32Global {

// The current connection; a guarded reference that never owns it (a freed connection reads
// as nullptr).
inline QPointer<TKvxSQLConnection> g_CurrentConnection;
// A second connection reference for configuration uploads; nothing here assigns it.
inline QPointer<TSQLConnection> g_DefaultConnection;
// The pool, made and freed by the module.
inline TConnectionList *g_ConnectionList = nullptr;
// Position texts of the records added and edited through data views, newest first.
inline TStringList *g_AddedRecordsList = nullptr;
inline TStringList *g_EditedRecordsList = nullptr;
// The default parameter scripts of dialogs (kind 1) and of every other kind; a host fills
// them.
inline QString g_DefaultDialogSQLParams;
inline QString g_DefaultSQLParams;

// The module's start-up and shut-down, for the framework's start-up list.
void Initialize();
void Finalize();

} // namespace KvxMent32Global
