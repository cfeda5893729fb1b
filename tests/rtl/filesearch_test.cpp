/*
 * Checks wildcard matching and the folder listings built on names: files, folders, and files with
 * a given prefix, all without regard to letter case.
 */
#include "platform/rtl/FileSearch.h"
#include "platform/rtl/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileSearch, MasksIgnoreLetterCase)
{
    struct Case
    {
        const char *name;
        const char *mask;
        bool matches;
    };
    // "*.*" also matches names without a dot, so "readme" fits both "*.*" and "read*.*". "?" needs
    // exactly one character: "ab" does not match it.
    const Case cases[] = {
        {"a.fds", "*.FDS", true},       {"A.FDS", "*.fds", true},   {"a.fdsx", "*.fds", false},
        {"form.fds", "F?RM.*", true},   {"readme", "*.*", true},    {"x.tar.gz", "*.*", true},
        {"readme", "read*.*", true},    {"readme", "*.txt", false}, {"", "*", true},
        {"abc", "a*b*c*", true},        {"abc", "a*d", false},      {"aXbXc", "a*b?c", true},
        {"ţară.txt", "ŢARĂ.TXT", true}, {"ab", "?", false},         {"a*b", "a*b", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(FileSearch, ListsFilesFoldersAndPrefixes)
{
    QTemporaryDir dir;
    for (const char *name : {"b.fds", "A.FDS", "c.FDSX", "Msg_RO.txt", "msg_en.TXT", "noext"})
        AtomicWriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sub.fds")));

    // The folder "Sub.fds" fits the mask but must appear only in the folder listing.
    EXPECT_EQ(FindFiles(dir.path(), QStringLiteral("*.FDS")), QStringList({"A.FDS", "b.fds"}));
    EXPECT_EQ(FindFolders(dir.path(), QStringLiteral("*.fds")), QStringList({"Sub.fds"}));
    EXPECT_EQ(FindFiles(dir.path(), QStringLiteral("*.*")).size(), 6);
    // Sorting ignores case too: "msg_en" precedes "Msg_RO", though a capital M would come first by
    // character code.
    EXPECT_EQ(FindFilesWithPrefix(dir.path(), QStringLiteral("MSG_")),
              QStringList({"msg_en.TXT", "Msg_RO.txt"}));
    EXPECT_TRUE(FindFilesWithPrefix(dir.path(), QStringLiteral("*")).isEmpty())
        << "a prefix is taken literally";
    EXPECT_TRUE(FindFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("*")).isEmpty());
}
