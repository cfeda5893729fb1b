#pragma once
// The system database (internal): one SQLite file in the platform root that holds the service
// table, the registry and the event log. Every process opens it for each call and changes it
// only inside an immediate transaction, so several processes and threads can use it at once.

#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace Sys {

class TSqlStatement
{
public:
    TSqlStatement(sqlite3 *db, const char *sql);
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
    sqlite3_stmt *FStatement = nullptr;
    bool FFailed = false;
};

class TSystemDb
{
public:
    // Opens the database and starts an immediate transaction; check Ok().
    TSystemDb();
    // Rolls back unless Commit() succeeded.
    ~TSystemDb();
    TSystemDb(const TSystemDb &) = delete;
    TSystemDb &operator=(const TSystemDb &) = delete;

    // False with ERROR_DATABASE_FAILURE set when the database could not be opened.
    bool Ok() const { return FInTransaction; }
    bool Commit();
    sqlite3 *Handle() const { return FDb; }
    // Runs one statement without results; sets the last error when it fails.
    bool Exec(const char *sql);
    // Rows changed by the last statement.
    int Changes() const;

private:
    sqlite3 *FDb = nullptr;
    bool FInTransaction = false;
};

} // namespace Sys
