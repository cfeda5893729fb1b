// The filter language: the SQL and caption of one cell in both dialects with the messages it
// shows, the keys a filter cell takes, and the local filter over loaded records.

#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/StringListOf.h"

#include <gtest/gtest.h>

using namespace KvxDBFilterMath;

namespace {

// One shown message box: its text and its caption.
struct TShownBox
{
    QString Text;
    QString Caption;
    TMsgDlgType Type = mtInformation;
};

// Answers every message box with OK at once, keeping what it showed.
class TRecordingRunner : public TModalRunner
{
public:
    explicit TRecordingRunner(std::vector<TShownBox> &boxes)
        : FBoxes(boxes)
    {}
    // Replaces the modal event loop: it sets the result at once and returns, so a box raised in
    // the middle of a conversion cannot hang the test. A form that is no TMessageForm is answered
    // with OK too but leaves no record, so the list counts message forms alone.
    void Run(TCustomForm &form, QEventLoop &) override
    {
        if (auto *box = qobject_cast<TMessageForm *>(&form))
            FBoxes.push_back({box->CurrentMess, box->Titlu->Caption(), box->Tip});
        form.SetModalResult(mrOk);
    }

private:
    std::vector<TShownBox> &FBoxes;
};

// Fixture for tests that may raise a message box or depend on process-wide settings. Tests change
// the dialect flag and the format settings directly and rely on TearDown to put them back, which
// also happens when an ASSERT ends the test early.
class KvxDBFilterLangTest : public ::testing::Test
{
protected:
    // Boxes of the layers below the forms reach the message box this fixture answers.
    TKvxBoxTalkScope BoxTalk;
    void SetUp() override
    {
        MLCtrl32Init();
        KvxDBCtrl32Global::g_Interactive = true;
        SetModalRunner(std::make_unique<TRecordingRunner>(Boxes));
    }
    // The runner goes first because it refers to Boxes, which dies with the fixture. The dialect
    // returns to Oracle and the format settings to fresh ones, as the next test in the process
    // starts from them.
    void TearDown() override
    {
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        KvxDBRoutines::g_IsPostgreSQL = false;
        FormatSettings = TFormatSettings::Create();
        MLCtrl32Done();
    }

