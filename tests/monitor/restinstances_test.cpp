/*
 * Checks the folder validation, settings reader, settings cache and password protection of
 * RestInstances, with real files wherever files matter. The file-based tests share one path:
 * MakeInstance lays out an instance folder, the test removes, rewrites or replaces its
 * KXRuviDudadu.ini, and the next call must give the new values or an exact error. TRestCfg carries
 * both outcomes, so Ok, Port and Err are judged together. The cache test depends on the order of
 * its changes and on file times. The password test depends on an environment variable that it
 * switches and must put back.
 */
#include "MonitorFixture.h"

#include "monitor/RestInstances.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace RestInstances;

using InstanceSettings = MonitorFixture;

TEST_F(InstanceSettings, ValidateInstanceFolder)
{
    const QString folder = MakeInstance(QStringLiteral("inst"), 8080);
    const QString noIni = MakeInstance(QStringLiteral("noini"), 8080);
    QFile::remove(noIni + QStringLiteral("/KXRuviDudadu.ini"));
    const QString noExe = MakeInstance(QStringLiteral("noexe"), 8080);
    QFile::remove(noExe + QStringLiteral("/KXQRestService.exe"));
    const QString gone = folder + QStringLiteral("-gone");

    // An empty expected text stands for success. A trailing slash must not matter, and a blank
    // argument gets its own text instead of being reported as a folder that does not exist.
    const QList<std::pair<QString, QString>> cases = {
        {folder, QString()},
        {folder + QLatin1Char('/'), QString()},
        {QStringLiteral(" \t"), QStringLiteral("Folder nespecificat.")},
        {gone, QStringLiteral("Folderul nu exista: ") + gone},
        {noIni, QStringLiteral("Lipseste KXRuviDudadu.ini in folder.")},
        {noExe, QStringLiteral("Lipseste KXQRestService.exe in folder.")},
    };
    for (const auto &[given, expected] : cases) {
        // The stale text proves that success clears the error: for the valid folders a validator
        // that left the argument alone would fail the second check.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(ValidateInstanceFolder(given, error), expected.isEmpty()) << qPrintable(given);
        EXPECT_EQ(error, expected) << qPrintable(given);
    }
}

TEST_F(InstanceSettings, ReadRestCfg)
{
    struct TCase
    {
        const char *config;
        qint32 port;
        bool https;
        bool auth;
    };
    // Blanks around the value of Autentificare are ignored and "da" passes in either case, but
    // YES, true and 2 leave it off, so a word that merely begins with an accepted letter is not
    // enough. For Protocol, 1 gives https while 0 and 2 do not.
    const TCase cases[] = {
        {"", 8080, false, false},
        {"Autentificare=da", 8080, false, true},
        {"Autentificare=  Y  ", 8080, false, true},
        {"Autentificare=DA", 8080, false, true},
        {"Autentificare=d", 8080, false, true},
        {"Autentificare= 1 ", 8080, false, true},
        {"Autentificare=YES", 8080, false, false},
        {"Autentificare=true", 8080, false, false},
        {"Autentificare=2", 8080, false, false},
        {"Protocol=1", 8080, true, false},
        {"Protocol=2", 8080, false, false},
        {"Protocol=0\nAutentificare=N", 8080, false, false},
    };
    // Numbers the folders cfg0 to cfg11, so no row reads a file left by another.
    int n = 0;
    for (const TCase &c : cases) {
        const QString folder =
            MakeInstance(QStringLiteral("cfg%1").arg(n++), c.port, {}, QLatin1String(c.config));
        const TRestCfg cfg = ReadRestCfg(folder);
        EXPECT_TRUE(cfg.Ok) << c.config;
        EXPECT_EQ(cfg.Port, c.port) << c.config;
        EXPECT_EQ(cfg.Https, c.https) << c.config;
        EXPECT_EQ(cfg.Auth, c.auth) << c.config;
        EXPECT_TRUE(cfg.Err.isEmpty());
    }

    const QString noPort = MakeInstance(QStringLiteral("noport"), 0);
    QFile ini(noPort + QStringLiteral("/KXRuviDudadu.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The rewritten file has a valid section and a valid Protocol, so the absent Port alone must
    // make the read fail.
    ini.write("[Configurari]\r\nProtocol=1\r\n");
    ini.close();
    const TRestCfg withoutPort = ReadRestCfg(noPort);
    EXPECT_FALSE(withoutPort.Ok);
    EXPECT_EQ(withoutPort.Err, "Port lipseste (1-65535)");

    QFile::remove(ini.fileName());
    const TRestCfg missing = ReadRestCfg(noPort);
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Err, "Lipseste KXRuviDudadu.ini");
}

TEST_F(InstanceSettings, SettingsFileThatCannotBeReadGivesItsReason)
{
    // A folder where the file should be: root reads every file, so this is what cannot be read.
    const QString folder = MakeInstance(QStringLiteral("unreadable"), 8080);
    const QString ini = folder + QStringLiteral("/KXRuviDudadu.ini");
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini));

    QString error;
    EXPECT_TRUE(ValidateInstanceFolder(folder, error)) << "it is there; reading it tells why not";
    const TRestCfg cfg = ReadRestCfg(folder);
    EXPECT_FALSE(cfg.Ok);
    // The reason must name the full path, and it must differ from the text for an absent file,
    // because something by that name does exist.
    EXPECT_TRUE(cfg.Err.contains(ini)) << qPrintable(cfg.Err);
    EXPECT_NE(cfg.Err, "Lipseste KXRuviDudadu.ini");
}

