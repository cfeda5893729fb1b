#include "platform/system/SystemDatabase.h"

#include "platform/system/PlatformRoot.h"
#include "platform/system/SysErrors.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>

#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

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

class TCachedStatement
{
public:
    sqlite3_stmt *Statement = nullptr;
    bool InUse = false;
};

// One open database of one root, used by one thread at a time.
class TSystemConnection
{
public:
    // Opens the root's database, creating the root, the file and its tables when missing; null
    // with ERROR_DATABASE_FAILURE set when that fails.
    static std::shared_ptr<TSystemConnection> Open(const QString &root);

    ~TSystemConnection()
    {
        // A connection inherited through fork belongs to the parent: closing it here could
        // checkpoint and remove the parent's log under it.
        if (FPid != ::getpid())
            return;
        for (const auto &entry : FStatements)
            sqlite3_finalize(entry.second->Statement);
        sqlite3_close_v2(FDb);
    }
    TSystemConnection(const TSystemConnection &) = delete;
    TSystemConnection &operator=(const TSystemConnection &) = delete;

    sqlite3 *Db() const { return FDb; }

    // True while this connection is the right one for the root: the same root, this process,
    // and the file at the database's path still the one it has open (a deleted or replaced
    // root gets a connection of its own).
    bool Serves(const QString &root) const
    {
        if (FPid != ::getpid() || FRoot != root)
            return false;
        int moved = 1;
        return sqlite3_file_control(FDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
               moved == 0;
    }

    // The prepared statement for the text, ready to bind; null when it is in use already (a
    // caller then prepares one of its own) or cannot be prepared.
    TCachedStatement *Borrow(const char *sql)
    {
        auto &slot = FStatements[sql];
        if (!slot) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
                SQLITE_OK) {
                sqlite3_finalize(statement);
                FStatements.erase(sql);
                return nullptr;
            }
            slot = std::make_unique<TCachedStatement>();
            slot->Statement = statement;
        }
        if (slot->InUse)
            return nullptr;
        slot->InUse = true;
        return slot.get();
    }

    // A statement that is not reset keeps its transaction's snapshot alive.
    void GiveBack(TCachedStatement *cached)
    {
        sqlite3_reset(cached->Statement);
        sqlite3_clear_bindings(cached->Statement);
        cached->InUse = false;
    }

    // Runs one statement without results from the cache; the last error is left alone.
    bool Run(const char *sql)
    {
        TCachedStatement *cached = Borrow(sql);
        if (!cached)
            return sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        const int rc = sqlite3_step(cached->Statement);
        GiveBack(cached);
        return rc == SQLITE_DONE;
    }

    // Set while a TSystemDb works on the connection, so that a nested one opens its own.
    bool InUse = false;

private:
    TSystemConnection(sqlite3 *db, QString root)
        : FDb(db)
        , FRoot(std::move(root))
        , FPid(::getpid())
    {}

    bool Prepare()
    {
        sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
        // WAL lets readers go on while one process writes, and is kept in the file. With WAL,
        // synchronous=NORMAL still survives a crash of any process; only a power loss may cost
        // the last commits.
        if (sqlite3_exec(FDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                         nullptr, nullptr) != SQLITE_OK ||
            !Run("BEGIN IMMEDIATE"))
            return false;
        if (sqlite3_exec(FDb, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK && Run("COMMIT"))
            return true;
        Run("ROLLBACK");
        return false;
    }

    sqlite3 *FDb;
    const QString FRoot;
    const pid_t FPid;
    std::unordered_map<std::string, std::unique_ptr<TCachedStatement>> FStatements;
};