    std::vector<TShownBox> Boxes;
};

// One text typed into a filter cell, with the settings it is read under and the result expected.
// Rows must stay in a named array: PickList only refers to its strings, and their storage lives as
// long as the row it was written in.
struct TSqlCase
{
    const char *Text;
    // The kind of column: 0 text, 1 number, 2 date, 3 yes/no. Kind 7 takes no condition, so "X"
    // gives empty SQL there, though the null mark "?" still works.
    int DataType;
    bool Pg;
    const char *Sql;
    const char *Caption = nullptr; // checked when given
    const char *Message = nullptr; // the one message expected, when given
    // Entries written as code==label are found by label and compared by code. Plain entries stand
    // for their position counted from 1, so "INACTIV" in {"Activ", "Inactiv"} becomes 2.
    std::initializer_list<const char *> PickList = {};
    // Drops the PostgreSQL casts and the ESCAPE clause: with it ">5" gives NVL(F,0)>5 instead of
    // COALESCE, and "3/5" gives BETWEEN even when Pg is set.
    bool LocalForms = false;
};

TEST_F(KvxDBFilterLangTest, FilterToSqlWritesEachFormInBothDialects)
{
    // The frame of a caption, with the label T in it and no condition after it. The null marks
    // alone give exactly this, and the captions of ordinary items begin with the same characters.
    const char *head = " $5@9 T~=~@11 $1";
    // ';' joins with OR and '&' with AND. An empty item ends the reading, so "A;;B" keeps A alone,
    // and raw text after '@' replaces the items before it, so "A;@ 'Q'" keeps only 'Q'. A date
    // given in part covers its whole span: "24" runs from 01.01.2024 to 31.12.2024, and "2.2024"
    // ends on 29.02 because 2024 is a leap year. "3.2024/1.2024" fails since its start, 01.03,
    // lies after its end, 31.01.
    const TSqlCase cases[] = {
        // Items, joins and the final wrap.
        {"LAPTE;PAINE", 0, false,
         "F is not null and (UPPER(F) like '%LAPTE%' OR UPPER(F) like '%PAINE%')",
         " $5@9 T~=~@11 $1 'contine LAPTE $5$5 sau $1 'contine PAINE $5"},
        {"LAPTE;PAINE", 0, true,
         "F is not null and (UPPER(F::text) like '%LAPTE%' OR UPPER(F::text) like '%PAINE%')"},
        {"A&B;C", 0, false,
         "F is not null and (UPPER(F) like '%A%' AND UPPER(F) like '%B%' OR UPPER(F) like "
         "'%C%')",
         " $5@9 T~=~@11 $1 'contine A $5$5 si $1 'contine B $5$5 sau $1 'contine C $5"},
        {"A;B&", 0, false, "F is not null and (UPPER(F) like '%A%' OR UPPER(F) like '%B%')"},
        {"A;", 0, false, "F is not null and (UPPER(F) like '%A%')"},
        {"A;;B", 0, false, "F is not null and (UPPER(F) like '%A%')"},
        {"?", 0, false, "F is  null ", head},
        {"!?", 0, false, "F is not null ", head},
        {"?;X", 0, false, "F is null or (F is not null and (UPPER(F) like '%X%'))"},
        {"!?;X", 0, false, "F is not null and (UPPER(F) like '%X%')"},
        {"@X=1", 0, false, "F is not null and (X=1)", "@11 $1X=1"},
        {"A;@ 'Q'", 0, false, "F is not null and ( 'Q')"},
        {"", 0, false, "", ""},
        {";", 0, false, "", ""},
        {"X", 7, false, "", ""},
        {"?", 7, false, "F is  null "},
        // Text forms; only the single quote is doubled.
        {"A'B", 0, false, "F is not null and (UPPER(F) like '%A''B%')"},
        {"A\"B", 0, false, "F is not null and (UPPER(F) like '%A\"B%')"},
        {"=X", 0, false, "F is not null and (UPPER(F) = 'X')", " $5@9 T~=~@11 $1 =X $5"},
        {"X/", 0, false, "F is not null and (UPPER(F) like 'X%')"},
        {"/Y", 0, false, "F is not null and (UPPER(F) like '%Y')",
         " $5@9 T~=~@11 $1 'se termina cu Y $5"},
        {"X/Y", 0, false, "F is not null and (UPPER(F) BETWEEN 'X%' AND 'Y%')",
         " $5@9 T~=~@11 $1 'incepe cu X pana la Y $5"},
        {"X/Y", 0, true, "F is not null and (UPPER(F::text)>='X%' AND UPPER(F::text)<='Y%')"},
        // A typed backslash, "%" or "_" stands for itself in both dialects (Oracle has no
        // escape character of its own); the compared range and the exact text need none.
        {"50%", 0, false, "F is not null and (UPPER(F) like '%50\\%%' ESCAPE '\\')"},
        {"C:\\D_/", 0, true, "F is not null and (UPPER(F::text) like 'C:\\\\D\\_%' ESCAPE '\\')",
         " $5@9 T~=~@11 $1 'incepe cu C:\\\\D_ $5"},
        // The caption's label shows the user's markup characters as typed.
        {"A$1^", 0, false, "F is not null and (UPPER(F) like '%A$1^%')",
         " $5@9 T~=~@11 $1 'contine A\\$1\\^ $5"},
        {"@T LIKE '%\\%'", 0, false, "F is not null and (T LIKE '%\\%')",
         "@11 $1T LIKE '\\%\\\\\\%'"},
        {"/'%", 0, false, "F is not null and (UPPER(F) like '%''\\%' ESCAPE '\\')"},
        {"=A_%\\", 0, true, "F is not null and (UPPER(F::text) = 'A_%\\')"},
        {"A_/B%", 0, false, "F is not null and (UPPER(F) BETWEEN 'A_%' AND 'B%%')"},
        {"A_", 0, true, "F is not null and (UPPER(F) like '%A_%')", nullptr, nullptr, {}, true},
        {"!X", 0, false, "F is not null and (NOT(UPPER(F) like '%X%'))",
         " $5@9 T~=~@11 $1NU 'contine X $5"},
        // Number forms, in the order they are tried.
        {"/5", 1, false, "F is not null and (F<=5)"},
        {"<>5", 1, false, "F is not null and (F<>5)", " $5@9 T~=~@11 $1  <> 5 $5"},
        {">5", 1, false, "F is not null and (COALESCE(F,0)>5)"},
        {">=5", 1, false, "F is not null and (COALESCE(F,0)>=5)"},
        {"<5", 1, true, "F is not null and (COALESCE(F,0)<5)"},
        {"<=5", 1, false, "F is not null and (COALESCE(F,0)<=5)"},
        {">5", 1, true, "F is not null and (NVL(F,0)>5)", nullptr, nullptr, {}, true},
        {"3/5", 1, false, "F is not null and (F BETWEEN 3 AND 5)", " $5@9 T~=~@11 $1 3..5 $5"},
        {"3/5", 1, true, "F is not null and (F>=3 AND F<=5)"},
        {"3/5", 1, true, "F is not null and (F BETWEEN 3 AND 5)", nullptr, nullptr, {}, true},
        {"5/", 1, false, "F is not null and (F>=5)"},
        {"=12,5", 1, false, "F is not null and (F=12.5)"},
        // The number read reaches SQL, not the typed text around it.
        {"=5\x01", 1, false, "F is not null and (F=5)"},
        {"=12,50", 1, false, "F is not null and (F=12.5)"},
        {"3/5\x01", 1, false, "F is not null and (F BETWEEN 3 AND 5)"},
        {"5", 1, false, "F is not null and (F LIKE '%5%')"},
        {"5", 1, true, "F is not null and (F::VARCHAR LIKE '%5%')"},
        {"!5", 1, false, "F is not null and (NOT(F LIKE '%5%'))",
         " $5@9 T~=~@11 $1<> 'contine 5 $5"},
        {"ABC;7", 1, false, "F is not null and (F LIKE '%7%')"},
        {"1'0", 1, false, ""},
        {"5/3", 1, false, "", "", "Eroare in conditie!"},
        // Yes/no and pick lists.
        {"DA", 3, false, "F is not null and (COALESCE(F,0)=1)", " $5@9 T~=~@11 $1 'contine 1 $5"},
        {"NU", 3, false, "F is not null and (COALESCE(F,0)=0)"},
        {"ACTIV",
         0,
         false,
         "F is not null and (F=1)",
         " $5@9 T~=~@11 $1 =1 $5",
         nullptr,
         {"Activ", "Inactiv"}},
        {"=INACTIV", 0, false, "F is not null and (F=2)", nullptr, nullptr, {"Activ", "Inactiv"}},
        {"DA", 0, false, "F is not null and (F=1)", nullptr, nullptr, {"0==Nu", "1==Da"}},
        {"=DA",
         3,
         false,
         "F is not null and (COALESCE(F,0)=1)",
         nullptr,
         nullptr,
         {"0==Nu", "1==Da"}},
        {"B", 0, false, "F is not null and (F=7)", nullptr, nullptr, {"5==A", "7==B"}},
        {"A", 0, false, "", nullptr, nullptr, {"X==A"}},
        // PostgreSQL compares a text column with a text: the code goes quoted as stored.
        {"B",
         0,
         true,
         "F is not null and (F='7')",
         " $5@9 T~=~@11 $1 =7 $5",
         nullptr,
         {"5==A", "7==B"}},
        {"A", 0, true, "F is not null and (F='X''Y')", nullptr, nullptr, {"X'Y==A"}},
        {"INACTIV", 0, true, "F is not null and (F='2')", nullptr, nullptr, {"Activ", "Inactiv"}},
        {"XYZ;ACTIV", 0, false, "F is not null and (F=1)", nullptr, nullptr, {"Activ", "Inactiv"}},
        {"NIMIC", 0, false, "", nullptr, nullptr, {"0ZERO", "UNU"}},
        {"UNU", 0, false, "F is not null and (F=1)", nullptr, nullptr, {"0ZERO", "UNU"}},
        {"DA", 0, false, "F is not null and (F LIKE '%1%')", nullptr, nullptr, {"0==", "1==Da"}},
        {"DA", 3, false, "F is not null and (COALESCE(F,0)=1)", nullptr, nullptr, {"0==", "x"}},
        // Date forms.
        {"2024", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.01.2024', 'dd.mm.yyyy') AND "
         "to_date('31.12.2024', 'dd.mm.yyyy'))",
         " $5@9 T~=~@11 $1 01.01.2024..31.12.2024 $5"},
        {"24", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.01.2024', 'dd.mm.yyyy') AND "
         "to_date('31.12.2024', 'dd.mm.yyyy'))"},
        {"2.2024", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.02.2024', 'dd.mm.yyyy') AND "
         "to_date('29.02.2024', 'dd.mm.yyyy'))"},
        {">1.2024", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.01.2024', 'dd.mm.yyyy') AND "
         "to_date('31.01.2024', 'dd.mm.yyyy'))"},
        {"2.2024", 2, true,
         "F is not null and (to_date(To_Char(F, 'DD.MM.YYYY'),'DD.MM.YYYY')>=to_date('01.02.2024', "
         "'dd.mm.yyyy') AND to_date(To_Char(F, 'DD.MM.YYYY'),'DD.MM.YYYY')<=to_date('29.02.2024', "
         "'dd.mm.yyyy'))"},
        {"<>5.3.2024", 2, false,
         "F is not null and (trunc(F) <> to_date('5.3.2024', 'dd.mm.yyyy'))",
         " $5@9 T~=~@11 $1 <>5.3.2024 $5"},
        {">=05.03.2024", 2, false,
         "F is not null and (trunc(F) >= to_date('5.3.2024', 'dd.mm.yyyy'))"},
        {"<5.3.2024", 2, true,
         "F is not null and (to_date(To_Char(F, 'DD.MM.YYYY'),'DD.MM.YYYY') < to_date('5.3.2024', "
         "'dd.mm.yyyy'))"},
        {"5.3.2024", 2, false, "F is not null and (trunc(F) = to_date('05.03.2024', 'dd.mm.yyyy'))",
         " $5@9 T~=~@11 $1 =05.03.2024 $5"},
        {"31.12.2024", 2, true,
         "F is not null and (F >= to_timestamp('31.12.2024 00:00:00','dd.mm.yyyy hh24:mi:ss') AND "
         "F < to_timestamp('01.01.2025 00:00:00','dd.mm.yyyy hh24:mi:ss'))"},
        {"3.2024/", 2, false,
         "F is not null and (trunc(F) >= to_date('01.03.2024', 'dd.mm.yyyy'))"},
        {"/2.2024", 2, false,
         "F is not null and (trunc(F) <= to_date('29.02.2024', 'dd.mm.yyyy'))"},
        {"/2023", 2, false, "F is not null and (trunc(F) <= to_date('31.12.2023', 'dd.mm.yyyy'))"},
        {"1.2024/3.2024", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.01.2024', 'dd.mm.yyyy') AND "
         "to_date('31.03.2024', 'dd.mm.yyyy'))"},
        {"!5.3.2024", 2, false,
         "F is not null and (NOT(trunc(F) = to_date('05.03.2024', 'dd.mm.yyyy')))",
         " $5@9 T~=~@11 $1<> =05.03.2024 $5"},
        {"<31.2.2024", 2, false, ""},
        {"31.2.2024", 2, false, "", "", "Eroare in conditia 31.02.2024!"},
        {"3.2024/1.2024", 2, false, "", "", "Eroare in conditie! 01.03.2024>31.01.2024"},
        {"1.13.2024/", 2, false, "", "", "Eroare in conditia 01.13.2024!"},
        {"X.2024", 2, false, "", "", "Eroare in conditia 01.01.0!"},
        {"1.2.3.4", 2, false,
         "F is not null and (trunc(F) BETWEEN to_date('01.01.2000', 'dd.mm.yyyy') AND "
         "to_date('31.12.2000', 'dd.mm.yyyy'))"},
    };
    for (const TSqlCase &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + (c.Pg ? " (PostgreSQL)" : " (Oracle)"));
        KvxDBRoutines::g_IsPostgreSQL = c.Pg;
        Boxes.clear();
        const auto pickList = StringListOf(c.PickList);
        // Both results start with a word no row expects. Many rows expect an empty text, and with
        // empty strings here they would pass even if FilterToSQL left its output parameters
        // untouched.
        QString caption = QStringLiteral("stale");
        QString sql = QStringLiteral("stale");
        // T is the label that goes into the caption, F the column that goes into the SQL and the
        // title of a message. An empty list is passed as null, so rows without one take the path
        // of a cell that has no pick list, where "DA" of kind 3 becomes 1 by itself.
        FilterToSQL(QStringLiteral("T"), QStringLiteral("F"), QString::fromUtf8(c.Text), c.DataType,
                    caption, c.PickList.size() ? pickList.get() : nullptr, c.LocalForms, sql);
        EXPECT_EQ(sql, QString::fromUtf8(c.Sql));
        // A null caption means it is not compared, while "" demands an empty one, as the rows with
        // an error message do.
        if (c.Caption) {
            EXPECT_EQ(caption, QString::fromUtf8(c.Caption));
        }
        if (c.Message) {
            // Must stop the test, not just note the failure: the next lines read the first box and
            // would run past the end of an empty list.
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, QString::fromUtf8(c.Message));
            EXPECT_EQ(Boxes[0].Caption, QStringLiteral("F"));
            EXPECT_EQ(Boxes[0].Type, mtWarning);
        } else {
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
        }
    }
}

