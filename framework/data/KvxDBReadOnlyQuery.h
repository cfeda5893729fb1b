#pragma once
// A query that only reads: on PostgreSQL its open and its refresh run in a read-only
// transaction (a savepoint inside the caller's), rolled back once every row is fetched. Nothing
// its text calls can change data, and the caller's transaction is left as it was: only a
// rollback takes the read-only mode off a savepoint again. The server takes the text as one
// statement (the driver prepares it). With a StatementTimeOut the server ends a statement of the
// level that runs longer (SET LOCAL, undone by the level's rollback); the open or refresh then
// fails with a message that says so.

#include "framework/data/KvxDBSQLTable.h"

class TKvxDBReadOnlyQuery : public TKvxDBSQLTable
{
    Q_OBJECT
    Q_PROPERTY(int StatementTimeOut READ StatementTimeOut WRITE SetStatementTimeOut)
public:
    Q_INVOKABLE explicit TKvxDBReadOnlyQuery(TComponent *owner);

    // Milliseconds a statement of the level may run; 0, the default, leaves the session's.
    int StatementTimeOut() const { return FStatementTimeOut; }
    void SetStatementTimeOut(int milliseconds);

protected:
    void InternalOpen() override;
    void DoAfterOpen() override;
    void InternalRefresh() override;

private:
    // Starts the read-only level on the query's connection.
    void BeginReading();
    // Rolls it back, when one is open.
    void EndReading();
    // Runs step inside the level's error handling: the level ends when it raises, and the
    // server's end of a statement at the time-out is told as such.
    template<class F>
    void Reading(F step);

    bool FReading = false;
    int FStatementTimeOut = 0;
    // The driver's wait for an answer before the level widened it; 0 when it did not.
    int FSessionAnswerTimeOut = 0;
};
