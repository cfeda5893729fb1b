#pragma once
// Locks between processes that never wait: a lock file, whose existence is the lock, and a
// named mutex on flock(2). Both answer at once whether the caller now holds the lock.

#include <QByteArray>
#include <QString>

// Creates fileName holding content, only when no file of that name exists: true when this call
// made it, false when it exists already (someone holds the lock). The file appears with its
// whole content or not at all, so a reader never sees it half written. Raises EFileError on
// any other failure (no such folder, no room, no right).
bool CreateLockFile(const QString &fileName, const QByteArray &content);

// A mutex shared by every process of the machine that uses the same name (any text). It rests
// on an advisory lock of a file in the user's runtime folder, which the system drops when the
// holder's process ends, however it ends.
class TNamedMutex
{
public:
    explicit TNamedMutex(const QString &name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex &) = delete;
    TNamedMutex &operator=(const TNamedMutex &) = delete;

    // Takes the mutex when no other holder has it; true when this object holds it now. Never
    // waits. Raises EFileError when the lock file cannot be opened.
    bool TryAcquire();
    void Release();
    bool Held() const { return FHeld; }
    // The file the lock rests on.
    QString FileName() const { return FFileName; }

private:
    QString FFileName;
    int FDescriptor = -1;
    bool FHeld = false;
};
