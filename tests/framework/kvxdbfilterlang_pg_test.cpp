// The PostgreSQL forms of the filter language on the real server, and the local filter over the
// same rows: equal where the two agree, and the differences kept on purpose.

#include "../support/PgFixture.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBRoutines.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace KvxDBFilterMath;

namespace {

struct TRow
{
    int Id;
    const char *Text; // nullptr: the whole row is null
    double Number;
    int Year, Month, Day, Hour, Minute, Second, MSec;
};

// The rows sit on borders the filters must get right: row 2 ends the leap day at 23:59:59.500, row
// 3 starts 6 March at midnight, row 6 is in lower case, and rows 3 and 4 hold quotes. Row 7's 0 is
// a real value, unlike the nulls of row 5. The id lists in the tests depend on this table.
const TRow Rows[] = {
    {1, "LAPTE DULCE", 5, 2024, 3, 5, 14, 30, 0, 0},
    {2, "PAINE", 12.5, 2024, 2, 29, 23, 59, 59, 500},
    {3, "A'B", 3, 2024, 3, 6, 0, 0, 0, 0},
    {4, "A\"B", 100, 2024, 1, 1, 0, 0, 0, 0},
    {5, nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
    {6, "lapte", -1, 2024, 1, 15, 8, 0, 0, 0},
    {7, "Z", 0, 2024, 3, 1, 0, 0, 0, 0},
};

// The column a case filters: its server name, its local field and its kind.
struct TFilteredColumn
{
    const char *Server;
    const char *Local;
    // 0 for text, 1 for numbers, 2 for dates. It need not match the stored type: PickCol reads the
    // numeric n with kind 0.
    int DataType;
};
const TFilteredColumn TextCol{"t", "T", 0};
const TFilteredColumn NumberCol{"n", "N", 1};
const TFilteredColumn DateCol{"d", "D", 2};
const TFilteredColumn StampCol{"ts", "TS", 2};
// A text column whose pick list translates the numbers stored.
const TFilteredColumn PickCol{"n", "N", 0};
// A text column holding codes, as a view reads a state's code in text.
const TFilteredColumn CodeTextCol{"id::varchar", "ID", 0};

// Keeps the same rows in a server table and in memory, so a cell's text can be run through both:
// Found asks the server with generated SQL, Kept walks the memory table with the local filter.
// Rows must be entered through Add to keep the two in step.
class KvxDBFilterLangPgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        Connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
        ASSERT_EQ(PQstatus(Connection), CONNECTION_OK) << PQerrorMessage(Connection);
        // Made anew for each test, so rows added by one test are gone in the next. timestamp(3)
        // keeps the milliseconds that row 2 has.
        Exec("set client_min_messages = warning; drop table if exists flt_rows; create table "
             "flt_rows (id int, t text, n numeric, "
             "d date, ts timestamp(3))");
        Table.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table.FieldDefs().Add(QStringLiteral("T"), ftWideString, 40);
        Table.FieldDefs().Add(QStringLiteral("N"), ftFloat);
        Table.FieldDefs().Add(QStringLiteral("D"), ftDateTime);
        Table.FieldDefs().Add(QStringLiteral("TS"), ftDateTime);
        Table.CreateDataSet();
        for (const TRow &row : Rows)
            Add(row);
        // Makes FilterToSQL produce its PostgreSQL forms; the flag is global, so TearDown clears
        // it.
        KvxDBRoutines::g_IsPostgreSQL = true;
    }
    void TearDown() override
    {
        KvxDBRoutines::g_IsPostgreSQL = false;
        // SetUp can end before a connection exists, and TearDown still runs. A connection that
        // failed to open has to be finished too.
        if (Connection)
            PQfinish(Connection);
    }

    void Exec(const QString &sql)
    {
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        const auto status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQerrorMessage(Connection);
        PQclear(result);
    }