// The sweep's cache must never hand out settings that the file no longer holds: every change
// that keeps the size, and even one that sets the modification time back, is read again.
TEST_F(InstanceSettings, TheSettingsCacheReadsEveryChangedFileAgain)
{
    const QString folder = MakeInstance(QStringLiteral("cached"), 8080);
    const QString ini = folder + QStringLiteral("/KXRuviDudadu.ini");
    // The file is closed when the lambda returns, so the text is on disk before the next
    // setModified or Read.
    auto write = [&](const QByteArray &text) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // ReadWrite is needed to keep the content: Qt truncates a file opened with WriteOnly alone,
    // and setFileTime works only on an open file.
    auto setModified = [&](const QDateTime &time) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    write("[Configurari]\r\nPort=8080\r\n");
    // Kept so that a later change can restore exactly this modification time.
    const QDateTime before = QFileInfo(ini).lastModified().addSecs(-60);
    setModified(before);
    TRestCfgCache cache(0);
    EXPECT_EQ(cache.Read(folder).Port, 8080);
    EXPECT_EQ(cache.Read(folder).Port, 8080);

    // The rows run in order on one folder and one cache, each starting from the file that the
    // previous one left. Port 0 stands for a failed read; "back" after "gone" then shows that a
    // failure is not remembered either.
    const struct
    {
        const char *change;
        std::function<void()> make;
        qint32 port;
    } changes[] = {
        {"same size, time set back",
         [&] {
             // Port=8081 takes as many bytes as Port=8080 and the old time is restored, so neither
             // size nor modification time gives this change away.
             write("[Configurari]\r\nPort=8081\r\n");
             setModified(before);
         },
         8081},
        {"other size", [&] { write("[Configurari]\r\nPort=80\r\n"); }, 80},
        {"replaced by another file",
         [&] {
             QFile other(ini + QStringLiteral(".new"));
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("[Configurari]\r\nPort=81\r\n");
             other.close();
             // std::rename replaces the existing target on POSIX, whereas QFile::rename refuses
             // to. The path stays the same while the file behind it becomes another one.
             ASSERT_EQ(std::rename(QFile::encodeName(other.fileName()).constData(),
                                   QFile::encodeName(ini).constData()),
                       0);
         },
         81},
        {"gone", [&] { QFile::remove(ini); }, 0},
        {"back", [&] { write("[Configurari]\r\nPort=82\r\n"); }, 82},
    };
    for (const auto &c : changes) {
        // Past the tick of the file system's clock in which the cache read the file: changes
        // within the tick are what the cache's settling time is for.
        QThread::msleep(20);
        c.make();
        const TRestCfg read = cache.Read(folder);
        EXPECT_EQ(read.Port, c.port) << c.change;
        EXPECT_EQ(read.Ok, c.port != 0) << c.change;
    }
    // A good read must not carry the text of the failure two changes earlier.
    EXPECT_EQ(cache.Read(folder).Err, QString());

    // A file changed a moment ago is read every time, whatever its times say.
    TRestCfgCache settling;
    EXPECT_EQ(settling.Read(folder).Port, 82);
    // Same length as Port=82 and written right after the first read, so the size says nothing and
    // a coarse clock may not either.
    write("[Configurari]\r\nPort=83\r\n");
    EXPECT_EQ(settling.Read(folder).Port, 83);
}

