/*
 * Exercises the settings store behind TKvxPersistenceConfig, which hands out a writer and a reader
 * for the current path. Entries go in through the writer, reach disk on Flush, and are checked
 * either through a fresh reader or by loading the file straight into a TMemTable. The
 * configuration is static, so the fixture clears it around each test. A writer or reader works on
 * the path set before it was fetched, which is why the tests are careful about the order of
 * setting, flushing and releasing.
 */
#include "framework/forms/KvxPersistent.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxHolderForm.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "tests/framework/StartupModules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KvxPersistentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TKvxPersistenceConfig::Finalize();
    }
    void TearDown() override { TKvxPersistenceConfig::Finalize(); }

    QString File(const char *name = "Form1") const { return Dir.filePath(QLatin1String(name)); }

    // One save as the callers do it.
    static void Save(const QString &path, const std::vector<std::array<QString, 3>> &triples)
    {
        // Flush must come before the release, because a writer dropped without it loses its rows.
        // The path stays set afterwards, so a test can ask for a reader straight after Save.
        TKvxPersistenceConfig::SetPersistencePath(path);
        IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
        for (const auto &[key, prop, value] : triples)
            writer->WriteProperty(key, prop, value);
        writer->Flush();
        TKvxPersistenceConfig::ReleaseWriter();
    }

    static QString Read(const QString &path, const QString &key, const QString &prop)
    {
        TKvxPersistenceConfig::SetPersistencePath(path);
        // A value no test stores, so a reader that left its output argument untouched would not
        // pass for one that read an empty string.
        QString value = QStringLiteral("stale");
        TKvxPersistenceConfig::GetReader()->ReadProperty(key, prop, value);
        TKvxPersistenceConfig::ReleaseReader();
        return value;
    }

    static int RowsIn(const QString &fileName)
    {
        TMemTable table(nullptr);
        table.LoadFromFile(fileName);
        return table.RecordCount();
    }

    static void WriteBytes(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir Dir;
};