TEST_F(KvxDBFilterLangTest, DatesSplitAtTheDotWhateverTheDateSeparator)
{
    // A date split that followed the settings would now look for slashes and fail on the dots.
    // TearDown restores the separator.
    FormatSettings.DateSeparator = u'/';
    QString caption;
    QString sql;
    FilterToSQL(QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("5.3.2024"), 2, caption,
                nullptr, false, sql);
    EXPECT_EQ(sql,
              QStringLiteral("F is not null and (trunc(F) = to_date('05.03.2024', 'dd.mm.yyyy'))"));
    EXPECT_TRUE(Boxes.empty());
    TLocalFilter local(QStringLiteral("5.3.2024"), 2, nullptr);
    // Half a day is added to make it noon, so the check also needs the time to be cut off before
    // the days are compared.
    EXPECT_TRUE(local.AcceptsDate(EncodeDate(2024, 3, 5) + 0.5));
}

// The second argument chooses the mode: false reads a text for SQL, true for the local filter. The
// SQL mode takes '?' and '@' as marks and drops a trailing separator; the local mode leaves both
// marks in the item's text and keeps the separator as a join.
TEST_F(KvxDBFilterLangTest, ParseSplitsItemsAsEachModeReadsThem)
{
    // Reads as three items: not, exact, A to B, joined by OR to C, joined by AND to D. An item
    // carries the join that follows it, not the one before, so the last one has none.
    const TFilterParse sql = ParseFilterText(QStringLiteral("!=A/B;C&D;"), false);
    ASSERT_EQ(sql.Items.size(), 3u);
    EXPECT_TRUE(sql.Items[0].Not);
    EXPECT_TRUE(sql.Items[0].Exact);
    EXPECT_TRUE(sql.Items[0].Slash);
    EXPECT_EQ(sql.Items[0].From, QStringLiteral("A"));
    EXPECT_EQ(sql.Items[0].To, QStringLiteral("B"));
    EXPECT_EQ(sql.Items[0].Join, TFilterJoin::Or);
    EXPECT_EQ(sql.Items[1].Join, TFilterJoin::And);
    EXPECT_EQ(sql.Items[2].From, QStringLiteral("D"));
    EXPECT_EQ(sql.Items[2].Join, TFilterJoin::None) << "a last ';' is dropped";

    const TFilterParse local = ParseFilterText(QStringLiteral("?;@X;A&"), true);
    ASSERT_EQ(local.Items.size(), 3u) << "no null marks and no raw text locally";
    EXPECT_FALSE(local.NullAllowed);
    EXPECT_FALSE(local.HasRaw);
    EXPECT_EQ(local.Items[0].From, QStringLiteral("?"));
    EXPECT_EQ(local.Items[1].From, QStringLiteral("@X"));
    EXPECT_EQ(local.Items[2].Join, TFilterJoin::And) << "a trailing separator is kept";

    // Longer than both limits, so the sizes checked are those of the cut: 500 characters of the
    // upper bound for SQL, 255 in the local mode, and 500 for raw text.
    const QString longTo(600, u'Y');
    EXPECT_EQ(ParseFilterText(QStringLiteral("X/") + longTo, false).Items[0].To.size(), 500);
    EXPECT_EQ(ParseFilterText(QStringLiteral("X/") + longTo, true).Items[0].To.size(), 255);
    EXPECT_EQ(ParseFilterText(QStringLiteral("@") + longTo, false).Raw.size(), 500);
    // "!?" takes the character after it along; "?" alone is the whole text.
    EXPECT_EQ(ParseFilterText(QStringLiteral("!?XA"), false).Items[0].From, QStringLiteral("A"));
    EXPECT_TRUE(ParseFilterText(QStringLiteral("?"), false).Items.empty());
}

