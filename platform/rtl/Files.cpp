/*
 * Path, copy, read and write helpers, built around one routine that replaces a file in a single
 * step. WriteAtomically fills a temporary file beside the target, sets its mode, syncs and closes
 * it, then renames it over the target; a reader finds the old content or the new, and a failure
 * before the rename leaves the target as it was. Two mutexes guard what threads share: the hook
 * called before the rename, and the set of temporary paths in use.
 */
#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex HookMutex;
std::function<void(const QString &)> FaultHook;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void RaiseWriteError(const QString &fileName, int error)
{
    throw EFileError(
        QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, SystemReason(error)), error);
}

// The process's umask, read without changing it (umask() itself would race other threads).
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    // Used when the status file cannot be read or has no such line; a new file then gets 0666 &
    // ~022 = 0644.
    return 022;
}

// Temporary files that this process is writing now; only these of its own are live.
std::mutex WritingMutex;
// Full encoded paths, spelled as the folder scan spells them (absolute folder, slash, name);
// another spelling would make a live file look abandoned.
std::set<QByteArray> WritingNow;

// ".<name>.tmp-<pid>-": the prefix of every temporary file of one target by one process.
QByteArray TempPrefix(const QString &targetName)
{
    // Stops before the process id, so one scan meets the files of every writer; TTempFile adds the
    // id and six random characters.
    return QFile::encodeName(QStringLiteral(".") + targetName + QStringLiteral(".tmp-"));
}

// True while the process of that id runs (or exists under another user).
bool ProcessRuns(pid_t pid)
{
    // Signal 0 only tests for existence. Ids of 0 and below are excluded because they address
    // process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Removes the temporary files that writers of the same target left when they were killed: a
// file whose process no longer runs, or one of this process's id that it is not writing (the
// id was reused after the writer died). A live writer's file is never touched.
void RemoveDeadWritersTemps(const QString &folder, const QString &targetName)
{
    const QByteArray prefix = TempPrefix(targetName);
    const QByteArray dirName = QFile::encodeName(folder);
    DIR *dir = ::opendir(dirName.constData());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    std::vector<QByteArray> dead;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        // In ".a.txt.tmp-4711-Ab12Cd" the text between the prefix and the next dash is 4711;
        // without that dash, or with nothing before it, the file is skipped below.
        const qsizetype dash = name.indexOf('-', prefix.size());
        bool ok = false;
        const long pid =
            dash > prefix.size() ? name.mid(prefix.size(), dash - prefix.size()).toLong(&ok) : 0;
        if (!ok || pid <= 0)
            continue; // not named after a writer: nothing tells whether it is still in use
        const QByteArray path = dirName + '/' + name;
        if (pid == self) {
            // A writer creates its file and registers it under this same lock, so a file just made
            // by another thread cannot be seen here without its entry.
            const std::lock_guard lock(WritingMutex);
            if (WritingNow.count(path) == 0)
                dead.push_back(path);
        } else if (!ProcessRuns(pid_t(pid))) {
            dead.push_back(path);
        }
    }
    ::closedir(dir);
    for (const QByteArray &path : dead)
        ::unlink(path.constData());
}

// A temporary file beside the target, named after the writing process; removed again unless
// it was renamed into place.
class TTempFile
{
public:
    explicit TTempFile(const QString &target)
    {
        const QFileInfo info(target);
        RemoveDeadWritersTemps(info.absolutePath(), info.fileName());
        // mkstemp replaces the six X in place, so pattern holds the real path afterwards. The file
        // lies in the target's own folder because rename cannot cross file systems.
        QByteArray pattern = QFile::encodeName(info.absolutePath() + QLatin1Char('/')) +
                             TempPrefix(info.fileName()) + QByteArray::number(::getpid()) +
                             "-XXXXXX";
        {
            // Registered before the file exists, so no cleanup of this process takes it.
            const std::lock_guard lock(WritingMutex);
            FFd = ::mkstemp(pattern.data());
            if (FFd >= 0)
                WritingNow.insert(pattern);
        }
        if (FFd < 0)
            RaiseWriteError(target, errno);
        FPath = pattern;
        FName = QFile::decodeName(pattern);
    }
    ~TTempFile()
    {
        Close();
        // The file goes before its entry, so that a scan does not find it unregistered.
        if (!FRenamed)
            ::unlink(FPath.constData());
        const std::lock_guard lock(WritingMutex);
        WritingNow.erase(FPath);
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    int Fd() const { return FFd; }
    const QString &Name() const { return FName; }
    int Close()
    {
        if (FFd < 0)
            return 0;
        const int result = ::close(FFd);
        // Cleared even when close failed: Linux has released the descriptor by then, and the
        // number may already serve another file.
        FFd = -1;
        return result;
    }
    void MarkRenamed() { FRenamed = true; }

private:
    QByteArray FPath;
    QString FName;
    int FFd = -1;
    bool FRenamed = false;
};

void WriteAll(int fd, const char *data, qsizetype left, const QString &target)
{
    while (left > 0) {
        // write may take only part of the data; the loop goes on after the bytes that went in and
        // repeats a call that a signal interrupted.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            RaiseWriteError(target, errno);
        }
        data += written;
        left -= written;
    }
}

void SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd); // best effort: the rename itself has already happened
    ::close(fd);
}

std::function<void(const TByteSink &)> WholeBytes(const QByteArray &bytes)
{
    // Captures by reference: bytes must live until the write is over, as it does in the callers
    // here.
    return [&bytes](const TByteSink &write) { write(bytes.constData(), bytes.size()); };
}

void WriteAtomically(const QString &fileName, const std::function<void(const TByteSink &)> &produce,
                     std::optional<mode_t> mode)
{
    // Writing through a symbolic link replaces the file it points to, not the link.
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : fileName;
    // Without a given mode an existing target keeps its permissions and a new file follows the
    // umask; mkstemp's file alone would be open only to its owner.
    if (!mode) {
        struct stat existing = {};
        if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
            mode = existing.st_mode & 07777;
        else
            mode = 0666 & ~CurrentUmask();
    }

    TTempFile temp(target);
    const int fd = temp.Fd();
    produce(
        [fd, &fileName](const char *data, qsizetype size) { WriteAll(fd, data, size, fileName); });
    // Contents and mode must be on disk before the rename, or a crash could leave the target's
    // name on an incomplete file. The result of close counts too, because some file systems report
    // a write error only there.
    if (::fchmod(temp.Fd(), *mode) != 0 || ::fsync(temp.Fd()) != 0 || temp.Close() != 0)
        RaiseWriteError(fileName, errno);
    std::function<void(const QString &)> hook;
    {
        const std::lock_guard lock(HookMutex);
        // Copied under the lock but called after its release, so a hook may replace itself without
        // a deadlock. One that throws stops the write before the rename.
        hook = FaultHook;
    }
    if (hook)
        hook(temp.Name());
    if (::rename(QFile::encodeName(temp.Name()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        RaiseWriteError(fileName, errno);
    temp.MarkRenamed();
    SyncFolder(QFileInfo(target).absolutePath());
}

} // namespace

QString ExePath()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return self.isEmpty() ? QCoreApplication::applicationFilePath() : self;
}

QString ExeFolder()
{
    return ExtractFilePath(ExePath());
}

QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const QString ext = ExtractFileExt(fileName);
    return fileName.left(fileName.size() - ext.size()) + extension;
}

QString ExtractFilePath(const QString &fileName)
{
    // Keeps the slash. Without one, lastIndexOf gives -1 and the path is empty, while
    // ExtractFileName returns the whole text.
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString ExtractFileName(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(u'/') + 1);
}

QString ExtractFileExt(const QString &fileName)
{
    const QString name = ExtractFileName(fileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    return (path.endsWith(u'/') && path.size() > 1) ? path.chopped(1) : path;
}

bool FileExists(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool ForceDirectories(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path) && DirectoryExists(path);
}

bool DeleteFile(const QString &fileName)
{
    return FileExists(fileName) && QFile::remove(fileName);
}

bool DeleteDirectoryTree(const QString &path)
{
    if (!DirectoryExists(path))
        return false;
    QDir(path).removeRecursively();
    return !QFileInfo::exists(path);
}

bool CopyFile(const QString &source, const QString &target, bool failIfExists)
{
    if (failIfExists && QFileInfo::exists(target))
        return false;
    try {
        CopyFileReplacing(source, target);
    } catch (const EFileError &) {
        return false;
    }
    return true;
}

void CopyFileReplacing(const QString &source, const QString &target)
{
    QFile in(source);
    struct stat sourceStat = {};
    if (::stat(QFile::encodeName(source).constData(), &sourceStat) != 0)
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(source, SystemReason(errno)), errno);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(source, in.errorString()));
    const QByteArray bytes = in.readAll();
    // readAll returns what it got even after a failure; without this check a shortened copy would
    // replace the target.
    if (in.error() != QFile::NoError)
        throw EFileError(
            QStringLiteral("Cannot read file \"%1\": %2").arg(source, in.errorString()));
    // The source's permissions win, even over those of an existing target; the mask drops the file
    // type bits.
    WriteAtomically(target, WholeBytes(bytes), mode_t(sourceStat.st_mode & 07777));
}

