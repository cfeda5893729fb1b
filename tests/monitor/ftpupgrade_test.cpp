// The upgrade against a real FTP server on the loopback interface (pyftpdlib, started for each
// test on a free port) serving zip archives made here, copying into real instance folders.

#include "LoopbackFtpServer.h"
#include "MonitorFixture.h"

#include "framework/data/KvxDBTables.h"
#include "monitor/FtpUpgrade.h"
#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FtpClient.h"
#include "platform/rtl/FtpListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace FtpUpgrade;

namespace {

// Ends with a slash, so a version's name is appended to it directly.
const QString &kVersions = kVersionsFolder;
// The three contents differ, so reading a file back tells both which program it holds and whether
// it is the new one.
const QByteArray kNewService = "new service program";
const QByteArray kNewServer = "new desktop server";
const QByteArray kOld = "old program";

using TEntries = TZipEntries;

// Stands in for the main window: records the log and the messages, answers the version list
// with a scripted choice.
class FakeUpgradeWindow : public IUpgradeWindow
{
public:
    struct TMessage
    {
        QString Kind;
        QString Text;
    };
    QStringList Log;
    QList<TMessage> Messages;
    // What PickVersion returns; left without a value it stands for a cancelled choice.
    std::optional<QString> Answer;
    // Has no value until PickVersion is called, which tells a list that was never shown from one
    // shown empty.
    std::optional<QStringList> Offered;
    int Rows = 0;

    void AddLog(const QString &text) override { Log << text; }
    void ShowError(const QString &text) override
    {
        Messages.append({QStringLiteral("error"), text});
    }
    void ShowWarning(const QString &text) override
    {
        Messages.append({QStringLiteral("warning"), text});
    }
    void ShowInformation(const QString &text) override
    {
        Messages.append({QStringLiteral("information"), text});
    }
    std::optional<QString> PickVersion(const QStringList &folders, int visibleRows) override
    {
        Offered = folders;
        Rows = visibleRows;
        return Answer;
    }
};

// Keeps everything in one temporary folder: the served tree, the work folder and the instances.
// The table plays the grid of instances and the window records what the user would see. The server
// is not started in SetUp, so a test can first lay out what is served, or leave the server out to
// try a failed connection.
class FtpUpgradeTest : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        ASSERT_TRUE(FFiles.isValid());
        QDir().mkpath(FtpRoot());
        Table = std::make_unique<TKvxDBMemTable>(nullptr);
        // AddRow looks its fields up by name, so they have to be defined before the first row.
        RestInstances::DefineInstanceFields(Table.get());
        Ftp = std::make_unique<TFtpClient>(nullptr);
        // Only the host is set here; the port is known once a server has started.
        Ftp->Host = QStringLiteral("127.0.0.1");
    }

    void TearDown() override
    {
        // The server is dropped before the base teardown, which kills the processes a test leaves
        // behind.
        FServer.reset();
        MonitorFixture::TearDown();
    }

    QString Files() const { return FFiles.path(); }
    QString FtpRoot() const { return Files() + QStringLiteral("/ftp"); }
    // Sits directly under Files(), so an archive entry with one step up would land beside it,
    // where a test can look for it.
    QString WorkFolder() const { return Files() + QStringLiteral("/_upgrade"); }

    // Serves FtpRoot() anonymously; its output goes to a file.
    void StartServer()
    {
        FServer =
            std::make_unique<TLoopbackFtpServer>(FtpRoot(), Files() + QStringLiteral("/ftpd.log"));
        ASSERT_TRUE(FServer->Start());
        // Has to follow Start, as the port is a free one found for each test.
        Ftp->Port = FServer->Port();
    }

    // Both archives of a version on the server.
    void PublishVersion(const QString &version, const TEntries &service, const TEntries &server)
    {
        ::PublishVersion(FtpRoot(), version, service, server);
    }
    void PublishGoodVersion(const QString &version)
    {
        // Each archive holds just the program that the upgrade looks for in it.
        PublishVersion(version, {{QStringLiteral("KXQRestService.exe"), kNewService}},
                       {{QStringLiteral("KXRuviDudadu.exe"), kNewServer}});
    }

    // An instance folder holding both programs in their old version, listed in the table.
    QString AddInstance(const QString &name)
    {
        const QString folder = Files() + QStringLiteral("/instances/") + name;
        // Real files with known old content, so that a test can show an instance was left
        // untouched.
        WriteTestFile(folder + QStringLiteral("/KXQRestService.exe"), kOld);
        WriteTestFile(folder + QStringLiteral("/KXRuviDudadu.exe"), kOld);
        AddRow(folder, QStringLiteral("Neinstalat / negasit"));
        return folder;
    }
    void AddRow(const QString &folder, const QString &state)
    {
        Table->Append();
        // The suffix is the last part of the folder's path: .../instances/a gives a.
        Table->FieldByName(QStringLiteral("Sufix"))->SetAsString(ExtractFileName(folder));
        Table->FieldByName(QStringLiteral("Folder"))->SetAsString(folder);
        Table->FieldByName(QStringLiteral("Stare"))->SetAsString(state);
        Table->Post();
    }

    // Goes straight to the download, passing over both the check of the services and the choice of
    // a version, which have tests of their own.
    void Deploy(const QString &version)
    {
        DownloadAndDeployUpgrade(*Ftp, Table.get(), version, WorkFolder(), Window);
    }

    // Gives, for example, KXQSuite/Versiuni KXQ/Versiunea
    // 1.0/KXQRestService/Release/KXQRestService.exe.zip. Product and program are passed separately
    // because they can differ: the desktop server's folder is KXQRuviDudadu and its program
    // KXRuviDudadu.exe.
    static QString Remote(const QString &version, const QString &product, const QString &exe)
    {
        return kVersions + version + QLatin1Char('/') + product + QStringLiteral("/Release/") +
               exe + QStringLiteral(".zip");
    }

    std::unique_ptr<TKvxDBMemTable> Table;
    std::unique_ptr<TFtpClient> Ftp;
    FakeUpgradeWindow Window;

