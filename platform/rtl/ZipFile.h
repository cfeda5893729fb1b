#pragma once
// The zip reader: unpacks every entry of an archive into a folder, keeping the entries' relative
// paths. The whole archive is checked before the first file is written, and any of these makes
// it refused with nothing written:
// - an entry that names no file inside the folder: an absolute path, a drive letter, a ".."
//   part, an empty name, "." or a folder-only entry ("sub/");
// - an entry larger than kMaxEntrySize unpacked, or declaring more than kMaxRatio unpacked
//   bytes per packed byte (a zip bomb), an encrypted entry or one packed by an unknown method;
// - more than kMaxEntries entries; two entries of one name; an entry that would have to be
//   written through a file, a folder or a symbolic link that is in its way.
// Each entry is streamed into its file (never held in memory whole) and stopped when it unpacks
// to more than it declared. Each file is written atomically; file modes and times stored in the
// archive are not restored.

#include "platform/rtl/Exceptions.h"

#include <QString>

class EZipException : public Exception
{
public:
    using Exception::Exception;
};

class TZipFile
{
public:
    static constexpr qint64 kMaxEntrySize = qint64(256) * 1024 * 1024;
    static constexpr qint64 kMaxRatio = 200;
    static constexpr qint64 kMaxEntries = 10000;

    // Raises EZipException, naming the archive and the entry, for an archive that cannot be read
    // or is refused, and EFileError when a file cannot be written.
    static void ExtractZipFile(const QString &zipFileName, const QString &path);
    // True when the entry names a file that stays inside the folder it is unpacked into.
    static bool IsSafeEntryName(const QString &name);
};
