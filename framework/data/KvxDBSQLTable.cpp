#include "framework/data/KvxDBSQLTable.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/ServerWait.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Ticks.h"
#include "platform/toolkit/Application.h"

#include <memory>
#include <optional>

namespace {

using KvxDBCtrl32Global::AdminSchema;
using KvxDBCtrl32Global::OwnerMarker;

const QString RuviDudaduWarning =
    QStringLiteral("Atentie, apel din RuviDudadu pe conexiunea principala");

// Components handed the application as owner are freed by whoever made them.
TComponent *OwnerOrNone(TComponent *owner)
{
    return owner == Application.Get() ? nullptr : owner;
}

bool OnCurrentConnection(const TSQLConnection *connection)
{
    return connection && KvxMent32Global::g_CurrentConnection.data() == connection;
}

} // namespace

// --- TKvxDBSQLTable ----------------------------------------------------------------------------

TKvxDBSQLTable::TKvxDBSQLTable(TComponent *owner)
    : TSQLQuery(OwnerOrNone(owner))
{
    if (KvxDBRoutines::g_IsPostgreSQL)
        FKeepOracleSyntax = true;
}

TKvxDBSQLTable::~TKvxDBSQLTable()
{
    FreeClone();
    Unprepare();
    Disconnect();
}

TStrings *TKvxDBSQLTable::SQLLines() const
{
    return SQL();
}

void TKvxDBSQLTable::SetSQLLines(TStrings *value)
{
    SQL()->Assign(value);
}

void TKvxDBSQLTable::PrepareSQLText()
{
    const QString text = SQL()->Text();
    QString prepared = text;
    const QString schema = KvxSQLConnection::SchemaOf(Connection());
    if (KvxDBRoutines::g_IsPostgreSQL) {
        FKeepOracleSyntax = true;
        if (FConectatLaOracle)
            prepared.replace(OwnerMarker, schema, Qt::CaseInsensitive);
        else
            prepared.remove(OwnerMarker + u'.', Qt::CaseInsensitive);
    } else {
        prepared.replace(OwnerMarker, schema, Qt::CaseInsensitive);
    }
    if (prepared != text)
        SQL()->SetText(prepared);
}

qint64 TKvxDBSQLTable::ExecSQL()
{
    PrepareSQLText();
    return TSQLQuery::ExecSQL();
}

qint64 TKvxDBSQLTable::Execute(int count)
{
    PrepareSQLText();
    return TSQLQuery::Execute(count);
}

void TKvxDBSQLTable::DoBeforeOpen()
{
    // A query of a data module opens on the module's connection unless it was given its own.
    if (!Connection())
        if (const auto *module = qobject_cast<const TKvxDBModule *>(Owner()))
            SetConnection(module->SQLConnection());
    if (KvxSQLConnection::g_InRuviDudadu && !KvxDBSQLTable::g_SkipRuviDudaduWarning &&
        OnCurrentConnection(Connection()))
        TraceMessage(RuviDudaduWarning, QString());
    if (OnCustomizeSqlText)
        OnCustomizeSqlText(this);
    PrepareSQLText();
    if (g_HolderSQL)
        TraceSQL(SQL()->Text());
    if (KvxDBRoutines::g_IsPostgreSQL && FTranzactional) {
        CheckConnection().StartTransaction();
        FOpenTransaction = true;
    }
    try {
        TSQLQuery::DoBeforeOpen();
    } catch (...) {
        FinishOpenTransaction(false);
        throw;
    }
}

void TKvxDBSQLTable::InternalOpen()
{
    try {
        TSQLQuery::InternalOpen();
    } catch (...) {
        // Left open, the failed transaction would refuse every later statement of the session.
        FinishOpenTransaction(false);
        throw;
    }
}

