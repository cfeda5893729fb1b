// The configured rules' text steps and design SQL of a master table: the user, field and
// bracket markers as tables of texts, the list of fields that server rules name, the values of
// a document put into SQL texts on the server, design SQL run locally and on the server, and
// the test run of a configured action with its boxes answered through the scripted runner.

#include "KvxInvoiceFixture.h"
#include "KvxRulesFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSearchFormFixture.h"
#include "WideCodes.h"
#include "framework/data/KvxDBMasterRules.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/sqltools/FrmSQLOnGrid.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <gtest/gtest.h>

#include <optional>

using namespace KvxDBMasterRules;

namespace {

// --- The text steps as tables ------------------------------------------------------------------

TEST(KvxMasterRulesText, UserMarkersAreFilledInAnyCase)
{
    struct Case
    {
        const char *Text;
        const char *Expected;
    };
    const Case cases[] = {
        {" select <USER_ID>, <user_group> from t", " select 8589934597, 3 from t"},
        {"<User_Id><USER_ID>", "85899345978589934597"},
        {"<USER_IDX> <USER>", "<USER_IDX> <USER>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillUserMarkers(QString::fromUtf8(c.Text), BigCode, 3),
                  QString::fromUtf8(c.Expected))
            << c.Text;
}

TEST(KvxMasterRulesText, FieldMarkerScanPassesOverComparisonsAndEmptyParts)
{
    struct Case
    {
        const char *Sql;
        const char *Markers; // "TABLE.FIELD" joined with blanks
        const char *Start;
    };
    const Case cases[] = {
        {"select 1 where <fact.total> > 0", "FACT.TOTAL", "<"},
        // Two "<>" and a "<=" before the markers: none of them opens or ends a part.
        {"select 1 where a <> 1 and b <> 2 and c <= 3 and <FACT.NRDOC> = <FactLin.Pret>",
         "FACT.NRDOC FACTLIN.PRET", "<"},
        // ">=" right after a marker still closes it; a lone "<" does not swallow the next one.
        {"<FACT.TOTAL>=0 and x >= 1 and y < 5 and <FACT.DATADOC> is null",
         "FACT.TOTAL FACT.DATADOC", "<"},
        {"<<FACT.TOTAL>> <> <<FACTLIN.PRET>> and a < b", "FACT.TOTAL FACTLIN.PRET", "<<"},
        // Parts that name no table field are passed over and the scan goes on.
        {"<> <.X> <FACT.> <NOPE> <A.B", "", "<"},
        {"<<>> <<FACT.NRDOC>>", "FACT.NRDOC", "<<"},
        {"", "", "<"},
    };
    for (const Case &c : cases) {
        QString start, stop;
        QStringList found;
        for (const TFieldMarker &marker : ScanFieldMarkers(QString::fromUtf8(c.Sql), start, stop))
            found << marker.Table + u'.' + marker.Field;
        EXPECT_EQ(found.join(u' '), QString::fromUtf8(c.Markers)) << c.Sql;
        EXPECT_EQ(start, QString::fromUtf8(c.Start)) << c.Sql;
        EXPECT_EQ(stop, start == QStringLiteral("<") ? QStringLiteral(">") : QStringLiteral(">>"));
    }
    // The field name is cut at 255 characters.
    QString start, stop;
    const auto longField =
        ScanFieldMarkers(QStringLiteral("<T.") + QString(300, u'F') + u'>', start, stop);
    ASSERT_EQ(longField.size(), 1u);
    EXPECT_EQ(longField[0].Field.size(), 255);
}

TEST(KvxMasterRulesText, FieldMarkersAreFilledOnceAndValuesStayData)
{
    const QHash<QString, QString> values{
        {QStringLiteral("<FACT.NRDOC>"), SQLTextLiteral(QStringLiteral("O'Brien"))},
        {QStringLiteral("<FACT.TOTAL>"), QStringLiteral("0")},
        // A value that looks like a marker is not filled again.
        {QStringLiteral("<FACT.NOTE>"), SQLTextLiteral(QStringLiteral("<FACT.NRDOC>'"))},
    };
    struct Case
    {
        const char *Text;
        const char *Expected;
    };
    const Case cases[] = {
        {"x = <fact.nrdoc>", "x = 'O''Brien'"},
        {"x = <<Fact.NrDoc>> and <<FACT.TOTAL>>>= 1", "x = 'O''Brien' and 0>= 1"},
        {"a <> <FACT.TOTAL> and b <= 1 and c < <FACT.TOTAL>", "a <> 0 and b <= 1 and c < 0"},
        {"<FACT.NOTE>", "'<FACT.NRDOC>'''"},
        {"<FACT.UNKNOWN> <FACT.TOTAL", "<FACT.UNKNOWN> <FACT.TOTAL"},
        {"<<<FACT.TOTAL>>>", "<0>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillFieldMarkers(QString::fromUtf8(c.Text), values),
                  QString::fromUtf8(c.Expected))
            << c.Text;
    EXPECT_EQ(SQLTextLiteral(QStringLiteral("a'; drop table t; --")),
              QStringLiteral("'a''; drop table t; --'"));
}

TEST(KvxMasterRulesText, BracketQueriesTakeTheFirstCloseAfterTheOpen)
{
    struct Case
    {
        const char *Text;
        const char *Expected;
        const char *Queries; // the queries run, joined with "|"
    };
    const Case cases[] = {
        {"select [select max(nrcrt) from factlin] from x", "SELECT 8589934597 FROM X",
         "SELECT MAX(NRCRT) FROM FACTLIN"},
        {"a [q1] b [q2]", "A 8589934597 B 8589934597", "Q1|Q2"},
        {"without brackets", "without brackets", ""},
        {"open [ never closed", "open [ never closed", ""},
        {"]x[", "]x[", ""},
        {"x [q] ]y[", "X 8589934597 ]Y[", "Q"},
        {"[[inner]]", "8589934597]", "[INNER"},
    };
    for (const Case &c : cases) {
        QStringList queries;
        const QString result =
            FillBracketQueries(QString::fromUtf8(c.Text), [&queries](const QString &query) {
                queries << query;
                return BigCode;
            });
        EXPECT_EQ(result, QString::fromUtf8(c.Expected)) << c.Text;
        EXPECT_EQ(queries.join(u'|'), QString::fromUtf8(c.Queries)) << c.Text;
    }
}

TEST(KvxMasterRulesText, FieldValuesAsSQLText)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add(QStringLiteral("I"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
    table.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    table.FieldDefs().Add(QStringLiteral("D"), ftDateTime);
    table.FieldDefs().Add(QStringLiteral("S"), ftString, 40);
    table.CreateDataSet();
    table.Append();
    table.Post();
    const auto text = [&table](const char *name) {
        return SQLValueText(*table.FieldByName(QLatin1String(name)));
    };
    EXPECT_EQ(text("I"), QStringLiteral("0"));
    EXPECT_EQ(text("L"), QStringLiteral("0"));
    EXPECT_EQ(text("F"), QStringLiteral("0"));
    EXPECT_EQ(text("D"), QStringLiteral(" to_date ('01.01.1900','dd.mm.yyyy') "));
    EXPECT_EQ(text("S"), QStringLiteral("''"));

    table.Edit();
    table.FieldByName(QStringLiteral("I"))->SetAsInteger(-7);
    table.FieldByName(QStringLiteral("L"))->SetAsLargeInt(BigCode);
    table.FieldByName(QStringLiteral("F"))->SetAsFloat(2.5);
    table.FieldByName(QStringLiteral("D"))
        ->SetAsDateTime(StrToDateTime(QStringLiteral("05.01.2026 10:30")));
    table.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("O'Brien"));
    table.Post();
    EXPECT_EQ(text("I"), QStringLiteral("-7"));
    EXPECT_EQ(text("L"), QStringLiteral("8589934597"));
    EXPECT_EQ(text("F"), QStringLiteral("2.5"));
    EXPECT_EQ(text("S"), QStringLiteral("'O''Brien'"));
    KvxDBRoutines::g_IsPostgreSQL = false;
    EXPECT_EQ(text("D"), QStringLiteral(" TO_DATE('05.01.2026 10:30', 'DD.MM.YYYY hh24:mi') "));
    KvxDBRoutines::g_IsPostgreSQL = true;
    EXPECT_EQ(text("D"),
              QStringLiteral(" TO_TIMESTAMP('05.01.2026 10:30', 'DD.MM.YYYY hh24:mi') "));
    KvxDBRoutines::g_IsPostgreSQL = false;
}

// --- On the server -----------------------------------------------------------------------------

// The master with its text steps in reach of the tests.
class TRulesMaster : public TKvxDBMasterTable
{
public:
    TRulesMaster()
        : TKvxDBMasterTable(nullptr)
    {}
    using TKvxDBMasterTable::ReplaceFieldMarkers;
    using TKvxDBMasterTable::ReplaceUserMarkers;
};

// The invoice FACT (document type 1500) with its lines FACTLIN as the main detail, on the
// company session that is the current connection, with the rule dictionaries of the fixture.
class KvxMasterRulesTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        StartModule(QStringLiteral("SQLTools"));
        Conn->Open();
        KvxMent32Global::g_CurrentConnection = Conn.get();
        Master->SetPackageName(QStringLiteral("PKG_FACT"));
        Master->TipDocTbl = 1500;
        Master->MainDetail = Lines.get();
        Dictionaries = std::make_unique<TKvxRulesDictionaries>(Admin.get());
    }

    void TearDown() override
    {
        Dictionaries.reset();
        KvxDBTables::g_CurrentUserGroup = 0;
        KvxInvoiceTest::TearDown();
    }

    std::unique_ptr<TKvxDBMasterTable> MakeMaster() override
    {
        return std::make_unique<TRulesMaster>();
    }
    TRulesMaster &Rules() const { return static_cast<TRulesMaster &>(*Master); }

    // A document with its number given as an SQL literal, no total, and one line per quantity.
    void AddDocument(qint64 code, const QString &nrdocLiteral, const QList<int> &quantities)
    {
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (%1, 7, %2, DATE '2026-01-05', NULL)")
                 .arg(code)
                 .arg(nrdocLiteral));
        int nr = 0;
        for (const int quantity : quantities) {
            ++nr;
            Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (%1, %2, %3, 100, %4, 2.5)")
                     .arg(code * 100 + nr)
                     .arg(code)
                     .arg(nr)
                     .arg(quantity));
        }
    }

    void AddAction(int row, int tipDoc, int kind, int type, int id, const QString &sql,
                   const QString &message = QString())
    {
        Exec(QStringLiteral("INSERT INTO vurevero.cfgactions VALUES (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(row)
                 .arg(tipDoc)
                 .arg(kind)
                 .arg(type)
                 .arg(id)
                 .arg(KvxDBMasterRules::SQLTextLiteral(sql))
                 .arg(KvxDBMasterRules::SQLTextLiteral(message)));
    }

    // The field names of the replace-field list's entry for a table, joined with blanks.
    QString ListedFields(const TKvxDBTable *table)
    {
        TStringList *const list = Master->ReplaceFldList();
        const int index = list->IndexOf(QString::number(reinterpret_cast<quintptr>(table)));
        if (index < 0)
            return QStringLiteral("(none)");
        const auto *fields = static_cast<const TStringList *>(list->Objects(index));
        QStringList names;
        for (int i = 0; i < fields->Count(); ++i)
            names << fields->Strings(i);
        return names.join(u' ');
    }

    static QStringList Rows(TDataSet &data)
    {
        QStringList rows;
        if (!data.Active())
            return rows;
        for (data.First(); !data.Eof(); data.Next()) {
            QStringList values;
            for (int i = 0; i < data.FieldCount(); ++i)
                values << data.Fields()[i]->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }

    std::unique_ptr<TKvxRulesDictionaries> Dictionaries;
};

TEST_F(KvxMasterRulesTest, ReplaceFldListHoldsTheFieldsOfTheServerActionsOfTheDocumentType)
{
    AddDocument(1, QStringLiteral("'F-1'"), {1});
    // A server rule with two "<>" and a "<=" before its markers; a local rule and a rule of
    // another document type add nothing.
    AddAction(10, 1500, 2, 1, 0,
              QStringLiteral("SELECT 1 WHERE 1 <> 2 AND 3 <> 4 AND 5 <= 6 AND <fact.nrdoc> = "
                             "<FACT.TOTAL> AND <FACT.NRDOC> IS NULL"));
    AddAction(11, 1500, 1, 1, 0, QStringLiteral("SELECT <FACT.DATADOC>"));
    AddAction(12, 1600, 2, 1, 0, QStringLiteral("SELECT <FACT.CODPART>"));
    AddAction(13, 1500, 2, 2, 0, QStringLiteral("SELECT <NOSUCH.FIELD>, <USER_ID>"));
    Dictionaries->Install();
    OpenOn(1);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Master->ReplaceFldList()->Count(), 2);
        EXPECT_EQ(ListedFields(Master.get()), QStringLiteral("CODFACT NRDOC TOTAL"));
        EXPECT_EQ(ListedFields(Lines.get()), QStringLiteral("CODFACTLIN"));
        Master->ResetReplaceFldList();
    }
    EXPECT_EQ(Master->markStart, QStringLiteral("<"));

    // A text of the caller adds its markers, the double-angle form included.
    Master->FilterFieldsToReplaceFldList(QStringLiteral("SELECT <<FACT.DATADOC>> <> <<X.Y>>"));
    EXPECT_EQ(ListedFields(Master.get()), QStringLiteral("CODFACT DATADOC NRDOC TOTAL"));
    EXPECT_EQ(Master->markStart, QStringLiteral("<<"));
    EXPECT_EQ(Master->markStop, QStringLiteral(">>"));

    // Without configured actions the list is empty.
    Master->ResetReplaceFldList();
    TKvxRulesDictionaries::Uninstall();
    EXPECT_EQ(Master->ReplaceFldList()->Count(), 0);
}

