#include "framework/data/KvxMent32Global.h"

#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBRoutines.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"

#include <mutex>

namespace {

// Closes and frees a pooled connection; a failing close does not keep it alive.
void CloseAndFree(std::unique_ptr<TConnectionInstance> connection)
{
    try {
        connection->Close();
    } catch (const Exception &) {
        // The session ends with the object either way.
    }
}

} // namespace

TConnectionList::~TConnectionList()
{
    Emptylist();
}

void TConnectionList::Emptylist()
{
    std::vector<std::unique_ptr<TConnectionInstance>> connections =
        std::exchange(FConnectionList, {});
    for (std::unique_ptr<TConnectionInstance> &connection : connections)
        CloseAndFree(std::move(connection));
}

void TConnectionList::ReleaseConection(TConnectionInstance *aConnection)
{
    const auto found = std::find_if(
        FConnectionList.begin(), FConnectionList.end(),
        [aConnection](const auto &connection) { return connection.get() == aConnection; });
    if (found == FConnectionList.end())
        return;
    std::unique_ptr<TConnectionInstance> connection = std::move(*found);
    FConnectionList.erase(found);
    CloseAndFree(std::move(connection));
}

void TConnectionList::ResetUserChanged()
{
    for (const auto &connection : FConnectionList)
        connection->UserChanged = true;
}

void TConnectionList::ResetFirmaChanged()
{
    for (const auto &connection : FConnectionList)
        connection->FirmaChanged = true;
}

void TConnectionList::ResetLunaChanged()
{
    for (const auto &connection : FConnectionList)
        connection->LunaChanged = true;
}

void TConnectionList::ResetSubunitChanged()
{
    for (const auto &connection : FConnectionList)
        connection->SubunitChanged = true;
}

void TConnectionList::ResetAllChanged()
{
    ResetUserChanged();
    ResetFirmaChanged();
    ResetLunaChanged();
    ResetSubunitChanged();
}

TConnectionInstance *TConnectionList::GetaFreeConnection(bool isMultiDocument)
{
    using KvxMent32Global::g_CurrentConnection;
    for (const auto &pooled : FConnectionList) {
        if (pooled->Busy)
            continue;
        pooled->Busy = true;
        pooled->MultiDocument = isMultiDocument;
        if (isMultiDocument)
            g_CurrentConnection = pooled.get();
        if (OnGetAFreeConnection)
            OnGetAFreeConnection(pooled.get());
        return pooled.get();
    }

    TKvxSQLConnection *const current = g_CurrentConnection;
    if (!current)
        throw EDatabaseError(QStringLiteral(
            "A pooled connection is cloned from the current connection, and there is none"));
    auto made = std::make_unique<TConnectionInstance>(nullptr);
    TConnectionInstance *const connection = made.get();
    connection->CloneProperties(current);
    for (const char *name : {"User_Name", "Password"}) {
        const QString key = QString::fromLatin1(name);
        connection->Params()->SetValues(key, current->Params()->Values(key));
    }
    connection->Busy = true;
    connection->MultiDocument = isMultiDocument;
    connection->FirmaChanged = connection->LunaChanged = connection->SubunitChanged =
        connection->UserChanged = true;
    FConnectionList.push_back(std::move(made));
    connection->KX_ConnectionIndex = static_cast<qint32>(FConnectionList.size()) - 1;
    if (isMultiDocument) {
        connection->KX_DocNestIndex = ++FIndexUnicConn;
        TSQLTxOptions &options = connection->TxOptions();
        options.AutoCommit = false;
        if (KvxDBRoutines::g_IsPostgreSQL) {
            options.AutoStart = false;
            options.AutoStop = false;
        }
        connection->SetName(QStringLiteral("KvxConn_") + QString::number(FIndexUnicConn));
        g_CurrentConnection = connection;
    }
    if (OnNewConnectioAdded)
        OnNewConnectioAdded(connection);
    // Its first statement connects, which runs the whole connect set-up first.
    connection->SetSessionSetings();
    if (KvxDBRoutines::g_IsPostgreSQL)
        connection->ExecuteDirect(QStringLiteral("SET SEARCH_PATH TO PUBLIC, ") +
                                      connection->Admin() + QStringLiteral(", VUREVERO"),
                                  true);
    else
        connection->ExecuteDirect(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") +
                                  connection->Admin());
    return connection;
}

namespace KvxMent32Global {

void Initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TConnectionInstance>();
        RegisterClass<TNotPersistentSQLConnection>();
        KvxSQLConnection::RegisterClasses();
    });
    if (!g_ConnectionList)
        g_ConnectionList = new TConnectionList;
    if (!g_AddedRecordsList)
        g_AddedRecordsList = new TStringList;
    if (!g_EditedRecordsList)
        g_EditedRecordsList = new TStringList;
}

void Finalize()
{
    delete std::exchange(g_ConnectionList, nullptr);
    delete std::exchange(g_AddedRecordsList, nullptr);
    delete std::exchange(g_EditedRecordsList, nullptr);
    g_DefaultDialogSQLParams.clear();
    g_DefaultSQLParams.clear();
}

} // namespace KvxMent32Global
