#pragma once
// A PostgreSQL cluster of the test's own, for tests that stop, start or restart the server under
// a running program, which a server shared with other tests cannot stand: made with initdb in a
// temporary folder, served on a free loopback port (its socket in that folder), and stopped and
// removed when the object goes, also when the test fails. Run as root, the server runs as the
// "postgres" user.

#include <QString>
#include <QTemporaryDir>

class TPgCluster
{
public:
    TPgCluster() = default;
    ~TPgCluster();
    TPgCluster(const TPgCluster &) = delete;
    TPgCluster &operator=(const TPgCluster &) = delete;

    // initdb and the first start; false with Error set.
    bool Create();
    // pg_ctl's fast shutdown (every session ended, as a restart ends them) and start; each
    // waits until the server has done it. False with Error set.
    bool Stop();
    bool Start();
    bool Restart();

    // A libpq connection string for the cluster's "postgres" database.
    QString Dsn() const;
    QString Error;

private:
    bool PgCtl(const QStringList &arguments);
    bool Run(const QString &program, const QStringList &arguments);

    QTemporaryDir FFolder;
    QString FBin;
    QString FUser;
    int FPort = 0;
    bool FCreated = false;
};
