#include "platform/db/SqlConnection.h"

#include "platform/db/SqlCommand.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/Strings.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Session numbers are unique in the process, so that no two connections' sessions share one.
std::atomic<quint64> g_LastSessionId{0};

} // namespace

TSQLConnection::TSQLConnection(TComponent *owner)
    : TComponent(owner)
    , FParams(std::make_unique<TStringList>())
{}

TSQLConnection::~TSQLConnection()
{
    DropCommands();
    try {
        if (FDriver)
            FDriver->Disconnect();
    } catch (...) {
        // A destructor cannot report it; the session is gone either way.
    }
}

QString TSQLConnection::DriverName() const
{
    return FParams->Values(QStringLiteral("DriverID"));
}

void TSQLConnection::SetDriverName(const QString &driverId)
{
    FParams->SetValues(QStringLiteral("DriverID"), driverId);
}

bool TSQLConnection::Connected() const
{
    const TSQLBusyLock lock(*this);
    return FDriver && FDriver->Connected();
}

bool TSQLConnection::InTransaction() const
{
    return TransactionDepth() > 0;
}

int TSQLConnection::TransactionDepth() const
{
    const TSQLBusyLock lock(*this);
    return FTxDepth;
}

void TSQLConnection::SetConnected(bool value)
{
    // Opening or closing on purpose is the caller's own end of a lost transaction.
    FLostLevels = 0;
    if (value == Connected())
        return;
    const TSQLBusyLock lock(*this);
    if (value)
        DoConnect();
    else
        DoDisconnect();
}

TSQLConnectParams TSQLConnection::ConnectParams() const
{
    TSQLConnectParams params;
    for (int i = 0; i < FParams->Count(); ++i) {
        const QString line = FParams->Strings(i);
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            params.SetValue(line.left(equals).trimmed(), line.mid(equals + 1));
    }
    return params;
}

void TSQLConnection::DoConnect()
{
    std::unique_ptr<TSQLDriver> driver = SQLDrivers::Create(DriverName());
    driver->Connect(ConnectParams()); // a failure leaves the connection closed
    // Commands prepared on an ended session go before it does.
    DropCommands();
    if (FTxDepth > 0) {
        FTxDepth = 0;
        EndApplied(1, false);
    }
    FDriver = std::move(driver);
    FSessionId = ++g_LastSessionId;
}

void TSQLConnection::DoDisconnect()
{
    DropCommands();
    if (FDriver)
        FDriver->Disconnect();
    FDriver.reset();
    // The server rolled an open transaction back with the session.
    FTxDepth = 0;
    EndApplied(1, false);
}

TSQLDriver &TSQLConnection::Driver()
{
    // A session the server ended while it stood idle is seen before a statement goes into it,
    // which then runs in a new session set up like the first. Inside a transaction the
    // statement meets the loss itself (see the class comment).
    if (FDriver && FTxDepth == 0)
        FDriver->Probe();
    CheckSessionEnded(); // since the last statement
    if (Lost())
        RaiseLost(QString());
    if (!Connected())
        SetConnected(true);
    if (!FDriver)
        SQLError(TSQLErrorCode::NotConnected, QStringLiteral("The connection is not active"));
    return *FDriver;
}

quint64 TSQLConnection::StandingSession()
{
    const TSQLBusyLock lock(*this);
    Driver();
    return FSessionId;
}

bool TSQLConnection::CheckSessionEnded()
{
    if (!FDriver || FDriver->Connected())
        return false;
    SessionLost();
    return true;
}

void TSQLConnection::SessionLost()
{
    if (FTxDepth == 0)
        return; // nothing of the caller's went with it: the next use connects anew
    FLostLevels = std::exchange(FTxDepth, 0);
    EndApplied(1, false);
}

void TSQLConnection::RaiseLost(const QString &reason)
{
    SQLError(TSQLErrorCode::ConnectionLost,
             QStringLiteral("The connection to the server was lost; the open transaction was "
                            "rolled back and nothing of it was kept") +
                 (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')'));
}

void TSQLConnection::RaiseLostInstead()
{
    try {
        throw;
    } catch (const Exception &error) {
        RaiseLost(error.Message());
    }
}

