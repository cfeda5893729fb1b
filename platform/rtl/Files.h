#pragma once
// File and path routines. Paths use "/"; the framework's Windows-style relative paths
// ("Multilang\RO\x.fds") go through ResolvePath, which also finds names that differ only in
// letter case. Every whole-file write is atomic: a temporary file in the target's folder is
// written, flushed to disk and renamed over the target, so a failure leaves the old file whole.

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;

// The running program's file and its folder (with a trailing "/").
QString ExePath();
QString ExeFolder();

QString ChangeFileExt(const QString &fileName, const QString &extension);
// Up to and including the last "/"; empty when there is none.
QString ExtractFilePath(const QString &fileName);
QString ExtractFileName(const QString &fileName);
// From the last "." of the name part, with the dot; empty when the name has none.
QString ExtractFileExt(const QString &fileName);
QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);

bool FileExists(const QString &fileName);
bool DirectoryExists(const QString &path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const QString &path);
bool DeleteFile(const QString &fileName);
// Deletes the folder with everything in it; true when it is gone afterwards.
bool DeleteDirectoryTree(const QString &path);
// Copies a file, replacing the target atomically unless failIfExists and the target exists.
// The copy keeps the source's permission bits (executables stay executable).
bool CopyFile(const QString &source, const QString &target, bool failIfExists = false);
// The same copy, always replacing; raises EFileError with the file's name and the system's
// reason (its errno in ErrorCode where there is one).
void CopyFileReplacing(const QString &source, const QString &target);

// Replaces the file with these bytes atomically; raises EFileError with the file name and the
// system's reason. A new file gets mode 0666 less the umask; a replaced one keeps its mode.
// The temporary file, ".<name>.tmp-<pid>-XXXXXX", names the writing process: before writing,
// the temporary files of the same target whose process no longer runs (a writer killed during
// a save) are removed, and never a live writer's.
void AtomicWriteFile(const QString &fileName, const QByteArray &bytes);
// The same for content produced piece by piece, so a large file needs no copy of it in memory:
// `produce` hands every piece to the sink it receives, in order. Whatever `produce` raises
// leaves the old file untouched and reaches the caller.
using TByteSink = std::function<void(const char *data, qsizetype size)>;
void AtomicWriteFile(const QString &fileName,
                     const std::function<void(const TByteSink &)> &produce);
// Moves a file that cannot be used (or whatever stands in its place) aside, as the name with
// the extension added, or, when that is taken, with ".1", ".2" and so on after it: an earlier
// copy is never replaced. Returns the new name, or empty with the system's reason in `error`.
QString MoveAside(const QString &fileName, const QString &extension, QString &error);

// Opens a file to read only when it is a regular file (or a link to one), raising EFileError
// naming it otherwise: a pipe without a writer would hold the reader for ever, a device would
// never end. The open itself does not wait (it is made without blocking, then reads block as
// usual).
void OpenRegularFile(QFile &file, const QString &fileName);

// UTF-8 text; reading drops a byte-order mark and raises EFileError when the file cannot be read.
QString ReadTextFile(const QString &fileName);
void WriteTextFile(const QString &fileName, const QString &text);

// Joins a Windows-style path ("\" or "/" separated, relative to base unless it starts with
// "/") onto base, taking each existing component as it is spelled on disk when only its letter
// case differs. Components that do not exist are kept as given.
QString ResolvePath(const QString &base, const QString &windowsPath);

// Called by AtomicWriteFile after the temporary file is complete and before the rename, with
// the temporary file's name; an exception thrown here aborts the write like a failed rename.
// Tests use it to interrupt a write at its most delicate point.
void SetAtomicWriteFaultHook(std::function<void(const QString &tempFileName)> hook);
