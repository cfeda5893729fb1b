#include "platform/rtl/ZipFile.h"

#include "platform/rtl/Files.h"

#include <QFile>
#include <QStringList>

#include <memory>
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

[[noreturn]] void RaiseZipError(const QString &zipFileName, const QString &reason)
{
    throw EZipException(
        QStringLiteral("Cannot read the archive \"%1\": %2").arg(zipFileName, reason));
}

QString EntryPath(const QString &name)
{
    QString path = name;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

TZipHandle OpenArchive(const QString &zipFileName)
{
    int code = 0;
    TZipHandle archive(zip_open(QFile::encodeName(zipFileName).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        RaiseZipError(zipFileName, reason);
    }
    return archive;
}

QStringList EntryNames(zip_t *archive, const QString &zipFileName)
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), 0);
        if (!name)
            RaiseZipError(zipFileName, QString::fromUtf8(zip_strerror(archive)));
        names.append(QString::fromUtf8(name));
    }
    return names;
}

QByteArray ReadEntry(zip_t *archive, zip_uint64_t index, const QString &zipFileName)
{
    const TZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        RaiseZipError(zipFileName, QString::fromUtf8(zip_strerror(archive)));
    QByteArray bytes;
    char buffer[65536];
    while (true) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0)
            RaiseZipError(zipFileName, QString::fromUtf8(zip_file_strerror(entry.get())));
        if (read == 0)
            break;
        bytes.append(buffer, qsizetype(read));
    }
    return bytes;
}

} // namespace

bool TZipFile::IsSafeEntryName(const QString &name)
{
    const QString path = EntryPath(name);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

void TZipFile::ExtractZipFile(const QString &zipFileName, const QString &path)
{
    const TZipHandle archive = OpenArchive(zipFileName);
    const QStringList names = EntryNames(archive.get(), zipFileName);
    // Every name is checked before the first file is written, so a refused archive leaves
    // nothing behind.
    for (const QString &name : names) {
        if (!IsSafeEntryName(name))
            throw EZipException(
                QStringLiteral("The archive \"%1\" holds the entry \"%2\", which leaves the "
                               "folder it is unpacked into")
                    .arg(zipFileName, name));
    }
    const QString folder = IncludeTrailingPathDelimiter(path);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString target = folder + EntryPath(names[i]);
        if (target.endsWith(QLatin1Char('/'))) {
            if (!ForceDirectories(target))
                throw EFileError(QStringLiteral("Cannot create the folder \"%1\"").arg(target));
            continue;
        }
        const QString parent = ExtractFilePath(target);
        if (!ForceDirectories(parent))
            throw EFileError(QStringLiteral("Cannot create the folder \"%1\"").arg(parent));
        AtomicWriteFile(target, ReadEntry(archive.get(), zip_uint64_t(i), zipFileName));
    }
}
