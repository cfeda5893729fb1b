/*
 * Runs SQL against datasets held in memory and checks the rows, column types, errors and edits
 * that come out. The fixture fills two small tables and registers them by name with one engine. A
 * query reads them and fills a result table, which tests turn into text lines or inspect field by
 * field. Commands work the other way, changing registered tables through record edits, or tables
 * the engine itself holds. Dates pass through SQL as ISO text, and the last test checks that
 * conversion directly.
 */
#include "tests/db/DbTestSupport.h"

#include "platform/db/LocalSql.h"
#include "platform/db/LocalSqlValues.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Gives the day count that date fields hold: 30.12.1899 is 0 and Day(2024, 3, 1) is 45352.
double Day(int y, int m, int d)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// M: a document (Id, Client, Data); D: its lines (Doc, Item, Qty, Price, Note), one line
// pointing at no document and one with a null document.
class LocalSqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        M.FieldDefs().Add("Id", ftInteger);
        M.FieldDefs().Add("Client", ftString, 20);
        M.FieldDefs().Add("Data", ftDate);
        M.CreateDataSet();
        M.AppendRecord({1, "Ana", Day(2024, 2, 28)});
        M.AppendRecord({2, "Ion", Day(2024, 3, 1)});
        M.AppendRecord({3, "Vlad", Day(2024, 3, 15)});

        D.FieldDefs().Add("Doc", ftInteger);
        D.FieldDefs().Add("Item", ftWideString, 10);
        D.FieldDefs().Add("Qty", ftFloat);
        D.FieldDefs().Add("Price", ftFMTBcd, 2).Precision = 12;
        D.FieldDefs().Add("Note", ftString, 10);
        D.CreateDataSet();
        TBcd price;
        TBcd::TryParse("2.50", price);
        D.AppendRecord({1, "pâine", 2.0, QVariant::fromValue(price), QVariant()});
        D.AppendRecord({1, "lapte", 1.0, QVariant::fromValue(TBcd::FromInt(4)), "rece"});
        D.AppendRecord({2, "ouă", 10.0, QVariant::fromValue(TBcd::FromInt(1)), QVariant()});
        D.AppendRecord({9, "orfan", 1.0, QVariant(), QVariant()});
        D.AppendRecord({QVariant(), "fără", 1.0, QVariant(), QVariant()});

        Sql.AddDataSet(&M, "M");
        Sql.AddDataSet(&D, "D");
    }
    // Turns each row into one line of cells joined by a bar, with nulls spelled out so that they
    // differ from empty text. Result stays open afterwards, so a test can go on to check its field
    // types.
    QStringList Rows(const QString &sql)
    {
        Sql.Open(sql, Result);
        QStringList rows;
        for (Result.First(); !Result.Eof(); Result.Next()) {
            QStringList cells;
            for (int i = 0; i < Result.FieldCount(); ++i)
                cells << (Result.Fields()[i]->IsNull() ? QStringLiteral("<null>")
                                                       : Result.Fields()[i]->AsString());
            rows << cells.join(u'|');
        }
        return rows;
    }
    TMemTable M{nullptr};
    TMemTable D{nullptr};
    TMemTable Result{nullptr};
    // Declared last and therefore destroyed first, while the tables registered with it still
    // exist.
    TLocalSQL Sql{nullptr};
};

TEST_F(LocalSqlTest, JoinsAndGroupsRegisteredTables)
{
    EXPECT_EQ(Rows("SELECT m.Client, d.Item FROM M m JOIN d ON d.Doc = m.Id ORDER BY d.Item"),
              QStringList({"Ana|lapte", "Ion|ouă", "Ana|pâine"}));
    // Vlad has no lines, so the left join gives him one row of nulls: count(d.Doc) skips nulls and
    // yields 0, while sum over nothing but nulls is null. Ana's quantities are 2 + 1 = 3.
    EXPECT_EQ(Rows("SELECT m.Client, count(d.Doc) AS Lines, sum(d.Qty) AS Qty FROM M m "
                   "LEFT JOIN D d ON d.Doc = m.Id GROUP BY m.Client ORDER BY m.Client"),
              QStringList({"Ana|2|3", "Ion|1|10", "Vlad|0|<null>"}));
    // Searches by a key of another kind than the column's still find what SQLite finds.
    EXPECT_EQ(Rows("SELECT Item FROM D WHERE Doc = '2'"), QStringList({"ouă"}));
    EXPECT_EQ(Rows("SELECT Item FROM D WHERE Doc = 1.0 ORDER BY Item"),
              QStringList({"lapte", "pâine"}));
    EXPECT_EQ(Rows("SELECT Item FROM D WHERE Item = 'ouă'"), QStringList({"ouă"}));

    // The cursor's own rows: what its filter leaves.
    D.SetFilter("Doc = 1");
    D.SetFiltered(true);
    // The filter leaves the two lines of document 1 out of five.
    EXPECT_EQ(Rows("SELECT count(*) FROM D"), QStringList({"2"}));
}

