#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"

#include <QFile>

QString MonitorFixture::InstallAndStart(const QString &folder, const QString &suffix)
{
    const QString service = SvcCtrl::ServiceNameForSuffix(suffix);
    QString error;
    EXPECT_TRUE(SvcCtrl::InstallService(folder, suffix, error)) << qPrintable(error);
    EXPECT_TRUE(SvcCtrl::StartServiceAndWait({}, service, 20000, error)) << qPrintable(error);
    return service;
}

bool MonitorFixture::WaitForState(const QString &service, quint32 state)
{
    return WaitUntil([&] { return SvcCtrl::QueryService({}, service).State == state; });
}

bool MonitorFixture::MakeCertificate(const QString &folder)
{
    return RunToEnd(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
                                   "-subj /CN=127.0.0.1 -keyout server.key -out server.crt"),
                    folder) == 0;
}

bool MonitorFixture::ReplaceExeWithNoOp(const QString &folder)
{
    const QString exe = SvcCtrl::ServiceExePath(folder);
    QFile::remove(exe);
    return QFile::copy(QStringLiteral("/bin/true"), exe);
}