void TSQLConnection::Acquire() const
{
    const std::lock_guard lock(FBusyLock);
    const std::thread::id self = std::this_thread::get_id();
    if (FBusyDepth > 0 && FBusyOwner != self)
        SQLError(TSQLErrorCode::Busy,
                 QStringLiteral("The connection is busy with a command of another thread"));
    FBusyOwner = self;
    ++FBusyDepth;
}

void TSQLConnection::Release() const
{
    const std::lock_guard lock(FBusyLock);
    if (FBusyDepth > 0 && --FBusyDepth == 0)
        FBusyOwner = {};
}

void TSQLConnection::ExecDirect(const QString &sql)
{
    const TSQLBusyLock lock(*this);
    TSQLDriver &driver = Driver();
    RunStatement([&] { driver.ExecDirect(sql); });
}

qint64 TSQLConnection::ExecSQL(const QString &sql, const QVariantList &values)
{
    const TSQLBusyLock lock(*this);
    TSQLDriver &driver = Driver();
    const std::vector<TSQLParamRef> refs = FindSQLParams(sql);
    const QStringList names = SQLParamNames(refs);
    TParams params;
    params.Rebuild(names);
    for (int i = 0; i < params.Count(); ++i) {
        if (i < values.size())
            params[i].SetValue(values[i]);
    }
    const QString text = ReplaceSQLParams(sql, refs, [&driver](const QString &name, int index) {
        return driver.ParamMarker(name, index);
    });
    const std::unique_ptr<TSQLDriverCommand> command = driver.NewCommand(text, names);
    return RunStatement([&] { return command->Execute(params, nullptr); });
}

void TSQLConnection::BeginAutoStatement(bool &started)
{
    started = false;
    if (FTxDepth > 0 || FTxOptions.AutoCommit || !FTxOptions.AutoStart)
        return;
    StartTransaction();
    started = true;
}

void TSQLConnection::EndAutoStatement(bool started, bool failed)
{
    if (!started || !FTxOptions.AutoStop || FTxDepth != 1)
        return;
    if (failed) {
        try {
            Rollback();
        } catch (const Exception &) {
            // The statement's own error is the one to report.
        }
    } else {
        Commit();
    }
}

void TSQLConnection::StartTransaction()
{
    const TSQLBusyLock lock(*this);
    TSQLDriver &driver = Driver();
    try {
        if (FTxDepth == 0)
            driver.StartTransaction();
        else
            driver.Savepoint(QStringLiteral("kx_sp%1").arg(FTxDepth));
    } catch (const Exception &error) {
        if (CheckSessionEnded() && Lost())
            RaiseLost(error.Message()); // an outer level's transaction went with the session
        throw;
    }
    ++FTxDepth;
}

void TSQLConnection::Commit()
{
    const TSQLBusyLock lock(*this);
    CheckSessionEnded();
    if (Lost()) {
        // The caller ends a level of the transaction that was lost: that is its failure.
        --FLostLevels;
        RaiseLost(QString());
    }
    if (FTxDepth == 0)
        SQLError(TSQLErrorCode::NoTransaction, QStringLiteral("No transaction is open"));
    TSQLDriver &driver = Driver();
    if (FTxDepth > 1) {
        try {
            driver.ReleaseSavepoint(QStringLiteral("kx_sp%1").arg(FTxDepth - 1));
        } catch (const Exception &error) {
            if (CheckSessionEnded()) {
                --FLostLevels; // this level ends here; the outer ones hear it when they end
                RaiseLost(error.Message());
            }
            throw;
        }
        EndApplied(FTxDepth, true);
        --FTxDepth;
        return;
    }
    QString mark;
    try {
        mark = driver.TransactionMark();
    } catch (const Exception &) {
        // An aborted transaction answers nothing; its COMMIT says so below.
    }
    try {
        driver.Commit();
    } catch (const Exception &error) {
        // A commit the server refused or answered with a rollback has ended the transaction
        // as a rollback; one whose session ended before it was sent took the transaction with
        // it. One whose session ended once it was sent may have been kept: the server is
        // asked on a session of its own, and only its answer decides.
        const bool lost = !driver.Connected();
        if (!lost) {
            try {
                driver.Rollback();
            } catch (const Exception &) {
            }
        }
        FTxDepth = 0;
        const int kept = lost && !mark.isEmpty() ? AskCommitted(mark) : 0;
        if (kept == 1) {
            EndApplied(1, true);
            return;
        }
        EndApplied(1, false);
        if (kept < 0) {
            FUnresolvedMark = mark;
            SQLError(TSQLErrorCode::CommitUnknown,
                     QStringLiteral("The connection to the server was lost after the commit was "
                                    "sent; whether the server kept the transaction is not known "
                                    "(") +
                         error.Message() + u')');
        }
        if (lost)
            RaiseLost(error.Message());
        throw;
    }
    FTxDepth = 0;
    EndApplied(1, true);
}

