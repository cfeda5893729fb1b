/*
 * Checks how an in-memory table stores field values that take unusual routes: internal-calculated
 * fields, blob streams and files, and a bulk appender. The fixture attaches its fields to the
 * table before creating it, saves three rows and then turns the change log on, so its tests count
 * changes from zero. The other tests define their tables through field definitions. The appender
 * is judged against ordinary posting by saving both tables to streams and comparing the bytes.
 */
#include "tests/db/DbTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Persistent fields Id and Name, and Mark, an internal-calculated text.
class InternalCalcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fields must be attached before CreateDataSet, because no field definitions are added
        // by hand.
        Id.SetFieldName("Id");
        Id.SetDataSet(&Table);
        Name.SetFieldName("Name");
        Name.SetSize(20);
        Name.SetDataSet(&Table);
        Mark.SetFieldName("Mark");
        Mark.SetSize(10);
        Mark.SetFieldKind(fkInternalCalc);
        Mark.SetDataSet(&Table);
        Table.CreateDataSet();
        Table.AppendRecord({1, "one"});
        Table.AppendRecord({2, "two"});
        Table.AppendRecord({3, "three"});
        // The log goes on only after the three rows are in, so they are the saved state and not
        // three pending inserts.
        Table.SetCachedUpdates(true);
    }
    // Declared before the fields, so the fields, destroyed in reverse order, go before the table
    // they are attached to.
    TMemTable Table{nullptr};
    TIntegerField Id{nullptr};
    TStringField Name{nullptr};
    TStringField Mark{nullptr};
};

TEST_F(InternalCalcTest, ValuesAreKeptInTheRowsAndWritableInEveryEditingState)
{
    const TFieldDef *const def = Table.FieldDefs().Find("Mark");
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->Attributes.testFlag(faInternalCalc));
    EXPECT_FALSE(Table.FieldDefs().Find("Name")->Attributes.testFlag(faInternalCalc));

    // Browse: written in place, outside the change log.
    Table.First();
    Mark.SetAsString("b");
    EXPECT_EQ(Table.State(), dsBrowse);
    EXPECT_EQ(Table.ChangeCount(), 0);
    // Edit and insert: posted with the row.
    Table.Next();
    Table.Edit();
    Mark.SetAsString("e");
    Table.Post();
    Table.Append();
    Id.SetAsInteger(4);
    Mark.SetAsString("i");
    Table.Post();
    EXPECT_EQ(Column(Table, "Mark"), QStringList({"b", "e", "<null>", "i"}));
    // No server sees the marks: only the insert is a change.
    EXPECT_EQ(Table.ChangeCount(), 1);
    // Row 1 changes Name as well as Mark. The stored field makes the edit a change, so the count
    // goes from the one insert to 2.
    Table.First();
    Table.Edit();
    Name.SetAsString("unu");
    Mark.SetAsString("n");
    Table.Post();
    EXPECT_EQ(Table.ChangeCount(), 2);

    // The values stay with their rows when the order changes, and an index name that names
    // a field orders by it.
    Table.SetIndexName("Mark");
    // The marks are now n, e, null and i for Ids 1 to 4. Nulls sort first, then e, i, n, which
    // gives 3, 2, 4, 1.
    EXPECT_EQ(Column(Table, "Id"), QStringList({"3", "2", "4", "1"}));
    Table.SetIndexName("Name");
    EXPECT_EQ(Column(Table, "Name"), QStringList({"<null>", "three", "two", "unu"}));
    // A name that is neither an index nor a field throws and leaves the order by Name in force.
    EXPECT_THROW(Table.SetIndexName("NoSuchField"), EDatabaseError);
    EXPECT_EQ(Column(Table, "Name"), QStringList({"<null>", "three", "two", "unu"}));
}

TEST_F(InternalCalcTest, AnIndexOfThatNameWinsOverTheField)
{
    // The index takes the name of a field but sorts by Id downwards. Ordering by the field Name
    // would give 1, 3, 2 instead, so the result shows which of the two was used.
    Table.AddIndex("Name", "Id", ixDescending);
    Table.SetIndexName("Name");
    EXPECT_EQ(Column(Table, "Id"), QStringList({"3", "2", "1"}));
}

TEST(BlobFieldTest, StreamsAndFilesCarryTheBytesUnchanged)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add("Data", ftBlob);
    table.FieldDefs().Add("Note", ftMemo);
    table.CreateDataSet();
    auto *const data = qobject_cast<TBlobField *>(table.FieldByName("Data"));
    auto *const note = qobject_cast<TBlobField *>(table.FieldByName("Note"));
    ASSERT_TRUE(data && note);

    QTemporaryDir dir;
    // The length is given because the data holds null bytes. It counts 15 written bytes and the
    // literal's closing null.
    const QByteArray bytes("\x89PNG\r\n\0\0\x01\xff tail", 16);
    const QString text = QStringLiteral("Hăţ — ok\n");
    const QString in = dir.filePath("in.bin");
    {
        // The block closes the file, so its bytes are flushed before LoadFromFile reads them.
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    table.Append();
    data->LoadFromFile(in);
    // QBuffer keeps a pointer to this array, so it must outlive the buffer.
    QByteArray utf8 = text.toUtf8();
    QBuffer source(&utf8);
    source.open(QIODevice::ReadOnly);
    note->LoadFromStream(source);
    table.Post();
    // A second row with nothing set, for the null blob case below.
    table.Append();
    table.Post();

    table.First();
    QByteArray streamed;
    QBuffer sink(&streamed);
    sink.open(QIODevice::WriteOnly);
    data->SaveToStream(sink);
    EXPECT_EQ(streamed, bytes);
    EXPECT_EQ(note->AsString(), text);
    const QString out = dir.filePath("out.bin");
    data->SaveToFile(out);
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);

    // A null blob writes an empty file; an empty stream makes the field null.
    table.Next();
    // The file still holds the 16 bytes saved above, so a size of 0 also proves that the old
    // content is cut off.
    data->SaveToFile(out);
    EXPECT_EQ(QFileInfo(out).size(), 0);
    table.First();
    table.Edit();
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    data->LoadFromStream(empty);
    EXPECT_TRUE(data->IsNull());
    table.Cancel();

    EXPECT_THROW(data->LoadFromFile(dir.filePath("missing")), EFileError);
}