namespace {

// The database (and its write-ahead log and shared memory, which SQLite makes with the
// database's mode) is for the user alone, wherever the root lies: it is made with mode 0600,
// and one of the user's own that others could read is closed to them. Never through a link.
// Closing any descriptor of a file drops every lock this process holds on it, the locks other
// threads' connections hold through SQLite among them; a reader or writer that loses its lock
// lets another process rebuild the shared memory under it and read or write past its commits.
// So an existing file is reached only through a path descriptor, whose close drops no lock,
// and the mode changed through its /proc link; only a file that did not exist, on which
// nobody can hold a lock, is opened for real.
void CloseToOthers(const QByteArray &path)
{
    const int created =
        ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created >= 0)
        ::close(created);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QByteArray name = path + suffix;
        const int fd = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0) {
            char link[40];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            ::chmod(link, 0600);
        }
        ::close(fd);
    }
}

} // namespace

std::shared_ptr<TSystemConnection> TSystemConnection::Open(const QString &root)
{
    if (!EnsurePlatformFolder()) {
        SetLastError(ERROR_DATABASE_FAILURE);
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/system.db"));
    CloseToOthers(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        SetLastError(ERROR_DATABASE_FAILURE);
        return nullptr;
    }
    std::shared_ptr<TSystemConnection> connection(new TSystemConnection(db, root));
    if (!connection->Prepare()) {
        SetLastError(ERROR_DATABASE_FAILURE);
        return nullptr;
    }
    return connection;
}

namespace {

thread_local std::shared_ptr<TSystemConnection> t_Connection;

// The calling thread's connection to the current root's database.
std::shared_ptr<TSystemConnection> AcquireConnection()
{
    const QString root = PlatformRoot();
    std::shared_ptr<TSystemConnection> &cached = t_Connection;
    // A call made while another call of this thread has its transaction open.
    if (cached && cached->InUse)
        return TSystemConnection::Open(root);
    if (cached && cached->Serves(root))
        return cached;
    cached.reset();
    cached = TSystemConnection::Open(root);
    return cached;
}

} // namespace

TSystemDb::TSystemDb(TMode mode)
    : FConnection(AcquireConnection())
    , FMode(mode)
{
    if (!FConnection)
        return;
    FConnection->InUse = true;
    // A transaction that an earlier call could not end is not carried into this one.
    if (!sqlite3_get_autocommit(FConnection->Db()))
        FConnection->Run("ROLLBACK");
    if (!FConnection->Run(mode == TMode::Write ? "BEGIN IMMEDIATE" : "BEGIN")) {
        SetLastError(ERROR_DATABASE_FAILURE);
        return;
    }
    FInTransaction = true;
}

TSystemDb::~TSystemDb()
{
    if (!FConnection)
        return;
    if (FInTransaction)
        FConnection->Run("ROLLBACK");
    FConnection->InUse = false;
}

bool TSystemDb::Commit()
{
    if (!FInTransaction || !FConnection->Run("COMMIT"))
        return Fail(ERROR_DATABASE_FAILURE);
    FInTransaction = false;
    return true;
}

bool TSystemDb::Exec(const char *sql)
{
    if (!FInTransaction ||
        sqlite3_exec(FConnection->Db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail(ERROR_DATABASE_FAILURE);
    return true;
}

int TSystemDb::Changes() const
{
    return FConnection ? sqlite3_changes(FConnection->Db()) : 0;
}

TSqlStatement::TSqlStatement(TSystemDb &db, const char *sql)
    : FConnection(db.Ok() ? db.FConnection : nullptr)
{
    if (FConnection) {
        FCached = FConnection->Borrow(sql);
        if (FCached)
            FStatement = FCached->Statement;
        else if (sqlite3_prepare_v2(FConnection->Db(), sql, -1, &FStatement, nullptr) !=
                 SQLITE_OK) {
            sqlite3_finalize(FStatement);
            FStatement = nullptr;
        }
    }
    if (!FStatement) {
        FFailed = true;
        SetLastError(ERROR_DATABASE_FAILURE);
    }
}

TSqlStatement::~TSqlStatement()
{
    if (FCached)
        FConnection->GiveBack(FCached);
    else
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

} // namespace Sys