private:
    QTemporaryDir FFiles;
    std::unique_ptr<TLoopbackFtpServer> FServer;
};

} // namespace

TEST_F(FtpUpgradeTest, CheckUpgradeAllowedAsksEveryServiceAsItIsNow)
{
    const QString blocked =
        QStringLiteral("``Inainte de a face upgrade trebuie sa dezinstalezi instantele actuale");
    // An empty table is refused with a message of its own, before any service could be asked
    // about.
    EXPECT_FALSE(CheckUpgradeAllowed(Table.get(), Window));
    ASSERT_EQ(Window.Messages.size(), 1);
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(Window.Messages[0].Text, "``Nu ai selectat nici o instanta de KXQRestService");

    // The grid says "running" from a sweep before the services were removed.
    const QString first = MakeInstance(QStringLiteral("first"), FreePort());
    const QString second = MakeInstance(QStringLiteral("second"), FreePort());
    // Neither folder has an installed service at this point, so the state in the row is out of
    // date and must not block the upgrade.
    AddRow(first, QStringLiteral("Pornit (OK)"));
    AddRow(second, QStringLiteral("?"));
    Window.Messages.clear();
    // Success says nothing to the user: the answer is the return value alone.
    EXPECT_TRUE(CheckUpgradeAllowed(Table.get(), Window));
    EXPECT_TRUE(Window.Messages.isEmpty());

    // Installed since the grid last said "not installed".
    RestInstances::DefineInstanceFields(Table.get());
    AddRow(first, QStringLiteral("Neinstalat / negasit"));
    AddRow(second, QStringLiteral("Neinstalat / negasit"));
    QString error;
    // Only the second instance gets a service. One is enough to block, and since it is in the last
    // row, a check that stopped after the first row would miss it.
    ASSERT_TRUE(SvcCtrl::InstallService(second, QStringLiteral("second"), error))
        << qPrintable(error);
    EXPECT_FALSE(CheckUpgradeAllowed(Table.get(), Window));
    ASSERT_EQ(Window.Messages.size(), 1);
    EXPECT_EQ(Window.Messages[0].Text, blocked);
}

