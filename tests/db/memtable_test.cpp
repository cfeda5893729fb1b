/*
 * Exercises TMemTable from the outside: indexes, key searches, ranges, clones, the change log,
 * applying updates, copying, and the saved file format. The cursor tests start from five fixed
 * rows that SetUp posts, and compare what a walk over one column shows after a change of index,
 * filter or range. The file tests save into a temporary folder, sometimes alter the saved bytes,
 * and load into a second table, checking both the values and that a failed load keeps the earlier
 * rows. The fixtures build on one another, so the file and block-edge tests also get the five-row
 * table, and gtest makes a new fixture object per test.
 */
#include "tests/db/DbTestSupport.h"

#include "platform/db/MemTableStorage.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The rows are chosen for ordering: they are posted unsorted, "Alpha" and "alpha" differ only in
// case, and "gamma" has a null Port. Many expected lists below depend on exactly these values and
// this posting order, so changing a row here means reworking them.
class MemTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Table.SetName("mtInstances");
        DefineInstanceTable(Table);
        const struct
        {
            const char *folder;
            // A QVariant rather than an int, so that one row can carry a null.
            QVariant port;
        } rows[] = {{"beta", 3}, {"Alpha", 1}, {"gamma", QVariant()}, {"alpha", 2}, {"Delta", 5}};
        for (const auto &row : rows) {
            Table.Append();
            Table.FieldByName("Folder")->SetAsString(row.folder);
            Table.FieldByName("Port")->SetValue(row.port);
            Table.Post();
        }
    }
    TMemTable Table{nullptr};
};

// Runs one table through different orders and reads the whole column under each. Nulls come first
// when ascending and last when descending, unless ixNullsLast or ixNullsFirst says otherwise.
TEST_F(MemTableTest, IndexesOrderTheCursor)
{
    Table.AddIndex("ByPortNullsLast", "Port", ixNullsLast);
    Table.AddIndex("ByPortDesc", "Port", ixDescending);
    Table.AddIndex("ByPortDescNullsFirst", "Port", {ixDescending, ixNullsFirst});
    // The last argument names the fields compared without case. Folder ties then fall to Port,
    // which puts "Alpha" (1) before "alpha" (2).
    Table.AddIndex("ByFolderNoCase", "Folder;Port", {}, "", "Folder");
    const struct
    {
        const char *index;
        const char *fieldNames;
        const char *column;
        QStringList expected;
    } cases[] = {
        {"", "", "Folder", {"beta", "Alpha", "gamma", "alpha", "Delta"}},
        {"", "Port", "Port", {"<null>", "1", "2", "3", "5"}},
        {"ByPortNullsLast", "", "Port", {"1", "2", "3", "5", "<null>"}},
        {"ByPortDesc", "", "Port", {"5", "3", "2", "1", "<null>"}},
        {"ByPortDescNullsFirst", "", "Port", {"<null>", "5", "3", "2", "1"}},
        {"", "Folder", "Folder", {"Alpha", "Delta", "alpha", "beta", "gamma"}},
        {"", "Folder:N;Port:D", "Folder", {"alpha", "Alpha", "beta", "Delta", "gamma"}},
        {"ByFolderNoCase", "", "Folder", {"Alpha", "alpha", "beta", "Delta", "gamma"}},
    };
    // A case with field names ignores its index name. The first case has neither, so it selects
    // the empty index name and expects the posting order. The cases share one table, so they also
    // show that choosing by name and choosing by fields replace each other.
    for (const auto &c : cases) {
        if (*c.fieldNames)
            Table.SetIndexFieldNames(c.fieldNames);
        else
            Table.SetIndexName(c.index);
        EXPECT_EQ(Column(Table, c.column), c.expected) << c.index << c.fieldNames;
    }
    // A refused name must leave the earlier choice in force, here the index set by the last case.
    EXPECT_THROW(Table.SetIndexName("Nope"), EDatabaseError);
    EXPECT_EQ(Table.IndexName(), "ByFolderNoCase");
}

// The null Port sorts first, so "gamma" moves from third place to RecNo 1, which also shows that
// RecNo counts from 1. Posting 4 into it puts it between 3 and 5, and the cursor follows the row
// to RecNo 4.
TEST_F(MemTableTest, AnIndexKeepsTheCurrentRowAndReordersPostedRows)
{
    Table.Locate("Folder", "gamma");
    Table.SetIndexFieldNames("Port");
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "gamma");
    EXPECT_EQ(Table.RecNo(), 1);
    Table.Edit();
    Table.FieldByName("Port")->SetAsInteger(4);
    Table.Post();
    EXPECT_EQ(Table.RecNo(), 4);
    EXPECT_EQ(Column(Table, "Port"), QStringList({"1", "2", "3", "4", "5"}));
}

