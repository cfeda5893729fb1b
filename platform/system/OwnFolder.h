#pragma once
// A folder that two programs of one user share for their exchange, in a place other users may be
// able to write (a platform root on a shared disk, say). It is used only when it is the user's
// own: a real folder (no link), owned by the effective user, closed to everyone else. It is held
// open while used and every file is reached through that handle, so swapping the folder's name
// for another folder or a link afterwards redirects nothing. Files are created anew (never over
// a file or through a link that is already there, mode 0600) and read only when they are regular
// files of the user's own.

#include <QByteArray>
#include <QString>

namespace Sys {

class TOwnFolder
{
public:
    TOwnFolder() = default;
    TOwnFolder(const TOwnFolder &) = delete;
    TOwnFolder &operator=(const TOwnFolder &) = delete;
    ~TOwnFolder();

    enum class TOpen { Existing, MakeWhenMissing };
    // Opens and checks the folder; with MakeWhenMissing a missing folder is made with mode 0700
    // (its parent must exist). A folder of the user's own that others may enter is closed to
    // them (mode 0700). False with the reason otherwise; Missing() then tells a folder that is
    // not there.
    bool Open(const QString &path, TOpen how, QString &reason);
    bool IsOpen() const { return FFd >= 0; }
    bool Missing() const { return FMissing; }
    const QString &Path() const { return FPath; }

    // A path that leads through the open handle, for calls that take a path (a socket's
    // address): it names the file in this folder whatever its name points to later.
    QString HandlePath(const QString &name) const;

    // Removes the file; a missing one is no error.
    void Remove(const QString &name) const;
    bool Exists(const QString &name) const;
    // Creates the file, which must not exist yet, with the bytes; false with the reason.
    bool WriteNew(const QString &name, const QByteArray &bytes, QString &reason) const;
    // Reads a regular file of the user's own; anything else (another user's file, a link, a
    // folder) is refused with the reason.
    enum class TRead { Read, Missing, Refused, Failed };
    TRead ReadOwn(const QString &name, QByteArray &bytes, QString &reason) const;
    // Renames a file inside the folder, replacing the target.
    bool Rename(const QString &from, const QString &to) const;

private:
    int FFd = -1;
    bool FMissing = false;
    QString FPath;
};

} // namespace Sys
