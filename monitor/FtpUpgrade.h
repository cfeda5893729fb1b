#pragma once
// The upgrade from the FTP server: the checks before it, the choice of a version folder on the
// server, and the download, unpacking and copying of the service executable and the desktop
// server into every listed instance. The window that runs it supplies the log, the message box
// and the version list dialog through IUpgradeWindow, and keeps the hourglass cursor up around
// DownloadAndDeployUpgrade. Remote layout and settings: docs/formats/upgrade-server.md.

#include <QString>
#include <QStringList>

#include <optional>

class TFtpClient;
class TKvxDBMemTable;
struct TFtpListItem;

// What the upgrade needs of the window that runs it. Messages go to the message box with an
// empty caption, the OK button and help context 0.
class IUpgradeWindow
{
public:
    virtual void AddLog(const QString &text) = 0;
    virtual void ShowError(const QString &text) = 0;
    virtual void ShowWarning(const QString &text) = 0;
    virtual void ShowInformation(const QString &text) = 0;
    // The list dialog under the Upgrade button, with one item per folder (the dialog sorts
    // them) and `visibleRows` rows; the picked folder, or nothing when none was picked. Never
    // called with an empty list.
    virtual std::optional<QString> PickVersion(const QStringList &folders, int visibleRows) = 0;

protected:
    ~IUpgradeWindow() = default;
};

namespace FtpUpgrade {

// Section "Monitor" of the monitor's settings file names the upgrade server.
inline const QString kHostKey = QStringLiteral("UpgradeHost");
inline const QString kPortKey = QStringLiteral("UpgradePort");
inline const QString kDefaultHost = QStringLiteral("localhost");
constexpr int kDefaultPort = 21;

// Host and port from the settings file (defaults when the file or the keys are missing).
void ReadUpgradeServer(const QString &settingsFile, TFtpClient &ftp);

// The work folder beside the executable: "<folder of the executable>/_upgrade".
QString UpgradeWorkFolder();

// A row whose service, queried now, has a state text that, upper-cased, does not contain
// "NEINSTALAT" counts as installed; rows are walked through the table's second cursor.
bool AnyInstanceInstalled(TKvxDBMemTable *instances);
// False, after its error message, when the list is empty or an instance is installed.
bool CheckUpgradeAllowed(TKvxDBMemTable *instances, IUpgradeWindow &window);

// The listing's directories named with "Versiunea" and without "32b", in listing order.
QStringList VersionFolders(const QList<TFtpListItem> &listing);
// The rows of the version dialog for a raw listing of this many lines.
int VersionListRows(int listingLines);
// Connects, lists the versions and lets the user pick one; its trimmed name goes to folderKIT.
// False when nothing was picked, none was offered, or the server could not be reached (after
// its message).
bool ChooseVersionFolder(TFtpClient &ftp, IUpgradeWindow &window, QString &folderKIT);

// Downloads one archive to `archive`, unpacks it into the archive's folder and tells
// whether `expected` is there; every refusal is shown in the error box. Raises on a failed
// transfer or a damaged or unsafe archive.
bool DownloadAndExtract(TFtpClient &ftp, const QString &remote, const QString &archive,
                        const QString &expected, IUpgradeWindow &window);
// Empties the work folder, fetches both archives of the version and copies both executables
// into every instance folder of the table, each copy atomically; ends with a summary message.
void DownloadAndDeployUpgrade(TFtpClient &ftp, TKvxDBMemTable *instances, const QString &folderKIT,
                              const QString &workFolder, IUpgradeWindow &window);

} // namespace FtpUpgrade