TEST_F(MemTableTest, UniqueIndexesRefuseDuplicateKeys)
{
    Table.AddIndex("Key", "Port", ixUnique);
    Table.SetIndexName("Key");
    Table.Append();
    Table.FieldByName("Port")->SetAsInteger(3);
    // Port 3 already belongs to "beta". The refused row stays in the edit buffer with the table
    // still in dsInsert, so the caller can correct it or, as here, must cancel it before moving
    // on.
    EXPECT_THROW(Table.Post(), EDatabaseError);
    EXPECT_EQ(Table.State(), dsInsert);
    Table.Cancel();
    Table.Locate("Port", 3);
    Table.Edit();
    Table.FieldByName("Stare")->SetAsString("ok");
    Table.Post(); // its own key is no duplicate
    EXPECT_EQ(Table.RecordCount(), 5);
}

// Sorted by Port the rows are null, 1, 2, 3, 5. That gap at 4 separates the exact search, which
// fails and leaves the cursor where it was, from the nearest one, which goes on to 5. A key beyond
// the last row ends on the last row.
TEST_F(MemTableTest, KeySearchesAndRanges)
{
    EXPECT_THROW(Table.FindKey({1}), EDatabaseError); // no index
    Table.SetIndexFieldNames("Port");
    EXPECT_TRUE(Table.FindKey({2}));
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "alpha");
    EXPECT_FALSE(Table.FindKey({4}));
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "alpha");
    Table.FindNearest({4});
    EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 5);
    Table.FindNearest({99});
    EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 5);

    // After SetKey, assigning to a field fills the search key instead of changing the current row.
    // GotoKey then looks that key up in the current index.
    Table.SetKey();
    Table.FieldByName("Port")->SetAsInteger(3);
    EXPECT_TRUE(Table.GotoKey());
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "beta");

    // Both ends of a range belong to it, so 2 to 3 shows two rows. An end need not exist as a key:
    // 3 to 10 below shows 3 and 5.
    Table.SetRange({2}, {3});
    EXPECT_EQ(Column(Table, "Port"), QStringList({"2", "3"}));
    Table.CancelRange();
    EXPECT_EQ(Table.RecordCount(), 5);
    Table.SetRangeStart();
    Table.FieldByName("Port")->SetAsInteger(3);
    Table.SetRangeEnd();
    Table.FieldByName("Port")->SetAsInteger(10);
    Table.ApplyRange();
    EXPECT_EQ(Column(Table, "Port"), QStringList({"3", "5"}));
    // A row posted outside the range leaves the cursor.
    Table.First();
    Table.Edit();
    Table.FieldByName("Port")->SetAsInteger(1);
    Table.Post();
    EXPECT_EQ(Column(Table, "Port"), QStringList({"5"}));
}

// Both cursors work on the same stored rows, while index, filter and position belong to the
// cursor. The source therefore still counts five rows at RecNo 2 while the clone shows three
// sorted ones; the filter "Port > 1" drops the null Port as well as 1.
TEST_F(MemTableTest, ClonesShareRowsButNotPositionOrSettings)
{
    TMemTable clone(nullptr);
    Table.SetRecNo(2);
    clone.CloneCursor(&Table, false, true);
    EXPECT_EQ(clone.FieldByName("Folder")->AsString(), "Alpha"); // starts where the source is
    clone.SetIndexFieldNames("Port");
    clone.SetFilter("Port > 1");
    clone.SetFiltered(true);
    EXPECT_EQ(Column(clone, "Port"), QStringList({"2", "3", "5"}));
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Table.RecordCount(), 5);

    TDataSource source(nullptr);
    source.SetDataSet(&Table);
    TRecordingLink link;
    link.SetDataSource(&source);
    // Attaching the link may already have logged something, so the log is emptied to leave only
    // what the clone's Post causes.
    link.Log.clear();
    ASSERT_TRUE(clone.Locate("Folder", "alpha", loCaseInsensitive)); // "Alpha" is filtered out
    EXPECT_EQ(clone.FieldByName("Port")->AsInteger(), 2);
    clone.Edit();
    clone.FieldByName("Stare")->SetAsString("Running");
    clone.Post();
    // The source stands on "Alpha" while the clone posts to "alpha", yet whatever is attached to
    // the source still hears of the change, exactly once.
    EXPECT_EQ(link.Log, QStringList({"record"}));
    Table.SetRecNo(4);
    EXPECT_EQ(Table.FieldByName("Stare")->AsString(), "Running");

    // Rows added or deleted through one cursor show in the other; positions stay on their rows.
    Table.SetRecNo(2);
    AppendInstance(clone, "new", 4);
    EXPECT_EQ(Table.RecordCount(), 6);
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "Alpha");
    // This is "beta", the row before the source's current one. Deleting it shifts the rows up, and
    // the source must stay on "Alpha" rather than keep its old number.
    clone.Locate("Port", 3);
    clone.Delete();
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "Alpha");
    EXPECT_EQ(Column(Table, "Folder"), QStringList({"Alpha", "gamma", "alpha", "Delta", "new"}));
}

