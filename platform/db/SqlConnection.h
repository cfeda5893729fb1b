#pragma once
// TSQLConnection: one session with a database server through a driver chosen by DriverID.
//
// Connecting goes through the virtuals SetConnected -> DoConnect (and DoDisconnect), and a
// command on a closed connection connects through SetConnected first, so a descendant's
// session set-up runs on every new session.
//
// Transactions nest: StartTransaction inside a transaction makes a savepoint, which Commit
// releases and Rollback rolls back to; the outermost ones begin, commit and roll back. A
// commit is a success only when the server committed: one it answered with a rollback raises
// the RolledBack error, and the transaction has ended either way.
//
// A session that ends under its user (server gone, backend ended) is never replaced behind
// the user's back while a transaction is open: the statement that meets the loss ends the
// transaction at once (depth 0, the datasets get the rows they applied in it back into their
// change log) and marks the connection lost; until the callers have ended each level they had
// open (Commit raises the ConnectionLost error, Rollback is quiet) or open or close the
// connection, every use raises ConnectionLost. A session lost outside a transaction is replaced by
// a new one at the next use; SessionId tells the sessions apart, so that data that lived in the old
// one (temporary tables) is not taken for the new one's.
//
// Busy guard: one thread at a time. A thread holds the connection while it runs a command (or
// for as long as it holds a TSQLBusyLock); another thread that tries meanwhile gets the busy
// error at once, it never waits.

#include "platform/db/Params.h"
#include "platform/db/SqlDriver.h"
#include "platform/rtl/Component.h"

#include <QPointer>
#include <mutex>
#include <thread>

class TStringList;
class TSQLCommandDataSet;

// Options of the automatic transaction steps (see TSQLConnection).
struct TSQLTxOptions
{
    // A statement outside a transaction is committed by itself.
    bool AutoCommit = true;
    // Without AutoCommit: a statement outside a transaction starts one, which stays open until
    // Commit or Rollback...
    bool AutoStart = true;
    // ... unless AutoStop ends it after the statement: committed when it succeeded, rolled back
    // when it failed.
    bool AutoStop = false;
};

// Resource options: kept for the callers that set them; the layer does not read them.
struct TSQLResourceOptions
{
    bool EscapeExpand = true;
    bool MacroCreate = true;
    bool MacroExpand = true;
};

