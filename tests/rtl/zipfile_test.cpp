// The zip reader's guard against entries that would be written outside the target folder, and
// its error for an archive it cannot read.

#include "platform/rtl/ZipFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ZipFileTest, EntryNamesThatLeaveTheFolder)
{
    const struct
    {
        QString Name;
        bool Safe;
    } cases[] = {
        {QStringLiteral("KXQRestService.exe"), true},
        {QStringLiteral("sub/dir/file"), true},
        {QStringLiteral("./file"), true},
        {QStringLiteral("dir/"), true},
        {QStringLiteral("..file"), true},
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

TEST(ZipFileTest, ADamagedArchiveIsAnError)
{
    QTemporaryDir dir;
    const QString archive = dir.path() + QStringLiteral("/broken.zip");
    WriteFile(archive, "PK\x03\x04 not really an archive");
    EXPECT_THROW(TZipFile::ExtractZipFile(archive, dir.path()), EZipException);
}