// Makes one change of each kind: "beta" modified, "Alpha" deleted, "epsilon" inserted. That gives
// three log entries but still five visible rows, 5 - 1 + 1.
TEST_F(MemTableTest, ChangeLogRecordsAndCancels)
{
    Table.SetCachedUpdates(true);
    Table.First();
    Table.Edit();
    Table.FieldByName("Port")->SetAsInteger(30);
    Table.Post();
    EXPECT_EQ(Table.UpdateStatus(), usModified);
    // Position 3 in the row is Port. The old value 3 is kept beside the new 30 for as long as the
    // change is in the log.
    EXPECT_EQ(Table.OriginalValues()->at(3).toInt(), 3);
    Table.Next();
    Table.Delete();
    AppendInstance(Table, "epsilon", 6);
    EXPECT_EQ(Table.UpdateStatus(), usInserted);
    EXPECT_EQ(Table.ChangeCount(), 3);
    EXPECT_EQ(Table.RecordCount(), 5);
    // The log can't be switched off while it holds changes; they have to be applied or cancelled
    // first.
    EXPECT_THROW(Table.SetCachedUpdates(false), EDatabaseError);

    Table.SetFilterChanges(rtDeleted);
    EXPECT_EQ(Column(Table, "Folder"), QStringList({"Alpha"}));
    Table.SetFilterChanges({rtModified, rtInserted});
    EXPECT_EQ(Column(Table, "Folder"), QStringList({"beta", "epsilon"}));
    Table.First();
    // The cursor is on "beta", so only its modification is undone and the deletion and the
    // insertion stay pending.
    Table.RevertRecord();
    EXPECT_EQ(Table.ChangeCount(), 2);
    // Unmodified rows have to be visible again, since after the cancel below the rows being
    // compared are no longer changed ones.
    Table.SetFilterChanges({rtUnmodified, rtModified, rtInserted});

    // Cancelling drops "epsilon" and brings "Alpha" back to its old second place, not to the end.
    Table.CancelUpdates();
    EXPECT_EQ(Table.ChangeCount(), 0);
    EXPECT_EQ(Column(Table, "Folder"), QStringList({"beta", "Alpha", "gamma", "alpha", "Delta"}));
    EXPECT_EQ(Column(Table, "Port"), QStringList({"3", "1", "<null>", "2", "5"}));
}

class TRecordingTable : public TMemTable
{
public:
    using TMemTable::TMemTable;
    QStringList Applied;
    QString FailOn;

protected:
    // Called by ApplyUpdates with one changed row. Throwing EDatabaseError refuses that row, and
    // returning accepts it. The text logged is the numeric status and the second field, so a
    // modified "kept" reads "1 kept" and an inserted "new" reads "2 new".
    void ApplyRow(TUpdateStatus status, const TRowValues &values, const TRowValues *) override
    {
        if (values[1].toString() == FailOn)
            throw EDatabaseError("refused");
        Applied << QStringLiteral("%1 %2").arg(status).arg(values[1].toString());
    }
};

// "kept" is added before the log is switched on, so its later edit counts as a modification and
// not as an insertion. The first pass returns 1 for the refused "new" and leaves just that row in
// the log. The second pass must then send "new" alone; sending "kept" again would apply the same
// change twice.
TEST(MemTableApplyTest, ApplyUpdatesTakesEachAppliedRowOutOfTheLog)
{
    TRecordingTable table(nullptr);
    DefineInstanceTable(table);
    AppendInstance(table, "kept", 1);
    table.SetCachedUpdates(true);
    AppendInstance(table, "new", 2);
    table.First();
    table.Edit();
    table.FieldByName("Port")->SetAsInteger(10);
    table.Post();
    table.FailOn = "new";
    EXPECT_EQ(table.ApplyUpdates(), 1);
    EXPECT_EQ(table.Applied, QStringList({"1 kept"}));
    EXPECT_EQ(table.ChangeCount(), 1);
    table.FailOn.clear();
    table.Applied.clear();
    EXPECT_EQ(table.ApplyUpdates(), 0);
    EXPECT_EQ(table.Applied, QStringList({"2 new"}));
    EXPECT_EQ(table.ChangeCount(), 0);
}