// FilterCellKey changes the key in place: it leaves it, swaps it for another, or sets it to 0 when
// the cell does not take it.
TEST_F(KvxDBFilterLangTest, FilterCellKeyTakesEachKindsCharacters)
{
    struct TKeyCase
    {
        int DataType;
        char16_t Key;
        char16_t Result;
    };
    // A dot typed into a number cell becomes the decimal comma, while a date cell keeps it as the
    // separator of day, month and year. The comma is refused in dates and '?' in numbers; kind 7
    // refuses even Enter (13).
    const TKeyCase cases[] = {
        {0, u'a', u'a'}, {0, u'Z', u'Z'}, {0, u'%', 0},    {0, u'~', 0},    {0, u'ă', 0},
        {0, 8, 8},       {0, 13, 13},     {0, 27, 27},     {0, 9, 0},       {0, u' ', u' '},
        {0, u'$', u'$'}, {0, u'&', u'&'}, {0, u'}', u'}'}, {3, u'd', u'd'}, {3, u'%', 0},
        {1, u'.', u','}, {1, u',', u','}, {1, u'7', u'7'}, {1, u'/', u'/'}, {1, u'@', u'@'},
        {1, u'-', u'-'}, {1, u'!', u'!'}, {1, u'<', u'<'}, {1, u'a', 0},    {1, u'?', 0},
        {1, u'ă', 0},    {1, 27, 27},     {2, u'.', u'.'}, {2, u'/', u'/'}, {2, u'=', u'='},
        {2, u',', 0},    {2, u'-', 0},    {2, u'a', 0},    {2, 8, 8},       {7, u'a', 0},
        {7, 13, 0},
    };
    for (const TKeyCase &c : cases) {
        QChar key(c.Key);
        FilterCellKey(c.DataType, key);
        EXPECT_EQ(key.unicode(), c.Result) << "kind " << c.DataType << " key " << int(c.Key);
    }
}

