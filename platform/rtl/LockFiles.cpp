#include "platform/rtl/LockFiles.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseLockError(const QString &what, const QString &fileName, int error)
{
    throw EFileError(QStringLiteral("Cannot %1 \"%2\": %3")
                         .arg(what, fileName, QString::fromLocal8Bit(std::strerror(error))),
                     error);
}

// Where the named mutexes' files live: the user's runtime folder, else the temporary folder.
QString MutexFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return IncludeTrailingPathDelimiter(runtime);
    return TempFolder();
}

// A file name for any mutex name: its safe characters for reading, and a digest so that names
// differing only in other characters (or longer than a file name may be) stay apart.
QString MutexFileName(const QString &name)
{
    QString readable;
    for (const QChar c : name.left(64))
        readable += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return MutexFolder() + QStringLiteral("kx-mutex-") + readable + QLatin1Char('-') +
           QString::fromLatin1(digest) + QStringLiteral(".lock");
}

} // namespace

bool CreateLockFile(const QString &fileName, const QByteArray &content)
{
    // The content goes to a temporary file first, which is then linked under the lock's name:
    // link(2) fails when the name exists, so creating and filling are one step for others.
    QTemporaryFile temporary(ExtractFilePath(fileName) + QStringLiteral(".lock-XXXXXX"));
    if (!temporary.open())
        RaiseLockError(QStringLiteral("create a lock file beside"), fileName, errno);
    if (temporary.write(content) != content.size() || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0)
        RaiseLockError(QStringLiteral("write the lock file"), fileName, errno ? errno : EIO);
    if (::link(QFile::encodeName(temporary.fileName()).constData(),
               QFile::encodeName(fileName).constData()) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST)
        return false;
    RaiseLockError(QStringLiteral("create the lock file"), fileName, error);
}

TNamedMutex::TNamedMutex(const QString &name)
    : FFileName(MutexFileName(name))
{}

TNamedMutex::~TNamedMutex()
{
    Release();
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

bool TNamedMutex::TryAcquire()
{
    if (FHeld)
        return true;
    if (FDescriptor < 0) {
        FDescriptor =
            ::open(QFile::encodeName(FFileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FDescriptor < 0)
            RaiseLockError(QStringLiteral("open the mutex file"), FFileName, errno);
    }
    // The file is never deleted: a holder and a newcomer must always lock the same file.
    int result;
    do
        result = ::flock(FDescriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        FHeld = true;
    else if (errno != EWOULDBLOCK)
        RaiseLockError(QStringLiteral("lock the mutex file"), FFileName, errno);
    return FHeld;
}

void TNamedMutex::Release()
{
    if (!FHeld)
        return;
    ::flock(FDescriptor, LOCK_UN);
    FHeld = false;
}