// Adds a temporary folder of its own to the five-row table. QTemporaryDir deletes the folder with
// its contents when the fixture is destroyed, so the tests can reuse file names freely.
class MemTableFileTest : public MemTableTest
{
protected:
    QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir Dir;
};

// Builds one field per type in the list, named after the type, then one full row and one null row.
// The order of `types` matters: entry 7 is ftBCD, whose precision is set and checked by that
// number, and entry 3 is ftInteger, whose original value is read at the end.
TEST_F(MemTableFileTest, EveryTypeNullsAndTheChangeLogSurviveARoundTrip)
{
    TMemTable all(nullptr);
    const TFieldType types[] = {ftString,   ftWideString, ftSmallint, ftInteger,   ftLargeint,
                                ftByte,     ftFloat,      ftBCD,      ftFMTBcd,    ftBoolean,
                                ftDate,     ftTime,       ftDateTime, ftTimeStamp, ftMemo,
                                ftWideMemo, ftBlob};
    for (const TFieldType type : types)
        all.FieldDefs().Add(FieldTypeName(type), type, type == ftBCD || type == ftFMTBcd ? 2 : 0);
    all.FieldDefs()[7].Precision = 10;
    all.AddIndex("ByInteger", "Integer", ixDescending);
    // The values lean towards the hard cases: a character outside the 16-bit range, an integer too
    // large for 32 bits, the highest byte value, and a blob whose first byte is zero and therefore
    // needs its length given.
    all.CreateDataSet();
    all.AppendRecord({QString::fromUtf8("ăîș\U0001F600"), "wide", -12, 123456,
                      Q_INT64_C(-9000000000), 255, 1.25, "12,34", "-0,5", true, 45000.0, 0.5,
                      45000.25, 45000.75, "memo\r\nline", QString::fromUtf8("ţ"),
                      QByteArray("\0\1\2", 3)});
    all.AppendRecord({}); // all null
    // Switched on after both rows are in, so the log holds only the edit that follows and the
    // loaded table must report exactly one change.
    all.SetCachedUpdates(true);
    all.First();
    all.Edit();
    all.FieldByName("Integer")->SetAsInteger(7);
    all.Post();
    all.SaveToFile(Path("all.fds"));

    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("all.fds"));
    ASSERT_EQ(loaded.FieldDefs().Count(), 17);
    EXPECT_EQ(loaded.FieldDefs()[0].Name, "String");
    EXPECT_EQ(loaded.FieldDefs()[7].Precision, 10);
    EXPECT_EQ(loaded.IndexDefs().Count(), 1);
    EXPECT_EQ(loaded.ChangeCount(), 1);
    EXPECT_EQ(loaded.RecordCount(), 2);
    // Each pass compares one field in the full row and then expects null in the second row. Both
    // cursors go back to the first row because the previous pass moved `loaded` on.
    for (int i = 0; i < 17; ++i) {
        all.First();
        loaded.First();
        EXPECT_EQ(loaded.Fields()[i]->Value(), all.Fields()[i]->Value())
            << FieldTypeName(types[i]).toStdString();
        loaded.Next();
        EXPECT_TRUE(loaded.Fields()[i]->IsNull());
    }
    loaded.First();
    EXPECT_EQ(loaded.UpdateStatus(), usModified);
    EXPECT_EQ(loaded.OriginalValues()->at(3).toInt(), 123456);
}

// A table with no field definitions may be saved without ever being opened, and loading it gives
// an open table of no fields. Having a definition but no data set is a different state and is
// refused.
TEST_F(MemTableFileTest, TableNeverGivenAFieldSavesAndLoadsEmpty)
{
    TMemTable bare(nullptr);
    bare.SaveToFile(Path("bare.fds"));
    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("bare.fds"));
    EXPECT_TRUE(loaded.Active());
    EXPECT_EQ(loaded.FieldCount(), 0);
    EXPECT_EQ(loaded.RecordCount(), 0);
    // A closed table that has field definitions is still refused.
    TMemTable defined(nullptr);
    defined.FieldDefs().Add(QStringLiteral("A"), ftInteger);
    EXPECT_THROW(defined.SaveToFile(Path("defined.fds")), EDatabaseError);
}

