#pragma once
// The zip reader: unpacks every entry of an archive into a folder, keeping the entries' relative
// paths. An entry whose path would leave the folder (an absolute path, a drive letter, a ".."
// part) makes the whole archive refused before anything is written. Each file is written
// atomically; file modes and times stored in the archive are not restored.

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
    // Raises EZipException for an archive that cannot be read or holds an unsafe entry, and
    // EFileError when a file cannot be written.
    static void ExtractZipFile(const QString &zipFileName, const QString &path);
    // True when the entry's path stays inside the folder it is unpacked into.
    static bool IsSafeEntryName(const QString &name);
};
