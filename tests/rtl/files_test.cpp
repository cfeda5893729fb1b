#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class FilesTest : public ::testing::Test
{
protected:
    void TearDown() override { SetAtomicWriteFaultHook(nullptr); }

    QString Path(const QString &relative) const { return FDir.filePath(relative); }
    QStringList Entries() const
    {
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir FDir;
};

TEST(Files, PathParts)
{
    struct Case
    {
        const char *input;
        const char *path;
        const char *name;
        const char *ext;
        const char *withIni;
    };
    const Case cases[] = {
        {"/opt/kx/Monitor.exe", "/opt/kx/", "Monitor.exe", ".exe", "/opt/kx/Monitor.ini"},
        {"/opt/kx/Monitor", "/opt/kx/", "Monitor", "", "/opt/kx/Monitor.ini"},
        {"/opt/k.x/Monitor", "/opt/k.x/", "Monitor", "", "/opt/k.x/Monitor.ini"},
        {"a.tar.gz", "", "a.tar.gz", ".gz", "a.tar.ini"},
        {"/opt/kx/", "/opt/kx/", "", "", "/opt/kx/.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromLatin1(c.input);
        EXPECT_EQ(ExtractFilePath(input), QString::fromLatin1(c.path));
        EXPECT_EQ(ExtractFileName(input), QString::fromLatin1(c.name));
        EXPECT_EQ(ExtractFileExt(input), QString::fromLatin1(c.ext));
        EXPECT_EQ(ChangeFileExt(input, QStringLiteral(".ini")), QString::fromLatin1(c.withIni));
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Files, ExePathIsTheRunningTestProgram)
{
    EXPECT_TRUE(FileExists(ExePath()));
    EXPECT_EQ(ExtractFileName(ExePath()), QStringLiteral("rtl_tests"));
    EXPECT_EQ(ExeFolder(), ExtractFilePath(ExePath()));
    EXPECT_TRUE(ExeFolder().endsWith(u'/'));
}

TEST_F(FilesTest, FoldersAreMadeAndDeletedAsTrees)
{
    const QString deep = Path(QStringLiteral("a/b/c"));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(ForceDirectories(deep)); // already there
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    WriteTextFile(deep + QStringLiteral("/f.txt"), QStringLiteral("x"));
    EXPECT_TRUE(FileExists(deep + QStringLiteral("/f.txt")));
    EXPECT_FALSE(DeleteFile(deep)); // a folder is not a file
    EXPECT_TRUE(DeleteDirectoryTree(Path(QStringLiteral("a"))));
    EXPECT_FALSE(DirectoryExists(Path(QStringLiteral("a"))));
    EXPECT_FALSE(ForceDirectories(QString()));
    EXPECT_FALSE(DeleteFile(Path(QStringLiteral("missing"))));
}

TEST_F(FilesTest, TextFilesAreUtf8AndDropTheByteOrderMark)
{
    const QString name = Path(QStringLiteral("t.txt"));
    const QString text = QStringLiteral("Lipseste fişierul\r\nă\n");
    WriteTextFile(name, text);
    EXPECT_EQ(ReadTextFile(name), text);
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), text.toUtf8()); // no mark written
    raw.close();
    AtomicWriteFile(name, QByteArray("\xEF\xBB\xBFok"));
    EXPECT_EQ(ReadTextFile(name), QStringLiteral("ok"));
    try {
        ReadTextFile(Path(QStringLiteral("missing.txt")));
        ADD_FAILURE() << "no exception";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.txt")));
    }
}

TEST_F(FilesTest, AtomicWriteInterruptedBeforeTheRenameKeepsTheOldFile)
{
    const QString name = Path(QStringLiteral("settings.ini"));
    AtomicWriteFile(name, "old contents");
    QString tempSeen;
    SetAtomicWriteFaultHook([&tempSeen](const QString &temp) {
        tempSeen = temp;
        // The new contents are complete in the temporary file at this point.
        QFile t(temp);
        EXPECT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_EQ(t.readAll(), QByteArray("new contents"));
        throw EFileError(QStringLiteral("disk gone"));
    });
    EXPECT_THROW(AtomicWriteFile(name, "new contents"), EFileError);
    EXPECT_EQ(ExtractFilePath(tempSeen), ExtractFilePath(name)); // same folder, same file system
    EXPECT_EQ(ReadTextFile(name), QStringLiteral("old contents"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("settings.ini")}); // temporary file removed
}

TEST_F(FilesTest, AtomicWriteFailuresNameTheFileAndLoseNothing)
{
    const QString folder = Path(QStringLiteral("target-is-folder"));
    ASSERT_TRUE(ForceDirectories(folder + QStringLiteral("/inside")));
    try {
        AtomicWriteFile(folder, "x");
        ADD_FAILURE() << "no exception";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(folder)) << e.what();
        EXPECT_NE(e.ErrorCode, 0);
    }
    EXPECT_TRUE(DirectoryExists(folder + QStringLiteral("/inside")));
    EXPECT_THROW(AtomicWriteFile(Path(QStringLiteral("no/such/folder/f")), "x"), EFileError);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target-is-folder")});
}