TEST_F(FtpUpgradeTest, OffersOnlyVersionFolders)
{
    // Two of the five qualify. The others fall out for the 32b mark, for another name, and for a
    // small first letter.
    for (const char *folder :
         {"Versiunea 1.0", "Versiunea 2.0 32b", "Altceva", "versiunea mica", "Versiunea 0.9"})
        QDir().mkpath(FtpRoot() + QLatin1Char('/') + kVersions + QLatin1String(folder));
    // A file whose name begins like a version's, to show that only folders are offered.
    WriteTestFile(FtpRoot() + QLatin1Char('/') + kVersions + QStringLiteral("Versiunea 3.zip"),
                  "x");
    StartServer();

    // The blanks around the answer must be gone from the folder name, which later becomes part of
    // a path on the server.
    Window.Answer = QStringLiteral("  Versiunea 0.9 ");
    QString folderKIT;
    ASSERT_TRUE(ChooseVersionFolder(*Ftp, Window, folderKIT));
    ASSERT_TRUE(Window.Offered.has_value());
    QStringList offered = *Window.Offered;
    // Sorted for the comparison only, so the test does not depend on the order in which the server
    // lists.
    offered.sort();
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Versiunea 0.9"), QStringLiteral("Versiunea 1.0")}));
    // The height comes from the whole listing of five folders and one file, not from the two names
    // that are offered.
    EXPECT_EQ(Window.Rows, 7); // six listing lines, plus one
    EXPECT_EQ(folderKIT, QStringLiteral("Versiunea 0.9"));
    // The choice closes its connection, so nothing stays open while the user decides about the
    // next step.
    EXPECT_FALSE(Ftp->Connected());

    // Cancelled: nothing chosen, the field keeps its value.
    Window.Answer.reset();
    folderKIT = QStringLiteral("kept");
    EXPECT_FALSE(ChooseVersionFolder(*Ftp, Window, folderKIT));
    EXPECT_EQ(folderKIT, QStringLiteral("kept"));
    EXPECT_TRUE(Window.Messages.isEmpty());
}

TEST_F(FtpUpgradeTest, NoVersionFoldersEndsAsCancelled)
{
    // The only folder is a 32b one, so the list is empty after filtering.
    QDir().mkpath(FtpRoot() + QLatin1Char('/') + kVersions + QStringLiteral("Versiunea 32b"));
    StartServer();
    QString folderKIT = QStringLiteral("kept");
    EXPECT_FALSE(ChooseVersionFolder(*Ftp, Window, folderKIT));
    // With nothing to offer the window is not asked at all, and no message explains it: the caller
    // sees the same result as after a cancel.
    EXPECT_FALSE(Window.Offered.has_value());
    EXPECT_TRUE(Window.Messages.isEmpty());
    EXPECT_EQ(folderKIT, QStringLiteral("kept"));
}

TEST(FtpUpgradeRowsTest, VersionListRows)
{
    EXPECT_EQ(VersionListRows(0), 1);
    // Up to ten listing lines get one row more than their number; from eleven on the height is
    // fixed at ten. The two sides of that border are 10, which gives 11, and 11, which gives 10.
    EXPECT_EQ(VersionListRows(10), 11);
    EXPECT_EQ(VersionListRows(11), 10);
    EXPECT_EQ(VersionListRows(500), 10);
}

TEST_F(FtpUpgradeTest, AServerThatCannotBeReachedEndsTheChoice)
{
    // A port found free, with no server started on it, so the connection is refused.
    Ftp->Port = FreePort();
    QString folderKIT;
    EXPECT_FALSE(ChooseVersionFolder(*Ftp, Window, folderKIT));
    EXPECT_FALSE(Window.Offered.has_value());
    ASSERT_EQ(Window.Messages.size(), 1);
    // A failed connection is shown as information, not as an error.
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("information"));
    EXPECT_TRUE(Window.Messages[0].Text.startsWith(
        QStringLiteral("Nu ma pot conecta la serverul de FTP \r\r127.0.0.1\r\r")))
        << qPrintable(Window.Messages[0].Text);
    EXPECT_GT(Window.Messages[0].Text.size(), 45);
}

