#include "framework/data/KvxDBReadOnlyQuery.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlErrors.h"

#include <algorithm>
#include <utility>

TKvxDBReadOnlyQuery::TKvxDBReadOnlyQuery(TComponent *owner)
    : TKvxDBSQLTable(owner)
{}

void TKvxDBReadOnlyQuery::SetStatementTimeOut(int milliseconds)
{
    FStatementTimeOut = std::max(milliseconds, 0);
}

void TKvxDBReadOnlyQuery::BeginReading()
{
    // The level starts once the open has its connection and its text (DoBeforeOpen): nothing
    // runs on the server before it.
    if (!KvxDBRoutines::g_IsPostgreSQL)
        return;
    CheckConnection().StartTransaction();
    FReading = true;
    try {
        Connection()->ExecDirect(QStringLiteral("SET TRANSACTION READ ONLY"));
        if (FStatementTimeOut > 0) {
            Connection()->ExecDirect(QStringLiteral("SET LOCAL statement_timeout = ") +
                                     QString::number(FStatementTimeOut));
            // The driver gives a session up when an answer takes longer than the session's own
            // limit; a level allowed longer widens that wait while it reads.
            TSQLDriver &driver = Connection()->Driver();
            const int sessionWait = driver.AnswerTimeOut();
            if (sessionWait > 0 && FStatementTimeOut > sessionWait) {
                driver.SetAnswerTimeOut(FStatementTimeOut);
                FSessionAnswerTimeOut = sessionWait;
            }
        }
    } catch (...) {
        EndReading();
        throw;
    }
}

void TKvxDBReadOnlyQuery::EndReading()
{
    if (!std::exchange(FReading, false))
        return;
    TSQLConnection *const connection = Connection();
    if (const int sessionWait = std::exchange(FSessionAnswerTimeOut, 0);
        sessionWait > 0 && connection && connection->Connected())
        connection->Driver().SetAnswerTimeOut(sessionWait);
    // A level lost with its session is ended too, so that the connection serves again.
    if (!connection || !(connection->InTransaction() || connection->Lost()))
        return;
    try {
        connection->Rollback();
    } catch (...) {
        // The rows are read, or the open's own error is the one that matters; a session that
        // could not roll back tells the next statement.
    }
}

template<class F>
void TKvxDBReadOnlyQuery::Reading(F step)
{
    try {
        step();
    } catch (const EDBEngineError &error) {
        EndReading();
        // 57014: the statement was cancelled, here by the level's own time-out.
        if (FStatementTimeOut <= 0 || error.SQLState() != QLatin1String("57014"))
            throw;
        throw EDBEngineError(
            QStringLiteral("Citirea a fost oprita dupa %1 secunde, timpul maxim al unei citiri. "
                           "Restrangeti filtrul sau cereti marirea timpului maxim.\n")
                    .arg(QString::number(FStatementTimeOut / 1000.0)) +
                error.Message(),
            error.NativeCode(), error.SQLState(), error.RowIndex());
    } catch (...) {
        EndReading();
        throw;
    }
}

void TKvxDBReadOnlyQuery::InternalOpen()
{
    BeginReading();
    Reading([this] { TKvxDBSQLTable::InternalOpen(); });
}

void TKvxDBReadOnlyQuery::DoAfterOpen()
{
    // The base fetches every row; only then does the level end.
    Reading([this] { TKvxDBSQLTable::DoAfterOpen(); });
    EndReading();
}

void TKvxDBReadOnlyQuery::InternalRefresh()
{
    BeginReading();
    Reading([this] { TKvxDBSQLTable::InternalRefresh(); });
    EndReading();
}