void AtomicWriteFile(const QString &fileName, const QByteArray &bytes)
{
    WriteAtomically(fileName, WholeBytes(bytes), std::nullopt);
}

void AtomicWriteFile(const QString &fileName, const std::function<void(const TByteSink &)> &produce)
{
    WriteAtomically(fileName, produce, std::nullopt);
}

QString MoveAside(const QString &fileName, const QString &extension, QString &error)
{
    error.clear();
    const QByteArray from = QFile::encodeName(fileName);
    for (int number = 0; number < 100000; ++number) {
        // For "a.db" and ".bad" the names tried are "a.db.bad", "a.db.bad.1", "a.db.bad.2" and so
        // on.
        const QString aside =
            fileName + extension +
            (number == 0 ? QString() : QLatin1Char('.') + QString::number(number));
        const QByteArray to = QFile::encodeName(aside);
        // No-replace is atomic where the file system offers it; elsewhere the check comes first.
        int rc =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // EINVAL is how a file system without the no-replace flag answers. lstat also counts a
        // dangling link as taken, and EEXIST sends the loop to the next number as the atomic call
        // would.
        if (rc != 0 && errno == EINVAL) {
            struct stat existing = {};
            if (::lstat(to.constData(), &existing) == 0) {
                errno = EEXIST;
            } else {
                rc = ::rename(from.constData(), to.constData());
            }
        }
        if (rc == 0)
            return aside;
        if (errno != EEXIST) {
            error = SystemReason(errno);
            return {};
        }
    }
    error = SystemReason(EEXIST);
    return {};
}

void OpenRegularFile(QFile &file, const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; it is cleared once
    // the descriptor has proved to be a regular file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2")
                             .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": it is not a regular file").arg(fileName));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success file owns the descriptor and closes it; on failure it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    }
}

QString ReadTextFile(const QString &fileName)
{
    QFile file;
    OpenRegularFile(file, fileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw EFileError(
            QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    // A leading UTF-8 byte order mark is dropped so that it does not become the first character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void WriteTextFile(const QString &fileName, const QString &text)
{
    AtomicWriteFile(fileName, text.toUtf8());
}

// Walks the path part by part and takes the spelling found on disk where the exact one is missing:
// base "/srv/app" and "Data\Main.FDS" give "/srv/app/data/main.fds" if those are the names there.
QString ResolvePath(const QString &base, const QString &windowsPath)
{
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    const bool absolute = path.startsWith(u'/');
    const bool trailing = path.endsWith(u'/') && path.size() > 1;
    QString result = absolute ? QStringLiteral("/") : base;
    // True while result is an existing folder. After the first part that is missing or is no
    // folder, the rest is appended as written, without searching.
    bool onDisk = absolute || DirectoryExists(base);
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        // An empty result stays empty; adding a delimiter would give "/" and make a relative path
        // absolute.
        const QString folder = result.isEmpty() ? QString() : IncludeTrailingPathDelimiter(result);
        QString name = part;
        if (onDisk && part != u".." && !QFileInfo::exists(folder + part)) {
            QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
            // Sorted by name, so the choice is fixed when several entries differ only in case.
            const QStringList entries = dir.entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            const auto match =
                std::find_if(entries.begin(), entries.end(), [&part](const QString &e) {
                    return e.compare(part, Qt::CaseInsensitive) == 0;
                });
            if (match != entries.end())
                name = *match;
        }
        result = folder + name;
        onDisk = onDisk && QFileInfo(result).isDir();
    }
    return trailing ? IncludeTrailingPathDelimiter(result) : result;
}

void SetAtomicWriteFaultHook(std::function<void(const QString &tempFileName)> hook)
{
    const std::lock_guard lock(HookMutex);
    // An empty function removes the hook; a write that has already copied the old one still calls
    // it.
    FaultHook = std::move(hook);
}