void TKvxDBSQLTable::DoAfterOpen()
{
    if (g_HolderSQL)
        TraceSQLTime(QString());
    const bool postgreSQL = KvxDBRoutines::g_IsPostgreSQL;
    for (int i = 0; i < FieldCount(); ++i) {
        TField *const field = Fields()[i];
        if (field->ReadOnly())
            field->SetReadOnly(false);
        if (postgreSQL)
            field->SetRequired(false);
    }
    try {
        TSQLQuery::DoAfterOpen();
        FetchAll();
    } catch (...) {
        FinishOpenTransaction(false);
        throw;
    }
    FinishOpenTransaction(true);
}

void TKvxDBSQLTable::FinishOpenTransaction(bool commit)
{
    if (!std::exchange(FOpenTransaction, false))
        return;
    TSQLConnection *const connection = Connection();
    // A transaction lost with its session is ended too, so that the connection serves again.
    if (!connection || !(connection->InTransaction() || connection->Lost()))
        return;
    if (commit) {
        try {
            connection->Commit();
            return;
        } catch (...) {
            // The rows are fetched: a failed commit costs nothing the caller could use.
        }
    }
    try {
        connection->Rollback();
    } catch (...) {
        // The open's own error (or none, after a failed commit) is the one that matters.
    }
}

void TKvxDBSQLTable::DoBeforeRefresh()
{
    if (OnCustomizeSqlText)
        OnCustomizeSqlText(this);
    TSQLQuery::DoBeforeRefresh();
}

void TKvxDBSQLTable::DoAfterClose()
{
    FreeClone();
    ForgetIndexDefs(*this);
    TSQLQuery::DoAfterClose();
    Unprepare();
    Disconnect();
}

TMemTable *TKvxDBSQLTable::Clone()
{
    if (!FClone)
        FClone = MakeCursorClone(this, true);
    return FClone;
}

void TKvxDBSQLTable::FreeClone()
{
    FreeCursorClone(FClone);
}

// --- TKvxDBStoredProc --------------------------------------------------------------------------

TKvxDBStoredProc::TKvxDBStoredProc(TComponent *owner)
    : TSQLStoredProc(OwnerOrNone(owner))
{}

TKvxDBStoredProc::~TKvxDBStoredProc()
{
    Unprepare();
    Disconnect();
}

QString TKvxDBStoredProc::ConnectionSchema() const
{
    return KvxSQLConnection::SchemaOf(Connection()).toUpper();
}

void TKvxDBStoredProc::SetProcName(const QString &value)
{
    QString name = value;
    TSQLConnection *const connection = Connection();
    if (KvxSQLConnection::g_InRuviDudadu && OnCurrentConnection(connection))
        TraceMessage(RuviDudaduWarning + QStringLiteral(" : SetProcName ") + value, QString());
    if (connection) {
        name = name.toUpper().trimmed();
        const QString schema = ConnectionSchema();
        if (!schema.isEmpty() && !name.contains(AdminSchema) && !ForceSkema &&
            !name.startsWith(schema + u'.'))
            name = schema + u'.' + name;
        if (KvxDBRoutines::g_IsPostgreSQL)
            name = KvxDBCtrl32Global::RewritePackageNames(name);
    }
    FProcName = name;
    SetStoredProcName(name);
    if (connection && !Prepared())
        PrepareProc();
}

void TKvxDBStoredProc::SetSqlConnection(TSQLConnection *value)
{
    FSqlConnection = value;
    SetConnection(value);
    if (!value || FProcName.isEmpty())
        return;
    FProcName = FProcName.toUpper();
    const QString schema = ConnectionSchema();
    if (!schema.isEmpty() && !FProcName.contains(AdminSchema) && !FProcName.contains(schema))
        FProcName = schema + u'.' + FProcName;
}

void TKvxDBStoredProc::ExecProc()
{
    static const QString timingName = QStringLiteral("TKvxDBStoredProc.Execproc");
    KvxDBRoutines::StartProcTiming(timingName);
    // Inside a user's save, lock, delete or cancel nothing but drawing may run while the server
    // is waited for: the call is the action's own, its wait handed to the program's waiter like
    // every other call of it, where a worker would leave this thread pumping every message.
    if (FRunOnThread && !ServerWait::InUserAction())
        ExecProcOnThread();
    else
        TSQLStoredProc::ExecProc();
    KvxDBRoutines::StopProcTiming(timingName);
}