TEST_F(LocalSqlTest, NvlTakesAnyNumberOfArguments)
{
    // The condition drops the line of document 9. For the others the first argument that is not
    // null wins: "lapte" has a note, "ouă" falls back to its price, and "fără" has neither and
    // gets 'none'. A price comes out as a plain number, 2.5 and not 2.50.
    EXPECT_EQ(Rows("SELECT Item, nvl(Note, Price, 'none') FROM D WHERE Doc IS NULL OR Doc < 3 "
                   "ORDER BY Item"),
              QStringList({"fără|none", "lapte|rece", "ouă|1", "pâine|2.5"}));
    EXPECT_EQ(Rows("SELECT nvl(NULL), nvl(NULL, NULL, NULL, NULL, 7)"), QStringList({"<null>|7"}));
}

TEST_F(LocalSqlTest, DatesAreComparedAsIsoTextAndReadBackAsDates)
{
    EXPECT_EQ(Rows("SELECT Client FROM M WHERE Data >= '2024-03-01' ORDER BY Data DESC"),
              QStringList({"Vlad", "Ion"}));
    EXPECT_EQ(Rows("SELECT Client FROM M WHERE Data < date('2024-03-01')"), QStringList({"Ana"}));
    EXPECT_EQ(Rows("SELECT a.Client FROM M a JOIN M b ON b.Id = 2 WHERE a.Data > b.Data"),
              QStringList({"Vlad"}));

    // Last and Stamp are computed, so their types come from the look of their text: a bare ISO
    // date makes a date column, and one with a time makes a date-time. The time part here is
    // 37800.25 seconds of 86400.
    Sql.Open("SELECT Data, max(Data) AS Last, Data || ' 10:30:00.250' AS Stamp FROM M WHERE "
             "Id = 1",
             Result);
    EXPECT_EQ(Result.FieldByName("Data")->DataType(), ftDate);
    EXPECT_EQ(Result.FieldByName("Data")->AsDateTime(), Day(2024, 2, 28));
    EXPECT_EQ(Result.FieldByName("Last")->DataType(), ftDate);
    EXPECT_EQ(Result.FieldByName("Stamp")->DataType(), ftDateTime);
    EXPECT_DOUBLE_EQ(Result.FieldByName("Stamp")->AsDateTime(),
                     Day(2024, 2, 28) + (10 * 3600 + 30 * 60 + 0.25) / 86400);
}

TEST_F(LocalSqlTest, ResultColumnsAreTypedBySourceFieldElseByValues)
{
    // Plain columns keep the type, size and precision of their source field; the computed ones go
    // by their values. The longest Label is "x" plus five letters, hence size 6. Big exceeds
    // 2147483647 and needs 64 bits, and Blank, with nothing but nulls, becomes text of size 1.
    Sql.Open("SELECT d.*, m.Id, count(*) OVER () AS N, Qty * 2 AS Twice, 'x' || Item AS Label, "
             "9000000000 AS Big, NULL AS Blank FROM D d JOIN M m ON m.Id = d.Doc",
             Result);
    const struct
    {
        const char *name;
        TFieldType type;
        int size;
    } expected[] = {{"Doc", ftInteger, 0},  {"Item", ftWideString, 10}, {"Qty", ftFloat, 0},
                    {"Price", ftFMTBcd, 2}, {"Note", ftString, 10},     {"Id", ftInteger, 0},
                    {"N", ftInteger, 0},    {"Twice", ftFloat, 0},      {"Label", ftWideString, 6},
                    {"Big", ftLargeint, 0}, {"Blank", ftWideString, 1}};
    // Has to stop the test on a mismatch, because the loop below uses the result's column count to
    // index expected.
    ASSERT_EQ(Result.FieldDefs().Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < Result.FieldDefs().Count(); ++i) {
        const TFieldDef &def = Result.FieldDefs()[i];
        const auto &want = expected[i];
        EXPECT_EQ(def.Name, want.name);
        EXPECT_EQ(def.DataType, want.type) << want.name;
        EXPECT_EQ(def.Size, want.size) << want.name;
    }
    EXPECT_EQ(Result.FieldDefs()[3].Precision, 12);
    ASSERT_TRUE(Result.Locate("Item", "pâine"));
    EXPECT_EQ(Result.FieldByName("Price")->AsBCD(), TBcd::FromDouble(2.5));
    EXPECT_EQ(Result.FieldByName("Big")->AsLargeInt(), 9000000000LL);
    EXPECT_EQ(Result.ChangeCount(), 0);

    // Two columns of one name keep both.
    Sql.Open("SELECT m.Id, d.Doc AS Id FROM M m JOIN D d ON d.Doc = m.Id", Result);
    EXPECT_EQ(Result.FieldNames(), QStringList({"Id", "Id_1"}));
}