TEST_F(KvxPersistentTest, WritesAndReadsBack)
{
    // 300 characters overrun both the 50 of the Property field and the 250 of the Value field,
    // while key200 fills the Key field exactly, so a letter appended to it is cut off.
    const QString long300 = QString(300, u'x');
    const QString key200 = QString(200, u'k');
    struct Case
    {
        const char *name;
        std::vector<std::array<QString, 3>> writes;
        QString key, prop, expected;
        int rows;
    } cases[] = {
        {"empty value after letter-case twin deletes",
         {{"a", "b", "1"}, {"A", "B", ""}},
         "a",
         "b",
         "",
         0},
        {"letter case of key and property ignored",
         {{"Form@Grid", "Width", "120"}},
         "FORM@grid",
         "wIDTH",
         "120",
         1},
        {"second write replaces", {{"k", "p", "1"}, {"K", "P", "2"}}, "k", "p", "2", 1},
        {"empty value not stored", {{"k", "p", ""}}, "k", "p", "", 0},
        {"value cut to 250", {{"k", "p", long300}}, "k", "p", long300.left(250), 1},
        {"long key found again", {{key200 + "a", "p", "1"}}, key200 + "a", "p", "1", 1},
        {"keys alike in their first 200 characters meet",
         {{key200 + "a", "p", "1"}, {key200 + "b", "p", "2"}},
         key200,
         "p",
         "2",
         1},
        {"long property found again", {{"k", long300, "1"}}, "k", long300, "1", 1},
        {"only a to z are upper-cased",
         {{QStringLiteral("\u00e9"), "p", "1"}},
         QStringLiteral("\u00c9"),
         "p",
         "",
         1},
        {"non-ASCII key found as written",
         {{QStringLiteral("\u00e9t\u00e9"), "p", "1"}},
         QStringLiteral("\u00e9T\u00e9"),
         "P",
         "1",
         1},
        {"value kept as given", {{"k", "p", " Mixed Case "}}, "k", "p", " Mixed Case ", 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Dir.filePath(QStringLiteral("case%1").arg(++n));
        Save(path, c.writes);
        EXPECT_EQ(Read(path, c.key, c.prop), c.expected);
        EXPECT_EQ(RowsIn(path), c.rows);
    }
}

TEST_F(KvxPersistentTest, StoresKeysUpperCasedInTheirFields)
{
    Save(File(), {{"form@x", "width", "5"}});
    TMemTable table(nullptr);
    table.LoadFromFile(File());
    ASSERT_EQ(table.FieldCount(), 3);
    EXPECT_EQ(table.FieldDefs()[0].Size, 200);
    EXPECT_EQ(table.FieldDefs()[1].Size, 50);
    EXPECT_EQ(table.FieldDefs()[2].Size, 250);
    EXPECT_EQ(table.ChangeCount(), 0);
    table.First();
    EXPECT_EQ(table.FieldByName("Key")->AsString(), "FORM@X");
    EXPECT_EQ(table.FieldByName("Property")->AsString(), "WIDTH");
}

TEST_F(KvxPersistentTest, AddsToAnExistingFile)
{
    Save(File(), {{"a", "p", "1"}, {"b", "p", "2"}});
    Save(File(), {{"a", "p", ""}, {"c", "p", "3"}});
    EXPECT_EQ(Read(File(), "a", "p"), "");
    EXPECT_EQ(Read(File(), "b", "p"), "2");
    EXPECT_EQ(Read(File(), "c", "p"), "3");
    // The directory holds the settings file alone, so saving over it leaves no temporary or backup
    // file in the listing.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"Form1"});
}

TEST_F(KvxPersistentTest, WritesAnObjectsPropertyAsText)
{
    TComponent component(nullptr);
    component.SetName(QStringLiteral("Grid1"));
    component.SetTag(42);
    TKvxPersistenceConfig::SetPersistencePath(File());
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    // The object overload looks up the named property and stores it as text, so the integer 42
    // comes back as a string. The overload taking an integer adds no row, hence the count of 1
    // below.
    writer->WriteProperty("k", &component, "Tag");
    writer->WriteProperty("k", 7, "ignored");
    writer->Flush();
    TKvxPersistenceConfig::ReleaseWriter();
    EXPECT_EQ(Read(File(), "k", "tag"), "42");
    EXPECT_EQ(RowsIn(File()), 1);
}

TEST_F(KvxPersistentTest, MissingFileReadsEmptyAndDefaults)
{
    TKvxPersistenceConfig::SetPersistencePath(File("absent"));
    IKvxReader *reader = TKvxPersistenceConfig::GetReader();
    QString value = QStringLiteral("x");
    reader->ReadProperty("k", "p", value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(reader->ReadValue("k", 1, "default"), "default");
    EXPECT_FALSE(QFile::exists(File("absent")));
}

TEST_F(KvxPersistentTest, PathChangeReleasesTheWriterUnsaved)
{
    TKvxPersistenceConfig::SetPersistencePath(File());
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    writer->WriteProperty("k", "p", "unsaved");
    // Setting the path it already has changes nothing, so the same writer comes back with its
    // unsaved entry. A different path, as set next, drops it.
    TKvxPersistenceConfig::SetPersistencePath(File());
    EXPECT_EQ(TKvxPersistenceConfig::GetWriter(), writer);

    TKvxPersistenceConfig::SetPersistencePath(File("other"));
    TKvxPersistenceConfig::SetPersistencePath(File());
    // This writer is a new one with nothing written to it, so its Flush produces a table of 0
    // rows; had the first writer been saved on release, there would be 1.
    TKvxPersistenceConfig::GetWriter()->Flush();
    TKvxPersistenceConfig::ReleaseWriter();
    EXPECT_EQ(RowsIn(File()), 0);
}

TEST_F(KvxPersistentTest, OpenReaderDoesNotSeeLaterWrites)
{
    Save(File(), {{"k", "p", "1"}});
    // Save left the path set, so both objects work on the same file. The reader holds what it
    // loaded on opening, and the new value becomes visible once it is released and another is
    // fetched.
    IKvxReader *reader = TKvxPersistenceConfig::GetReader();
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    writer->WriteProperty("k", "p", "2");
    writer->Flush();
    QString value;
    reader->ReadProperty("k", "p", value);
    EXPECT_EQ(value, "1");
    TKvxPersistenceConfig::ReleaseReader();
    TKvxPersistenceConfig::GetReader()->ReadProperty("k", "p", value);
    EXPECT_EQ(value, "2");
}

TEST_F(KvxPersistentTest, EmptyPathKeepsNothing)
{
    // No path is set here, so the test relies on SetUp having cleared it. Writing and flushing
    // must still work without an exception, though the reader finds nothing of it.
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    writer->WriteProperty("k", "p", "1");
    writer->Flush();
    QString value = QStringLiteral("x");
    TKvxPersistenceConfig::GetReader()->ReadProperty("k", "p", value);
    EXPECT_EQ(value, "");
}

class TOtherWriter : public IKvxWriter
{
public:
    void WriteProperty(const QString &, int, const QString &) override {}
    void WriteProperty(const QString &, QObject *, const QString &) override {}
    void WriteProperty(const QString &, const QString &, const QString &) override {}
    void Flush() override {}
};

TEST_F(KvxPersistentTest, RefusesAWriterThatIsNoFileWriter)
{
    // The class is merely recorded at this point; the refusal comes from GetWriter, when an
    // instance is asked for.
    TKvxPersistenceConfig::SetWriterClass(&KvxWriterClassOf<TOtherWriter>);
    try {
        TKvxPersistenceConfig::GetWriter();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Unknown persistence class!");
    }
    TKvxPersistenceConfig::SetWriterClass(&KvxWriterClassOf<TKvxXMLControlWriter>);
    EXPECT_NE(TKvxPersistenceConfig::GetWriter(), nullptr);
}

// A damaged file and a valid table file of another shape are both unreadable settings files:
// deleted and read as empty; the writer then starts afresh.
TEST_F(KvxPersistentTest, UnreadableFilesAreDeletedAndReadAsEmpty)
{
    const auto damaged = [](const QString &fileName) {
        Save(fileName, {{"k", "p", "1"}});
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Exclusive or with a nonzero constant always changes the byte, and the length stays the
        // same, so the damage shows only in the content.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
        file.seek(0);
        file.write(bytes);
    };
    const auto foreign = [](const QString &fileName) {
        TMemTable table(nullptr);
        table.FieldDefs().Add("Key", ftString, 200);
        table.FieldDefs().Add("Property", ftString, 50);
        // Field names and the first two widths match a settings file; the integer Value field is
        // the difference that makes this table foreign.
        table.FieldDefs().Add("Value", ftInteger);
        table.CreateDataSet();
        table.AppendRecord({"K", "P", 1});
        table.SaveToFile(fileName);
    };
    const auto garbage = [](const QString &fileName) { WriteBytes(fileName, "not a table"); };
    const auto empty = [](const QString &fileName) { WriteBytes(fileName, {}); };
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"damaged", damaged}, {"foreign", foreign}, {"garbage", garbage}, {"empty", empty}};
    // Each kind of file is tried twice, first through the reader and then through the writer,
    // because either may be the first to open it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Dir.filePath(QLatin1String(c.name));
        c.make(path);
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(Read(path, "k", "p"), "");
        EXPECT_FALSE(QFile::exists(path));

        c.make(path);
        TKvxPersistenceConfig::SetPersistencePath(path);
        IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
        // The file goes when the writer is obtained, not at the first Flush.
        EXPECT_FALSE(QFile::exists(path));
        writer->WriteProperty("k2", "p", "2");
        writer->Flush();
        TKvxPersistenceConfig::ReleaseWriter();
        EXPECT_EQ(RowsIn(path), 1);
        EXPECT_EQ(Read(path, "k2", "p"), "2");
    }
}

