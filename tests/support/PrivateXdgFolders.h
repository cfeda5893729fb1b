#pragma once
// Points the XDG configuration and data folders at the subfolders "config", "etc", "data" and
// "share" of a test's folder while it lives, and gives the environment back afterwards. With
// keepSystemData the system's /usr/share stays last among the data folders, for the MIME
// database that lives there.

#include <QByteArray>
#include <QList>
#include <QString>
#include <iterator>

class PrivateXdgFolders
{
public:
    PrivateXdgFolders(const QString &root, bool keepSystemData, const QByteArray &desktop = {})
    {
        for (const char *name : Names)
            FSaved << qgetenv(name);
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/etc")).toUtf8());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/share") +
                                  (keepSystemData ? QStringLiteral(":/usr/share") : QString()))
                                     .toUtf8());
        desktop.isEmpty() ? qunsetenv("XDG_CURRENT_DESKTOP")
                          : qputenv("XDG_CURRENT_DESKTOP", desktop);
    }
    ~PrivateXdgFolders()
    {
        for (int i = 0; i < int(std::size(Names)); ++i)
            FSaved[i].isNull() ? qunsetenv(Names[i]) : qputenv(Names[i], FSaved[i]);
    }
    PrivateXdgFolders(const PrivateXdgFolders &) = delete;
    PrivateXdgFolders &operator=(const PrivateXdgFolders &) = delete;

private:
    static constexpr const char *Names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                            "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};
    QList<QByteArray> FSaved;
};
