#include "LoopbackFtpServer.h"

#include "platform/rtl/Files.h"
#include "system/SystemFixture.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <zip.h>

const QString kVersionsFolder = QStringLiteral("KXQSuite/Versiuni KXQ/");

TLoopbackFtpServer::TLoopbackFtpServer(const QString &root, const QString &logFile)
    : FRoot(root)
    , FLogFile(logFile)
{}

TLoopbackFtpServer::~TLoopbackFtpServer()
{
    if (FProcess) {
        FProcess->kill();
        FProcess->waitForFinished();
    }
}

bool TLoopbackFtpServer::Start()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = FreePort();
        FProcess = std::make_unique<QProcess>();
        FProcess->setStandardOutputFile(FLogFile, QIODevice::Append);
        FProcess->setStandardErrorFile(FLogFile, QIODevice::Append);
        FProcess->start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                         QStringLiteral("-d"), FRoot});
        if (!FProcess->waitForStarted())
            break;
        const bool listening = WaitUntil([&] {
            if (FProcess->state() != QProcess::Running)
                return true;
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            return socket.waitForConnected(1000);
        });
        if (listening && FProcess->state() == QProcess::Running) {
            FPort = port;
            return true;
        }
        FProcess->kill();
        FProcess->waitForFinished();
    }
    ADD_FAILURE() << "the FTP server did not start; see " << qPrintable(FLogFile);
    return false;
}

void WriteTestFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(ExtractFilePath(fileName));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(fileName);
    file.write(bytes);
}

QByteArray ReadTestFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MakeZip(const QString &fileName, const TZipEntries &entries)
{
    QDir().mkpath(ExtractFilePath(fileName));
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, bytes] : entries) {
        zip_source_t *source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0)
            << qPrintable(name);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

void PublishVersion(const QString &ftpRoot, const QString &version, const TZipEntries &service,
                    const TZipEntries &server)
{
    const QString base = ftpRoot + QLatin1Char('/') + kVersionsFolder + version;
    MakeZip(base + QStringLiteral("/KXQRestService/Release/KXQRestService.exe.zip"), service);
    MakeZip(base + QStringLiteral("/KXQRuviDudadu/Release/KXRuviDudadu.exe.zip"), server);
}