void TKvxDBStoredProc::ExecProcOnThread()
{
    // The session and the call are made here, on the main thread: the session set-up writes
    // to the console, which the worker must not touch.
    TSQLConnection &connection = CheckConnection();
    if (!connection.Connected())
        connection.Open();
    PrepareProc();

    const auto thread = std::make_unique<TStoreProcThread>();
    thread->aStoredProc = this;
    thread->Start();
    // The messages pumped below may run timers that use this connection: they must find the
    // worker's guard already taken, or one of them could slip in before the worker's call.
    thread->WaitForGuard();
    while (!thread->Terminated()) {
        Sleep(10);
        Application->ProcessMessages();
    }
    thread->aStoredProc = nullptr;
    const QString error = thread->ErrorMessage();
    if (!error.isEmpty())
        throw Exception(error);
}

void TKvxDBStoredProc::DoBeforeOpen()
{
    KvxDBRoutines::StartProcTiming(QStringLiteral("TKvxDBStoredProc.Open"));
    if (KvxSQLConnection::g_InRuviDudadu && OnCurrentConnection(Connection()))
        TraceMessage(RuviDudaduWarning, QString());
    TSQLStoredProc::DoBeforeOpen();
    if (!g_HolderSQL)
        return;
    QString text = ProcName() + u'(';
    for (int i = 0; i < Params().Count(); ++i) {
        const TParam &param = Params()[i];
        text += param.Name() + QStringLiteral(" = ") + param.AsString() + QStringLiteral("; ");
    }
    TraceSQL(text + u')');
}

void TKvxDBStoredProc::DoAfterOpen()
{
    QString result;
    if (Params().Count() > 0 && Params()[0].Name() == QStringLiteral("RESULT"))
        result = QStringLiteral("RESULT = ") + Params()[0].AsString();
    if (g_HolderSQL)
        TraceSQLTime(result);
    TSQLStoredProc::DoAfterOpen();
    FetchAll();
    KvxDBRoutines::StopProcTiming(QStringLiteral("TKvxDBStoredProc.Open"));
}

void TKvxDBStoredProc::DoAfterClose()
{
    TSQLStoredProc::DoAfterClose();
    Unprepare();
    Disconnect();
}

// --- TStoreProcThread --------------------------------------------------------------------------

TStoreProcThread::~TStoreProcThread()
{
    // The worker may still hand its message to this object: it must end before the members go.
    try {
        if (!Finished())
            WaitFor();
    } catch (...) {
        // Never started: nothing to wait for.
    }
}

void TStoreProcThread::Execute()
{
    SetFreeOnTerminate(false);
    if (aStoredProc) {
        try {
            TSQLConnection &connection = *aStoredProc->Connection();
            std::optional<TSQLBusyLock> guard;
            try {
                guard.emplace(connection);
            } catch (...) {
                SettleGuard();
                throw;
            }
            SettleGuard();
            aStoredProc->TSQLStoredProc::ExecProc();
        } catch (...) {
            FException = std::current_exception();
            Synchronize([this] {
                try {
                    std::rethrow_exception(FException);
                } catch (const Exception &e) {
                    FErrorMessage = e.Message();
                } catch (const std::exception &e) {
                    FErrorMessage = QString::fromUtf8(e.what());
                } catch (...) {
                    FErrorMessage = QStringLiteral("Unknown error");
                }
            });
            FException = nullptr;
        }
    }
    SettleGuard();
    Terminate();
}

void TStoreProcThread::SettleGuard()
{
    FGuardSettled.store(true);
    FGuardSettled.notify_all();
}

void KvxDBSQLTable::RegisterClasses()
{
    RegisterClass<TKvxDBSQLTable>();
    RegisterClass<TKvxDBStoredProc>();
}
