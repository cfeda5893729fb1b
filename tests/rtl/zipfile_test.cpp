// The zip reader on archives made byte by byte here, so that an entry can declare any size
// without the file being that large: entry names that leave the folder or name no file, the
// limits on entry size, packing ratio and entry count, an entry that unpacks to more than it
// declares, and things on disk in an entry's way. A refused archive writes nothing.

#include "platform/rtl/ZipFile.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

// One entry as it is written into the archive; the sizes and checksum may lie.
struct TRawEntry
{
    // Written into both headers byte for byte, so a test can put any path here.
    QByteArray Name;
    QByteArray Packed;
    quint16 Method = kStored;
    // Taken over the unpacked content, not over Packed.
    quint32 Crc = 0;
    // The declared unpacked size. The packed size has no field of its own: ZipBytes takes it from
    // Packed, so that one is true.
    quint32 Size = 0;
};

quint32 Crc(const QByteArray &bytes)
{
    return quint32(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

TRawEntry Stored(const QByteArray &name, const QByteArray &content)
{
    return {name, content, kStored, Crc(content), quint32(content.size())};
}

// Raw deflate, as zip entries hold it.
QByteArray Deflate(const QByteArray &content)
{
    // Zeroed allocator fields make zlib use its own allocation functions.
    z_stream stream = {};
    // The negative window bits leave out the zlib header and trailer, which a zip entry does not
    // carry.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. A buffer of that size lets the single Z_FINISH
    // call below complete, so no loop is needed.
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(content.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the worst case to the bytes really produced; ZipBytes declares the
    // packed size from this length.
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

TRawEntry Deflated(const QByteArray &name, const QByteArray &content)
{
    // Checksum and size describe the content before packing, so the entry is truthful until a test
    // changes a field.
    return {name, Deflate(content), kDeflated, Crc(content), quint32(content.size())};
}

// An entry that declares `size` unpacked bytes for `packed` bytes of filler; the checks must
// refuse it before anything is unpacked.
TRawEntry Declaring(const QByteArray &name, quint32 size, qsizetype packed)
{
    // Neither the filler nor the zero checksum belongs to real content; only the declared sizes
    // matter here.
    return {name, QByteArray(packed, 'x'), kDeflated, 0, size};
}

void Put16(QByteArray &out, quint32 value)
{
    // Zip numbers are stored low byte first: 0x0800 goes out as 00 08. Bits above the lowest 16
    // are dropped.
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}
void Put32(QByteArray &out, quint32 value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Builds the archive in the format's order: each entry's local header, name and data, then the
// central directory, then the end record. Both headers of an entry come from the same lambda, so
// they agree even when the values in them are false.
QByteArray ZipBytes(const QList<TRawEntry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const TRawEntry &e : entries) {
        // Taken before the local header is appended, because the central record must point at the
        // start of that header.
        const quint32 offset = quint32(out.size());
        // Version, UTF-8 names flag, method, time, date, CRC, sizes, name length, no extra.
        auto header = [&e](QByteArray &to) {
            Put16(to, 20);
            Put16(to, 0x0800);
            Put16(to, e.Method);
            Put16(to, 0);
            // The date packs day, month and years since 1980: 0x21 is day 1 plus month 1 shifted
            // left by 5, so 1 January 1980. Zero would mean day 0 of month 0.
            Put16(to, 0x21);
            Put32(to, e.Crc);
            Put32(to, quint32(e.Packed.size()));
            Put32(to, e.Size);
            Put16(to, quint16(e.Name.size()));
            Put16(to, 0);
        };
        Put32(out, 0x04034b50);
        header(out);
        out += e.Name + e.Packed;

        Put32(central, 0x02014b50);
        Put16(central, 0x0314); // made by Unix
        header(central);
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        // The upper half of the external attributes holds the Unix mode, here a regular file with
        // permissions 0644.
        Put32(central, 0100644u << 16);
        Put32(central, offset);
        central += e.Name;
    }
    // The directory's offset for the end record, so it has to be read before the directory is
    // appended.
    const quint32 start = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count is written twice, for this disk and for the whole archive. It has 16 bits, which
    // is enough for the 10001 entries of the largest test.
    Put16(out, quint16(entries.size()));
    Put16(out, quint16(entries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, start);
    Put16(out, 0);
    return out;
}

// Gives each test a temporary folder with the archive and the target folder side by side. An entry
// that climbs one level out of the target would land next to it, where Written() sees it.
class ZipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The target exists before any extraction, so "work" is in the listing even when an
        // archive is refused.
        ASSERT_TRUE(QDir().mkpath(Target()));
    }

    QString Archive() const { return FDir.filePath(QStringLiteral("kit.zip")); }
    QString Target() const { return FDir.filePath(QStringLiteral("work")); }

    void WriteArchive(const QList<TRawEntry> &entries) const
    {
        // The file is closed when this function returns, so the extractor finds all bytes on disk.
        // Opening for writing also truncates, which lets a loop replace the archive case by case.
        QFile file(Archive());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ZipBytes(entries));
    }

    // Everything below the temporary folder except the archive, recursively.
    QStringList Written() const
    {
        // Lists the temporary folder and one level below each real folder: "work/sub" appears,
        // "work/sub/dir" does not.
        QStringList found;
        const QDir root(FDir.path());
        for (const QFileInfo &info : QDir(FDir.path())
                                         .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::NoDotAndDotDot | QDir::System)) {
            if (info.fileName() == u"kit.zip")
                continue;
            found << info.fileName();
            // A link to a folder is listed by its name but not entered, so what lies behind it is
            // not counted as written here.
            if (info.isDir() && !info.isSymLink()) {
                for (const QString &below : QDir(info.filePath())
                                                .entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::NoDotAndDotDot | QDir::System))
                    found << info.fileName() + QLatin1Char('/') + below;
            }
        }
        // Sorted so that the order of the disk listing does not matter. Expected lists must be in
        // the same order, with capitals before small letters.
        found.sort();
        return found;
    }

    // Extracts and expects a refusal that names the archive and the entry.
    void ExpectRefused(const char *what, const QString &entry, const QString &reason)
    {
        // An exception of another type is not caught here and fails the test through the test
        // framework.
        try {
            TZipFile::ExtractZipFile(Archive(), Target());
            ADD_FAILURE() << what << ": not refused";
        } catch (const EZipException &error) {
            EXPECT_TRUE(error.Message().contains(QLatin1Char('"') + Archive() + QLatin1Char('"')))
                << what << ": " << error.what();
            // The quotes are part of the search: a bare "." or an empty name would be found in
            // nearly every message.
            EXPECT_TRUE(error.Message().contains(QLatin1Char('"') + entry + QLatin1Char('"')))
                << what << ": " << error.what();
            EXPECT_TRUE(error.Message().contains(reason)) << what << ": " << error.what();
        }
    }

    // Deletes the folder and everything in it when the fixture goes.
    QTemporaryDir FDir;
};

} // namespace

