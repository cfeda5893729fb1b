#include "platform/rtl/ZipFile.h"

#include "platform/rtl/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>
#include <zip.h>

namespace {

struct TZipDeleter
{
    // Opened read-only, so there is nothing to write back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct TZipEntryDeleter
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipDeleter>;
using TZipEntry = std::unique_ptr<zip_file_t, TZipEntryDeleter>;

// A file entry that passed the checks: where it goes below the folder and what it declares.
struct TEntry
{
    zip_uint64_t Index = 0;
    QString Name;
    QString Path;
    qint64 Size = 0;
};

[[noreturn]] void RaiseZipError(const QString &zipFileName, const QString &reason)
{
    throw EZipException(
        QStringLiteral("Cannot read the archive \"%1\": %2").arg(zipFileName, reason));
}

[[noreturn]] void RaiseRefused(const QString &zipFileName, const QString &entry,
                               const QString &reason)
{
    throw EZipException(QStringLiteral("The archive \"%1\" holds the entry \"%2\", which %3")
                            .arg(zipFileName, entry, reason));
}

QStringList PathParts(const QString &name)
{
    QString path = name;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
}

// The entry's path below the folder with empty and "." parts dropped.
QString RelativePath(const QString &name)
{
    QStringList parts = PathParts(name);
    parts.removeIf([](const QString &part) { return part.isEmpty() || part == u"."; });
    return parts.join(QLatin1Char('/'));
}

TZipHandle OpenArchive(const QString &zipFileName)
{
    int code = 0;
    // The local headers must agree with the central directory: a crafted archive could
    // otherwise unpack other sizes than the ones checked here.
    TZipHandle archive(
        zip_open(QFile::encodeName(zipFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        RaiseZipError(zipFileName, reason);
    }
    return archive;
}

// Refuses an entry whose file would be written through something already on disk: a file or
// symbolic link where a folder must be, or a folder or link where the file goes.
void CheckWayOnDisk(const QString &zipFileName, const TEntry &entry, const QString &folder)
{
    const QStringList parts = entry.Path.split(QLatin1Char('/'));
    QString path = folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += parts[i];
        const QFileInfo info(path);
        const bool last = i + 1 == parts.size();
        if (info.isSymLink() || (info.exists() && (last ? info.isDir() : !info.isDir())))
            RaiseRefused(zipFileName, entry.Name,
                         QStringLiteral("would be written through \"%1\"").arg(path));
        path += QLatin1Char('/');
    }
}

// Every check that needs no unpacking, over the whole archive; the file entries in their order.
std::vector<TEntry> CheckArchive(zip_t *archive, const QString &zipFileName, const QString &folder)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > TZipFile::kMaxEntries)
        throw EZipException(
            QStringLiteral("The archive \"%1\" holds %2 entries, more than the limit of %3")
                .arg(zipFileName)
                .arg(count)
                .arg(TZipFile::kMaxEntries));
    std::vector<TEntry> entries;
    QHash<QString, QString> files; // path -> entry name
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !stat.name)
            RaiseZipError(zipFileName, QString::fromUtf8(zip_strerror(archive)));
        TEntry entry;
        entry.Index = zip_uint64_t(i);
        entry.Name = QString::fromUtf8(stat.name);
        if (!TZipFile::IsSafeEntryName(entry.Name)) {
            const QString last = PathParts(entry.Name).constLast();
            RaiseRefused(zipFileName, entry.Name,
                         RelativePath(entry.Name).isEmpty() || last.isEmpty() || last == u"."
                             ? QStringLiteral("names no file")
                             : QStringLiteral("leaves the folder it is unpacked into"));
        }
        const zip_uint64_t sizes = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
        if ((stat.valid & sizes) != sizes)
            RaiseRefused(zipFileName, entry.Name, QStringLiteral("does not declare its size"));
        if (stat.size > zip_uint64_t(TZipFile::kMaxEntrySize))
            RaiseRefused(zipFileName, entry.Name,
                         QStringLiteral("unpacks to %1 bytes, more than the limit of %2")
                             .arg(stat.size)
                             .arg(TZipFile::kMaxEntrySize));
        // The size is below the limit here, so the product cannot overflow.
        if (stat.comp_size < stat.size &&
            stat.size > stat.comp_size * zip_uint64_t(TZipFile::kMaxRatio))
            RaiseRefused(zipFileName, entry.Name,
                         QStringLiteral("unpacks %1 bytes from %2, more than %3 times as many")
                             .arg(stat.size)
                             .arg(stat.comp_size)
                             .arg(TZipFile::kMaxRatio));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            RaiseRefused(zipFileName, entry.Name, QStringLiteral("is encrypted"));
        if (!(stat.valid & ZIP_STAT_COMP_METHOD) ||
            !zip_compression_method_supported(zip_int32_t(stat.comp_method), 0))
            RaiseRefused(zipFileName, entry.Name,
                         QStringLiteral("is packed by a method this reader does not know"));
        entry.Path = RelativePath(entry.Name);
        entry.Size = qint64(stat.size);
        if (files.contains(entry.Path))
            RaiseRefused(zipFileName, entry.Name, QStringLiteral("appears twice"));
        files.insert(entry.Path, entry.Name);
        entries.push_back(entry);
    }
    for (const TEntry &entry : entries) {
        // A file entry that stands where another entry needs a folder.
        for (qsizetype slash = entry.Path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = entry.Path.indexOf(QLatin1Char('/'), slash + 1)) {
            const auto file = files.constFind(entry.Path.left(slash));
            if (file != files.constEnd())
                RaiseRefused(zipFileName, entry.Name,
                             QStringLiteral("lies below the file entry \"%1\"").arg(*file));
        }
        CheckWayOnDisk(zipFileName, entry, folder);
    }
    return entries;
}

