#pragma once
// The framework's query and stored procedure.
//
// TKvxDBSQLTable is a query that fills the schema placeholder "<owner>" of its text for the
// connection's dialect before it opens or executes, can open inside a transaction on
// PostgreSQL (Tranzactional), traces its SQL and offers a lazily made clone of its rows.
//
// TKvxDBStoredProc qualifies its procedure name with the connection's schema, writes package
// names in the PostgreSQL form there, traces its parameters and can run on a worker thread
// (RunOnThread) while the caller keeps pumping the application's messages. The worker holds
// the connection's busy guard for the whole call, so anything the pumped messages try on the
// same connection meanwhile is refused with the busy error instead of interleaving with it.
// Inside a user's save, lock, delete or cancel it runs on the caller's thread instead, where
// only drawing runs while it waits.

#include "platform/db/SqlQuery.h"
#include "platform/db/SqlStoredProc.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Threads.h"

#include <QPointer>
#include <atomic>
#include <exception>
#include <functional>

class TMemTable;

namespace KvxDBSQLTable {
// Keeps the query's warning about the background service using the main connection quiet.
inline bool g_SkipRuviDudaduWarning = false;

// Registers the query and the stored procedure; for the framework's start-up list.
void RegisterClasses();
} // namespace KvxDBSQLTable

class TKvxDBSQLTable : public TSQLQuery
{
    Q_OBJECT
    Q_PROPERTY(TStrings *SQL READ SQLLines WRITE SetSQLLines)
    Q_PROPERTY(bool Tranzactional READ Tranzactional WRITE SetTranzactional)
    Q_PROPERTY(bool ConectatLaOracle READ ConectatLaOracle WRITE SetConectatLaOracle)
    Q_PROPERTY(bool KeepOracleSyntax READ KeepOracleSyntax WRITE SetKeepOracleSyntax)
public:
    using TBindParamsEvent = std::function<void(QObject *sender, TParams &params)>;

    // The application as owner counts as none.
    Q_INVOKABLE explicit TKvxDBSQLTable(TComponent *owner);
    ~TKvxDBSQLTable() override;

    // ExecSQL and Execute run the same text preparation as the open.
    qint64 ExecSQL();
    qint64 Execute(int count = 0);

    TStrings *SQLLines() const;
    void SetSQLLines(TStrings *value);

    // A second cursor over the rows, made on first use; a new one after the query closes.
    TMemTable *Clone();

    // PostgreSQL: the open runs inside a transaction committed once every row is fetched.
    bool Tranzactional() const { return FTranzactional; }
    void SetTranzactional(bool value) { FTranzactional = value; }
    // PostgreSQL: "<owner>" becomes the schema instead of "<owner>." being removed.
    bool ConectatLaOracle() const { return FConectatLaOracle; }
    void SetConectatLaOracle(bool value) { FConectatLaOracle = value; }
    bool KeepOracleSyntax() const { return FKeepOracleSyntax; }
    void SetKeepOracleSyntax(bool value) { FKeepOracleSyntax = value; }

    // Lets the owner rewrite the SQL before each open and refresh.
    TNotifyEvent OnCustomizeSqlText;
    // Kept for the data views, which forward it; the query never fires it.
    TBindParamsEvent OnBindParams;

protected:
    void DoBeforeOpen() override;
    void InternalOpen() override;
    void DoAfterOpen() override;
    void DoBeforeRefresh() override;
    void DoAfterClose() override;

private:
    // Fills "<owner>" for the connection's dialect and puts the text back when it changed.
    void PrepareSQLText();
    // Ends the transaction of a transactional open; the commit's failure is rolled back.
    void FinishOpenTransaction(bool commit);
    void FreeClone();

    bool FTranzactional = false;
    bool FConectatLaOracle = false;
    bool FKeepOracleSyntax = false;
    bool FOpenTransaction = false;
    QPointer<TMemTable> FClone;
};

class TKvxDBStoredProc : public TSQLStoredProc
{
    Q_OBJECT
    Q_PROPERTY(QString ProcName READ ProcName WRITE SetProcName)
    Q_PROPERTY(TSQLConnection *SqlConnection READ SqlConnection WRITE SetSqlConnection)
    Q_PROPERTY(bool RunOnThread READ RunOnThread WRITE SetRunOnThread)
    Q_PROPERTY(bool ForceSkema MEMBER ForceSkema)
public:
    // The application as owner counts as none.
    Q_INVOKABLE explicit TKvxDBStoredProc(TComponent *owner);
    ~TKvxDBStoredProc() override;

    // Upper-cased and qualified with the connection's schema (unless it names the admin
    // schema or ForceSkema is on), package names in PostgreSQL form there; prepared at once
    // when a connection is set, so the parameters are known right after.
    QString ProcName() const { return FProcName; }
    void SetProcName(const QString &value);
    // Also qualifies ProcName, but leaves the name the procedure was prepared with.
    TSQLConnection *SqlConnection() const { return FSqlConnection; }
    void SetSqlConnection(TSQLConnection *value);
    bool RunOnThread() const { return FRunOnThread; }
    void SetRunOnThread(bool value) { FRunOnThread = value; }

    // Timed; on the worker thread with RunOnThread, but inside a user's action.
    void ExecProc();
    // Runs the procedure on a worker thread while the application's messages are pumped; a
    // failure comes back as a plain Exception with the server's message.
    void ExecProcOnThread();

    // The name is used as given, without the connection's schema.
    bool ForceSkema = false;

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;

private:
    friend class TStoreProcThread;
    // The schema of the connection, upper-cased; empty without a framework connection.
    QString ConnectionSchema() const;

    QString FProcName;
    QPointer<TSQLConnection> FSqlConnection;
    bool FRunOnThread = false;
};

// Runs one stored procedure's execution on a worker thread; never frees itself.
class TStoreProcThread : public TThread
{
public:
    TStoreProcThread() = default;
    ~TStoreProcThread() override;

    QString ErrorMessage() const { return FErrorMessage; }
    // Blocks until the worker holds the connection's busy guard or has failed to take it.
    void WaitForGuard() const { FGuardSettled.wait(false); }

    TKvxDBStoredProc *aStoredProc = nullptr;

protected:
    void Execute() override;

private:
    void SettleGuard();

    std::exception_ptr FException;
    QString FErrorMessage;
    std::atomic<bool> FGuardSettled{false};
};
