#include "platform/system/SystemDatabase.h"

#include "platform/system/PlatformRoot.h"
#include "platform/system/SysErrors.h"

#include <QFile>

#include <sqlite3.h>

namespace Sys {

namespace {

constexpr int kBusyTimeoutMs = 15000;

constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS services(
    name TEXT PRIMARY KEY COLLATE NOCASE,
    display_name TEXT NOT NULL,
    state INTEGER NOT NULL,
    pid INTEGER NOT NULL DEFAULT 0,
    start_time INTEGER NOT NULL DEFAULT 0,
    delete_pending INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS reg_keys(
    path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS reg_values(
    key TEXT NOT NULL COLLATE NOCASE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data TEXT NOT NULL,
    PRIMARY KEY(key, name));
CREATE TABLE IF NOT EXISTS event_sources(
    name TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source TEXT NOT NULL COLLATE NOCASE,
    time_generated INTEGER NOT NULL,
    type INTEGER NOT NULL,
    event_id INTEGER NOT NULL,
    strings TEXT NOT NULL,
    message TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_source ON events(source, id);
)sql";

} // namespace

TSqlStatement::TSqlStatement(sqlite3 *db, const char *sql)
{
    if (!db || sqlite3_prepare_v2(db, sql, -1, &FStatement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(FStatement);
        FStatement = nullptr;
        FFailed = true;
        SetLastError(ERROR_DATABASE_FAILURE);
    }
}

TSqlStatement::~TSqlStatement()
{
    sqlite3_finalize(FStatement);
}

TSqlStatement &TSqlStatement::Bind(int index, const QString &value)
{
    if (FStatement) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(FStatement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

TSqlStatement &TSqlStatement::Bind(int index, std::int64_t value)
{
    if (FStatement)
        sqlite3_bind_int64(FStatement, index, value);
    return *this;
}

bool TSqlStatement::Next()
{
    if (!FStatement)
        return false;
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        FFailed = true;
        SetLastError(ERROR_DATABASE_FAILURE);
    }
    return false;
}

bool TSqlStatement::Exec()
{
    Next();
    return FStatement && !FFailed;
}

QString TSqlStatement::Text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, column));
}

std::int64_t TSqlStatement::Int(int column) const
{
    return sqlite3_column_int64(FStatement, column);
}

TSystemDb::TSystemDb()
{
    if (!EnsurePlatformFolder()) {
        SetLastError(ERROR_DATABASE_FAILURE);
        return;
    }
    const QByteArray path = QFile::encodeName(PlatformRoot() + QStringLiteral("/system.db"));
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.constData(), &FDb, flags, nullptr) != SQLITE_OK) {
        SetLastError(ERROR_DATABASE_FAILURE);
        return;
    }
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
    // WAL lets readers of other processes go on while one writes; it is kept in the file.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("BEGIN IMMEDIATE"))
        return;
    FInTransaction = true;
    if (!Exec(kSchema)) {
        Exec("ROLLBACK");
        FInTransaction = false;
    }
}

TSystemDb::~TSystemDb()
{
    if (FInTransaction)
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(FDb);
}

bool TSystemDb::Commit()
{
    if (!FInTransaction || !Exec("COMMIT"))
        return Fail(ERROR_DATABASE_FAILURE);
    FInTransaction = false;
    return true;
}

bool TSystemDb::Exec(const char *sql)
{
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail(ERROR_DATABASE_FAILURE);
    return true;
}

int TSystemDb::Changes() const
{
    return sqlite3_changes(FDb);
}

} // namespace Sys
