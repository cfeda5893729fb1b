/*
 * Picks the folder for a program's files by testing the disk on each call, so the answer can
 * change while the program runs. The one shared state is the replacement folder, whose mutex is
 * held just while it is read or set.
 */
#include "platform/rtl/ProgramFolder.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <unistd.h>

namespace {

std::mutex FolderMutex;
QString SetFolder;

bool CanWriteIn(const QString &folder)
{
    // The folder is made as a side effect; creating entries in it takes search permission (X_OK)
    // as well as write.
    return ForceDirectories(folder) &&
           ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString UserDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path is ignored, as it would depend on the current directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return IncludeTrailingPathDelimiter(xdg);
    return IncludeTrailingPathDelimiter(QDir::homePath()) + QStringLiteral(".local/share/");
}

} // namespace

QString TempFolder()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

QString ProgramFolder()
{
    const std::lock_guard lock(FolderMutex);
    return SetFolder.isEmpty() ? ExeFolder() : SetFolder;
}

void SetProgramFolder(const QString &folder)
{
    const std::lock_guard lock(FolderMutex);
    SetFolder = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
}

QString WritableProgramFolder()
{
    const QString beside = ProgramFolder();
    if (CanWriteIn(beside))
        return beside;
    // Only the last suffix is cut: an executable "tool.v2" gives "tool/".
    const QString own =
        UserDataFolder() + QFileInfo(ExePath()).completeBaseName() + QLatin1Char('/');
    if (!CanWriteIn(own))
        throw EFileError(QStringLiteral("Cannot write in \"%1\" nor in \"%2\"").arg(beside, own));
    return own;
}

QString ProgramFileToRead(const QString &relativeName)
{
    // Even a read can create the writable folder, or raise EFileError when neither candidate can
    // be written.
    const QString written = ResolvePath(WritableProgramFolder(), relativeName);
    if (QFileInfo::exists(written))
        return written;
    const QString shipped = ResolvePath(ProgramFolder(), relativeName);
    return QFileInfo::exists(shipped) ? shipped : written;
}

QString ProgramFileToWrite(const QString &relativeName)
{
    const QString name = ResolvePath(WritableProgramFolder(), relativeName);
    ForceDirectories(ExtractFilePath(name));
    return name;
}