    void Add(const TRow &row)
    {
        Table.Append();
        Table.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.Id);
        // Only the id is written on both sides, which leaves the other fields null; the zeros in
        // the row are not stored.
        if (!row.Text) {
            Table.Post();
            Exec(QStringLiteral("insert into flt_rows (id) values (%1)").arg(row.Id));
            return;
        }
        const TDateTime stamp = EncodeDate(row.Year, row.Month, row.Day) +
                                EncodeTime(row.Hour, row.Minute, row.Second, row.MSec);
        Table.FieldByName(QStringLiteral("T"))->SetAsString(QString::fromUtf8(row.Text));
        Table.FieldByName(QStringLiteral("N"))->SetAsFloat(row.Number);
        Table.FieldByName(QStringLiteral("D"))
            ->SetAsDateTime(EncodeDate(row.Year, row.Month, row.Day));
        Table.FieldByName(QStringLiteral("TS"))->SetAsDateTime(stamp);
        Table.Post();
        QString text = QString::fromUtf8(row.Text);
        // Doubles the quote for the SQL literal, so A'B is sent as 'A''B'.
        text.replace(u'\'', QLatin1String("''"));
        // The milliseconds are padded to three digits because they follow a decimal point: 5
        // unpadded would be read as .5, which is 500 ms.
        Exec(QStringLiteral("insert into flt_rows values (%1, '%2', %3, '%4-%5-%6', "
                            "'%4-%5-%6 %7:%8:%9.%10')")
                 .arg(row.Id)
                 .arg(text)
                 .arg(row.Number)
                 .arg(row.Year)
                 .arg(row.Month)
                 .arg(row.Day)
                 .arg(row.Hour)
                 .arg(row.Minute)
                 .arg(row.Second)
                 .arg(row.MSec, 3, 10, QLatin1Char('0')));
    }

    // The ids the server finds by the cell's condition (every row when it has none).
    QList<int> Found(const TFilteredColumn &column, const char *text,
                     const TStrings *pickList = nullptr)
    {
        QString caption;
        QString condition;
        FilterToSQL(QStringLiteral("T"), QString::fromUtf8(column.Server), QString::fromUtf8(text),
                    column.DataType, caption, pickList, false, condition);
        const QString sql =
            QStringLiteral("select id from flt_rows ") +
            (condition.isEmpty() ? QString() : QStringLiteral("where ") + condition) +
            QStringLiteral(" order by id");
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        QList<int> ids;
        // After a failed query the loop below sees no tuples, so an empty list is returned along
        // with the reported error.
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK)
            << sql.toStdString() << ": " << PQerrorMessage(Connection);
        for (int i = 0; i < PQntuples(result); ++i)
            ids << QByteArray(PQgetvalue(result, i, 0)).toInt();
        PQclear(result);
        return ids;
    }

    // The ids the local filter keeps.
    QList<int> Kept(const TFilteredColumn &column, const char *text,
                    const TStrings *pickList = nullptr)
    {
        const TLocalFilter filter(QString::fromUtf8(text), column.DataType, pickList);
        const TField &field = *Table.FieldByName(QString::fromUtf8(column.Local));
        QList<int> ids;
        // Ids come out in the order the rows were added, which has to be ascending for the lists
        // to equal the server's sorted ones.
        for (Table.First(); !Table.Eof(); Table.Next())
            if (filter.Accepts(field))
                ids << Table.FieldByName(QStringLiteral("ID"))->AsInteger();
        return ids;
    }

    static QList<int> WithoutNullRow(QList<int> ids)
    {
        // 5 is the id of the null row in Rows.
        ids.removeAll(5);
        return ids;
    }

    PGconn *Connection = nullptr;
    TMemTable Table{nullptr};
};

struct TServerCase
{
    const TFilteredColumn &Column;
    const char *Text;
    QList<int> Ids;
};