// A quote in a text value is doubled: the value reaches the server as data, whatever it holds.
TEST_F(KvxMasterRulesTest, DocumentValuesReachTheServerAsData)
{
    AddDocument(1, QStringLiteral("'O''Brien'"), {});
    AddDocument(2, QStringLiteral("'a''; drop table t; --'"), {});
    AddAction(20, 1500, 2, 3, 20,
              QStringLiteral("SELECT <FACT.NRDOC> AS nrdoc, <FACT.TOTAL> + 1 AS t, "
                             "<FACT.DATADOC> AS d, '<USER_GROUP>' AS g"));
    Dictionaries->Install();
    KvxDBTables::g_CurrentUserGroup = 4;
    EXPECT_EQ(Rules().ReplaceUserMarkers(QStringLiteral(" \t select <user_id>, <User_Group>\r\n")),
              QStringLiteral("select 0, 4"));
    for (const auto &[code, nrdoc] :
         {std::pair(1, "O'Brien"), std::pair(2, "a'; drop table t; --")}) {
        OpenOn(code);
        EXPECT_EQ(Rules().ReplaceFieldMarkers(QStringLiteral("x = <Fact.Total>")),
                  QStringLiteral("x = 0"));
        QString message;
        const std::unique_ptr<TMemTable> result = Master->CursorFromDesignSQL(20, message);
        ASSERT_TRUE(result->Active());
        ASSERT_EQ(result->RecordCount(), 1);
        EXPECT_EQ(result->Fields()[0]->AsString(), QString::fromUtf8(nrdoc));
        // A null total runs as 0.
        EXPECT_EQ(result->Fields()[1]->AsLargeInt(), 1);
        EXPECT_EQ(
            FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), result->Fields()[2]->AsDateTime()),
            QStringLiteral("2026-01-05 00:00"));
        EXPECT_EQ(result->Fields()[3]->AsString(), QStringLiteral("4"));
        EXPECT_EQ(message, QString());
    }
}

