/*
 * Checks the data classes under the forms: the in-memory table with its clone, the date-time field
 * class, the dictionary providers and the field definition list. The clone tests rely on one table
 * whose cursor stands on the middle row, so that any unwanted move shows. The field class and the
 * dictionary providers are process-wide, so they are installed before use and taken back
 * afterwards. The field class has to be in place before a table creates its fields.
 */
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "tests/db/DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

class KvxDBMemTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefineInstanceTable(Table);
        // The rows are F1 to F3 with the numbers 8001 to 8003, and the cursor ends on row 2,
        // neither first nor last, where a stray move either way would be noticed.
        for (int i = 1; i <= 3; ++i)
            AppendInstance(Table, QStringLiteral("F%1").arg(i), 8000 + i);
        Table.SetRecNo(2);
    }
    TKvxDBMemTable Table{nullptr};
};

TEST_F(KvxDBMemTableTest, TheCloneIsMadeOnceAndAgainAfterAReopen)
{
    TMemTable *const clone = Table.Clone();
    EXPECT_EQ(Table.Clone(), clone);
    EXPECT_EQ(clone->Owner(), &Table);
    // A QPointer turns null when its object is destroyed, which makes it possible to see the clone
    // die without touching freed memory.
    QPointer<TMemTable> watched = clone;
    Table.Close();
    EXPECT_TRUE(watched.isNull()); // a close drops the clone
    Table.Open();
    EXPECT_NE(Table.Clone(), nullptr);
    EXPECT_TRUE(Table.Clone()->Active());
}

TEST_F(KvxDBMemTableTest, WalkingTheCloneLeavesTheMainCursorAndItsLinks)
{
    TDataSource source(nullptr);
    source.SetDataSet(&Table);
    TRecordingLink link;
    link.SetDataSource(&source);
    link.Log.clear();
    TMemTable *const clone = Table.Clone();
    // The clone has a cursor and an edit state of its own but shares the rows, so each value
    // posted here is seen through the main table while its cursor stays on row 2.
    for (clone->First(); !clone->Eof(); clone->Next()) {
        KvxDBCtrl32Global::EnsureEditMode(clone);
        clone->FieldByName("Stare")->SetAsString("Running " +
                                                 clone->FieldByName("Folder")->AsString());
        KvxDBGridRoutines::PostIfEditing(clone);
    }
    ASSERT_TRUE(clone->Locate("Folder", "f3", loCaseInsensitive));
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Table.FieldByName("Stare")->AsString(), "Running F2");
    // The three entries match the three rows changed; the clone's own moves do not reach links on
    // the main table.
    EXPECT_EQ(link.Log, QStringList({"record", "record", "record"}));
}

TEST_F(KvxDBMemTableTest, CloseClearsTheIndexDefinitionsWithoutAfterClose)
{
    bool afterClose = false;
    Table.AfterClose = [&](TDataSet *) { afterClose = true; };
    Table.AddIndex("ByPort", "Port", ixDescending);
    Table.SetIndexName("ByPort");
    Table.Close();
    EXPECT_FALSE(afterClose);
    EXPECT_EQ(Table.IndexDefs().Count(), 0);
    // The index name still points at the definition that the close removed, so it is emptied
    // before the table is opened again.
    Table.SetIndexName(QString());
    Table.Open();
    EXPECT_TRUE(Table.IsEmpty());
}

TEST_F(KvxDBMemTableTest, SetProviderCopiesStructureAndRowsAndOpensAClosedSource)
{
    TKvxDBMemTable target(nullptr);
    target.SetProvider(&Table);
    EXPECT_EQ(Column(target, "Folder"), QStringList({"F1", "F2", "F3"}));
    target.First();
    target.Delete();
    EXPECT_EQ(Table.RecordCount(), 3); // a copy, not shared rows

    TMemTable closed(nullptr);
    closed.FieldDefs().Add("Code", ftInteger);
    // The second source replaces both structure and rows: the target ends with the single field
    // Code and none of the copied rows.
    target.SetProvider(&closed);
    EXPECT_TRUE(closed.Active());
    EXPECT_EQ(target.FieldDefs().Count(), 1);
    EXPECT_TRUE(target.IsEmpty());
}

TEST(DataRoutinesTest, EnsureEditModeAndPostIfEditingFollowTheState)
{
    TMemTable table(nullptr);
    DefineInstanceTable(table);
    KvxDBGridRoutines::PostIfEditing(&table);  // browsing: nothing
    // An empty table has no row to edit, so asking for edit mode begins an insert. With the row
    // posted, the same call further down gives dsEdit.
    KvxDBCtrl32Global::EnsureEditMode(&table); // empty: starts a new row
    EXPECT_EQ(table.State(), dsInsert);
    table.FieldByName("Port")->SetAsInteger(1);
    KvxDBCtrl32Global::EnsureEditMode(&table); // inserting stays inserting
    EXPECT_EQ(table.State(), dsInsert);
    KvxDBGridRoutines::PostIfEditing(&table);
    EXPECT_EQ(table.State(), dsBrowse);
    KvxDBCtrl32Global::EnsureEditMode(&table);
    EXPECT_EQ(table.State(), dsEdit);
    table.FieldByName("Port")->SetAsInteger(2);
    KvxDBGridRoutines::PostIfEditing(&table);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.FieldByName("Port")->AsInteger(), 2);
}

} // namespace