TEST(ZipFileNames, OnlyNamesOfFilesInsideTheFolderAreSafe)
{
    // Both kinds of slash count as separators and a drive prefix is refused. Only a whole ".."
    // part is rejected, so "..file" passes, and a name ending in a separator or a "." part names
    // no file.
    const struct
    {
        QString Name;
        bool Safe;
    } cases[] = {
        {QStringLiteral("KXQRestService.exe"), true},
        {QStringLiteral("sub/dir/file"), true},
        {QStringLiteral("./file"), true},
        {QStringLiteral("..file"), true},
        {QStringLiteral("dir/"), false},
        {QStringLiteral("dir\\"), false},
        {QStringLiteral("."), false},
        {QStringLiteral("./"), false},
        {QStringLiteral("sub/."), false},
        {QStringLiteral("../file"), false},
        {QStringLiteral("a/../../file"), false},
        {QStringLiteral("a\\..\\..\\file"), false},
        {QStringLiteral("/etc/file"), false},
        {QStringLiteral("\\file"), false},
        {QStringLiteral("C:/file"), false},
        {QStringLiteral("sub/.."), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZipFile::IsSafeEntryName(c.Name), c.Safe) << qPrintable(c.Name);
}

TEST_F(ZipFileTest, UnpacksEntriesIntoTheirPaths)
{
    // Text packs well, but far less than 200 to 1.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i * 7919) + ' ';
    // Covers both packing methods, a leading "./", folders that must be created on the way, and an
    // entry without content, which must still become a file.
    WriteArchive({Deflated("KXQRestService.exe", text), Stored("./sub/dir/readme.txt", "hello"),
                  Stored("empty", {})});

    TZipFile::ExtractZipFile(Archive(), Target());

    EXPECT_EQ(Written(),
              (QStringList{QStringLiteral("work"), QStringLiteral("work/KXQRestService.exe"),
                           QStringLiteral("work/empty"), QStringLiteral("work/sub")}));
    QFile service(Target() + QStringLiteral("/KXQRestService.exe"));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    EXPECT_EQ(service.readAll(), text);
    QFile readme(Target() + QStringLiteral("/sub/dir/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_EQ(readme.readAll(), "hello");
}

TEST_F(ZipFileTest, RefusedArchivesWriteNothing)
{
    // Stands first in each case: an extractor that wrote entries while still checking later ones
    // would leave this file behind.
    const TRawEntry good = Stored("KXQRestService.exe", "program");
    // One byte past the limit, 268435457. With the 2 MiB of packed data used below the ratio is
    // only about 128 to 1, so the size limit is what refuses it and not the limit of 200.
    const quint32 overLimit = quint32(TZipFile::kMaxEntrySize + 1);
    const struct
    {
        const char *What;
        QList<TRawEntry> Entries;
        // The name as the archive spells it, before any clean-up: the duplicate is reported as
        // "./KXQRestService.exe", though it clashes with the plain name.
        QString Entry;
        QString Reason;
    } cases[] = {
        {"empty name", {good, Stored("", "x")}, QString(), QStringLiteral("names no file")},
        {"dot", {good, Stored(".", "x")}, QStringLiteral("."), QStringLiteral("names no file")},
        {"folder only",
         {good, Stored("dir/", {})},
         QStringLiteral("dir/"),
         QStringLiteral("names no file")},
        {"parent folder",
         {good, Stored("../x", "x")},
         QStringLiteral("../x"),
         QStringLiteral("leaves the folder")},
        {"absolute",
         {good, Stored("/tmp/x", "x")},
         QStringLiteral("/tmp/x"),
         QStringLiteral("leaves the folder")},
        // 1 GiB from 1 MiB: the archive that once took 2 GiB of memory and 1 GiB of disk.
        {"1 GiB entry",
         {good, Declaring("big.exe", 1u << 30, 1 << 20)},
         QStringLiteral("big.exe"),
         QStringLiteral("unpacks to 1073741824 bytes")},
        {"above the size limit",
         {good, Declaring("big.exe", overLimit, 2 << 20)},
         QStringLiteral("big.exe"),
         QStringLiteral("more than the limit of 268435456")},
        {"packing ratio",
         {good, Declaring("dense", 201 * 100, 100)},
         QStringLiteral("dense"),
         QStringLiteral("unpacks 20100 bytes from 100, more than 200 times as many")},
        {"twice",
         {good, Stored("./KXQRestService.exe", "again")},
         QStringLiteral("./KXQRestService.exe"),
         QStringLiteral("appears twice")},
        {"below a file",
         {good, Stored("KXQRestService.exe/x", "x")},
         QStringLiteral("KXQRestService.exe/x"),
         QStringLiteral("lies below the file entry \"KXQRestService.exe\"")},
    };
    for (const auto &c : cases) {
        WriteArchive(c.Entries);
        ExpectRefused(c.What, c.Entry, c.Reason);
        // Also keeps the cases independent, since the next one starts from the same empty target.
        EXPECT_EQ(Written(), QStringList{QStringLiteral("work")}) << c.What;
    }
}

TEST_F(ZipFileTest, MoreThanTenThousandEntriesAreRefused)
{
    QList<TRawEntry> entries;
    // The "<=" makes one entry more than the limit, named "0" to "10000", so no duplicate name can
    // cause the refusal.
    for (int i = 0; i <= TZipFile::kMaxEntries; ++i)
        entries << Stored(QByteArray::number(i), {});
    WriteArchive(entries);
    try {
        TZipFile::ExtractZipFile(Archive(), Target());
        ADD_FAILURE() << "not refused";
    } catch (const EZipException &error) {
        // This refusal concerns no single entry, so ExpectRefused does not fit and the whole
        // message is compared.
        EXPECT_EQ(error.Message(), QStringLiteral("The archive \"%1\" holds 10001 entries, more "
                                                  "than the limit of 10000")
                                       .arg(Archive()));
    }
    EXPECT_EQ(Written(), QStringList{QStringLiteral("work")});
}

TEST_F(ZipFileTest, AnEntryThatUnpacksToMoreThanItDeclaresIsStopped)
{
    // 16 MiB of zeros packed into a few KiB, declared as 1,000 bytes: the ratio looks harmless,
    // so only the unpacking itself can stop it.
    const QByteArray zeros(16 << 20, '\0');
    TRawEntry liar = Deflated("KXQRestService.exe", zeros);
    // Only the size is falsified; the checksum and the packed stream stay genuine, so the unpacked
    // length is the one thing wrong.
    liar.Size = 1000;
    // The declared values pass the checks made up front, so "first" is already unpacked when the
    // second entry fails. Unlike an archive refused by its headers, this one leaves a file behind.
    WriteArchive({Stored("first", "first"), liar});

    ExpectRefused("liar", QStringLiteral("KXQRestService.exe"),
                  QStringLiteral("unpacks to more than the 1000 bytes it declares"));
    // The file before it is whole; the liar left neither a file nor a temporary one.
    EXPECT_EQ(Written(), (QStringList{QStringLiteral("work"), QStringLiteral("work/first")}));
}

TEST_F(ZipFileTest, ThingsInTheWayOnDiskAreNeverWrittenThrough)
{
    const QString outside = FDir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile victim(outside + QStringLiteral("/victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    // Closed so that the text is on disk before the extractions and the same object can be
    // reopened for reading at the end.
    victim.close();
    // The first argument is what the link points to, the second where it is made: the target
    // folder gets a way out to the folder beside it.
    ASSERT_TRUE(QFile::link(outside, Target() + QStringLiteral("/linkdir")));
    ASSERT_TRUE(QFile::link(victim.fileName(), Target() + QStringLiteral("/linkfile")));
    ASSERT_TRUE(QDir().mkpath(Target() + QStringLiteral("/folder")));

    const struct
    {
        const char *What;
        QByteArray Entry;
    } cases[] = {
        {"link to a folder", "linkdir/victim"},
        {"link to a file", "linkfile"},
        {"folder where the file goes", "folder"},
    };
    for (const auto &c : cases) {
        // The harmless entry comes first again. Its absence afterwards shows that the disk is
        // checked for all entries before the first is written.
        WriteArchive({Stored("KXQRestService.exe", "program"), Stored(c.Entry, "overwritten")});
        ExpectRefused(c.What, QString::fromUtf8(c.Entry),
                      QStringLiteral("would be written through"));
        EXPECT_FALSE(QFile::exists(Target() + QStringLiteral("/KXQRestService.exe"))) << c.What;
    }
    // One reading after the loop covers both links, since "linkdir/victim" and "linkfile" lead to
    // this same file and a changed text would stay changed.
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "untouched");
}

TEST_F(ZipFileTest, ADamagedArchiveIsAnError)
{
    QFile file(Archive());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts like a local header, but no central directory or end record follows.
    file.write("PK\x03\x04 not really an archive");
    file.close();
    // Only the type is checked: the damage must surface as the reader's own exception, the one
    // callers catch for refused archives as well.
    EXPECT_THROW(TZipFile::ExtractZipFile(Archive(), Target()), EZipException);
}