class TSQLConnection : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
public:
    explicit TSQLConnection(TComponent *owner);
    ~TSQLConnection() override;

    // "Name=Value" lines: DriverID, Server, Port, Database, User_Name, Password,
    // CharacterSet, ApplicationName.
    TStringList *Params() const { return FParams.get(); }
    QString DriverName() const;
    void SetDriverName(const QString &driverId);
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }
    TSQLTxOptions &TxOptions() { return FTxOptions; }
    TSQLResourceOptions &ResourceOptions() { return FResourceOptions; }

    bool Connected() const;
    virtual void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Runs the text exactly as it stands ("$$" bodies, ":" in texts untouched).
    void ExecDirect(const QString &sql);
    // Runs a command with ":name" parameters (none: the text is still scanned for markers);
    // answers the rows affected.
    qint64 ExecSQL(const QString &sql, const QVariantList &values = {});

    void StartTransaction();
    void Commit();
    void Rollback();
    // Read under the busy guard, so that another thread's command never changes them halfway.
    bool InTransaction() const;
    int TransactionDepth() const;
    // The number of the current session, new at every connect (0: never connected).
    quint64 SessionId() const { return FSessionId; }
    // The session the next statement runs in: one the server ended meanwhile is replaced (and
    // set up) first. Raises what connecting raises, or ConnectionLost inside a lost transaction.
    quint64 StandingSession();
    // A transaction was lost with its session and the caller has not ended all its levels yet.
    bool Lost() const { return FLostLevels > 0; }
    // A COMMIT whose answer was lost with its session is asked after on a session of its own:
    // kept by the server, it is a commit; not kept, the ConnectionLost error; when the server
    // cannot tell (it cannot be reached), the CommitUnknown error, and UnresolvedCommit gives
    // its mark, which CommitKept asks after later, on the standing session: 1 kept, 0 not
    // kept, -1 still not known.
    QString UnresolvedCommit() const { return FUnresolvedMark; }
    int CommitKept(const QString &mark);

    // --- Used by the datasets and the busy lock ---------------------------------------------
    // The driver of the open session; connects first when closed.
    TSQLDriver &Driver();
    // Takes the connection for the calling thread (again, when it holds it already); raises
    // the busy error when another thread holds it.
    void Acquire() const;
    void Release() const;
    // Runs one statement under the transaction options: `run` is the statement.
    template<typename TRun>
    auto RunStatement(TRun &&run);
    // A dataset that applied changes inside a transaction hears of the end of every level
    // while it has work in the transaction: a savepoint released or rolled back, the
    // outermost commit or rollback.
    void RegisterApplied(TSQLCommandDataSet *dataSet);
    void UnregisterApplied(TSQLCommandDataSet *dataSet);
    // A dataset holding a command prepared on the session; the command is dropped before the
    // session ends, so that it never outlives its driver.
    void RegisterCommand(TSQLCommandDataSet *dataSet);
    // Whoever ran a statement on the driver and saw it fail calls this: when the session has
    // ended, its transaction ends here (see above). Answers whether the session is gone.
    bool CheckSessionEnded();
    // Inside a handler of a statement's failure that ended a transaction with its session:
    // raises the ConnectionLost error with the failure's text in place of the failure.
    [[noreturn]] void RaiseLostInstead();

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    void BeginAutoStatement(bool &started);
    void EndAutoStatement(bool started, bool failed);
    // The session ended: the transaction with it.
    void SessionLost();
    [[noreturn]] void RaiseLost(const QString &reason);
    // The connection's parameters as a driver takes them.
    TSQLConnectParams ConnectParams() const;
    // Whether the transaction of the mark was kept, asked on a session of its own.
    int AskCommitted(const QString &mark) const;

    std::unique_ptr<TStringList> FParams;
    bool FLoginPrompt = false;
    TSQLTxOptions FTxOptions;
    TSQLResourceOptions FResourceOptions;
    std::unique_ptr<TSQLDriver> FDriver;
    int FTxDepth = 0;
    quint64 FSessionId = 0;
    // The levels of a lost transaction that the callers have not ended yet.
    int FLostLevels = 0;
    // The mark of a commit whose outcome is not known yet.
    QString FUnresolvedMark;
    // Datasets that applied changes, with the shallowest transaction depth they applied at.
    struct TApplied
    {
        QPointer<TSQLCommandDataSet> DataSet;
        int Depth;
    };
    std::vector<TApplied> FApplied;
    std::vector<QPointer<TSQLCommandDataSet>> FCommandOwners;
    void DropCommands();
    // Tells the datasets that level `depth` was committed or undone, and forgets those left
    // with no work in the transaction.
    void EndApplied(int depth, bool committed);

    mutable std::mutex FBusyLock;
    mutable std::thread::id FBusyOwner;
    mutable int FBusyDepth = 0;
};

// Holds a connection's busy guard for the calling thread for its lifetime.
class TSQLBusyLock
{
public:
    explicit TSQLBusyLock(const TSQLConnection &connection)
        : FConnection(connection)
    {
        FConnection.Acquire();
    }
    ~TSQLBusyLock() { FConnection.Release(); }
    TSQLBusyLock(const TSQLBusyLock &) = delete;
    TSQLBusyLock &operator=(const TSQLBusyLock &) = delete;

private:
    const TSQLConnection &FConnection;
};

template<typename TRun>
auto TSQLConnection::RunStatement(TRun &&run)
{
    bool started = false;
    BeginAutoStatement(started);
    try {
        if constexpr (std::is_void_v<decltype(run())>) {
            run();
            EndAutoStatement(started, false);
        } else {
            auto result = run();
            EndAutoStatement(started, false);
            return result;
        }
    } catch (...) {
        const bool lost = CheckSessionEnded() && Lost();
        EndAutoStatement(started, true);
        if (lost)
            RaiseLostInstead();
        throw;
    }
}