// --- Local filter ------------------------------------------------------------------------------

// A few records of every kind of column the local filter reads.
class KvxDBLocalFilterTest : public KvxDBFilterLangTest
{
protected:
    void SetUp() override
    {
        KvxDBFilterLangTest::SetUp();
        Table.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table.FieldDefs().Add(QStringLiteral("T"), ftWideString, 40);
        Table.FieldDefs().Add(QStringLiteral("N"), ftFloat);
        Table.FieldDefs().Add(QStringLiteral("D"), ftDateTime);
        Table.CreateDataSet();
        const TDateTime march5 = EncodeDate(2024, 3, 5);
        // The times catch a comparison that forgets to cut them off. This record lies at 14:30 on
        // 5 March, so "5.3.2024" must still find it and ">5.3.2024" must not.
        Add(1, "LAPTE DULCE", 5, march5 + EncodeTime(14, 30, 0, 0));
        // Half a second before the end of 29 February: it still belongs to that day for
        // "/29.2.2024" and to the month for "2.2024".
        Add(2, "PAINE", 12.5, EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 500));
        Add(3, "A'B", 3, EncodeDate(2024, 3, 6));
        Add(4, "A\"B", 100, EncodeDate(2024, 1, 1));
        // Small letters, so "LAPTE" finds records 1 and 6 only if the case is ignored. The id is 6
        // though this is the fifth record: the expected lists hold ids, not positions.
        Add(6, "lapte", -1, EncodeDate(2024, 1, 15) + EncodeTime(8, 0, 0, 0));
    }

    void Add(int id, const char *text, double number, TDateTime date)
    {
        Table.Append();
        Table.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        Table.FieldByName(QStringLiteral("T"))->SetAsString(QString::fromUtf8(text));
        Table.FieldByName(QStringLiteral("N"))->SetAsFloat(number);
        Table.FieldByName(QStringLiteral("D"))->SetAsDateTime(date);
        Table.Post();
    }

    // The ids of the records the cell keeps.
    QList<int> Kept(const char *field, const char *text, int dataType,
                    const TStrings *pickList = nullptr)
    {
        const TLocalFilter filter(QString::fromUtf8(text), dataType, pickList);
        // The field object belongs to the table, not to a record: its value changes as the loop
        // moves on, so a single reference serves the whole table.
        const TField &column = *Table.FieldByName(QString::fromUtf8(field));
        QList<int> ids;
        for (Table.First(); !Table.Eof(); Table.Next())
            if (filter.Accepts(column))
                ids << Table.FieldByName(QStringLiteral("ID"))->AsInteger();
        // The table is left at its end, so a test that edits a record afterwards has to move back
        // to it first.
        return ids;
    }

    TMemTable Table{nullptr};
};

