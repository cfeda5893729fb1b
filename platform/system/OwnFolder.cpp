/*
 * Keeps one directory open and does all later file work through its descriptor. Open must succeed
 * first: it makes the folder if asked, opens it, checks owner and mode, and only then stores the
 * descriptor in FFd, on which the other methods build. Names given to them should be relative,
 * because an absolute path makes the *at calls ignore the descriptor. The destructor closes it.
 */
#include "platform/system/OwnFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sys {

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Name(const QString &name)
{
    return QFile::encodeName(name);
}

// Writes all the bytes; false with errno set.
bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

TOwnFolder::~TOwnFolder()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool TOwnFolder::Open(const QString &path, TOpen how, QString &reason)
{
    FPath = path;
    FMissing = false;
    const QByteArray name = Name(path);
    // EEXIST is accepted because the open and the checks below decide whether what is already
    // there may be used.
    if (how == TOpen::MakeWhenMissing && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        reason = QStringLiteral("cannot make the folder %1: %2").arg(path, ErrorText(errno));
        return false;
    }
    // O_NOFOLLOW: a link in the folder's place is refused, not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        FMissing = error == ENOENT;
        reason =
            error == ELOOP || error == ENOTDIR
                ? QStringLiteral("%1 is not a folder (a link or a file is in its place)").arg(path)
                : QStringLiteral("cannot open the folder %1: %2").arg(path, ErrorText(error));
        return false;
    }
    struct stat st = {};
    // Asked of the descriptor, not of the path, so the folder that is checked is the one that is
    // used.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        reason = QStringLiteral("the folder %1 belongs to another user (uid %2), not to this one "
                                "(uid %3)")
                     .arg(path)
                     .arg(st.st_uid)
                     .arg(::geteuid());
        ::close(fd);
        return false;
    }
    // The mask 077 picks the group and other bits: mode 0750 leaves 050 and is tightened to 0700,
    // while 0700 leaves 0 and is not touched.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        reason = QStringLiteral("the folder %1 is open to other users and cannot be closed: %2")
                     .arg(path, ErrorText(errno));
        ::close(fd);
        return false;
    }
    // The earlier handle goes only after the new folder has passed, so a failed Open leaves it in
    // place.
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
    return true;
}

QString TOwnFolder::HandlePath(const QString &name) const
{
    // The number goes in before the name, so a percent sign in the name is not taken for a
    // placeholder.
    return QStringLiteral("/proc/self/fd/%1/%2").arg(FFd).arg(name);
}

void TOwnFolder::Remove(const QString &name) const
{
    ::unlinkat(FFd, Name(name).constData(), 0);
}

bool TOwnFolder::Exists(const QString &name) const
{
    struct stat st = {};
    // A link counts as present even when its target is gone; a failed query of whatever cause
    // counts as absent.
    return ::fstatat(FFd, Name(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TOwnFolder::WriteNew(const QString &name, const QByteArray &bytes, QString &reason) const
{
    const int fd = ::openat(FFd, Name(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = QStringLiteral("cannot create %1/%2: %3").arg(FPath, name, ErrorText(errno));
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    // Saved before close and unlinkat, which may overwrite it; a half-written file is then removed
    // so that none stays under the name.
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlinkat(FFd, Name(name).constData(), 0);
        reason = QStringLiteral("cannot write %1/%2: %3").arg(FPath, name, ErrorText(error));
        return false;
    }
    return true;
}

TOwnFolder::TRead TOwnFolder::ReadOwn(const QString &name, QByteArray &bytes, QString &reason) const
{
    // Emptied, not freed: a caller that reads file after file into one buffer keeps its memory.
    bytes.resize(0);
    // O_NONBLOCK: a pipe planted in the file's place must not hold the reader.
    const int fd =
        ::openat(FFd, Name(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = QStringLiteral("cannot open %1/%2: %3").arg(FPath, name, ErrorText(error));
        return error == ENOENT ? TRead::Missing : error == ELOOP ? TRead::Refused : TRead::Failed;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        reason = QStringLiteral("%1/%2 is not a file of this user's").arg(FPath, name);
        ::close(fd);
        return TRead::Refused;
    }
    // Read straight into the result, sized to the file: a reply of many megabytes is neither
    // copied through a buffer nor moved as it grows. A file that grows meanwhile is read on.
    qsizetype filled = 0;
    // The spare byte lets the end be seen without growing: a file of 100 bytes gets room for 101,
    // the first read fills 100 and the next returns 0. It also keeps the size above 0, which the
    // doubling needs.
    bytes.resize(qsizetype(st.st_size) + 1);
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = QStringLiteral("cannot read %1/%2: %3").arg(FPath, name, ErrorText(errno));
            ::close(fd);
            bytes.resize(0);
            return TRead::Failed;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    bytes.truncate(filled);
    return TRead::Read;
}

bool TOwnFolder::Rename(const QString &from, const QString &to) const
{
    return ::renameat(FFd, Name(from).constData(), FFd, Name(to).constData()) == 0;
}

} // namespace Sys
