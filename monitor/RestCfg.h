#pragma once
// The three settings the monitor needs from a REST server instance's settings file (its port,
// whether it speaks HTTPS, whether it asks for authentication), read apart from the rest of the
// instance list since the file comes from the server's side.

#include <QHash>
#include <QString>

#include <mutex>

struct TRestCfg
{
    bool Ok = false;
    qint32 Port = 0;
    bool Https = false;
    bool Auth = false;
    QString Err;
};

namespace RestInstances {

// A `Port` that is not a number from 1 to 65535 makes the settings unreadable. Never raises:
// a file that cannot be read gives its reason in `Err`.
TRestCfg ReadRestCfg(const QString &folder);
// The instance's settings file.
QString SettingsFile(const QString &folder);
// How a settings file that is there but cannot be used is reported, after `Err`.
QString CannotReadSettingsText(const QString &reason);

} // namespace RestInstances

// What the instances' settings files held when last read, each with what identifies the file's
// content then (its size, inode, and modification and change times): a sweep reads a file
// again only when one of them changed, and a file's stat costs a fraction of its read. A file
// changed within the last `settleMs` is read every time, since another change within the same
// tick of the file system's clock would leave the times as they are. Shared by one sweep after
// another; safe to use from any thread.
class TRestCfgCache
{
public:
    explicit TRestCfgCache(qint64 settleMs = 2000)
        : FSettleMs(settleMs)
    {}
    // As RestInstances::ReadRestCfg.
    TRestCfg Read(const QString &folder);

private:
    struct TEntry
    {
        qint64 Size = 0;
        quint64 Inode = 0;
        qint64 ModifiedNs = 0;
        qint64 ChangedNs = 0;
        TRestCfg Cfg;
    };
    const qint64 FSettleMs;
    std::mutex FLock;
    QHash<QString, TEntry> FEntries;
};