void TSQLConnection::EndApplied(int depth, bool committed)
{
    // Every dataset with work in the transaction hears it: one that applied at an outer level
    // too may also have rows at this one, and its own marks tell them apart.
    std::vector<QPointer<TSQLCommandDataSet>> told;
    for (const TApplied &applied : FApplied)
        told.push_back(applied.DataSet);
    const bool released = committed && depth > 1;
    std::erase_if(FApplied, [&](TApplied &applied) {
        if (released) {
            applied.Depth = std::min(applied.Depth, depth - 1);
            return false;
        }
        return applied.Depth >= depth;
    });
    for (const QPointer<TSQLCommandDataSet> &dataSet : told) {
        if (dataSet)
            dataSet->TransactionEnded(committed, depth);
    }
}

void TSQLConnection::Rollback()
{
    const TSQLBusyLock lock(*this);
    CheckSessionEnded();
    if (Lost()) {
        // A level of a transaction that went with its session: the server undid it already.
        --FLostLevels;
        return;
    }
    if (FTxDepth == 0)
        return;
    TSQLDriver &driver = Driver();
    if (FTxDepth > 1) {
        const QString name = QStringLiteral("kx_sp%1").arg(FTxDepth - 1);
        try {
            driver.RollbackToSavepoint(name);
            driver.ReleaseSavepoint(name);
        } catch (const Exception &) {
            // A session that ended meanwhile has undone the whole transaction; this level
            // ends here, the outer ones hear it when they end.
            if (CheckSessionEnded()) {
                --FLostLevels;
                return;
            }
            throw;
        }
        EndApplied(FTxDepth, false);
        --FTxDepth;
        return;
    }
    FTxDepth = 0;
    try {
        driver.Rollback();
    } catch (const Exception &) {
        // The server has undone the work also when the rollback itself failed.
        EndApplied(1, false);
        if (!driver.Connected())
            return; // the session went, and the transaction with it: done
        throw;
    }
    EndApplied(1, false);
}

int TSQLConnection::AskCommitted(const QString &mark) const
{
    // The ended session's backend may still be finishing the transaction: a short while is
    // given for its end to show.
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            std::unique_ptr<TSQLDriver> probe = SQLDrivers::Create(DriverName());
            probe->Connect(ConnectParams());
            const int kept = probe->MarkCommitted(mark);
            probe->Disconnect();
            if (kept >= 0)
                return kept;
        } catch (const Exception &) {
            return -1; // the server cannot be reached to ask
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return -1;
}

int TSQLConnection::CommitKept(const QString &mark)
{
    const TSQLBusyLock lock(*this);
    const int kept = Driver().MarkCommitted(mark);
    if (kept >= 0 && mark == FUnresolvedMark)
        FUnresolvedMark.clear();
    return kept;
}

void TSQLConnection::RegisterApplied(TSQLCommandDataSet *dataSet)
{
    for (const TApplied &known : FApplied) {
        if (known.DataSet == dataSet)
            return; // the shallowest depth it applied at decides
    }
    FApplied.push_back({dataSet, FTxDepth});
}

void TSQLConnection::UnregisterApplied(TSQLCommandDataSet *dataSet)
{
    std::erase_if(FApplied, [dataSet](const TApplied &known) { return known.DataSet == dataSet; });
}

void TSQLConnection::RegisterCommand(TSQLCommandDataSet *dataSet)
{
    for (const QPointer<TSQLCommandDataSet> &known : FCommandOwners) {
        if (known == dataSet)
            return;
    }
    std::erase_if(FCommandOwners, [](const auto &known) { return known.isNull(); });
    FCommandOwners.emplace_back(dataSet);
}

void TSQLConnection::DropCommands()
{
    for (const QPointer<TSQLCommandDataSet> &dataSet : std::exchange(FCommandOwners, {})) {
        if (dataSet)
            dataSet->DropCommand();
    }
}
