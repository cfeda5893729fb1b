/*
 * Works out the state folder from environment variables and creates it, or a folder below it, on
 * demand.
 */
#include "platform/system/PlatformRoot.h"

#include "platform/system/SysErrors.h"

#include <QDir>

#include <sys/stat.h>

namespace Sys {

QString PlatformRoot()
{
    // A variable that is set but empty counts as unset; cleanPath turns /a/b/../c/ into /a/c.
    const QString explicitRoot = qEnvironmentVariable("KX_PLATFORM_ROOT");
    if (!explicitRoot.isEmpty())
        return QDir::cleanPath(explicitRoot);
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!stateHome.isEmpty())
        return QDir::cleanPath(stateHome + QStringLiteral("/kx-platform"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/state/kx-platform"));
}

bool EnsurePlatformFolder(const QString &subFolder)
{
    const QString root = PlatformRoot();
    // The mode is set only on a root made here, so an existing one keeps the permissions it has.
    if (!QDir(root).exists()) {
        if (!QDir().mkpath(root))
            return Fail(ERROR_PATH_NOT_FOUND);
        // The root holds a secret key and other users' business is not in it.
        ::chmod(QFile::encodeName(root).constData(), 0700);
    }
    if (subFolder.isEmpty())
        return true;
    const QString folder = root + QLatin1Char('/') + subFolder;
    if (!QDir().mkpath(folder))
        return Fail(ERROR_PATH_NOT_FOUND);
    return true;
}

} // namespace Sys
