// Feeds arbitrary bytes to the zip reader as an archive file and unpacks it into a folder of
// its own. The reader either unpacks or raises EZipException or EFileError; anything else, or a
// file that appears outside the folder, is a bug.

#include "platform/rtl/Files.h"
#include "platform/rtl/ZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

// A folder for this process, in memory where the system offers one: every input is written
// and unpacked there, and the files are synced on each write.
struct TFuzzFolder
{
    QString Root;
    TFuzzFolder()
    {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        Root = base + QStringLiteral("/kx-zip-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir(Root).removeRecursively();
        QDir().mkpath(Root);
    }
    ~TFuzzFolder() { QDir(Root).removeRecursively(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TFuzzFolder folder;
    const QString archive = folder.Root + QStringLiteral("/in.zip");
    const QString target = folder.Root + QStringLiteral("/out");
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir().mkpath(target);
    try {
        TZipFile::ExtractZipFile(archive, target);
    } catch (const EZipException &) {
    } catch (const EFileError &) {
    }
    const QStringList beside =
        QDir(folder.Root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("in.zip"), QStringLiteral("out")})
        std::abort();
    QDir(target).removeRecursively();
    return 0;
}
