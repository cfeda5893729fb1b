#include "monitor/RestCfg.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace RestInstances {

namespace {

const QString kSettingsFile = QStringLiteral("KXRuviDudadu.ini");
const QString kSection = QStringLiteral("Configurari");

// "D", "DA" or "Y" in any letter case, or exactly "1", after trimming.
bool AuthenticationRequired(const QString &value)
{
    const QString trimmed = Trim(value);
    return SameText(trimmed, QStringLiteral("D")) || SameText(trimmed, QStringLiteral("DA")) ||
           SameText(trimmed, QStringLiteral("Y")) || trimmed == QLatin1String("1");
}

} // namespace

QString SettingsFile(const QString &folder)
{
    return IncludeTrailingPathDelimiter(folder) + kSettingsFile;
}

QString CannotReadSettingsText(const QString &reason)
{
    return QStringLiteral("Nu pot citi KXRuviDudadu.ini: ") + reason;
}

TRestCfg ReadRestCfg(const QString &folder)
{
    TRestCfg cfg;
    const QString fileName = SettingsFile(folder);
    if (!QFileInfo::exists(fileName)) {
        cfg.Err = QStringLiteral("Lipseste KXRuviDudadu.ini");
        return cfg;
    }
    // A file that is there but cannot be read (a folder in its place, no rights) is a reason
    // like a missing one, never an exception for the caller.
    try {
        TMemIniFile ini(fileName);
        // A port outside the range would be probed as some other port, or not at all.
        const QString portText = Trim(ini.ReadString(kSection, QStringLiteral("Port"), QString()));
        bool isNumber = false;
        const int port = portText.toInt(&isNumber, 10);
        if (!isNumber || port < 1 || port > 65535) {
            // Short enough to be read whole in the grid's state column.
            cfg.Err = portText.isEmpty() ? QStringLiteral("Port lipseste (1-65535)")
                                         : QStringLiteral("Port invalid: ") + portText +
                                               QStringLiteral(" (1-65535)");
            return cfg;
        }
        cfg.Port = port;
        cfg.Https = ini.ReadInteger(kSection, QStringLiteral("Protocol"), 0) == 1;
        cfg.Auth = AuthenticationRequired(
            ini.ReadString(kSection, QStringLiteral("Autentificare"), QStringLiteral("N")));
    } catch (const Exception &error) {
        cfg.Err = error.Message();
        return cfg;
    }
    cfg.Ok = true;
    return cfg;
}

} // namespace RestInstances

TRestCfg TRestCfgCache::Read(const QString &folder)
{
    struct stat info
    {
    };
    const bool found =
        ::stat(QFile::encodeName(RestInstances::SettingsFile(folder)).constData(), &info) == 0;
    TEntry entry;
    entry.Size = qint64(info.st_size);
    entry.Inode = quint64(info.st_ino);
    entry.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    entry.ChangedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    {
        const std::lock_guard lock(FLock);
        const auto known = FEntries.constFind(folder);
        if (found && known != FEntries.cend() && known->Size == entry.Size &&
            known->Inode == entry.Inode && known->ModifiedNs == entry.ModifiedNs &&
            known->ChangedNs == entry.ChangedNs)
            return known->Cfg;
    }
    // The stat came first: a change while the file is read gives the next sweep other times.
    entry.Cfg = RestInstances::ReadRestCfg(folder);
    const qint64 settledNs = (QDateTime::currentMSecsSinceEpoch() - FSettleMs) * 1000000;
    const std::lock_guard lock(FLock);
    if (found && entry.ChangedNs < settledNs && entry.ModifiedNs < settledNs)
        FEntries.insert(folder, entry);
    else
        FEntries.remove(folder);
    return entry.Cfg;
}