TEST_F(FilesTest, ReplacingKeepsModeAndLinks)
{
    const QString name = Path(QStringLiteral("run.sh"));
    AtomicWriteFile(name, "v1");
    ASSERT_TRUE(
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    AtomicWriteFile(name, "v2");
    EXPECT_TRUE(QFileInfo(name).permissions() & QFile::ExeOwner);

    const QString link = Path(QStringLiteral("link.sh"));
    ASSERT_TRUE(QFile::link(name, link));
    AtomicWriteFile(link, "v3");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadTextFile(name), QStringLiteral("v3"));
}

TEST_F(FilesTest, CopyReplacesAndKeepsPermissions)
{
    const QString source = Path(QStringLiteral("KXQRestService.exe"));
    const QString target = Path(QStringLiteral("copy.exe"));
    AtomicWriteFile(source, "new build");
    ASSERT_TRUE(
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    AtomicWriteFile(target, "old build");
    EXPECT_FALSE(CopyFile(source, target, true));
    EXPECT_EQ(ReadTextFile(target), QStringLiteral("old build"));
    EXPECT_TRUE(CopyFile(source, target));
    EXPECT_EQ(ReadTextFile(target), QStringLiteral("new build"));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ExeOwner);
    EXPECT_FALSE(CopyFile(Path(QStringLiteral("missing")), target));
    EXPECT_EQ(ReadTextFile(target), QStringLiteral("new build"));
}

TEST_F(FilesTest, ResolvePathFindsNamesThatDifferOnlyInCase)
{
    ASSERT_TRUE(ForceDirectories(Path(QStringLiteral("MultiLang/ro"))));
    AtomicWriteFile(Path(QStringLiteral("MultiLang/ro/Texte.FDS")), "x");
    const QString base = FDir.path();
    struct Case
    {
        const char *windowsPath;
        QString expected;
    };
    const Case cases[] = {
        {"Multilang\\RO\\texte.fds", Path(QStringLiteral("MultiLang/ro/Texte.FDS"))},
        {"MultiLang/ro/Texte.FDS", Path(QStringLiteral("MultiLang/ro/Texte.FDS"))},
        {".\\MULTILANG\\RO\\", Path(QStringLiteral("MultiLang/ro/"))},
        {"Multilang\\EN\\texte.fds", Path(QStringLiteral("MultiLang/EN/texte.fds"))},
        {"multilang\\ro\\new.fds", Path(QStringLiteral("MultiLang/ro/new.fds"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowsPath);
        EXPECT_EQ(ResolvePath(base, QString::fromLatin1(c.windowsPath)), c.expected);
    }
    EXPECT_EQ(ResolvePath(QStringLiteral("/ignored"), base + QStringLiteral("\\MULTILANG")),
              Path(QStringLiteral("MultiLang")));
}

} // namespace