struct TLocalCase
{
    const char *Field;
    const char *Text;
    int DataType;
    QList<int> Ids;
};

TEST_F(KvxDBLocalFilterTest, CellsKeepTheRecordsTheirItemsAccept)
{
    const QList<int> all = {1, 2, 3, 4, 6};
    // The same text can mean something else here than in SQL. An empty item accepts everything, so
    // "A;;B" keeps all records, while SQL stops at A; "?" is plain text that no record contains; a
    // reversed range such as "5/3" keeps all records instead of showing an error. A number without
    // a sign is searched in its written form: "1" finds 12.5, 100 and -1. Both ends of "3/5"
    // belong to the range.
    const TLocalCase cases[] = {
        {"T", "LAPTE;PAINE", 0, {1, 2, 6}},
        {"T", "A\"B", 0, {4}},
        {"T", "A'B", 0, {3}},
        {"T", "=PAINE", 0, {2}},
        {"T", "!LAPTE", 0, {2, 3, 4}},
        {"T", "LAPTE&DULCE", 0, {1}},
        {"T", "LAPTE;PAINE;", 0, {1, 2, 6}},
        {"T", ";LAPTE", 0, all},
        {"T", "A;;B", 0, all},
        {"T", "?", 0, {}},
        // Items combine left to right: (LAPTE or PAINE) and DULCE.
        {"T", "LAPTE;PAINE&DULCE", 0, {1}},
        // A slash tests the beginning only.
        {"T", "LAP/", 0, {1, 6}},
        {"T", "LAP/ZZZ", 0, {1, 6}},
        {"T", "/E", 0, {}},
        {"T", "!/E", 0, all},
        {"N", "3/5", 1, {1, 3}},
        {"N", "5/3", 1, all},
        {"N", ">5", 1, {2, 4}},
        {"N", ">=5", 1, {1, 2, 4}},
        {"N", "<3", 1, {6}},
        {"N", "<=3", 1, {3, 6}},
        {"N", "<>5", 1, {2, 3, 4, 6}},
        {"N", "/3", 1, {3, 6}},
        {"N", "100/", 1, {4}},
        {"N", "=12,5", 1, {2}},
        {"N", "1", 1, {2, 4, 6}},
        {"N", "!=5", 1, {2, 3, 4, 6}},
        // A number that does not read accepts every record, negated or not.
        {"N", "ABC", 1, all},
        {"N", "!ABC", 1, all},
        {"N", "!ABC;=5", 1, all},
        {"D", "5.3.2024", 2, {1}},
        {"D", "29.2.2024", 2, {2}},
        {"D", "2.2024", 2, {2}},
        {"D", "2024", 2, all},
        {"D", "24", 2, all},
        {"D", "1.3.2024/", 2, {1, 3}},
        {"D", "/29.2.2024", 2, {2, 4, 6}},
        {"D", "1.2024/2.2024", 2, {2, 4, 6}},
        {"D", ">5.3.2024", 2, {3}},
        {"D", ">=5.3.2024", 2, {1, 3}},
        {"D", "<5.3.2024", 2, {2, 4, 6}},
        {"D", "<>5.3.2024", 2, {2, 3, 4, 6}},
        // A date that is not a calendar date leaves the verdict true, then negation applies.
        {"D", "31.2.2024", 2, all},
        {"D", "!31.2.2024", 2, {}},
        {"D", "3.2024/1.2024", 2, all},
        {"T", "X", 7, {}},
        {"T", "!X", 7, {}},
    };
    for (const TLocalCase &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + c.Text);
        EXPECT_EQ(Kept(c.Field, c.Text, c.DataType), c.Ids);
    }
    EXPECT_TRUE(Boxes.empty()) << "the local filter shows no messages";
}