// Every kind of field, filled once by Append/Post and once by the appender.
TEST(MemTableAppenderTest, AppendedRowsEqualPostedOnesWithoutEventsOrLog)
{
    // Both tables share one definition, since any difference in it could show up in the streams
    // compared below.
    const auto define = [](TMemTable &table) {
        table.FieldDefs().Add("S", ftString, 10);
        table.FieldDefs().Add("W", ftWideString, 10);
        table.FieldDefs().Add("Small", ftSmallint);
        table.FieldDefs().Add("I", ftInteger);
        table.FieldDefs().Add("L", ftLargeint);
        table.FieldDefs().Add("F", ftFloat);
        table.FieldDefs().Add("Amount", ftFMTBcd, 2).Precision = 30;
        table.FieldDefs().Add("B", ftBoolean);
        table.FieldDefs().Add("D", ftDate);
        table.FieldDefs().Add("DT", ftTimeStamp);
        table.FieldDefs().Add("M", ftMemo);
        table.FieldDefs().Add("Blob", ftBlob);
        table.CreateDataSet();
        table.SetCachedUpdates(true);
    };
    // 29 digits, two of them decimals, fit the field's precision of 30 but are far more than a
    // double can hold, so a detour through floating point would show.
    TBcd amount;
    ASSERT_TRUE(TBcd::TryParse("123456789012345678901234567.89", amount));
    const QByteArray blob("\0\1\2", 3);

    TMemTable posted(nullptr);
    define(posted);
    // The Largeint is 2^53 + 1, the first positive whole number a double cannot represent.
    posted.AppendRecord({"abc", "ăîş", -7, 70000, qint64(1) << 53 | 1, 2.5,
                         QVariant::fromValue(amount), true, 45000.0, 45000.25, "memo", blob});
    posted.AppendRecord({});
    // Posting was logged while the appender logs nothing, so the log is emptied before the two
    // tables are compared.
    posted.CommitUpdates();

    TMemTable appended(nullptr);
    define(appended);
    TMemTable clone(nullptr);
    // Cloned while the table is still empty, so its later count of 2 shows that appended rows
    // reach existing clones.
    clone.CloneCursor(&appended);
    int events = 0;
    appended.AfterPost = appended.AfterInsert = [&](TDataSet *) { ++events; };
    {
        TMemTableAppender appender(appended);
        appender.SetText(0, "abc");
        appender.SetText(1, "ăîş");
        appender.SetInteger(2, -7);
        appender.SetInteger(3, 70000);
        appender.SetInteger(4, qint64(1) << 53 | 1);
        appender.SetFloat(5, 2.5);
        appender.SetBcd(6, amount);
        appender.SetBoolean(7, true);
        appender.SetFloat(8, 45000.0);
        appender.SetFloat(9, 45000.25);
        appender.SetText(10, "memo");
        // The explicit length matters: the data starts with a null byte, and a view made from the
        // pointer alone would be empty.
        appender.SetBytes(11, std::string_view(blob.constData(), 3));
        appender.AddRow();
        // No value is set since the last AddRow, so this row must be all nulls, like the empty
        // record posted above. Values do not carry over.
        appender.AddRow();
        // The 12 fields are numbered 0 to 11, so 12 is the first index out of range.
        EXPECT_THROW(appender.SetInteger(12, 1), EDatabaseError);
    }
    EXPECT_EQ(events, 0);
    EXPECT_EQ(appended.ChangeCount(), 0);
    EXPECT_EQ(appended.RecordCount(), 2);
    EXPECT_EQ(clone.RecordCount(), 2);

    QByteArray a, b;
    QBuffer bufferA(&a), bufferB(&b);
    bufferA.open(QIODevice::WriteOnly);
    bufferB.open(QIODevice::WriteOnly);
    posted.SaveToStream(bufferA);
    appended.SaveToStream(bufferB);
    // Compared as hex so that a mismatch prints readably.
    EXPECT_EQ(a.toHex(), b.toHex());

    // Conversions where the value's kind differs from the field's.
    {
        TMemTableAppender appender(appended);
        appender.SetInteger(5, 3);
        // 2.6 must arrive as 3: a fraction going into an integer field is rounded, not cut off.
        appender.SetFloat(3, 2.6);
        appender.SetInteger(6, 12);
        appender.SetValue(0, 42);
        appender.AddRow();
    }
    appended.Last();
    EXPECT_EQ(appended.FieldByName("F")->AsFloat(), 3.0);
    EXPECT_EQ(appended.FieldByName("I")->AsInteger(), 3);
    EXPECT_EQ(appended.FieldByName("Amount")->AsFloat(), 12.0);
    EXPECT_EQ(appended.FieldByName("S")->AsString(), "42");
}

} // namespace
