#pragma once
// A query that only reads: on PostgreSQL its open and its refresh run in a read-only
// transaction (a savepoint inside the caller's), rolled back once every row is fetched. Nothing
// its text calls can change data, and the caller's transaction is left as it was: only a
// rollback takes the read-only mode off a savepoint again. The server takes the text as one
// statement (the driver prepares it).

#include "framework/data/KvxDBSQLTable.h"

class TKvxDBReadOnlyQuery : public TKvxDBSQLTable
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBReadOnlyQuery(TComponent *owner);

protected:
    void InternalOpen() override;
    void DoAfterOpen() override;
    void InternalRefresh() override;

private:
    // Starts the read-only level on the query's connection.
    void BeginReading();
    // Rolls it back, when one is open.
    void EndReading();

    bool FReading = false;
};