// A pick list turns the typed label into a code, and the record's number is compared with that
// code. An unknown label rejects every record, negated or not, whereas a code that is no number,
// such as X in "X==A", lets every record through.
TEST_F(KvxDBLocalFilterTest, PickListsAndYesNoJudgeTheValue)
{
    const auto plain = StringListOf({"Activ", "Inactiv"});
    const auto paired = StringListOf({"5==A", "7==B"});
    const auto yesNo = StringListOf({"0==", "1==Da"});
    const auto notNumber = StringListOf({"X==A"});
    // N holds 5, 12.5, 3, 100, -1.
    EXPECT_EQ(Kept("N", "B", 0, paired.get()), QList<int>({}));
    EXPECT_EQ(Kept("N", "A", 0, paired.get()), QList<int>({1}));
    EXPECT_EQ(Kept("N", "!A", 0, paired.get()), QList<int>({2, 3, 4, 6}));
    EXPECT_EQ(Kept("N", "NIMIC", 0, plain.get()), QList<int>({})) << "unmatched rejects all";
    EXPECT_EQ(Kept("N", "!NIMIC", 3, plain.get()), QList<int>({}));
    EXPECT_EQ(Kept("N", "A", 0, notNumber.get()), QList<int>({1, 2, 3, 4, 6}));
    // Kept left the table at its end, and Edit works on the current record. Record 1 gets the
    // value 1 because no record held it, and both ACTIV and DA stand for 1.
    Table.First();
    Table.Edit();
    Table.FieldByName(QStringLiteral("N"))->SetAsFloat(1);
    Table.Post();
    EXPECT_EQ(Kept("N", "ACTIV", 0, plain.get()), QList<int>({1}));
    EXPECT_EQ(Kept("N", "DA", 3, yesNo.get()), QList<int>({1}));
    EXPECT_EQ(Kept("N", "DA", 3), QList<int>({1}));
    EXPECT_EQ(Kept("N", "NU", 3), QList<int>({}));
}

// The reading fails on the field's side here, not on that of the typed text. The verdict is
// settled before the negation, unlike with an impossible date, where "!" turns acceptance into
// refusal; applied here, it would leave the list empty.
TEST_F(KvxDBLocalFilterTest, NumberFieldThatDoesNotReadAcceptsTheRecord)
{
    // A text field read as a number fails for "LAPTE": the verdict is true, negated or not.
    EXPECT_EQ(Kept("T", "!5", 1), QList<int>({1, 2, 3, 4, 6}));
}

} // namespace
