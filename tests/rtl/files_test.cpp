/*
 * Checks the path, folder and file helpers against real files in a temporary folder. Much of it
 * concerns AtomicWriteFile, which fills a temporary file beside the target and then renames it
 * over the target. A fault hook called between those two steps lets tests interrupt a save or
 * start another inside it, and a separate writer program is killed in the middle of saves. What
 * must hold throughout is that the target has either its old or its new contents, and that
 * abandoned temporary files do not pile up.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own empty folder,
// which QTemporaryDir removes afterwards.
class FilesTest : public ::testing::Test
{
protected:
    // The hooks capture locals of the test by reference. TearDown() also runs after a failed
    // ASSERT, so no later write can call a hook whose locals are gone.
    void TearDown() override { SetAtomicWriteFaultHook(nullptr); }

    QString Path(const QString &relative) const { return FDir.filePath(relative); }
    QStringList Entries() const
    {
        // Hidden is needed because the temporary files start with a dot; without it a forgotten
        // one would go unnoticed.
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
    // Only a dot in the last part of the path starts an extension, so "/opt/k.x/Monitor" has none
    // and gets ".ini" appended. Of several dots the last one counts: "a.tar.gz" gives ".gz" and
    // becomes "a.tar.ini".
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
    // The root keeps its slash, since removing it would leave an empty path.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Files, ExePathIsTheRunningTestProgram)
{
    EXPECT_TRUE(FileExists(ExePath()));
    // The name of the test program is fixed here, so renaming the build target breaks this check.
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
    // An empty path counts as a failure, not as a folder that already exists.
    EXPECT_FALSE(ForceDirectories(QString()));
    EXPECT_FALSE(DeleteFile(Path(QStringLiteral("missing"))));
}

TEST_F(FilesTest, TextFilesAreUtf8AndDropTheByteOrderMark)
{
    const QString name = Path(QStringLiteral("t.txt"));
    // The text mixes both kinds of line end, which must come back unchanged.
    const QString text = QStringLiteral("Lipseste fişierul\r\nă\n");
    WriteTextFile(name, text);
    EXPECT_EQ(ReadTextFile(name), text);
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), text.toUtf8()); // no mark written
    raw.close();
    // AtomicWriteFile stores the bytes as given, so this file really begins with the UTF-8 mark.
    // The hex escape ends at "o" only because that is no hex digit; text starting with a to f
    // would be swallowed by it.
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
    // Throwing from the hook stands for a failure after the temporary file is complete but before
    // the rename.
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
        // A file cannot be renamed over a folder, so this save fails at its last step and must
        // leave the folder and its contents alone.
        AtomicWriteFile(folder, "x");
        ADD_FAILURE() << "no exception";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(folder)) << e.what();
        EXPECT_NE(e.ErrorCode, 0);
    }
    EXPECT_TRUE(DirectoryExists(folder + QStringLiteral("/inside")));
    EXPECT_THROW(AtomicWriteFile(Path(QStringLiteral("no/such/folder/f")), "x"), EFileError);
    // Neither failed save may leave a temporary file behind.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target-is-folder")});
}

TEST_F(FilesTest, ReplacingKeepsModeAndLinks)
{
    const QString name = Path(QStringLiteral("run.sh"));
    AtomicWriteFile(name, "v1");
    ASSERT_TRUE(
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A rename puts a new file in place of the old one, so the execute bit survives only if it is
    // carried over to the temporary file.
    AtomicWriteFile(name, "v2");
    EXPECT_TRUE(QFileInfo(name).permissions() & QFile::ExeOwner);

    const QString link = Path(QStringLiteral("link.sh"));
    ASSERT_TRUE(QFile::link(name, link));
    // The save must go to the file the link points to. Renaming over the link itself would turn it
    // into a plain file and leave run.sh at "v2".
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
    // With true as the third argument an existing target makes the copy fail and stays as it was;
    // without it the target is replaced.
    EXPECT_FALSE(CopyFile(source, target, true));
    EXPECT_EQ(ReadTextFile(target), QStringLiteral("old build"));
    EXPECT_TRUE(CopyFile(source, target));
    EXPECT_EQ(ReadTextFile(target), QStringLiteral("new build"));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ExeOwner);
    // A missing source must be noticed before the target is touched.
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
    // Each part of the path is matched by itself against what is on disk, so "RO" becomes "ro". A
    // part with no match keeps its spelling: "Multilang\\EN\\texte.fds" gives
    // "MultiLang/EN/texte.fds". A leading ".\\" is dropped and a trailing separator is kept.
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
    // The second path is already absolute, so the base must play no part in the result.
    EXPECT_EQ(ResolvePath(QStringLiteral("/ignored"), base + QStringLiteral("\\MULTILANG")),
              Path(QStringLiteral("MultiLang")));
}

} // namespace

namespace {

// The id of a process that has ended and been reaped.
qint64 EndedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

// Polls without a fixed wait until the condition holds or the limit passes.
bool WaitFor(const std::function<bool()> &condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The limit is looked at only after the condition has failed, so a condition that already
        // holds returns at once.
        if (timer.elapsed() > limitMs)
            return false;
        // The pause is short because the temporary file looked for may exist only briefly, and
        // longer pauses could miss it.
        QThread::usleep(200);
    }
    return true;
}

} // namespace

TEST_F(FilesTest, AtomicWriteRemovesOnlyTheLeftoversOfWritersThatAreGone)
{
    const QString name = Path(QStringLiteral("list.fds"));
    const QString dead = QStringLiteral(".list.fds.tmp-%1-aaaaaa").arg(EndedProcessId());
    // This carries the id of the running test, but no write is using it, so it must go. The
    // process id alone therefore does not decide whether a file is in use.
    const QString ownButIdle = QStringLiteral(".list.fds.tmp-%1-bbbbbb").arg(getpid());
    const QString live = QStringLiteral(".list.fds.tmp-1-cccccc"); // process 1 always runs
    const QString otherTarget = QStringLiteral(".other.fds.tmp-%1-dddddd").arg(EndedProcessId());
    // Without a process id nothing tells whether the writer is gone, so the file must stay.
    const QString unnamed = QStringLiteral(".list.fds.tmp-eeeeee");
    for (const QString &leftover : {dead, ownButIdle, live, otherTarget, unnamed}) {
        QFile file(Path(leftover));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A write of the same target from inside a running one must leave the running one's file.
    bool nested = false;
    QString outerTemp;
    // The inner write calls this hook again; the flag makes that second call return at once
    // instead of nesting without end.
    SetAtomicWriteFaultHook([&](const QString &temp) {
        if (nested)
            return;
        nested = true;
        outerTemp = temp;
        // At this moment the outer temporary file is complete but not yet renamed. The inner write
        // cleans up leftovers of the same target and process, and has to spare this one.
        AtomicWriteFile(name, "inner");
        EXPECT_TRUE(QFile::exists(temp)) << "a live writer's file was removed";
    });
    AtomicWriteFile(name, "outer");
    EXPECT_TRUE(
        ExtractFileName(outerTemp).startsWith(QStringLiteral(".list.fds.tmp-%1-").arg(getpid())))
        << qPrintable(outerTemp);
    // The outer rename comes after the inner one, so its contents are what remains.
    EXPECT_EQ(ReadTextFile(name), QStringLiteral("outer"));
    QStringList expected = {QStringLiteral("list.fds"), live, otherTarget, unnamed};
    // entryList() returns sorted names, so the expected list has to be sorted before the two are
    // compared.
    expected.sort();
    EXPECT_EQ(Entries(), expected);
}

TEST_F(FilesTest, WritersKilledDuringSavesLeaveAtMostOneTemporaryFile)
{
    const QString name = Path(QStringLiteral("big.fds"));
    constexpr int kSize = 256 * 1024;
    // The writer is a separate program found through KX_BIN_DIR; if that is unset, the start below
    // fails and the test stops there.
    const QString writer =
        qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kx_test_atomic_writer");
    const auto leftovers = [this] {
        return QDir(FDir.path())
            .entryList({QStringLiteral(".big.fds.tmp-*")}, QDir::Files | QDir::Hidden);
    };
    // Each writer removes the files of the writers before it as its first save starts, so every
    // round checks that on its own; the rounds vary where in a save the kill lands.
    for (int kill = 0; kill < 40; ++kill) {
        QProcess process;
        process.start(writer, {name, QString::number(kSize)});
        // The process id is valid only once the process has started, and the name prefix below is
        // built from it.
        ASSERT_TRUE(process.waitForStarted());
        const QString own = QStringLiteral(".big.fds.tmp-%1-").arg(process.processId());
        // Killed while its temporary file exists, that is, in the middle of a save.
        ASSERT_TRUE(WaitFor([&] {
            const QStringList now = leftovers();
            return std::any_of(now.begin(), now.end(),
                               [&](const QString &n) { return n.startsWith(own); });
        }));
        process.kill();
        process.waitForFinished();
        // The one file allowed is that of the writer just killed; two would mean that it had not
        // removed its predecessor's.
        ASSERT_LE(leftovers().size(), 1)
            << "after kill " << kill << ": " << qPrintable(leftovers().join(u' '));
        // The target may still be missing if the first writers were killed before any save was
        // finished.
        if (QFile::exists(name)) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ASSERT_EQ(bytes.size(), kSize) << "a torn file after kill " << kill;
            // A complete save holds one byte value throughout, so the first byte must occur kSize
            // times. Bytes from two different saves in one file would lower the count.
            ASSERT_EQ(bytes.count(bytes.front()), kSize) << "a torn file after kill " << kill;
        }
    }
}

TEST_F(FilesTest, MoveAsideNeverReplacesAnEarlierCopy)
{
    const QString name = Path(QStringLiteral("Monitor.ini"));
    for (int round = 0; round < 3; ++round) {
        // A folder where the file should be is what root cannot read.
        ASSERT_TRUE(QDir().mkdir(name));
        // The marker names the round, so the check below can tell that each copy kept its own
        // contents.
        QFile marker(name + QStringLiteral("/round%1").arg(round));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        QString error;
        const QString aside = MoveAside(name, QStringLiteral(".bad"), error);
        // The three rounds give "Monitor.ini.bad", "Monitor.ini.bad.1" and "Monitor.ini.bad.2": a
        // number is added only when the plain name is taken.
        EXPECT_EQ(aside, round == 0 ? name + QStringLiteral(".bad")
                                    : name + QStringLiteral(".bad.%1").arg(round));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(QFile::exists(aside + QStringLiteral("/round%1").arg(round)));
        EXPECT_FALSE(QFileInfo::exists(name));
    }
    QString error;
    // Failure is told by an empty result together with a filled error text, not by an exception.
    EXPECT_TRUE(MoveAside(Path(QStringLiteral("none")), QStringLiteral(".bad"), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