TEST_F(LocalSqlTest, ErrorsNameTheCauseAndLeaveTheEngineUsable)
{
    try {
        Sql.Open("SELECT * FROM Nope", Result);
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains("no such table: Nope"))
            << error.Message().toStdString();
    }
    // The refused insert must leave no row behind, which the count of 3 below confirms.
    EXPECT_THROW(Sql.ExecSQL("INSERT INTO M (Id, Data) VALUES (7, 'not a date')"), EDatabaseError);
    EXPECT_THROW(Sql.Open("SELECT 1; SELECT 2", Result), EDatabaseError);
    EXPECT_EQ(Rows("SELECT count(*) FROM M"), QStringList({"3"}));

    Sql.RemoveDataSet("m");
    EXPECT_THROW(Sql.Open("SELECT * FROM M", Result), EDatabaseError);
    {
        // This table is destroyed at the end of the block while still registered. The engine must
        // drop the name by itself, so that the next query gets an error and does not touch a dead
        // object.
        TMemTable gone(nullptr);
        gone.FieldDefs().Add("X", ftInteger);
        gone.CreateDataSet();
        Sql.AddDataSet(&gone, "Gone");
        EXPECT_EQ(Rows("SELECT count(*) FROM Gone"), QStringList({"0"}));
    }
    EXPECT_THROW(Sql.Open("SELECT * FROM Gone", Result), EDatabaseError);
    Sql.ClearDataSets();
    EXPECT_THROW(Sql.Open("SELECT * FROM D", Result), EDatabaseError);
}

TEST_F(LocalSqlTest, CommandsChangeMemoryTablesAsEditsDo)
{
    M.SetCachedUpdates(true);
    int posts = 0;
    M.AfterPost = [&](TDataSet *) { ++posts; };
    EXPECT_EQ(Sql.ExecSQL("UPDATE M SET Client = Client || '!', Data = '2024-04-01' WHERE Id >= 2"),
              2);
    EXPECT_EQ(Sql.ExecSQL("DELETE FROM M WHERE Id = 1"), 1);
    EXPECT_EQ(Sql.ExecSQL("INSERT INTO M (Id, Client) SELECT Doc * 10, Item FROM D WHERE Doc = 2"),
              1);
    // The two updated rows and the inserted one are posted; the delete is not a post but does
    // count as a change, hence 3 and 4. The new row has Id 2 * 10 = 20.
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(M.ChangeCount(), 4);
    EXPECT_EQ(Column(M, "Client"), QStringList({"Ion!", "Vlad!", "ouă"}));
    ASSERT_TRUE(M.Locate("Id", 3));
    EXPECT_EQ(M.FieldByName("Data")->AsDateTime(), Day(2024, 4, 1));
    // Searches after a change see the changed rows.
    EXPECT_EQ(Rows("SELECT m.Client FROM D d JOIN M m ON m.Id = d.Doc * 10"), QStringList({"ouă"}));
}