// An edit form that only hosts a designed button.
class TButtonHostForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override {}
};

// A designed glass button runs its form action over the form's document: the rows on the grid
// form under the action's message, one column per field.
TEST_F(KvxMasterRulesTest, AGlassButtonShowsItsActionsRowsOnTheGrid)
{
    AddDocument(BigCode, QStringLiteral("'MARE'"), {5, 6, 7});
    Dictionaries->Install();
    OpenOn(BigCode);
    TSearchFormSettingsScope settings;
    TKvxScriptedBoxes boxes(true);
    std::unique_ptr<TButtonHostForm> form(TForm::Create<TButtonHostForm>(nullptr));
    form->MainSource->SetDataSet(Master.get());
    const auto click = [&](int action, bool swap) {
        QStringList seen;
        boxes.Runner->Answer([&](TCustomForm &shown) {
            auto &grid = static_cast<TFrmSQLOnGrid &>(shown);
            seen << grid.PTitlu->Caption() << QString::number(grid.Info->RecordCount());
            for (int i = 0; i < grid.Grid->Columns()->Count(); ++i)
                seen << grid.Grid->Column(i)->Title()->Caption();
            if (swap)
                grid.Grid->Column(0)->SetIndex(1);
            shown.SetModalResult(mrOk);
        });
        TComponent button(nullptr);
        button.setProperty("ImageIndex", action);
        form->Design_GlassButtonClick(&button);
        return seen.join(u'|').toStdString();
    };
    EXPECT_EQ(click(10, false), "Liniile documentului|3|NRCRT|CANTITATE");
    EXPECT_EQ(click(11, false), "Preturile liniilor|3|CODFACTLIN|PRET");
    form->MainSource->SetDataSet(nullptr);
}