TEST(InstanceFolders, ComparedAsTheFileSystemNamesThem)
{
    const QString cwd = QDir::currentPath();
    // Letter case matters; trailing or doubled slashes, "." and ".." do not. A relative name
    // counts from the current folder, which is why its partner is built from cwd.
    const struct
    {
        QString A;
        QString B;
        bool Same;
    } cases[] = {
        {"/x/Inst", "/x/inst", false},     {"/x/Inst", "/x/Inst/", true},
        {"/x/Inst", "/x//Inst", true},     {"/x/Inst", "/x/./Inst/.", true},
        {"/x/Inst", "/x/y/../Inst", true}, {"Inst", cwd + "/Inst", true},
        {"/x/Inst", "/x/Inst2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameFolder(c.A, c.B), c.Same) << qPrintable(c.A) << " " << qPrintable(c.B);
    // "." is dropped, "y/.." cancels out and the last slash goes, which leaves /x/Inst.
    EXPECT_EQ(NormalFolder(QStringLiteral("/x/./y/../Inst/")), "/x/Inst");
}

TEST_F(InstanceSettings, APortOutsideOneTo65535IsRefused)
{
    // Both ends of the range pass and their neighbours 0 and 65536 do not. 80x and 8.5 must be
    // refused whole, not read as the digits they begin with.
    const struct
    {
        const char *Port;
        qint32 Read; // 0: refused
    } cases[] = {
        {"1", 1},   {" 65535 ", 65535}, {"0", 0},   {"65536", 0}, {"-80", 0},
        {"80x", 0}, {"abc", 0},         {"8.5", 0}, {"", 0},
    };
    const QString folder = MakeInstance(QStringLiteral("ports"), 8080);
    for (const auto &c : cases) {
        QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Configurari]\r\nPort=") + c.Port + "\r\nProtocol=1\r\n");
        ini.close();
        const TRestCfg cfg = ReadRestCfg(folder);
        EXPECT_EQ(cfg.Ok, c.Read != 0) << c.Port;
        EXPECT_EQ(cfg.Port, c.Read) << c.Port;
        // The error quotes the trimmed value. An empty value gets the same text as a missing key,
        // since there is nothing to quote.
        const QString given = QString::fromLatin1(c.Port).trimmed();
        if (c.Read == 0) {
            EXPECT_EQ(cfg.Err, given.isEmpty()
                                   ? QStringLiteral("Port lipseste (1-65535)")
                                   : QStringLiteral("Port invalid: %1 (1-65535)").arg(given))
                << c.Port;
        }
    }
}

// A port that cannot be read is refused with the file and the key, never read as some port.
TEST_F(InstanceSettings, AnUnreadablePortIsRefusedWithTheFileAndKey)
{
    const QString folder = MakeInstance(QStringLiteral("garbled"), 8080);
    // The explicit length 5 keeps the zero byte and the 81 after it; as a plain C string the value
    // would end at 80, a valid port. The other literal is split so that its last 0 does not join
    // the hex escape.
    for (const QByteArray &port : {QByteArray("80\0"
                                              "81",
                                              5),
                                   QByteArray("8\x01"
                                              "0")}) {
        QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Configurari]\r\nPort=" + port + "\r\nProtocol=1\r\n");
        ini.close();
        const TRestCfg cfg = ReadRestCfg(folder);
        EXPECT_FALSE(cfg.Ok) << port.toHex().constData();
        EXPECT_EQ(cfg.Port, 0);
        EXPECT_TRUE(cfg.Err.contains(ini.fileName()) && cfg.Err.contains(QStringLiteral("Port")))
            << cfg.Err.toStdString();
    }
    // A line in the legacy code page is read in it: a port that is no number is refused with
    // what it reads.
    QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Configurari]\r\nPort=80\xFF\xC8\x99\xC8\x9A\r\nProtocol=1\r\n");
    ini.close();
    const TRestCfg cfg = ReadRestCfg(folder);
    EXPECT_FALSE(cfg.Ok);
    EXPECT_EQ(cfg.Port, 0);
    EXPECT_EQ(cfg.Err, QStringLiteral("Port invalid: 80\u02D9\u010C\u2122\u010C\u0161 (1-65535)"));
}

TEST_F(InstanceSettings, ProtectedPasswords)
{
    EXPECT_EQ(ProtectSecret({}), QString());
    EXPECT_EQ(UnprotectSecret({}), QString());

    // Letters outside ASCII, a colon, quotes and a character that takes two UTF-16 units must all
    // survive the round trip.
    const QString password = QStringLiteral("parolă:cu \"ghilimele\" și 😀");
    const QString stored = ProtectSecret(password);
    EXPECT_NE(stored, password);
    EXPECT_FALSE(stored.contains(QStringLiteral("parol")));
    EXPECT_EQ(UnprotectSecret(stored), password);
    // Long passwords give the encoder's 76-character lines, which decode again.
    const QString longPassword(200, QLatin1Char('x'));
    // 200 characters make at least 268 in Base64, well past one line of 76.
    const QString longStored = ProtectSecret(longPassword);
    EXPECT_TRUE(longStored.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(UnprotectSecret(longStored), longPassword);

    // Each failure reads as an empty password without a separate error: text that is not Base64,
    // Base64 of too few bytes, and a changed value. A caller cannot tell these from a password
    // that was never set.
    EXPECT_EQ(UnprotectSecret(QStringLiteral("not base64 !")), QString());
    EXPECT_EQ(UnprotectSecret(Base64Encode("short")), QString());
    QString damaged = stored;
    // Picks a letter that surely differs yet is valid Base64, so the text still decodes and the
    // refusal must come from the changed content.
    damaged[4] = damaged[4] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(UnprotectSecret(damaged), QString());

    // Another user's store holds another key: the password reads as empty.
    const QByteArray root = qgetenv("KX_PLATFORM_ROOT");
    // The variable belongs to the whole process, so it has to be restored before the last check
    // and for the tests that follow. That check also shows that the failed attempt did not spoil
    // the first store.
    qputenv("KX_PLATFORM_ROOT", root + "-other");
    EXPECT_EQ(UnprotectSecret(stored), QString());
    qputenv("KX_PLATFORM_ROOT", root);
    EXPECT_EQ(UnprotectSecret(stored), password);
}