TEST_F(FtpUpgradeTest, AMissingVersionsFolderIsNamedWithTheServersAnswer)
{
    // The served folder is empty, so connecting works and the listing is what fails.
    StartServer();
    QString folderKIT;
    EXPECT_FALSE(ChooseVersionFolder(*Ftp, Window, folderKIT));
    ASSERT_EQ(Window.Messages.size(), 1);
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("information"));
    // The text opens as for a failed connection, and what follows the host tells the two cases
    // apart: here it is the client's own message with the path and the server's answer.
    EXPECT_TRUE(Window.Messages[0].Text.startsWith(
        QStringLiteral("Nu ma pot conecta la serverul de FTP \r\r127.0.0.1\r\rCannot list the "
                       "folder \"KXQSuite/Versiuni KXQ/\": the server answered \"550 ")))
        << qPrintable(Window.Messages[0].Text);
}

TEST_F(FtpUpgradeTest, CopiesBothProgramsIntoEveryInstance)
{
    PublishGoodVersion(QStringLiteral("Versiunea 1.0"));
    StartServer();
    const QString first = AddInstance(QStringLiteral("a"));
    // Stands between the two good rows, so the second instance is reached only if the loop skips
    // this one and goes on.
    AddRow(QStringLiteral("  "), QStringLiteral("Neinstalat / negasit")); // no folder: skipped
    const QString second = AddInstance(QStringLiteral("b"));
    // Something from an earlier run; the work folder has to be emptied before the new archives are
    // unpacked into it.
    WriteTestFile(WorkFolder() + QStringLiteral("/left from last time"), "x");

    Deploy(QStringLiteral("Versiunea 1.0"));

    ASSERT_EQ(Window.Messages.size(), 1) << qPrintable(Window.Messages[0].Text);
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("information"));
    // Counts 2 instances out of three rows, since the row without a folder is not one.
    EXPECT_EQ(Window.Messages[0].Text,
              QStringLiteral("Upgrade descarcat cu succes: serviciul (KXQRestService.exe) si "
                             "serverul desktop (KXRuviDudadu.exe) au fost copiate in 2 "
                             "instanta(e).\r\n\r\nPasul urmator: reinstaleaza serviciile (butonul "
                             "\"Instaleaza\") si apoi porneste-le (butonul \"Start\") pentru "
                             "fiecare instanta."));
    for (const QString &folder : {first, second}) {
        const QString service = folder + QStringLiteral("/KXQRestService.exe");
        EXPECT_EQ(ReadTestFile(service), kNewService);
        EXPECT_EQ(ReadTestFile(folder + QStringLiteral("/KXRuviDudadu.exe")), kNewServer);
        // Replacing the file must not lose the right to run it, or the service could not be
        // started afterwards.
        EXPECT_TRUE(QFileInfo(service).isExecutable());
        // Hidden files are counted too, so exactly the two programs may be there.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "no temporary file is left behind";
    }
    // Both downloads come before the first copy, so an archive that fails to arrive leaves every
    // instance as it was. After that the copies go instance by instance, the service before the
    // desktop server.
    EXPECT_EQ(
        Window.Log,
        (QStringList{QStringLiteral("Descarc: ") + Remote(QStringLiteral("Versiunea 1.0"),
                                                          QStringLiteral("KXQRestService"),
                                                          QStringLiteral("KXQRestService.exe")),
                     QStringLiteral("Descarc: ") + Remote(QStringLiteral("Versiunea 1.0"),
                                                          QStringLiteral("KXQRuviDudadu"),
                                                          QStringLiteral("KXRuviDudadu.exe")),
                     QStringLiteral("[OK] ") + first + QStringLiteral("/KXQRestService.exe"),
                     QStringLiteral("[OK] ") + first + QStringLiteral("/KXRuviDudadu.exe"),
                     QStringLiteral("[OK] ") + second + QStringLiteral("/KXQRestService.exe"),
                     QStringLiteral("[OK] ") + second + QStringLiteral("/KXRuviDudadu.exe")}));
    EXPECT_FALSE(QFile::exists(WorkFolder() + QStringLiteral("/left from last time")));
    EXPECT_FALSE(Ftp->Connected());
}

