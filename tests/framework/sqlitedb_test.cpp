// The local SQL module: cursors copied from datasets, run over by SQL in memory.

#include "framework/data/SqLiteDB.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Copies two small in-memory tables into a TLocalSQLMod under short names and runs SQL over the
// copies. RunSql with false leaves its rows in Module->Query, which Column reads as text; with
// true it runs a command. Each RunSql uses that same query, so a result has to be read before the
// next one. The tests also check that the source tables keep their rows.
class TLocalSQLModTest : public ::testing::Test
{
protected:
    // The gaps are deliberate: row 2 has no Suma, row 3 has no Data, and Cod 2 has no row in
    // Detail, so nulls and an unmatched join row are all covered.
    void SetUp() override
    {
        Master.FieldDefs().Add("Cod", ftInteger);
        Master.FieldDefs().Add("Data", ftDateTime);
        Master.FieldDefs().Add("Suma", ftFloat);
        Master.CreateDataSet();
        Master.AppendRecord({1, 45000.0, 10.5});       // 2023-03-15
        Master.AppendRecord({2, 45100.5, QVariant()}); // 2023-06-23 12:00
        Master.AppendRecord({3, QVariant(), 7.0});
        Detail.FieldDefs().Add("Cod", ftInteger);
        Detail.FieldDefs().Add("Linie", ftWideString, 20);
        Detail.CreateDataSet();
        Detail.AppendRecord({1, "a"});
        Detail.AppendRecord({1, "b"});
        Detail.AppendRecord({3, "c"});
        Module.reset(TDataModule::Create<TLocalSQLMod>(nullptr));
    }

    // The first column of every row of the module's query.
    QStringList Column() const
    {
        // First rewinds the query, so the same result can be read more than once.
        QStringList values;
        TSQLQuery *const query = Module->Query;
        for (query->First(); !query->Eof(); query->Next())
            values << query->Fields()[0]->AsVariant().toString();
        return values;
    }

    TMemTable Master{nullptr};
    TMemTable Detail{nullptr};
    // Declared after the tables, so it is destroyed before them.
    std::unique_ptr<TLocalSQLMod> Module;
};

} // namespace

TEST_F(TLocalSQLModTest, CursorsJoinWithDatesNullsAndCoalesce)
{
    Module->AddCursor(&Master, "M");
    Module->AddCursor(&Detail, "D");
    struct Case
    {
        const char *Sql;
        QStringList Expected;
    };
    // A sum over no rows is null, hence -1 from the coalesce. A null also fails every comparison:
    // Suma <> 10.5 drops row 2, and row 3 needs its own IS NULL to pass the date test.
    const Case cases[] = {
        {"SELECT M.Cod || D.Linie FROM M JOIN D ON D.Cod = M.Cod ORDER BY 1", {"1a", "1b", "3c"}},
        {"SELECT COALESCE(Suma, 0) FROM M ORDER BY Cod", {"10.5", "0", "7"}},
        {"select coalesce(sum(suma), -1) from M where Suma > 100", {"-1"}},
        {"SELECT Cod FROM M WHERE Data >= '2023-06-01' ORDER BY Cod", {"2"}},
        {"SELECT Cod FROM M WHERE Data < '2023-06-01' OR Data IS NULL ORDER BY Cod", {"1", "3"}},
        {"SELECT Cod FROM M WHERE Suma <> 10.5 ORDER BY Cod", {"3"}},
    };
    for (const Case &c : cases) {
        Module->RunSql(QString::fromUtf8(c.Sql), false);
        EXPECT_EQ(Column(), c.Expected) << c.Sql;
    }
    EXPECT_EQ(Master.RecordCount(), 3) << "the sources are left as they were";
}

TEST_F(TLocalSQLModTest, CloneCursorTakesTheCurrentRowByPosition)
{
    Master.SetRecNo(3);
    Module->CloneCursor(&Master, "C");
    // A count of 1 shows that only row 3 was copied, and max(Data IS NULL) gives 1 only if the
    // missing date arrived as null and not as a zero date.
    Module->RunSql("SELECT count(*), max(Cod), max(Data IS NULL), max(Suma) FROM C", false);
    TSQLQuery *const query = Module->Query;
    EXPECT_EQ(query->Fields()[0]->AsInteger(), 1);
    EXPECT_EQ(query->Fields()[1]->AsInteger(), 3);
    EXPECT_EQ(query->Fields()[2]->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(query->Fields()[3]->AsFloat(), 7.0);
}

TEST_F(TLocalSQLModTest, RefusedStatementsAndClearedCursors)
{
    Module->AddCursor(&Detail, "D");
    EXPECT_THROW(Module->RunSql("SELECT nonsense FROM D", false), EDatabaseError);
    Module->RunSql("SELECT count(*) FROM D", false);
    EXPECT_EQ(Column(), QStringList{"3"}) << "the cursor stays registered after a refusal";

    // Two of the three rows have Cod 1, so one is left. The next query sees the deletion, so the
    // copy is not refilled from Detail between runs.
    Module->RunSql("DELETE FROM D WHERE Cod = 1", true);
    Module->RunSql("SELECT count(*) FROM D", false);
    EXPECT_EQ(Column(), QStringList{"1"}) << "a command changes the copy";
    EXPECT_EQ(Detail.RecordCount(), 3) << "never the source";

    Module->ClearCursors();
    // The same query ran before ClearCursors; now D is no longer known.
    EXPECT_THROW(Module->RunSql("SELECT count(*) FROM D", false), EDatabaseError);
}
