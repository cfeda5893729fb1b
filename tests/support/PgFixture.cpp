/*
 * Gives a test process its own PostgreSQL database, copied from a template that is built once per
 * content of the SQL scripts and reused by later processes. The first call that needs the
 * database's name constructs the one TProcessDatabase, which hashes the scripts, takes a
 * server-wide advisory lock, builds the template if it is missing and copies it. Connection
 * strings and parameters are then derived from the server's DSN with the database name swapped in.
 * The copy lives in a static slot until it is reset or the process exits normally, and its
 * destructor drops it.
 */
#include "support/PgFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Serialises template builds across processes.
constexpr long long TemplateLockKey = 0x4b58504754LL;

// Owns one libpq connection. Handle may be set to null to close early, because PQfinish ignores a
// null pointer.
struct TConn
{
    PGconn *Handle = nullptr;
    explicit TConn(const QString &dsn)
        : Handle(PQconnectdb(dsn.toUtf8().constData()))
    {
        // A constructor that throws gets no destructor call, so the handle is finished here. The
        // message is copied first because its text belongs to the connection.
        if (PQstatus(Handle) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(Handle);
            PQfinish(Handle);
            throw std::runtime_error("cannot reach the test server: " + message);
        }
        // Without this, libpq prints notices to stderr, such as the one DROP DATABASE IF EXISTS
        // raises for a missing database.
        PQsetNoticeProcessor(
            Handle, [](void *, const char *) {}, nullptr);
    }
    ~TConn() { PQfinish(Handle); }
    TConn(const TConn &) = delete;
    TConn &operator=(const TConn &) = delete;

    // Runs the text; on failure answers the server's message, else an empty string.
    std::string TryExec(const QByteArray &sql)
    {
        // PQexec accepts several statements in one string, which lets a whole script go through in
        // a single call. It stops at the first statement that fails.
        PGresult *const result = PQexec(Handle, sql.constData());
        const ExecStatusType status = PQresultStatus(result);
        std::string error;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            error = PQresultErrorMessage(result);
        PQclear(result);
        return error;
    }
    void Exec(const QByteArray &sql)
    {
        const std::string error = TryExec(sql);
        if (!error.empty())
            throw std::runtime_error(sql.toStdString() + ": " + error);
    }
    bool Exists(const QString &database)
    {
        const QByteArray name = database.toUtf8();
        const char *values[] = {name.constData()};
        PGresult *const result =
            PQexecParams(Handle, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values,
                         nullptr, nullptr, 0);
        // A failed query counts as "not there", the same as an empty result.
        const bool found = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0;
        PQclear(result);
        return found;
    }
};

QString ScriptsFolder()
{
    return qEnvironmentVariable("KX_SOURCE_DIR") + QStringLiteral("/tests/fixtures/pg");
}

// The server's connection string with another database.
QString DsnFor(const QString &database)
{
    // Expects space-separated key=value parts with no spaces inside a value. For "host=/tmp
    // port=5433 dbname=postgres" and "kx_a" the result is "host=/tmp port=5433 dbname=kx_a".
    QStringList parts;
    for (const QString &part : PgFixture::ServerDsn().split(u' ', Qt::SkipEmptyParts)) {
        if (!part.startsWith(QStringLiteral("dbname=")))
            parts << part;
    }
    parts << QStringLiteral("dbname=") + database;
    return parts.join(u' ');
}

// The caller must hold the advisory lock: the working name is shared, so a second builder would
// drop the database this one is filling.
QString BuildTemplate(TConn &server, const QStringList &files, const QString &name)
{
    if (server.Exists(name))
        return name;
    const QString building = name + QStringLiteral("_new");
    // Clears what a process that died during a build may have left.
    server.Exec("DROP DATABASE IF EXISTS " + building.toUtf8() + " WITH (FORCE)");
    server.Exec("CREATE DATABASE " + building.toUtf8());
    {
        // The scope closes this connection before the rename, which PostgreSQL refuses while a
        // session is connected to the database.
        TConn target(DsnFor(building));
        for (const QString &file : files) {
            QFile script(ScriptsFolder() + u'/' + file);
            if (!script.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + file.toStdString());
            const std::string error = target.TryExec(script.readAll());
            if (!error.empty()) {
                // Closed by hand so that the session is gone before the drop; the null keeps the
                // destructor from finishing it twice. TryExec keeps a failed drop from hiding the
                // script's error.
                PQfinish(target.Handle);
                target.Handle = nullptr;
                server.TryExec("DROP DATABASE IF EXISTS " + building.toUtf8() + " WITH (FORCE)");
                throw std::runtime_error("tests/fixtures/pg/" + file.toStdString() + ": " + error);
            }
        }
    }
    // Renamed only once complete, so that no process ever copies a half-built template.
    server.Exec("ALTER DATABASE " + building.toUtf8() + " RENAME TO " + name.toUtf8());
    return name;
}

