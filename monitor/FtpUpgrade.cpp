/*
 * Replaces the programs of the listed instances with those of a version picked on an FTP server.
 * The steps build on one another: CheckUpgradeAllowed refuses while a service is installed,
 * ChooseVersionFolder returns the picked version's name, and DownloadAndDeployUpgrade fetches two
 * archives, unpacks them and copies the executables out. They share one TFtpClient, whose host and
 * port ReadUpgradeServer must have set before it connects. The choice and the download each close
 * the connection they used, and each turns an Exception into a message of the window instead of
 * passing it on.
 */
#include "monitor/FtpUpgrade.h"

#include "framework/data/KvxDBTables.h"
#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/FtpClient.h"
#include "platform/rtl/FtpListing.h"
#include "platform/rtl/ZipFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"

#include <QFile>

#include <cstring>

namespace FtpUpgrade {

namespace {

// Ends with a slash because RemoteArchive appends the version's name to it directly.
const QString kVersionsFolder = QStringLiteral("KXQSuite/Versiuni KXQ/");
// Between the product folder and its archive; both products use the same one.
const QString kBuildFolder = QStringLiteral("Release");
const QString kServiceExe = QStringLiteral("KXQRestService.exe");
const QString kServerExe = QStringLiteral("KXRuviDudadu.exe");
const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kMaxVisibleRows = 10;

// For version "Versiunea 5", product "KXQRestService" and its executable this gives
// "KXQSuite/Versiuni KXQ/Versiunea 5/KXQRestService/Release/KXQRestService.exe.zip".
QString RemoteArchive(const QString &folderKIT, const QString &product, const QString &exe)
{
    return kVersionsFolder + folderKIT + QLatin1Char('/') + product + QLatin1Char('/') +
           kBuildFolder + QLatin1Char('/') + exe + QStringLiteral(".zip");
}

// Called from the error handlers too, where the failure may have come before any connection was
// made, hence the test.
void DisconnectIfConnected(TFtpClient &ftp)
{
    if (ftp.Connected())
        ftp.Disconnect();
}

// The copied files are programs of the instance: they must stay runnable, whatever modes the
// archive gave them.
void MakeExecutable(const QString &fileName)
{
    QFile file(fileName);
    // The execute bits are added to the modes already there, so the read and write rights stay as
    // they were unpacked.
    file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// The system's text is preferred when an error code came along, since it names the cause; without
// a code the exception's own message is used.
QString ReasonOf(const EFileError &error)
{
    return error.ErrorCode != 0 ? QString::fromLocal8Bit(std::strerror(error.ErrorCode))
                                : error.Message();
}

// One executable into one instance; false, after its log line, when the copy failed.
bool CopyIntoInstance(const QString &source, const QString &target, IUpgradeWindow &window)
{
    // Caught for each file, so one target that cannot be replaced does not keep the other files
    // and instances from being updated.
    try {
        CopyFileReplacing(source, target);
    } catch (const EFileError &error) {
        window.AddLog(QStringLiteral("[EROARE] ") + target + QStringLiteral(" : ") +
                      ReasonOf(error));
        return false;
    }
    window.AddLog(QStringLiteral("[OK] ") + target);
    return true;
}

// The two counts have different units: `processed` counts instances, `failed` counts files. Three
// instances with one failed copy give 3 and 1, and an instance whose copies both failed is still
// among the processed ones.
void ShowSummary(int processed, int failed, IUpgradeWindow &window)
{
    if (failed > 0) {
        window.ShowWarning(
            QStringLiteral("Upgrade cu erori: %1 instanta(e) procesate, %2 fisier(e) esuate "
                           "(vezi log).")
                .arg(processed)
                .arg(failed) +
            kLineBreak + kLineBreak +
            QStringLiteral("Pentru instantele actualizate cu succes, reinstaleaza serviciile "
                           "(\"Instaleaza\") si porneste-le (\"Start\")."));
        return;
    }
    window.ShowInformation(
        QStringLiteral("Upgrade descarcat cu succes: serviciul (KXQRestService.exe) si serverul "
                       "desktop (KXRuviDudadu.exe) au fost copiate in %1 instanta(e).")
            .arg(processed) +
        kLineBreak + kLineBreak +
        QStringLiteral("Pasul urmator: reinstaleaza serviciile (butonul \"Instaleaza\") si apoi "
                       "porneste-le (butonul \"Start\") pentru fiecare instanta."));
}

void Deploy(TKvxDBMemTable *instances, const QString &workFolder, IUpgradeWindow &window)
{
    const QString folder = IncludeTrailingPathDelimiter(workFolder);
    // Done once on the unpacked sources, before the first copy is taken from them.
    MakeExecutable(folder + kServiceExe);
    MakeExecutable(folder + kServerExe);
    int processed = 0;
    int failed = 0;
    if (instances->Active()) {
        // Walked through a clone, so the row selected in the window's grid does not move.
        TMemTable *rows = instances->Clone();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // A row with a blank folder has no place to copy to; it is skipped and counts neither
            // as processed nor as failed.
            const QString instance = rows->FieldByName(QStringLiteral("Folder"))->AsString();
            if (instance.trimmed().isEmpty())
                continue;
            const QString target = IncludeTrailingPathDelimiter(instance);
            for (const QString &exe : {kServiceExe, kServerExe}) {
                if (!CopyIntoInstance(folder + exe, target + exe, window))
                    ++failed;
            }
            ++processed;
        }
    }
    ShowSummary(processed, failed, window);
}

} // namespace

void ReadUpgradeServer(const QString &settingsFile, TFtpClient &ftp)
{
    TMemIniFile ini(settingsFile);
    const QString section = QStringLiteral("Monitor");
    // The default given to ReadString covers a missing key; a key that is present but blank gets
    // through it and is caught by the test that follows.
    ftp.Host = ini.ReadString(section, kHostKey, kDefaultHost).trimmed();
    if (ftp.Host.isEmpty())
        ftp.Host = kDefaultHost;
    const int port = ini.ReadInteger(section, kPortKey, kDefaultPort);
    // Anything outside 1 to 65535 falls back to the default: 0, -1 and 70000 all give 21.
    ftp.Port = port > 0 && port <= 65535 ? port : kDefaultPort;
}

QString UpgradeWorkFolder()
{
    return ExeFolder() + QStringLiteral("_upgrade");
}

// Stops at the first installed row. Any state text without "NEINSTALAT" counts as installed, so a
// state that could not be told blocks the upgrade instead of letting it through. A closed table
// counts as having none.
bool AnyInstanceInstalled(TKvxDBMemTable *instances)
{
    if (!instances->Active())
        return false;
    TMemTable *rows = instances->Clone();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // The grid's state may be a sweep old: a service installed since then must block the
        // upgrade as well, so each one is asked now.
        const TSvcInfo info = SvcCtrl::QueryService({}, RestInstances::RowServiceName(rows));
        if (!info.StateText.toUpper().contains(QStringLiteral("NEINSTALAT")))
            return true;
    }
    return false;
}