TEST_F(KvxMasterRulesTest, CursorFromDesignSQLLocalServerAndAccumulatingLines)
{
    AddDocument(BigCode, QStringLiteral("'MARE'"), {5, 6, 7});
    // A second action with id 11 (of a type ranged after the first) runs once after the
    // per-line one; its rows are appended.
    AddAction(30, 1500, 2, 4, 11, QStringLiteral("SELECT <FACT.CODFACT> AS c, 9.5 AS p"),
              "Si capul");
    // A bracket query answers a 64-bit value from the local copies.
    AddAction(31, 1500, 2, 3, 13,
              QStringLiteral("SELECT [SELECT codfact FROM FACT] AS c, "
                             "[SELECT count(*) FROM FACTLIN] AS n"),
              "Paranteze");
    Dictionaries->Install();
    OpenOn(BigCode);

    struct Case
    {
        int Id;
        QStringList Rows;
        QString Message;
    };
    const QString big = QString::number(BigCode);
    const Case cases[] = {
        {99, {}, QStringLiteral("?")},
        {10, {"1|5,000", "2|6,000", "3|7,000"}, QStringLiteral("Liniile documentului")},
        {11,
         {big + "01|2,50", big + "02|2,50", big + "03|2,50", big + "|9,50"},
         QStringLiteral("Si capul")},
        {12, {"MARE"}, QStringLiteral("Documentul")},
        {13, {big + "|3"}, QStringLiteral("Paranteze")},
    };
    for (const Case &c : cases) {
        QString message;
        const std::unique_ptr<TMemTable> result = Master->CursorFromDesignSQL(c.Id, message);
        EXPECT_EQ(Rows(*result), c.Rows) << c.Id;
        EXPECT_EQ(message, c.Message) << c.Id;
        EXPECT_EQ(result->Owner(), nullptr);
        if (c.Rows.isEmpty()) {
            EXPECT_FALSE(result->Active());
        }
    }
    // The local copy is writable.
    QString message;
    const std::unique_ptr<TMemTable> local = Master->CursorFromDesignSQL(10, message);
    local->Edit();
    local->Fields()[1]->SetAsInteger(50);
    local->Post();
    EXPECT_EQ(local->Fields()[1]->AsInteger(), 50);

    // No actions installed: empty and closed.
    TKvxRulesDictionaries::Uninstall();
    EXPECT_FALSE(Master->CursorFromDesignSQL(10, message)->Active());
    EXPECT_EQ(message, QStringLiteral("?"));

    // A failing server text is raised.
    Dictionaries->Install();
    AddAction(32, 1500, 2, 3, 14, QStringLiteral("SELECT * FROM nosuch"));
    Dictionaries->Reload();
    EXPECT_THROW(Master->CursorFromDesignSQL(14, message), Exception);
}

