/*
 * Sets up a PostgreSQL server of its own for the tests, in a folder of its own on a free loopback
 * port, and stops it on destruction. Create finds the programs and port, runs initdb, appends the
 * settings and starts the server; it must come before Stop, Start, Restart and Dsn, which use the
 * paths, port and user it stores. Server commands go through PgCtl to Run, which leaves the reason
 * for a failure in Error and returns false.
 */
#include "support/PgCluster.h"

#include <QCollator>
#include <QDir>
#include <QProcess>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The newest installed server's programs.
QString ServerBin()
{
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares digits as numbers, so 9.6 sorts before 16; as plain text 9.6 would come last and be
    // taken for the newest.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    return versions.isEmpty()
               ? QString()
               : QStringLiteral("/usr/lib/postgresql/") + versions.last() + QStringLiteral("/bin");
}

// A loopback port that was free a moment ago.
int FreePort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return 0;
    sockaddr_in address{};
    // The port stays zero, which makes bind choose a free one; getsockname then tells which. If
    // either call fails, the 0 returned makes Create give up.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (bind(sock, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    // Closed so that the server can bind the port itself.
    close(sock);
    return port;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

} // namespace

TPgCluster::~TPgCluster()
{
    // The members still exist while this body runs, so the data folder is there for pg_ctl. An
    // immediate stop skips the orderly shutdown, which this data doesn't need.
    if (FCreated)
        PgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool TPgCluster::Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error output is merged in, so that readAll below also gets the program's complaint for
    // Error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // PostgreSQL's server programs refuse to run as root, so root hands them to the postgres user.
    // The "--" keeps runuser from reading the program's own options, such as -D, as its own.
    if (RunningAsRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    // A run of over two minutes, a crash and a non-zero exit code all count as failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        Error = program + QStringLiteral(": ") + QString::fromUtf8(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool TPgCluster::PgCtl(const QStringList &arguments)
{
    // With -w, pg_ctl returns only when the start or stop is complete or has failed, so callers
    // can connect straight after a true result.
    return Run(FBin + QStringLiteral("/pg_ctl"),
               QStringList{QStringLiteral("-D"), FFolder.filePath(QStringLiteral("data")),
                           QStringLiteral("-l"), FFolder.filePath(QStringLiteral("log")),
                           QStringLiteral("-w")} +
                   arguments);
}

bool TPgCluster::Create()
{
    FBin = ServerBin();
    FPort = FreePort();
    if (FBin.isEmpty() || FPort == 0 || !FFolder.isValid()) {
        Error = QStringLiteral("no PostgreSQL server programs, free port or folder");
        return false;
    }
    FUser = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    // initdb will run as postgres and must be able to create the data folder, so the parent folder
    // changes owner first. The database user then takes that name too.
    if (RunningAsRoot()) {
        const passwd *postgres = getpwnam("postgres");
        if (!postgres || chown(FFolder.path().toLocal8Bit().constData(), postgres->pw_uid,
                               postgres->pw_gid) != 0) {
            Error = QStringLiteral("the folder cannot be given to the postgres user");
            return false;
        }
        FUser = QStringLiteral("postgres");
    }
    // With trust authentication the connection string needs no password.
    if (!Run(FBin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), FFolder.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              FUser, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-N")}))
        return false;
    // Settings of the cluster's own, so that a restart keeps them: nothing in it needs to
    // outlive a crash.
    QFile settings(FFolder.filePath(QStringLiteral("data/postgresql.auto.conf")));
    // Appended, to keep what initdb wrote. The server reads this file after postgresql.conf, so
    // these values win.
    if (!settings.open(QIODevice::Append)) {
        Error = QStringLiteral("the cluster's settings cannot be written");
        return false;
    }
    settings.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\n"
                                  "unix_socket_directories = '%2'\nfsync = off\n"
                                  "synchronous_commit = off\nfull_page_writes = off\n")
                       .arg(FPort)
                       .arg(FFolder.path())
                       .toUtf8());
    settings.close();
    // Set before Start, so that the destructor also stops a server whose start was reported as
    // failed.
    FCreated = true;
    return Start();
}

bool TPgCluster::Stop()
{
    // A fast stop disconnects open sessions instead of waiting for them to leave.
    return PgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
}

bool TPgCluster::Start()
{
    return PgCtl({QStringLiteral("start")});
}

bool TPgCluster::Restart()
{
    // Port and settings stay the same, so a Dsn handed out earlier remains valid.
    return PgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart")});
}

QString TPgCluster::Dsn() const
{
    return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=postgres").arg(FPort).arg(FUser);
}