bool CheckUpgradeAllowed(TKvxDBMemTable *instances, IUpgradeWindow &window)
{
    // Tested before the services are queried, since AnyInstanceInstalled answers false for an
    // empty list as well and the upgrade would go on with nothing to update.
    if (!instances->Active() || instances->IsEmpty()) {
        window.ShowError(QStringLiteral("``Nu ai selectat nici o instanta de KXQRestService"));
        return false;
    }
    if (AnyInstanceInstalled(instances)) {
        window.ShowError(QStringLiteral(
            "``Inainte de a face upgrade trebuie sa dezinstalezi instantele actuale"));
        return false;
    }
    return true;
}

// Both name tests are case-sensitive: a directory "Versiunea 12" is kept, while "Versiunea 12
// 32b", "versiunea 12" and a plain file of a matching name are left out.
QStringList VersionFolders(const QList<TFtpListItem> &listing)
{
    QStringList folders;
    for (const TFtpListItem &item : listing) {
        if (item.ItemType == ditDirectory && item.FileName.contains(QStringLiteral("Versiunea")) &&
            !item.FileName.contains(QStringLiteral("32b")))
            folders.append(item.FileName);
    }
    return folders;
}

// Up to 10 lines the dialog gets one row more than there are lines, so 4 give 5 and 10 give 11;
// from 11 lines on it gets 10. The lines are those of the raw listing, including entries that
// VersionFolders leaves out.
int VersionListRows(int listingLines)
{
    return listingLines <= kMaxVisibleRows ? listingLines + 1 : kMaxVisibleRows;
}