TEST_F(FtpUpgradeTest, ADestinationThatCannotBeWrittenIsCountedAndTheRestGoesOn)
{
    PublishGoodVersion(QStringLiteral("Versiunea 1.0"));
    StartServer();
    const QString first = AddInstance(QStringLiteral("a"));
    const QString second = AddInstance(QStringLiteral("b"));
    // Tests run as root, which ignores permissions: a folder stands where the file should go.
    const QString blocked = second + QStringLiteral("/KXRuviDudadu.exe");
    // The file has to go first, because a folder cannot be made under a name already taken.
    QFile::remove(blocked);
    QDir().mkpath(blocked);

    Deploy(QStringLiteral("Versiunea 1.0"));

    ASSERT_EQ(Window.Messages.size(), 1);
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("warning"));
    // An instance with a failed file still counts as processed: 2 instances and 1 file here, out
    // of four copies tried.
    EXPECT_EQ(Window.Messages[0].Text,
              QStringLiteral("Upgrade cu erori: 2 instanta(e) procesate, 1 fisier(e) esuate (vezi "
                             "log).\r\n\r\nPentru instantele actualizate cu succes, reinstaleaza "
                             "serviciile (\"Instaleaza\") si porneste-le (\"Start\")."));
    const QStringList failures = Window.Log.filter(QStringLiteral("[EROARE] "));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(
        failures[0].startsWith(QStringLiteral("[EROARE] ") + blocked + QStringLiteral(" : ")))
        << qPrintable(failures[0]);
    // Something has to follow the colon, namely the reason for the failure.
    EXPECT_GT(failures[0].size(),
              (QStringLiteral("[EROARE] ") + blocked + QStringLiteral(" : ")).size());
    EXPECT_EQ(ReadTestFile(first + QStringLiteral("/KXRuviDudadu.exe")), kNewServer);
    // The second instance ends up mixed, with the new service beside the blocked desktop server:
    // copies already made are not taken back.
    EXPECT_EQ(ReadTestFile(second + QStringLiteral("/KXQRestService.exe")), kNewService);
    // The folder standing in the way is not a file, so the service program is the only one
    // counted.
    EXPECT_EQ(QDir(second).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left behind";
}

TEST_F(FtpUpgradeTest, AnArchiveWithoutItsProgramStopsTheUpgrade)
{
    // The first archive is good and the second lacks its program, so the failure comes halfway
    // through the preparation.
    PublishVersion(QStringLiteral("Versiunea 1.0"),
                   {{QStringLiteral("KXQRestService.exe"), kNewService}},
                   {{QStringLiteral("readme.txt"), "no program here"}});
    StartServer();
    const QString instance = AddInstance(QStringLiteral("a"));

    Deploy(QStringLiteral("Versiunea 1.0"));

    ASSERT_EQ(Window.Messages.size(), 1);
    EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(Window.Messages[0].Text,
              QStringLiteral("Arhiva nu contine KXRuviDudadu.exe:\r\n") +
                  Remote(QStringLiteral("Versiunea 1.0"), QStringLiteral("KXQRuviDudadu"),
                         QStringLiteral("KXRuviDudadu.exe")));
    // The first archive was already unpacked when the second one failed. The work folder keeps its
    // program, but no instance has received it.
    EXPECT_EQ(ReadTestFile(WorkFolder() + QStringLiteral("/KXQRestService.exe")), kNewService);
    EXPECT_EQ(ReadTestFile(instance + QStringLiteral("/KXQRestService.exe")), kOld);
    EXPECT_EQ(ReadTestFile(instance + QStringLiteral("/KXRuviDudadu.exe")), kOld);
    EXPECT_FALSE(Ftp->Connected());
}

