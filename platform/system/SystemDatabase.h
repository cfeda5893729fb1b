#pragma once
// The system database (internal): one SQLite file in the platform root that holds the service
// table, the registry and the event log. Every call works inside one transaction, so several
// processes and threads can use it at once: a read transaction for calls that only look, an
// immediate (write) transaction for calls that change something. Each thread keeps one
// connection to the database of its current root, with its prepared statements, and opens it
// afresh when the root changes or the file at the path is no longer the one it holds.

#include <QString>

#include <cstdint>
#include <memory>

struct sqlite3_stmt;

namespace Sys {

class TSystemConnection;
class TCachedStatement;

class TSystemDb
{
public:
    enum class TMode { Read, Write };

    // Opens (or reuses) the connection and starts a transaction of the mode; check Ok().
    explicit TSystemDb(TMode mode = TMode::Write);
    // Rolls back unless Commit() succeeded.
    ~TSystemDb();
    TSystemDb(const TSystemDb &) = delete;
    TSystemDb &operator=(const TSystemDb &) = delete;

    // False with ERROR_DATABASE_FAILURE set when the database could not be opened.
    bool Ok() const { return FInTransaction; }
    bool Commit();
    bool Writing() const { return FMode == TMode::Write; }
    // Work in a read transaction found that the state must change: the caller drops this
    // transaction and does the work again in a write transaction, which sees the latest state.
    void NeedWrite() { FWriteNeeded = true; }
    bool WriteNeeded() const { return FWriteNeeded; }
    // Runs statements without results; sets the last error when one fails.
    bool Exec(const char *sql);
    // Rows changed by the last statement.
    int Changes() const;

private:
    friend class TSqlStatement;

    std::shared_ptr<TSystemConnection> FConnection;
    TMode FMode;
    bool FInTransaction = false;
    bool FWriteNeeded = false;
};

// One statement of a transaction; it must not outlive the TSystemDb it was made for. Statements
// are prepared once per connection and reset when they go out of scope.
class TSqlStatement
{
public:
    TSqlStatement(TSystemDb &db, const char *sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    bool Ok() const { return FStatement != nullptr; }
    TSqlStatement &Bind(int index, const QString &value);
    TSqlStatement &Bind(int index, std::int64_t value);
    // True while a row is there; false when done or on error (see Failed()).
    bool Next();
    // Runs a statement that returns no rows.
    bool Exec();
    bool Failed() const { return FFailed; }

    QString Text(int column) const;
    std::int64_t Int(int column) const;

private:
    std::shared_ptr<TSystemConnection> FConnection;
    TCachedStatement *FCached = nullptr;
    sqlite3_stmt *FStatement = nullptr;
    bool FFailed = false;
};

} // namespace Sys