// A date covers its whole day: ">5.3.2024" skips row 1 at 14:30 that day and finds row 3 at the
// next midnight, and "/29.2.2024" still includes row 2 at 23:59:59.500.
TEST_F(KvxDBFilterLangPgTest, ServerFindsTheRowsOfEachForm)
{
    // "LAPTE;PAINE&DULCE" gives 1 and 6 because & binds before ;, so LAPTE alone is enough. A bare
    // 1 on a number looks for the digit in its text: 12.5, 100 and -1. "/3" on a number means up
    // to 3, while "/E" on text means ending in E. "!LAPTE" leaves out the null row, which "?"
    // finds.
    const TServerCase cases[] = {
        {TextCol, "LAPTE;PAINE", {1, 2, 6}},
        {TextCol, "A\"B", {4}},
        {TextCol, "A'B", {3}},
        {TextCol, "=PAINE", {2}},
        {TextCol, "?", {5}},
        {TextCol, "!?", {1, 2, 3, 4, 6, 7}},
        {TextCol, "?;PAINE", {2, 5}},
        {TextCol, "!LAPTE", {2, 3, 4, 7}},
        {TextCol, "LAP/", {1, 6}},
        {TextCol, "/E", {1, 2, 6}},
        {TextCol, "LAPTE;PAINE&DULCE", {1, 6}},
        {TextCol, "@t = 'Z'", {7}},
        {NumberCol, "3/5", {1, 3}},
        {NumberCol, ">5", {2, 4}},
        {NumberCol, ">=5", {1, 2, 4}},
        {NumberCol, "<3", {6, 7}},
        {NumberCol, "<>5", {2, 3, 4, 6, 7}},
        {NumberCol, "=12,5", {2}},
        {NumberCol, "1", {2, 4, 6}},
        {NumberCol, "/3", {3, 6, 7}},
        {NumberCol, "100/", {4}},
        {StampCol, "29.2.2024", {2}},
        {StampCol, "1.3.2024", {7}},
        {StampCol, "05.03.2024", {1}},
        {DateCol, "5.3.2024", {1}},
        {StampCol, "2.2024", {2}},
        {StampCol, "2024", {1, 2, 3, 4, 6, 7}},
        {StampCol, "24", {1, 2, 3, 4, 6, 7}},
        {StampCol, "1.3.2024/", {1, 3, 7}},
        {StampCol, "/29.2.2024", {2, 4, 6}},
        {StampCol, ">5.3.2024", {3}},
        {StampCol, ">=5.3.2024", {1, 3}},
        {StampCol, "<>5.3.2024", {2, 3, 4, 6, 7}},
        {StampCol, "1.2024/2.2024", {2, 4, 6}},
        {DateCol, "!1.2024", {1, 2, 3, 7}},
    };
    for (const TServerCase &c : cases) {
        SCOPED_TRACE(std::string(c.Column.Server) + " " + c.Text);
        EXPECT_EQ(Found(c.Column, c.Text), c.Ids);
    }
    auto pickList = std::make_unique<TStringList>();
    // An entry is a stored code, two equals signs and the text shown. "A" therefore looks for 5 in
    // n, which is row 1, and "B" for id 7.
    pickList->Add(QStringLiteral("5==A"));
    pickList->Add(QStringLiteral("7==B"));
    EXPECT_EQ(Found(PickCol, "A", pickList.get()), QList<int>({1}));
    EXPECT_EQ(Found(CodeTextCol, "B", pickList.get()), QList<int>({7}));
    // Row 5 is included this time: the column filtered is its id, which is not null.
    EXPECT_EQ(Found(CodeTextCol, "!B", pickList.get()), QList<int>({1, 2, 3, 4, 5, 6}));
}

// What the user types is found as typed: a backslash, "%" or "_" in a text cell stands for
// itself; only the wildcards the filter language adds match any text.
TEST_F(KvxDBFilterLangPgTest, BackslashPercentAndUnderscoreAreFoundAsTyped)
{
    // Some rows are near misses: 500 would match "50%" if % were a wildcard, AXB would match "A_B"
    // if _ were one, and C:DOCA would match "C:\DOC\A" if the backslashes were lost as escapes.
    const std::pair<int, const char *> rows[] = {
        {11, "C:\\DOC\\A"}, {12, "END\\"},  {13, "50%"},        {14, "500"},
        {15, "A_B"},        {16, "AXB"},    {17, "\\\\SRV\\X"}, {18, "100% BIO"},
        {19, "PRE_"},       {20, "C:DOCA"}, {21, "A\\_B"},
    };
    for (const auto &[id, text] : rows)
        Add({id, text, 0, 2024, 1, 1, 0, 0, 0, 0});
    // The last case joins six exclusions with &: what is left has no %, backslash, underscore,
    // quote of either kind or LAPTE, and null row 5 drops out as well.
    const TServerCase cases[] = {
        {TextCol, "C:\\DOC\\A", {11}},
        {TextCol, "END\\", {12}},
        {TextCol, "\\", {11, 12, 17, 21}},
        {TextCol, "50%", {13}},
        {TextCol, "%", {13, 18}},
        {TextCol, "A_B", {15}},
        {TextCol, "_", {15, 19, 21}},
        {TextCol, "A\\_", {21}},
        {TextCol, "\\\\SRV/", {17}},
        {TextCol, "/\\", {12}},
        {TextCol, "100%/", {18}},
        {TextCol, "/_", {19}},
        {TextCol, "=C:\\DOC\\A", {11}},
        {TextCol, "END\\;50%", {12, 13}},
        {TextCol, "!%&!\\&!_&!'&!\"&!LAPTE", {2, 7, 14, 16, 20}},
    };
    for (const TServerCase &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Found(c.Column, c.Text), c.Ids);
        // An ending alone ("/Y") keeps nothing locally, on purpose (above).
        if (c.Text[0] != '/') {
            EXPECT_EQ(WithoutNullRow(Kept(c.Column, c.Text)), c.Ids) << "the local filter agrees";
        }
    }
}