// --- The test run of a configured action ----------------------------------------------------

class KvxTestSQLValidareTest : public KvxMasterRulesTest
{
protected:
    void SetUp() override
    {
        KvxMasterRulesTest::SetUp();
        if (IsSkipped())
            return;
        Boxes.emplace(true);
        CfgActions = std::make_unique<TKvxDBSQLTable>(nullptr);
        CfgActions->SetConnection(Admin.get());
        CfgActions->SetCachedUpdates(true);
    }
    void TearDown() override
    {
        Boxes.reset();
        CfgActions.reset();
        KvxMasterRulesTest::TearDown();
    }

    // The boxes shown by a test run of the row, as "title: text".
    QStringList TestRun(int row, int boxes)
    {
        const size_t before = Boxes->Shown.size();
        for (int i = 0; i < boxes; ++i)
            Boxes->Answer(mrOk);
        CfgActions->Close();
        CfgActions->SQL()->SetText(
            QStringLiteral("SELECT * FROM vurevero.cfgactions WHERE codcfgactions = %1").arg(row));
        CfgActions->Open();
        Master->TestSQLValidare(CfgActions.get());
        QStringList shown;
        for (size_t i = before; i < Boxes->Shown.size(); ++i)
            shown << Boxes->Shown[i].Caption + QStringLiteral(": ") + Boxes->Shown[i].Text;
        return shown;
    }