TEST_F(KvxPersistentTest, OpeningAReaderFileStartsATimingOnTheConsole)
{
    QStringList lines;
    const QString path = File();
    Save(path, {{"k", "p", "1"}});

    // A console with its Debug box checked takes the timing lines; it keeps its layout beside
    // the test's files.
    ConfigFolder = Dir.path() + QStringLiteral("/");
    g_HolderDebug = true;
    StartModule(QStringLiteral("KvxHolder"));
    ShowMsgHolder();
    ASSERT_NE(g_MsgHolder, nullptr);
    // Keeps what follows the first arrow, so the comparisons below do not depend on what the
    // console puts in front of it.
    g_MsgHolder->OnTraceMessage = [&](QObject *, const QString &line) {
        lines << line.mid(line.indexOf(QStringLiteral("->")) + 2);
    };
    Save(path, {{"k", "p", "1"}});
    EXPECT_TRUE(lines.isEmpty()) << "the writer writes no timing line";

    TKvxPersistenceConfig::SetPersistencePath(path);
    QString value;
    TKvxPersistenceConfig::GetReader()->ReadProperty("k", "p", value);
    EXPECT_EQ(value, "1");
    TKvxPersistenceConfig::GetReader(); // the same reader: its file is not opened again
    EXPECT_EQ(lines, QStringList{" Reader: SetFilename " + path});
    // The new path releases the reader, so the next one opens its file and adds a second line,
    // even though Other does not exist.
    TKvxPersistenceConfig::SetPersistencePath(File("Other"));
    TKvxPersistenceConfig::GetReader();
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.last(), " Reader: SetFilename " + File("Other"));
    TKvxPersistenceConfig::ReleaseReader();

    // Without a console nothing is written and the reader works as before.
    g_MsgHolder->HideMsgHolder();
    g_HolderDebug = false;
    ConfigFolder.clear();
    EXPECT_EQ(Read(path, "k", "p"), "1");
    // The count stays at 2 although Read opened a file, since the hidden console takes no more
    // lines.
    EXPECT_EQ(lines.size(), 2);
    // Frees the closed console while the window system is still there.
    StopModule(QStringLiteral("KvxHolder"));
}

TEST_F(KvxPersistentTest, ModuleShutDownFreesWhatItHoldsAndStartsClean)
{
    KvxPersistentInit();
    TKvxPersistenceConfig::SetPersistencePath(File());
    TKvxPersistenceConfig::GetWriter()->WriteProperty("k", "p", "unsaved");
    KvxPersistentDone();
    EXPECT_TRUE(TKvxPersistenceConfig::GetPersistencePath().isEmpty());
    EXPECT_FALSE(QFile::exists(File())) << "nothing is saved at shut-down";
    KvxPersistentInit();
    // After shut-down the path is empty and has to be set again, which Read does; the entry that
    // was never flushed is gone.
    EXPECT_EQ(Read(File(), "k", "p"), "");
}

} // namespace