TEST_F(KvxDBFilterLangPgTest, LocalFilterKeepsWhatTheServerFinds)
{
    const std::pair<const TFilteredColumn &, const char *> cases[] = {
        {TextCol, "LAPTE;PAINE"},   {TextCol, "A\"B"},       {TextCol, "A'B"},
        {TextCol, "=PAINE"},        {TextCol, "!LAPTE"},     {TextCol, "LAP/"},
        {TextCol, "LAPTE&DULCE"},   {NumberCol, "3/5"},      {NumberCol, ">5"},
        {NumberCol, "<=3"},         {NumberCol, "<>5"},      {NumberCol, "=12,5"},
        {NumberCol, "1"},           {NumberCol, "/3"},       {NumberCol, "!=5"},
        {StampCol, "29.2.2024"},    {StampCol, "5.3.2024"},  {StampCol, "1.3.2024"},
        {DateCol, "5.3.2024"},      {StampCol, "2.2024"},    {StampCol, "2024"},
        {StampCol, "24"},           {StampCol, "1.3.2024/"}, {StampCol, "/29.2.2024"},
        {StampCol, ">5.3.2024"},    {StampCol, "<5.3.2024"}, {StampCol, "<>5.3.2024"},
        {DateCol, "1.2024/2.2024"}, {StampCol, "!2.2024"},
    };
    // No ids are written down here: the two filters are checked against each other, and the tests
    // above pin the server's own results.
    for (const auto &[column, text] : cases) {
        SCOPED_TRACE(std::string(column.Server) + " " + text);
        // The server's "is not null" wrap leaves the null row out; the local filter judges it
        // by its empty value, so it is not compared here.
        EXPECT_EQ(WithoutNullRow(Kept(column, text)), WithoutNullRow(Found(column, text)));
    }
}

TEST_F(KvxDBFilterLangPgTest, LocalFilterDiffersWhereItMeansTo)
{
    KvxDBCtrl32Global::g_Interactive = false; // the reversed range's message
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7};
    // Items combine left to right locally: (LAPTE or PAINE) and DULCE.
    EXPECT_EQ(Found(TextCol, "LAPTE;PAINE&DULCE"), QList<int>({1, 6}));
    // Rows 1, 2 and 6 pass the first part, but only row 1, LAPTE DULCE, also holds DULCE. The
    // server groups PAINE&DULCE first and so finds 6 too.
    EXPECT_EQ(Kept(TextCol, "LAPTE;PAINE&DULCE"), QList<int>({1}));
    // A text item with a slash tests the beginning only.
    EXPECT_EQ(Found(TextCol, "/E"), QList<int>({1, 2, 6}));
    EXPECT_EQ(Kept(TextCol, "/E"), QList<int>({}));
    // Negation turns the empty result into every row, the null one included.
    EXPECT_EQ(Kept(TextCol, "!/E"), all);
    // A reversed number range: no condition for the server, every record locally.
    EXPECT_EQ(Found(NumberCol, "5/3"), all);
    EXPECT_EQ(Kept(NumberCol, "5/3"), all);
    // The reversed range counts as true for each record, so negating it leaves nothing.
    EXPECT_EQ(Kept(NumberCol, "!5/3"), QList<int>({}));
    // A pick-list value matching no entry: no condition, no record locally.
    auto pickList = std::make_unique<TStringList>();
    pickList->Add(QStringLiteral("Activ"));
    pickList->Add(QStringLiteral("Inactiv"));
    // The two sides are opposites here: the server filters nothing out, and the local filter lets
    // nothing through.
    EXPECT_EQ(Found(PickCol, "NIMIC", pickList.get()), all);
    EXPECT_EQ(Kept(PickCol, "NIMIC", pickList.get()), QList<int>({}));
    // An invalid date: no condition; locally true before negation.
    EXPECT_EQ(Found(StampCol, "!31.2.2024"), all);
    // 31 February does not exist. The server drops the cell together with its "!", while locally
    // the true result is negated and rejects all rows.
    EXPECT_EQ(Kept(StampCol, "!31.2.2024"), QList<int>({}));
}

} // namespace