TEST_F(FtpUpgradeTest, UnsafeOrMissingArchivesEndWithAnErrorAndWriteNothingOutside)
{
    const QString outside = Files() + QStringLiteral("/outside.exe");
    // Entries are resolved from the work folder, so ../outside.exe and sub/../../outside.exe both
    // mean the file named above. The backslash form has to be taken as a path as well, although on
    // this platform a backslash is an ordinary character in a file name.
    const struct
    {
        const char *Name;
        QString Entry; // empty: the version has no archives at all
    } cases[] = {
        {"parent folder", QStringLiteral("../outside.exe")},
        {"parent folder inside a path", QStringLiteral("sub/../../outside.exe")},
        {"backslashes", QStringLiteral("..\\outside.exe")},
        {"absolute path", outside},
        {"missing archive", QString()},
    };
    StartServer();
    const QString instance = AddInstance(QStringLiteral("a"));
    int round = 0;
    for (const auto &c : cases) {
        // Each round gets its own version, Versiunea 1 to Versiunea 5, so the archives of one case
        // cannot answer for the next. The last one relies on this: its folder exists but holds no
        // archives.
        const QString version = QStringLiteral("Versiunea %1").arg(++round);
        if (c.Entry.isEmpty())
            QDir().mkpath(FtpRoot() + QLatin1Char('/') + kVersions + version);
        else
            PublishVersion(
                version,
                {{QStringLiteral("KXQRestService.exe"), kNewService}, {c.Entry, "escaped"}},
                {{QStringLiteral("KXRuviDudadu.exe"), kNewServer}});
        // The window collects over all the rounds, so it is cleared for the count of one below to
        // speak of this round.
        Window.Messages.clear();

        Deploy(version);

        ASSERT_EQ(Window.Messages.size(), 1) << c.Name;
        EXPECT_EQ(Window.Messages[0].Kind, QStringLiteral("error")) << c.Name;
        EXPECT_TRUE(Window.Messages[0].Text.startsWith(QStringLiteral("Eroare la upgrade:\r\n")))
            << c.Name << ": " << qPrintable(Window.Messages[0].Text);
        // The refusal names what was asked for: the entry, or the archive and the server's
        // answer.
        const QString named = c.Entry.isEmpty()
                                  ? QStringLiteral("Cannot download \"") +
                                        Remote(version, QStringLiteral("KXQRestService"),
                                               QStringLiteral("KXQRestService.exe")) +
                                        QStringLiteral("\": the server answered \"550 ")
                                  : c.Entry + QStringLiteral("\", which leaves");
        // The entry is quoted as it is written in the archive, not in a resolved form, so the user
        // can find it there.
        EXPECT_TRUE(Window.Messages[0].Text.contains(named))
            << c.Name << ": " << qPrintable(Window.Messages[0].Text);
        EXPECT_FALSE(QFile::exists(outside)) << c.Name;
        // The good program comes first in the archive. Unpacking entry by entry would already have
        // written it before reaching the bad one, so its absence shows that all the names are
        // checked beforehand.
        EXPECT_FALSE(QFile::exists(WorkFolder() + QStringLiteral("/KXQRestService.exe")))
            << c.Name << ": a refused archive is not unpacked at all";
        EXPECT_EQ(ReadTestFile(instance + QStringLiteral("/KXQRestService.exe")), kOld) << c.Name;
        // The connection is closed on the failing path too.
        EXPECT_FALSE(Ftp->Connected()) << c.Name;
    }
}

TEST(FtpUpgradeSettingsTest, ReadsTheServerFromTheMonitorSection)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/monitor.ini");
    TFtpClient ftp(nullptr);
    // The file does not exist yet, so both values are the defaults.
    ReadUpgradeServer(ini, ftp);
    EXPECT_EQ(ftp.Host, QStringLiteral("localhost"));
    EXPECT_EQ(ftp.Port, 21);

    // The blanks around the host are there to be trimmed.
    WriteTestFile(ini, "[Monitor]\r\nUpgradeHost= upgrade.example.test \r\nUpgradePort=2121\r\n");
    ReadUpgradeServer(ini, ftp);
    EXPECT_EQ(ftp.Host, QStringLiteral("upgrade.example.test"));
    EXPECT_EQ(ftp.Port, 2121);

    // An empty host and a port above 65535 count as not set. The client still holds the values of
    // the previous read, so getting localhost and 21 shows that the defaults are written back
    // rather than the old values kept.
    WriteTestFile(ini, "[Monitor]\r\nUpgradeHost=\r\nUpgradePort=99999\r\n");
    ReadUpgradeServer(ini, ftp);
    EXPECT_EQ(ftp.Host, QStringLiteral("localhost"));
    EXPECT_EQ(ftp.Port, 21);
}