// --- Field classes and dictionary providers ---------------------------------------------------

namespace {

// A table whose date-time field is made by the process-wide class, as every dataset's is after
// start-up.
class KXDateTimeFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class must be registered before CreateDataSet makes the fields; a field created
        // earlier would be the platform's own.
        KvxDBTables::Initialize();
        Table.FieldDefs().Add("Cod", ftInteger);
        Table.FieldDefs().Add("Data", ftDateTime);
        Table.CreateDataSet();
        Table.AppendRecord({1, 45000.5});
        Date = Table.FieldByName("Data");
    }
    void TearDown() override { KvxDBTables::Finalize(); }

    TKvxDBMemTable Table{nullptr};
    TField *Date = nullptr;
};

} // namespace

TEST_F(KXDateTimeFieldTest, TheZeroDateLeavesTheFieldEmpty)
{
    ASSERT_NE(qobject_cast<TKXDateTimeField *>(Date), nullptr);
    ASSERT_EQ(Table.State(), dsBrowse);
    // The zero date stands for no value: it is stored as null, and the setter itself puts a
    // browsing table into edit state.
    Date->SetAsDateTime(0);
    EXPECT_EQ(Table.State(), dsEdit) << "a browsing table is put into edit state";
    EXPECT_TRUE(Date->IsNull());
    Table.Post();
    EXPECT_TRUE(Date->IsNull());

    Table.Append();
    Date->SetAsDateTime(0);
    EXPECT_EQ(Table.State(), dsInsert) << "an insert stays an insert";
    EXPECT_TRUE(Date->IsNull());
    Table.Cancel();
}

TEST_F(KXDateTimeFieldTest, OtherValuesBehaveAsThePlatformField)
{
    // Any other date follows the usual rule that a field can be set only while its table is being
    // edited or inserted into.
    EXPECT_THROW(Date->SetAsDateTime(45001.25), EDatabaseError) << "not in edit state";
    Table.Edit();
    Date->SetAsDateTime(45001.25);
    EXPECT_DOUBLE_EQ(Date->AsDateTime(), 45001.25);
    Date->SetAsDateTime(-0.5);
    EXPECT_FALSE(Date->IsNull()) << "only the zero date itself means no value";
}

TEST(KvxDBTablesDictionaries, ReadersAnswerNothingUntilAProviderIsInstalled)
{
    EXPECT_EQ(KvxDBTables::GetDictionaryMode(), 0);
    EXPECT_EQ(KvxDBTables::GetFieldsDictionary(false), nullptr);
    EXPECT_EQ(KvxDBTables::GetFieldValuesDictionary(false), nullptr);
    EXPECT_EQ(KvxDBTables::GetLookupsDictionary(false), nullptr);
    EXPECT_EQ(KvxDBTables::GetActionsDictionary(false), nullptr);
    EXPECT_EQ(KvxDBTables::GetDocTypesDictionary(false), nullptr);

    TMemTable dictionary(nullptr);
    std::vector<bool> asked;
    KvxDBTables::SetFieldsDictionaryProvider([&](bool kind) {
        asked.push_back(kind);
        return &dictionary;
    });
    KvxDBTables::SetDictionaryModeProvider([] { return 2; });
    EXPECT_EQ(KvxDBTables::GetFieldsDictionary(true), &dictionary);
    EXPECT_EQ(KvxDBTables::GetDictionaryMode(), 2);
    // The reader hands its argument on to the provider, which was asked exactly once; reading the
    // mode did not involve it.
    EXPECT_EQ(asked, std::vector<bool>{true});
    // The installed function refers to local variables of this test, so it has to be removed
    // before they go out of scope.
    KvxDBTables::SetFieldsDictionaryProvider(nullptr);
    KvxDBTables::SetDictionaryModeProvider(nullptr);
    EXPECT_EQ(KvxDBTables::GetFieldsDictionary(false), nullptr);
}

TEST(KvxDBTablesFieldDefList, SizeComesBeforePrecision)
{
    TFieldDefList list;
    list.AddField("Nume", ftWideString, 30, 0);
    // The arguments are size 2 and then precision 15, meaning two decimals out of fifteen digits.
    // Swapped, they would still compile, since both are plain numbers.
    list.AddField("Suma", ftFMTBcd, 2, 15);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Size, 30);
    EXPECT_EQ(list[0].Precision, 0);
    EXPECT_EQ(list[1].DataType, ftFMTBcd);
    EXPECT_EQ(list[1].Size, 2);
    EXPECT_EQ(list[1].Precision, 15);
}