TEST_F(LocalSqlTest, CommandsWorkOnTablesOfTheirOwn)
{
    // ExecSQL takes several statements, where Open refused two. CREATE TABLE adds nothing to the
    // returned count, and T stays in the engine for the calls that follow.
    EXPECT_EQ(Sql.ExecSQL("CREATE TABLE T(Id INTEGER, Name VARCHAR(5)); "
                          "INSERT INTO T SELECT Id, Client FROM M WHERE Id > 1"),
              2);
    EXPECT_EQ(Sql.ExecSQL("UPDATE T SET Name = 'x' || Name"), 2);
    EXPECT_EQ(Rows("SELECT Name FROM T ORDER BY Id"), QStringList({"xIon", "xVlad"}));
    EXPECT_EQ(Result.FieldByName("Name")->DataType(), ftString);
}

// A dataset that is no memory table: its rows in a list.
class TListDataSet : public TDataSet
{
public:
    using TDataSet::TDataSet;
    std::vector<TRowValues> List;

protected:
    int RowCount() const override { return static_cast<int>(List.size()); }
    QVariant RowValue(int row, int index) const override
    {
        return List[static_cast<size_t>(row)][static_cast<size_t>(index)];
    }
    // A bookmark is just the row's index, so deleting an earlier row makes it point at another
    // one.
    TBookmark RowBookmark(int row) const override { return QByteArray::number(row); }
    int RowOfBookmark(const TBookmark &bookmark) const override { return bookmark.toInt(); }
    void InternalOpen() override {}
    void InternalClose() override {}
    int InternalPost(int row, TRowValues &values) override
    {
        // A negative row marks a new record: it goes to the end, and its index is returned.
        if (row < 0) {
            List.push_back(values);
            return RowCount() - 1;
        }
        List[static_cast<size_t>(row)] = values;
        return row;
    }
    void InternalDelete(int row) override { List.erase(List.begin() + row); }
};

TEST_F(LocalSqlTest, OtherDatasetsAreReadAsTheyAreAtEachStatement)
{
    TListDataSet list(nullptr);
    list.FieldDefs().Add("Doc", ftInteger);
    list.FieldDefs().Add("Due", ftDate);
    list.List = {{1, Day(2024, 3, 10)}, {3, QVariant()}};
    Sql.AddDataSet(&list, "L");
    EXPECT_EQ(Rows("SELECT m.Client, l.Due FROM L l JOIN M m ON m.Id = l.Doc ORDER BY 1"),
              QStringList({"Ana|10.03.2024", "Vlad|<null>"}));
    EXPECT_EQ(Result.FieldByName("Due")->DataType(), ftDate);
    // Added after the first query, this row must show up in the next one, so the engine may not
    // keep a copy of the list between statements. Of the three rows just this one is later than 10
    // March, as a null date matches no comparison.
    list.AppendRecord({2, Day(2024, 3, 11)});
    EXPECT_EQ(Rows("SELECT count(*) FROM L WHERE Due > '2024-03-10'"), QStringList({"1"}));
    EXPECT_THROW(Sql.ExecSQL("DELETE FROM L"), EDatabaseError);
    EXPECT_EQ(list.RecordCount(), 3);
}

TEST(LocalSqlValuesTest, IsoTextsRoundTrip)
{
    // The whole part picks the day and the size of the fraction the time, even before day 0: -1.25
    // is day -1, 29.12.1899, at 06:00. Milliseconds are written when there are some.
    const struct
    {
        double days;
        TFieldType type;
        const char *text;
    } cases[] = {
        {Day(2024, 3, 1), ftDate, "2024-03-01"},
        {Day(2024, 2, 29) + 0.5, ftDateTime, "2024-02-29 12:00:00"},
        {Day(1999, 12, 31) + (23 * 3600 + 59 * 60 + 59.123) / 86400, ftTimeStamp,
         "1999-12-31 23:59:59.123"},
        {0.75, ftTime, "18:00:00"},
        {0, ftDate, "1899-12-30"},
        {-1.25, ftDateTime, "1899-12-29 06:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocalSqlValues::IsoText(c.days, c.type), c.text);
        const std::optional<double> back = LocalSqlValues::ParseIso(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // Times are fractions of a day and seldom exact in binary. The tolerance of 1e-9 days is
        // about 0.09 ms, so a lost millisecond would still be noticed.
        EXPECT_NEAR(*back, c.type == ftTime ? c.days : c.days, 1e-9) << c.text;
    }
    for (const char *bad : {"2024-02-30", "2024-13-01", "24:00", "2024-03-01X10:00", "2024-3-1",
                            "2024-03-01 10:00:", "abc", ""})
        EXPECT_FALSE(LocalSqlValues::ParseIso(bad).has_value()) << bad;
}

} // namespace