TEST_F(MemTableFileTest, DamagedFilesGiveAClearErrorAndLeaveTheTable)
{
    Table.SaveToFile(Path("good.fds"));
    QFile good(Path("good.fds"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    // One bit is changed in the middle of the file, which only the checksum is sure to notice.
    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    QByteArray newer = bytes;
    // Byte 8 holds the format version. The checksum is left as it was and so no longer matches,
    // yet the expected reason names the version; the loader must therefore test the version before
    // the checksum.
    newer[8] = 2;
    const struct
    {
        const char *name;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"truncated.fds", bytes.left(bytes.size() - 10), "damaged or truncated"},
        {"flipped.fds", flipped, "damaged or truncated"},
        {"foreign.fds", "SQLite format 3\0 and more", "not a memory table file"},
        {"empty.fds", "", "not a memory table file"},
        {"newer.fds", newer, "format version 2"},
    };
    TMemTable target(nullptr);
    // The target is filled first, so that after each failed load there are rows to compare and a
    // load that cleared the table too early would show.
    target.LoadFromFile(Path("good.fds"));
    for (const auto &c : cases) {
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        try {
            target.LoadFromFile(Path(c.name));
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.Message().contains(Path(c.name))) << error.what();
            EXPECT_TRUE(error.Message().contains(QLatin1String(c.reason))) << error.what();
        }
        EXPECT_EQ(Column(target, "Folder"),
                  QStringList({"beta", "Alpha", "gamma", "alpha", "Delta"}))
            << c.name;
    }
    // A file that can't be opened is reported as EFileError, apart from the EDatabaseError used
    // for bad content.
    EXPECT_THROW(target.LoadFromFile(Path("missing.fds")), EFileError);
}