class TProcessDatabase
{
public:
    TProcessDatabase()
    {
        QDir folder(ScriptsFolder());
        // Sorting by name fixes the order in which the scripts run and are hashed.
        const QStringList files =
            folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &file : files) {
            QFile script(folder.filePath(file));
            if (!script.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + file.toStdString());
            // The name is hashed too, so renaming a script, which can change the order, also leads
            // to a new template.
            hash.addData(file.toUtf8());
            hash.addData(script.readAll());
        }
        const QString templateName =
            QStringLiteral("kx_tpl_") + QString::fromLatin1(hash.result().toHex().left(16));
        // Process 4321 with the random value 255 gets "kx_test_4321_0000ff". The random part tells
        // apart successive copies made by one process.
        FName = QStringLiteral("kx_test_%1_%2")
                    .arg(getpid())
                    .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QChar(u'0'));
        TConn server(PgFixture::ServerDsn());
        // Waits until no other session holds the lock, which belongs to this session and would
        // also end with it.
        server.Exec("SELECT pg_advisory_lock(" + QByteArray::number(TemplateLockKey) + ")");
        try {
            BuildTemplate(server, files, templateName);
            server.Exec("CREATE DATABASE " + FName.toUtf8() + " TEMPLATE " + templateName.toUtf8());
        } catch (...) {
            server.TryExec("SELECT pg_advisory_unlock(" + QByteArray::number(TemplateLockKey) +
                           ")");
            throw;
        }
        server.TryExec("SELECT pg_advisory_unlock(" + QByteArray::number(TemplateLockKey) + ")");
    }

    ~TProcessDatabase()
    {
        // An exception leaving a destructor would end the process, so a failed connection is
        // swallowed. FORCE ends sessions that tests left open.
        try {
            TConn server(PgFixture::ServerDsn());
            server.TryExec("DROP DATABASE IF EXISTS " + FName.toUtf8() + " WITH (FORCE)");
        } catch (...) {
            // The server is gone already; the throw-away cluster goes with it.
        }
    }

    QString Name() const { return FName; }

private:
    QString FName;
};

std::unique_ptr<TProcessDatabase> &DatabaseSlot()
{
    static std::unique_ptr<TProcessDatabase> database;
    return database;
}

TProcessDatabase &Database()
{
    std::unique_ptr<TProcessDatabase> &slot = DatabaseSlot();
    // If construction throws, the slot stays empty and the next call tries again.
    if (!slot)
        slot = std::make_unique<TProcessDatabase>();
    return *slot;
}

} // namespace

QString PgFixture::ServerDsn()
{
    return qEnvironmentVariable("KX_PG_DSN");
}

bool PgFixture::ServerRequired()
{
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

void PgFixture::FreshDatabase()
{
    // Drops the copy at once, but the new one is made only on next use, under another name, so
    // names and DSNs fetched earlier no longer hold.
    DatabaseSlot().reset();
}

QString PgFixture::DatabaseName()
{
    return Database().Name();
}

QString PgFixture::DatabaseDsn()
{
    return DsnFor(DatabaseName());
}

QMap<QString, QString> PgFixture::ConnectionParams()
{
    QMap<QString, QString> params;
    static const QMap<QString, QString> names{
        {QStringLiteral("host"), QStringLiteral("Server")},
        {QStringLiteral("port"), QStringLiteral("Port")},
        {QStringLiteral("user"), QStringLiteral("User_Name")},
        {QStringLiteral("password"), QStringLiteral("Password")}};
    for (const QString &part : ServerDsn().split(u' ', Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so "password=a=b" yields "a=b". Keys outside the table,
        // dbname among them, are passed over.
        const qsizetype equals = part.indexOf(u'=');
        if (equals > 0 && names.contains(part.left(equals)))
            params.insert(names.value(part.left(equals)), part.mid(equals + 1));
    }
    params.insert(QStringLiteral("Database"), DatabaseName());
    return params;
}
