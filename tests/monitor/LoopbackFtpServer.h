#pragma once
// The upgrade server in tests: a real FTP server (pyftpdlib) serving a folder anonymously on a
// free loopback port, stopped when the object goes, and the zip archives it serves.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <memory>

class TLoopbackFtpServer
{
public:
    // Its output goes to logFile.
    TLoopbackFtpServer(const QString &root, const QString &logFile);
    ~TLoopbackFtpServer();

    // Starts the server and waits until it listens; false (after a test failure) when it did not.
    bool Start();
    int Port() const { return FPort; }

private:
    QString FRoot;
    QString FLogFile;
    int FPort = 0;
    std::unique_ptr<QProcess> FProcess;
};

using TZipEntries = QList<QPair<QString, QByteArray>>;

// Writes a file, making its folder.
void WriteTestFile(const QString &fileName, const QByteArray &bytes);
QByteArray ReadTestFile(const QString &fileName);
void MakeZip(const QString &fileName, const TZipEntries &entries);

// The versions folder below the server's root.
extern const QString kVersionsFolder;
// Both archives of a version below the server's root.
void PublishVersion(const QString &ftpRoot, const QString &version, const TZipEntries &service,
                    const TZipEntries &server);