TEST_F(MemTableFileTest, FilesLargerThanTheReadBlockLoadWholeAndAgainIntoTheSameTable)
{
    TMemTable big(nullptr);
    big.FieldDefs().Add("Name", ftString, 40);
    big.FieldDefs().Add("Data", ftBlob);
    big.CreateDataSet();
    // Some megabytes of rows, with a value in the middle larger than the loader's read block.
    const QByteArray large(3 << 20, 'b');
    constexpr int rows = 50000;
    for (int i = 0; i < rows; ++i) {
        big.Append();
        big.FieldByName("Name")->SetAsString(QStringLiteral("row %1").arg(i));
        big.FieldByName("Data")->SetAsVariant(i == rows / 2 ? large : QByteArray(40, 'a'));
        big.Post();
    }
    big.SaveToFile(Path("big.fds"));
    QFile saved(Path("big.fds"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray flipped = saved.readAll();
    // The damage is near the end, so the loader has already read megabytes of good rows when the
    // checksum fails. The 50000 rows loaded before must survive even then.
    flipped[flipped.size() - 100] = static_cast<char>(flipped[flipped.size() - 100] ^ 0x01);
    QFile damaged(Path("damaged.fds"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(flipped);
    damaged.close();

    TMemTable loaded(nullptr);
    // The same table is loaded, hit with a failing load and emptied three times over, to show that
    // nothing left from one round spoils the next.
    for (int round = 0; round < 3; ++round) {
        loaded.LoadFromFile(Path("big.fds"));
        ASSERT_EQ(loaded.RecordCount(), rows) << round;
        loaded.SetRecNo(rows / 2 + 1);
        EXPECT_EQ(loaded.FieldByName("Name")->AsString(), QStringLiteral("row %1").arg(rows / 2));
        EXPECT_EQ(loaded.FieldByName("Data")->AsBytes(), large);
        loaded.Last();
        EXPECT_EQ(loaded.FieldByName("Name")->AsString(), QStringLiteral("row %1").arg(rows - 1));
        EXPECT_THROW(loaded.LoadFromFile(Path("damaged.fds")), EDatabaseError);
        EXPECT_EQ(loaded.RecordCount(), rows) << round;
        loaded.EmptyDataSet();
    }
}

// The loader decodes the rows lying whole in its one-megabyte read block straight into the
// table's row blocks and reads a row crossing either edge the long way. A row ending just
// before, at and just after the first read block's end loads whole, as do rows of every
// length over many row blocks; a text that is not UTF-8 is repaired; a bad value in the
// second read block fails the load with its reason and leaves the table as it was.
class MemTableBlockEdgeTest : public MemTableFileTest
{
protected:
    // Has to equal the loader's own block size. If that changes and this does not, the tests below
    // still pass but no longer place their rows at the edge.
    static constexpr qsizetype ReadBlock = qsizetype(1) << 20;
    static constexpr int TextSize = 1000;

    // Rows of a text and a Boolean; row 0's text is `firstSize` long, the others TextSize.
    static void Fill(TMemTable &table, int firstSize, int rows)
    {
        table.FieldDefs().Add("Name", ftString, 4000);
        table.FieldDefs().Add("Flag", ftBoolean);
        table.CreateDataSet();
        for (int i = 0; i < rows; ++i)
            table.AppendRecord(
                {QString(i == 0 ? firstSize : TextSize, QChar(u'a' + i % 26)), i % 2 == 0});
    }
    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so can't stand in
    // a function that returns one.
    QByteArray Saved(TMemTable &table, const char *name) const
    {
        table.SaveToFile(Path(name));
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Takes the bytes by value, so the corrected checksum goes into the file but not into the
    // caller's array. A failing ASSERT_TRUE leaves only this helper, not the calling test.
    void Write(const char *name, QByteArray bytes) const
    {
        // The checksum made right again: the loader must find what is wrong by itself.
        const quint32 crc =
            qToLittleEndian(MemTableStorage::Checksum(bytes.constData(), bytes.size() - 4));
        std::memcpy(bytes.data() + bytes.size() - 4, &crc, sizeof crc);
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(MemTableBlockEdgeTest, RowsAtTheReadBlockEndLoadWhole)
{
    // The bytes before the rows, from a file of the same structure without rows.
    TMemTable empty(nullptr);
    Fill(empty, 0, 0);
    // The last four bytes of a file are its checksum; what remains of a file without rows is what
    // precedes the first row.
    const qsizetype head = Saved(empty, "empty.fds").size() - 4;
    constexpr qsizetype rowBytes = 1 + 4 + TextSize + 1;
    const qsizetype before = (ReadBlock - head) / rowBytes - 1;
    // Row 0 sized so that row `before` ends exactly at the block's end.
    const int exact = static_cast<int>(ReadBlock - head - before * rowBytes - 6);
    // One letter less or more in row 0 moves all later rows by one byte, so row `before` ends a
    // byte short of the edge, on it, or a byte past it. The 40 further rows make the loader carry
    // on in the next block.
    for (const int firstSize : {exact - 1, exact, exact + 1}) {
        TMemTable table(nullptr);
        Fill(table, firstSize, static_cast<int>(before) + 40);
        const QByteArray bytes = Saved(table, "edge.fds");
        TMemTable loaded(nullptr);
        loaded.LoadFromFile(Path("edge.fds"));
        ASSERT_EQ(loaded.RecordCount(), table.RecordCount()) << firstSize;
        // Only one table is tested for its end, which is enough because the counts were asserted
        // equal just before.
        for (table.First(), loaded.First(); !table.Eof(); table.Next(), loaded.Next()) {
            ASSERT_EQ(loaded.Fields()[0]->AsString(), table.Fields()[0]->AsString())
                << firstSize << " row " << table.RecNo();
            ASSERT_EQ(loaded.Fields()[1]->AsBoolean(), table.Fields()[1]->AsBoolean());
        }
        EXPECT_GT(bytes.size(), ReadBlock);
    }
}

TEST_F(MemTableBlockEdgeTest, RowsOfEveryLengthFillManyRowBlocks)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add("Name", ftString, 400);
    table.FieldDefs().Add("Count", ftInteger);
    table.CreateDataSet();
    // Lengths run from 0 to 300 and start over, so row 301 is empty again like row 0. Since the
    // Count field holds the row number, a row decoded from the wrong place shows at once.
    const auto text = [](int i) { return QString(i % 301, QChar(u'a' + i % 26)); };
    constexpr int rows = 20000;
    for (int i = 0; i < rows; ++i)
        table.AppendRecord({text(i), i});
    table.SaveToFile(Path("lengths.fds"));
    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("lengths.fds"));
    ASSERT_EQ(loaded.RecordCount(), rows);
    int i = 0;
    for (loaded.First(); !loaded.Eof(); loaded.Next(), ++i) {
        ASSERT_EQ(loaded.Fields()[0]->AsString(), text(i)) << i;
        ASSERT_EQ(loaded.Fields()[1]->AsInteger(), i);
    }
}

TEST_F(MemTableBlockEdgeTest, TextsNotInUtf8AreRepairedAndTheRowsAfterThemLoad)
{
    TMemTable table(nullptr);
    Fill(table, TextSize, 3);
    QByteArray bytes = Saved(table, "good.fds");
    // Row 1's text (all 'b') gets a stray byte and a cut sequence.
    const qsizetype at = bytes.indexOf(QByteArray(TextSize, 'b'));
    ASSERT_GT(at, 0);
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence but is followed here by a
    // plain 'b'. The stored length is unchanged, so the row after this one still starts where it
    // should.
    bytes[at + 10] = '\xff';
    bytes[at + 20] = '\xc3';
    Write("stray.fds", bytes);
    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("stray.fds"));
    ASSERT_EQ(loaded.RecordCount(), 3);
    loaded.SetRecNo(2);
    // The repaired text must be just what Qt's own decoder makes of the same bytes.
    const QByteArray stored(bytes.constData() + at, TextSize);
    EXPECT_EQ(loaded.Fields()[0]->AsString(), QString::fromUtf8(stored));
    EXPECT_TRUE(loaded.Fields()[0]->AsString().contains(QChar::ReplacementCharacter));
    loaded.Next();
    EXPECT_EQ(loaded.Fields()[0]->AsString(), QString(TextSize, u'c'));
    EXPECT_TRUE(loaded.Fields()[1]->AsBoolean());
}

// 1500 rows of 1006 bytes make about 1.5 million, so the last row lies in the second block. Write
// corrects the checksum, which leaves the check of the Boolean itself as the thing that must
// refuse the file. Row 1499 is odd, so the flag read from the kept table at the end is false.
TEST_F(MemTableBlockEdgeTest, ABadValueInTheSecondReadBlockFailsTheLoadAndKeepsTheTable)
{
    TMemTable table(nullptr);
    Fill(table, TextSize, 1500);
    QByteArray bytes = Saved(table, "good.fds");
    ASSERT_GT(bytes.size(), ReadBlock + 100);
    // The last row's Boolean, just before the checksum.
    bytes[bytes.size() - 5] = 2;
    Write("bad.fds", bytes);
    TMemTable target(nullptr);
    target.LoadFromFile(Path("good.fds"));
    try {
        target.LoadFromFile(Path("bad.fds"));
        ADD_FAILURE() << "loaded";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(QLatin1String("neither 0 nor 1"))) << error.what();
        EXPECT_TRUE(error.Message().contains(Path("bad.fds"))) << error.what();
    }
    EXPECT_EQ(target.RecordCount(), 1500);
    target.Last();
    EXPECT_EQ(target.Fields()[1]->AsBoolean(), false);
}

// Files of any size, written at any time, carry the same checksum: long runs take a faster
// road than short ones, so a run checksummed whole must match it taken a few bytes at a time.
TEST(MemTableChecksumTest, LongRunsGiveWhatShortPiecesGive)
{
    // The published CRC-32 check value for these nine digits. It pins the algorithm itself, since
    // the comparisons below would also pass with any other checksum that is consistent with
    // itself.
    EXPECT_EQ(MemTableStorage::Checksum("123456789", 9), 0xCBF43926u);
    QByteArray bytes(5000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    // The starts include odd addresses, and the sizes lie on and around 64, 80 and 128. The
    // longest, 4987 from start 13, ends exactly at the buffer's 5000th byte.
    for (const qsizetype start : {0, 1, 13}) {
        for (const qsizetype size : {63, 64, 65, 79, 80, 127, 128, 200, 4096, 4987}) {
            const char *const data = bytes.constData() + start;
            // The checksum of no bytes is the starting value for the running one. Each call
            // continues from the last result, and std::min cuts the final piece: 63 bytes go as
            // twelve fives and a three.
            quint32 pieces = MemTableStorage::Checksum(data, 0);
            for (qsizetype at = 0; at < size; at += 5)
                pieces = MemTableStorage::UpdateChecksum(pieces, data + at,
                                                         std::min<qsizetype>(5, size - at));
            EXPECT_EQ(MemTableStorage::Checksum(data, size), pieces) << start << " " << size;
        }
    }
}

// Saves a shorter table over a longer one; nothing of the old content may remain, and no helper
// file may be left beside it. Missing folders are not created, so saving below one fails.
TEST_F(MemTableFileTest, ASaveReplacesTheFileWhole)
{
    Table.SaveToFile(Path("list.fds"));
    Table.EmptyDataSet();
    Table.SaveToFile(Path("list.fds"));
    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("list.fds"));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({"list.fds"}));
    EXPECT_THROW(Table.SaveToFile(Path("no/such/folder/list.fds")), EFileError);
}

// Large tables are written in blocks: texts, wide characters and a value larger than a block
// must come out whole wherever the block edges fall, and texts that repeat from row to row
// come back with the right value in every row.
TEST_F(MemTableFileTest, ATableLargerThanAWriteBlockSurvivesARoundTrip)
{
    TMemTable big(nullptr);
    big.FieldDefs().Add("Name", ftString, 40);
    big.FieldDefs().Add("Note", ftWideMemo);
    big.FieldDefs().Add("Count", ftInteger);
    big.FieldDefs().Add("Data", ftBlob);
    big.CreateDataSet();
    // A third of the rows share "Running", and others repeat in pairs: rows 4 and 5 both give
    // "ţ2". The first letter takes two bytes in UTF-8, so a block edge can fall inside it.
    const auto name = [](int i) {
        return i % 3 == 0 ? QStringLiteral("Running") : QString::fromUtf8("ţ%1").arg(i / 2);
    };
    const QString huge(3 << 19, u'ş'); // over a megabyte of UTF-8
    constexpr int rows = 30000;
    for (int i = 0; i < rows; ++i) {
        // The huge value is tested for first because row 15000 is also a multiple of 5 and would
        // otherwise get a null.
        const QVariant note = i == rows / 2 ? QVariant(huge)
                              : i % 5 == 0  ? QVariant()
                                            : QVariant(QStringLiteral("n%1").arg(i % 7));
        big.AppendRecord({name(i), note, i, QByteArray::number(i)});
    }
    big.SaveToFile(Path("big.fds"));
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    big.SaveToStream(stream);
    QFile file(Path("big.fds"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Saving to a stream and to a file must give the same bytes.
    EXPECT_EQ(stream.data(), file.readAll());

    TMemTable loaded(nullptr);
    loaded.LoadFromFile(Path("big.fds"));
    ASSERT_EQ(loaded.RecordCount(), rows);
    int i = 0;
    for (loaded.First(); !loaded.Eof(); loaded.Next(), ++i) {
        big.SetRecNo(i + 1);
        ASSERT_EQ(loaded.FieldByName("Name")->AsString(), name(i)) << i;
        ASSERT_EQ(loaded.FieldByName("Note")->Value(), big.FieldByName("Note")->Value()) << i;
        ASSERT_EQ(loaded.FieldByName("Count")->AsInteger(), i);
        ASSERT_EQ(loaded.FieldByName("Data")->AsBytes(), QByteArray::number(i));
    }
}

// Loads a list the way the instance list does: into a scratch table, then row by row into
// the target, copying the fields that both have by name.
void LoadByName(TDataSet &target, const QString &fileName)
{
    TMemTable source(nullptr);
    source.LoadFromFile(fileName);
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        for (int i = 0; i < target.Fields().Count(); ++i) {
            TField *const field = target.Fields()[i];
            if (TField *const from = source.FindField(field->FieldName()))
                field->SetValue(from->Value());
        }
        target.Post();
    }
}

TEST_F(MemTableFileTest, AFileWithAnExtraOrAMissingFieldLoadsByName)
{
    TMemTable old(nullptr);
    // Spelled in lower case on purpose for the test: it must still fill "Folder", as field names
    // are matched without regard to case.
    old.FieldDefs().Add("folder", ftString, 260);
    old.FieldDefs().Add("Port", ftInteger);
    old.FieldDefs().Add("Obsolete", ftString, 10);
    old.CreateDataSet();
    old.AppendRecord({"C:/x", 8080, "gone"});
    old.SaveToFile(Path("old.fds"));

    TMemTable fresh(nullptr);
    DefineInstanceTable(fresh);
    LoadByName(fresh, Path("old.fds"));
    ASSERT_EQ(fresh.RecordCount(), 1);
    EXPECT_EQ(fresh.FieldByName("Folder")->AsString(), "C:/x");
    EXPECT_EQ(fresh.FieldByName("Port")->AsInteger(), 8080);
    EXPECT_TRUE(fresh.FieldByName("Stare")->IsNull());
    EXPECT_EQ(fresh.FindField("Obsolete"), nullptr);
}

TEST_F(MemTableTest, WholeDataCopiesAndDataSetCopies)
{
    TMemTable copy(nullptr);
    copy.SetData(Table.Data());
    EXPECT_EQ(Column(copy, "Folder"), Column(Table, "Folder"));
    copy.First();
    copy.Delete();
    EXPECT_EQ(Table.RecordCount(), 5); // a copy, not a clone

    TMemTable other(nullptr);
    other.FieldDefs().Add("Folder", ftString, 10);
    other.CreateDataSet();
    other.AppendRecord({"keep"});
    // With coAppend the target keeps its own single field and its row, and takes only the matching
    // column. The call without it below replaces both structure and rows, which leaves the nine
    // fields of the source and no "keep".
    other.CopyDataSet(&Table, coAppend);
    EXPECT_EQ(Column(other, "Folder"),
              QStringList({"keep", "beta", "Alpha", "gamma", "alpha", "Delta"}));
    other.CopyDataSet(&Table);
    EXPECT_EQ(other.FieldDefs().Count(), 9);
    EXPECT_EQ(other.RecordCount(), 5);
}

} // namespace