// Streams the entry into the sink; raises when it unpacks to more than it declared.
void ReadEntry(zip_t *archive, const TEntry &entry, const QString &zipFileName,
               const TByteSink &sink)
{
    const TZipEntry file(zip_fopen_index(archive, entry.Index, 0));
    if (!file)
        RaiseZipError(zipFileName, QString::fromUtf8(zip_strerror(archive)));
    qint64 total = 0;
    char buffer[65536];
    while (true) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0)
            RaiseZipError(zipFileName, QString::fromUtf8(zip_file_strerror(file.get())));
        if (read == 0)
            break;
        total += read;
        if (total > entry.Size)
            RaiseRefused(
                zipFileName, entry.Name,
                QStringLiteral("unpacks to more than the %1 bytes it declares").arg(entry.Size));
        sink(buffer, qsizetype(read));
    }
}

} // namespace

bool TZipFile::IsSafeEntryName(const QString &name)
{
    const QStringList parts = PathParts(name);
    const QString path = parts.join(QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return false;
    // A name ending in "/" or "." names a folder; one that is only "." parts names nothing.
    if (parts.contains(QStringLiteral("..")) || parts.constLast().isEmpty() ||
        parts.constLast() == u".")
        return false;
    return true;
}

void TZipFile::ExtractZipFile(const QString &zipFileName, const QString &path)
{
    const TZipHandle archive = OpenArchive(zipFileName);
    const QString folder = IncludeTrailingPathDelimiter(path);
    const std::vector<TEntry> entries = CheckArchive(archive.get(), zipFileName, folder);
    for (const TEntry &entry : entries) {
        const QString target = folder + entry.Path;
        const QString parent = ExtractFilePath(target);
        if (!ForceDirectories(parent))
            throw EFileError(QStringLiteral("Cannot create the folder \"%1\"").arg(parent));
        AtomicWriteFile(target, [&](const TByteSink &sink) {
            ReadEntry(archive.get(), entry, zipFileName, sink);
        });
    }
}