    std::optional<TKvxScriptedBoxes> Boxes;
    std::unique_ptr<TKvxDBSQLTable> CfgActions;
};

TEST_F(KvxTestSQLValidareTest, RefusalsAndSQLOK)
{
    AddDocument(1, QStringLiteral("'F-1'"), {1, 2});
    Dictionaries->Install();
    OpenOn(1);
    const QString bom(QChar(0xFEFF));
    struct Case
    {
        int Kind;
        int Type;
        QString Sql;
        QString Shown; // the box's text, "" for none
        QString Title; // its title when it is not the error type's
    };
    const QString ok = QStringLiteral(" SQL OK!");
    const Case cases[] = {
        {1, 1, "SELECT nrcrt FROM FACTLIN", ok, "Nu sunt erori..."},
        {1, 2, "SELECT Nvl(total, 0) FROM FACT", "Foloseste comparatia cu NULL in loc de NVL...",
         ""},
        {1, 3, "SELECT coalesce(total, 0) FROM FACT WHERE nvl(1, 1) = 1",
         "Foloseste comparatia cu NULL in loc de COALESCE...", ""},
        {1, 3, "  ", "", ""},
        {1, 4, "SELECT nrcrt FROM FACTLIN", "", ""},
        {2, 1, "SELECT nrdoc FROM firma1.fact WHERE codfact = <FACT.CODFACT>", ok,
         "Nu sunt erori..."},
        {2, 4, "SELECT 1", ok, "Nu sunt erori..."},
        {2, 4, " \r\n", "SQL fara \"Select\"...", "SQL import linii"},
        {2, 2, "", "", ""},
        {2, 5, "SELECT 1", "", ""},
        // A mark at the start of a stored text is lost on the way in; inside, it stays.
        {0, 3, "  " + bom + "SELECT <USER_ID>" + bom, ok, "Nu sunt erori..."},
    };
    int row = 100;
    for (const Case &c : cases) {
        AddAction(++row, 1500, c.Kind, c.Type, 0, c.Sql);
        const QStringList shown = TestRun(row, c.Shown.isEmpty() ? 0 : 1);
        if (c.Shown.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << row << qPrintable(shown.join(u'\n'));
            continue;
        }
        ASSERT_EQ(shown.size(), 1) << row;
        EXPECT_TRUE(shown[0].endsWith(c.Shown)) << row << qPrintable(shown[0]);
        if (!c.Title.isEmpty()) {
            EXPECT_TRUE(shown[0].startsWith(c.Title + u':')) << row << qPrintable(shown[0]);
        }
    }
    // The byte-order mark left the row: the cleaned text was written back.
    EXPECT_EQ(CfgActions->Fields()[5]->AsString(), QStringLiteral("SELECT <USER_ID>"));
    EXPECT_EQ(CfgActions->ChangeCount(), 1);

    // Failures are raised, with no box.
    AddAction(++row, 1500, 2, 2, 0, QStringLiteral("SELECT * FROM nosuch"));
    EXPECT_THROW(TestRun(row, 0), Exception);
    AddAction(++row, 1500, 1, 1, 0, QStringLiteral("SELECT * FROM NOSUCH"));
    EXPECT_THROW(TestRun(row, 0), Exception);
}

} // namespace

#include "kvxdbmasterrules_test.moc"
