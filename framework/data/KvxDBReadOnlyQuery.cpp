#include "framework/data/KvxDBReadOnlyQuery.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/db/SqlConnection.h"

#include <utility>

TKvxDBReadOnlyQuery::TKvxDBReadOnlyQuery(TComponent *owner)
    : TKvxDBSQLTable(owner)
{}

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

void TKvxDBReadOnlyQuery::InternalOpen()
{
    BeginReading();
    try {
        TKvxDBSQLTable::InternalOpen();
    } catch (...) {
        EndReading();
        throw;
    }
}

void TKvxDBReadOnlyQuery::DoAfterOpen()
{
    // The base fetches every row; only then does the level end.
    try {
        TKvxDBSQLTable::DoAfterOpen();
    } catch (...) {
        EndReading();
        throw;
    }
    EndReading();
}

void TKvxDBReadOnlyQuery::InternalRefresh()
{
    BeginReading();
    try {
        TKvxDBSQLTable::InternalRefresh();
    } catch (...) {
        EndReading();
        throw;
    }
    EndReading();
}