bool ChooseVersionFolder(TFtpClient &ftp, IUpgradeWindow &window, QString &folderKIT)
{
    QStringList folders;
    int rows = 0;
    try {
        ftp.Connect();
        ftp.List(kVersionsFolder);
        folders = VersionFolders(ftp.DirectoryListing);
        rows = VersionListRows(int(ftp.ListResult.size()));
        // The dialog is modal: the server is not needed while the user picks.
        DisconnectIfConnected(ftp);
    } catch (const Exception &error) {
        // Closed before the message, so the connection is not held while the box waits for the
        // user.
        DisconnectIfConnected(ftp);
        window.ShowInformation(QStringLiteral("Nu ma pot conecta la serverul de FTP \r\r") +
                               ftp.Host + QStringLiteral("\r\r") + error.Message());
        return false;
    }
    // With nothing to offer there is nothing to pick: the upgrade ends as cancelled.
    if (folders.isEmpty())
        return false;
    const std::optional<QString> picked = window.PickVersion(folders, rows);
    if (!picked)
        return false;
    // Written only after a pick, so the caller's earlier value survives a cancel or a failed
    // connection.
    folderKIT = picked->trimmed();
    return true;
}

bool DownloadAndExtract(TFtpClient &ftp, const QString &remote, const QString &archive,
                        const QString &expected, IUpgradeWindow &window)
{
    window.AddLog(QStringLiteral("Descarc: ") + remote);
    // A failed transfer raises and leaves this method; the test below covers a transfer that ended
    // without an error yet left no file.
    ftp.Get(remote, archive);
    if (!FileExists(archive)) {
        window.ShowError(QStringLiteral("Nu am putut descarca arhiva:") + kLineBreak + remote);
        return false;
    }
    // Unpacks beside the archive, so `expected` must name a file in that same folder. The work
    // folder has to be empty beforehand, or a leftover executable would pass for the new one.
    TZipFile::ExtractZipFile(archive, ExtractFilePath(archive));
    if (FileExists(expected))
        return true;
    window.ShowError(QStringLiteral("Arhiva nu contine ") + ExtractFileName(expected) +
                     QLatin1Char(':') + kLineBreak + remote);
    return false;
}

void DownloadAndDeployUpgrade(TFtpClient &ftp, TKvxDBMemTable *instances, const QString &folderKIT,
                              const QString &workFolder, IUpgradeWindow &window)
{
    const QString folder = IncludeTrailingPathDelimiter(workFolder);
    try {
        // Emptied first, so that an executable of an earlier upgrade cannot satisfy the check in
        // DownloadAndExtract.
        if (DirectoryExists(workFolder) && !DeleteDirectoryTree(workFolder))
            throw EFileError(QStringLiteral("Cannot delete the folder \"%1\"").arg(workFolder));
        if (!ForceDirectories(workFolder))
            throw EFileError(QStringLiteral("Cannot create the folder \"%1\"").arg(workFolder));
        if (!ftp.Connected())
            ftp.Connect();
        // A text transfer may convert line ends, which would damage a zip archive.
        ftp.TransferType = ftBinary;
        // The second archive is fetched only if the first one was good, and no instance is touched
        // unless both executables are unpacked, so a failed download cannot leave a service and a
        // server of different versions.
        const bool fetched =
            DownloadAndExtract(
                ftp, RemoteArchive(folderKIT, QStringLiteral("KXQRestService"), kServiceExe),
                folder + kServiceExe + QStringLiteral(".zip"), folder + kServiceExe, window) &&
            DownloadAndExtract(
                ftp, RemoteArchive(folderKIT, QStringLiteral("KXQRuviDudadu"), kServerExe),
                folder + kServerExe + QStringLiteral(".zip"), folder + kServerExe, window);
        DisconnectIfConnected(ftp);
        // DownloadAndExtract has already told the user why, so no second message follows.
        if (!fetched)
            return;
        Deploy(instances, workFolder, window);
    } catch (const Exception &error) {
        DisconnectIfConnected(ftp);
        window.ShowError(QStringLiteral("Eroare la upgrade:") + kLineBreak + error.Message());
    }
}

} // namespace FtpUpgrade
