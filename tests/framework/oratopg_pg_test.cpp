// The PostgreSQL texts of translated calls run on the real server and give what Oracle gives.

#include "OraToPGFixture.h"
#include "OraToPGServerFixture.h"
#include "OraToPGTree.h"
#include "support/PgFixture.h"
#include "testbed/OraParser.h"

#include <QFile>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>

using namespace OraToPGFixture;

TEST_F(OraToPGOnServer, BuiltInsGiveOraclesResults)
{
    TOracleToPostGre t(nullptr);
    const QString rows =
        QStringLiteral(" FROM (VALUES (NULL::int, '1', '2', 2.345, 6, 1, 'a', "
                       "TIMESTAMP '2024-05-06 10:30:00')) AS r(x, a, b, v, m, n, s, "
                       "data_doc)");
    struct Case
    {
        const char *Name;
        QStringList Args;
        const char *Expected;
    };
    const Case cases[] = {
        // A NULL search value matches a NULL expression, as DECODE does in Oracle.
        {"DECODE", {"x", "NULL", "'n'", "'v'"}, "n"},
        {"DECODE", {"n", "NULL", "'n'", "1", "'one'", "'other'"}, "one"},
        {"TO_NUMBER", {"a||b"}, "12"},
        {"ROUND", {"v", "2"}, "2.35"},
        {"ROUND", {"v", "n"}, "2.3"},
        {"BITAND", {"m", "3"}, "2"},
        {"NVL", {"x", "5"}, "5"},
        {"TO_CHAR", {"m"}, "6"},
        {"TRUNC", {"data_doc"}, "2024-05-06 00:00:00"},
        {"STRAGG3200", {"s"}, "a"},
    };
    for (const Case &c : cases) {
        const TStringResult r = TranslateCall(t, Call(QString::fromLatin1(c.Name), &c.Args));
        EXPECT_EQ(
            Value(HelperDefinitions(r.PG).join(u'\n') + QStringLiteral("SELECT ") + r.PG + rows),
            QString::fromLatin1(c.Expected))
            << c.Name << ": " << r.PG.toStdString();
    }
    // An analytic call sums over its moving window, partition by partition.
    const QStringList v{QStringLiteral("v")};
    const QString window = Window({QStringLiteral("g")}, QStringLiteral("d"),
                                  QStringLiteral("none"), QStringLiteral("1"));
    const TStringResult sum =
        TranslateCall(t, Call(QStringLiteral("SUM"), &v, QStringLiteral("unknown_t"), window));
    EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(s::text, ',' ORDER BY g, d) FROM (SELECT g, "
                                   "d, ") +
                    sum.PG +
                    QStringLiteral(" AS s FROM (VALUES (1, 1, 10), (1, 2, 20), (1, 3, 30), (2, 1, "
                                   "5)) AS r(g, d, v)) w")),
              u"10,30,50,5")
        << sum.PG.toStdString();
}

TEST_F(OraToPGOnServer, OutParametersArriveInTheArguments)
{
    Value(QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_q(a INOUT numeric, p_total INOUT numeric, p_note INOUT "
        "varchar) AS $$ BEGIN p_total := a * 2; p_note := 'done'; END $$ LANGUAGE plpgsql"));
    TOracleToPostGre t(nullptr);
    t.SkemaOraMartor = QStringLiteral("MARTOR");
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("Q"), 3,
                QStringLiteral("PROCEDURE"), QStringLiteral("2=p_total;3=p_note"));
    const QStringList args{QStringLiteral("21"), QStringLiteral("v_total"),
                           QStringLiteral("v_note")};
    const TStringResult call = TranslateCall(t, Call(QStringLiteral("PKG.Q"), &args), true);
    Value(QStringLiteral("CREATE TEMP TABLE q_result(total numeric, note varchar)"));
    Value(QStringLiteral("DO $$ DECLARE v_total numeric; v_note varchar; BEGIN ") + call.PG +
          QStringLiteral("; INSERT INTO q_result VALUES (v_total, v_note); END $$"));
    EXPECT_EQ(Value(QStringLiteral("SELECT total || ' ' || note FROM q_result")), u"42 done");
}

namespace {

TStringResult TranslateTree(TOracleToPostGre &t, const QString &root, const QString &inner)
{
    TXmlDocument doc;
    doc.LoadFromText(u'<' + root + u'>' + inner + QStringLiteral("</") + root.section(u' ', 0, 0) +
                     u'>');
    return root == u"select_statement" ? t.AnalizaSelect(doc.Root())
                                       : t.GetInfoExpresie(doc.Root(), false);
}

} // namespace

TEST_F(OraToPGOnServer, TranslatedExpressionsRun)
{
    using namespace OraToPGTree;
    TOracleToPostGre t(nullptr);
    t.FPackageName = QStringLiteral("PKG_T2");
    AddGlobal(t, QStringLiteral("N"), QStringLiteral("NUMBER"));
    t.FVarGlobale->Edit();
    t.FVarGlobale->FieldByName(QStringLiteral("ValIni"))->SetAsString(QStringLiteral("0"));
    t.FVarGlobale->Post();

    // Numeric operands of "||", and a NULL one, as Oracle joins them.
    const QString joined =
        TranslateTree(t, QStringLiteral("expression expr_type=\"concatenate_t\""),
                      QStringLiteral("<binary_expr operator=\"||\">") +
                          As(QStringLiteral("first_expr"),
                             Concat(Name(QStringLiteral("v_nr")), Const(QStringLiteral("'/'")))) +
                          As(QStringLiteral("second_expr"), Name(QStringLiteral("v_an"))) +
                          QStringLiteral("</binary_expr>"))
            .PG;
    // The helper functions the expression calls come first, as the translation writes them.
    const QString helpers = HelperDefinitions(joined).join(u'\n');
    EXPECT_EQ(Value(helpers + QStringLiteral("SELECT ") + joined +
                    QStringLiteral(" FROM (VALUES (5::numeric, 2024::numeric)) r(v_nr, v_an)")),
              u"5/2024");
    EXPECT_EQ(Value(helpers + QStringLiteral("SELECT ") + joined +
                    QStringLiteral(" FROM (VALUES (NULL::numeric, 2024::numeric)) r(v_nr, v_an)")),
              u"/2024");

    // A numeric global reads its default unset, and after a rolled-back first set.
    const QString read =
        TranslateTree(t, QStringLiteral("expression expr_type=\"simple_object_name_t\""),
                      QStringLiteral("<column_referenced_expr><objectName "
                                     "object_type=\"unknown\"><full_name>N"
                                     "</full_name></objectName>"
                                     "</column_referenced_expr>"))
            .PG;
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + read), u"0") << read.toStdString();
    Value(QStringLiteral("BEGIN"));
    Value(QStringLiteral("SELECT set_config('PKG_T2.N', '7', false)"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + read), u"7");
    Value(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + read), u"0");
}

TEST_F(OraToPGOnServer, TranslatedQueriesRun)
{
    using namespace OraToPGTree;
    Value(QStringLiteral("CREATE TEMP TABLE t2_rows(a int, x int)"));
    Value(QStringLiteral("INSERT INTO t2_rows VALUES (1, 5), (1, 3), (2, 1), (1, 4), (2, 2)"));
    TOracleToPostGre t(nullptr);
    const QString x = Name(QStringLiteral("x"));
    const QString rownum = Name(QStringLiteral("ROWNUM"), QStringLiteral("unknown"));
    const auto rows = [&](const QString &block) {
        const QString sql = TranslateTree(t, QStringLiteral("select_statement"), Query(block)).PG;
        // The helpers the query calls (a column of a type not known compared with a number).
        return Value(HelperDefinitions(sql).join(u'\n') +
                     QStringLiteral("SELECT count(*) || ':' || coalesce(string_agg(x::text, ','), "
                                    "'') FROM (") +
                     sql + QStringLiteral(") q"));
    };
    // Three rows picked, then sorted.
    const QString picked = rows(Column(x) + From(Table(QStringLiteral("t2_rows"))) +
                                Where(Compare(QStringLiteral("<="), rownum, Const("3"))) +
                                OrderBy(QStringLiteral("x")));
    EXPECT_TRUE(picked.startsWith(u"3:")) << picked.toStdString();
    const QStringList values = picked.mid(2).split(u',');
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << picked.toStdString();

    EXPECT_EQ(rows(Column(x) + From(Table(QStringLiteral("t2_rows"))) +
                   Where(And(Compare(QStringLiteral("<="), rownum, Const("5")),
                             Compare(QStringLiteral("="), Name(QStringLiteral("a")), Const("2"))))),
              u"2:1,2");
    const QString grouped = rows(
        Column(Name(QStringLiteral("max(x)"), QStringLiteral("unknown")), QStringLiteral("x")) +
        From(Table(QStringLiteral("t2_rows"))) +
        Where(And(Compare(QStringLiteral("="), Name(QStringLiteral("a")), Const("1")),
                  Compare(QStringLiteral("="), rownum, Const("1")))) +
        QStringLiteral("<group_by_clause><grouping_element>") +
        As(QStringLiteral("grouping_expression"), Name(QStringLiteral("a"))) +
        QStringLiteral("</grouping_element></group_by_clause>"));
    EXPECT_EQ(grouped, u"1:5");
    // The lock after the ORDER BY, inside a transaction as a cursor would hold it.
    Value(QStringLiteral("BEGIN"));
    const QString locked =
        TranslateTree(t, QStringLiteral("select_statement"),
                      Query(Column(x) + From(Table(QStringLiteral("t2_rows"))) +
                            OrderBy(QStringLiteral("x"), QStringLiteral("DESC")) +
                            QStringLiteral("<for_update_clause/>")))
            .PG;
    EXPECT_EQ(Value(locked), u"5");
    Value(QStringLiteral("ROLLBACK"));
}

namespace {

QString PlStmt(const QString &type, const QString &inner)
{
    return QStringLiteral("<statement type=\"%1\">").arg(type) + inner +
           QStringLiteral("</statement>");
}

QString PlWrap(const QString &element, const QString &inner)
{
    return u'<' + element + u'>' + inner + QStringLiteral("</") + element + u'>';
}

QString PlName(const QString &element, const QString &name)
{
    return PlWrap(element, PlWrap(QStringLiteral("full_name"), name));
}

QString PlRaise(const QString &name)
{
    return PlStmt(
        QStringLiteral("sstl_raisestmt"),
        PlWrap(QStringLiteral("raise_statement"), PlName(QStringLiteral("exception_name"), name)));
}

QString PlResult(const QString &text)
{
    using namespace OraToPGTree;
    return PlStmt(QStringLiteral("sst_assignstmt"),
                  QStringLiteral("<assignment_statement>") +
                      As(QStringLiteral("left"),
                         Name(QStringLiteral("KXQ_Result"), QStringLiteral("unknown"))) +
                      As(QStringLiteral("right"), Const(u'\'' + text + u'\'')) +
                      QStringLiteral("</assignment_statement>"));
}

// A block that runs the statements and records in the result which handler caught what.
QString PlBlock(const QString &statements, const QStringList &handled)
{
    QString handlers;
    for (const QString &name : handled)
        handlers += PlWrap(QStringLiteral("exception_handler"),
                           PlWrap(QStringLiteral("exception_name_list"),
                                  PlName(QStringLiteral("objectName"), name)) +
                               PlWrap(QStringLiteral("statement_list"), PlResult(name)));
    return PlStmt(QStringLiteral("sst_block_with_label"),
                  PlWrap(QStringLiteral("plsql_block_statement"),
                         PlWrap(QStringLiteral("body_statement_list"), statements) +
                             PlWrap(QStringLiteral("exception_clause"), handlers)));
}

} // namespace

// Oracle text through the stand-in parser and the translator, against reviewed PostgreSQL
// text; each translation then runs on the server. KX_UPDATE_GOLDEN=1 rewrites the files, for
// review in the change.
TEST_F(OraToPGBodyOnServer, GoldenTranslationsRun)
{
    const QString folder = qEnvironmentVariable("KX_SOURCE_DIR") +
                           QStringLiteral("/tests/framework/golden/translator/");
    Value(QStringLiteral("CREATE TEMP TABLE m_target(id int, a text)"));
    Value(QStringLiteral("CREATE TEMP TABLE m_source(id int, a text)"));
    Value(QStringLiteral("INSERT INTO m_target VALUES (1, 'old'), (2, 'keep')"));
    Value(QStringLiteral("INSERT INTO m_source VALUES (1, 'changed'), (3, 'x')"));
    for (const char *name : {"expressions", "queries", "statements", "merge"}) {
        QFile input(folder + QString::fromLatin1(name) + QStringLiteral(".sql"));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << name;
        TOracleToPostGre t(nullptr);
        t.FCurrentFunctionName = QStringLiteral("KX_HARNESS");
        // The harness's DATE, whose text Oracle writes by the session's format.
        t.FRoutineLocalTypes.insert(QStringLiteral("V_DATA"), QStringLiteral("DATE"));
        t.FXmlDoc->Xml = OraParser::ParseToXml(QString::fromUtf8(input.readAll())).toUtf8();
        ASSERT_FALSE(t.FXmlDoc->Xml.startsWith("ERROR")) << t.FXmlDoc->Xml.toStdString();
        t.XmlToPostgres();
        const QByteArray translated = (Lines(*t.FPGOutput).join(u'\n') + u'\n').toUtf8();
        QFile golden(folder + QString::fromLatin1(name) + QStringLiteral(".pgsql"));
        if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(translated);
            golden.close();
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(QString::fromUtf8(translated), QString::fromUtf8(golden.readAll())) << name;
        EXPECT_TRUE(t.FWarnings.isEmpty()) << name << ": " << t.FWarnings.join(u'\n').toStdString();
        EXPECT_NE(RunLines(t, QStringLiteral("v_nr numeric := 1; v_an numeric := 2; v_text "
                                             "varchar; v_data date := DATE '2024-05-06';")),
                  u"<error>")
            << name;
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(id || '=' || a, ',' ORDER BY id) FROM "
                                   "m_target")),
              u"1=lower case,2=keep,3=lower case");
}

TEST_F(OraToPGBodyOnServer, ReturnRaiseAndHandlers)
{
    using namespace OraToPGTree;
    // An early RETURN leaves the routine.
    EXPECT_EQ(RunTranslated(
                  PlResult(QStringLiteral("a")) +
                  PlStmt(QStringLiteral("sst_returnstmt"), QStringLiteral("<return_statement/>")) +
                  PlResult(QStringLiteral("b"))),
              u"a");
    // Each named RAISE raises what it names, and the handler of that name catches it.
    const QStringList conditions{QStringLiteral("NO_DATA_FOUND"), QStringLiteral("TOO_MANY_ROWS"),
                                 QStringLiteral("ZERO_DIVIDE"), QStringLiteral("DUP_VAL_ON_INDEX")};
    for (const QString &condition : conditions)
        EXPECT_EQ(RunTranslated(PlBlock(PlRaise(condition), conditions)), condition);
    EXPECT_EQ(
        RunTranslated(PlBlock(PlRaise(QStringLiteral("my_error")), {QStringLiteral("OTHERS")})),
        u"OTHERS");
    // A SELECT INTO without rows raises NO_DATA_FOUND; with one row it reads it.
    const QString selectInto =
        PlStmt(QStringLiteral("sstselect"),
               PlWrap(QStringLiteral("select_statement"),
                      Query(Column(Const(QStringLiteral("'row'"))) +
                            IntoList({QStringLiteral("KXQ_Result")}) +
                            From(Table(QStringLiteral("pg_class"))) +
                            Where(Compare(QStringLiteral("="), Name(QStringLiteral("relname")),
                                          Const(QStringLiteral("'pg_class'")))))));
    EXPECT_EQ(RunTranslated(PlBlock(selectInto, {QStringLiteral("NO_DATA_FOUND")})), u"row");
    const QString noRow =
        QString(selectInto)
            .replace(QStringLiteral("'pg_class'</value>"), QStringLiteral("'no such'</value>"));
    EXPECT_EQ(RunTranslated(PlBlock(noRow, {QStringLiteral("NO_DATA_FOUND")})), u"NO_DATA_FOUND");
}

TEST_F(OraToPGBodyOnServer, DynamicCursorFetches)
{
    using namespace OraToPGTree;
    const QString open = PlStmt(
        QStringLiteral("sst_openforstmt"),
        PlWrap(QStringLiteral("open_for_statement"),
               PlName(QStringLiteral("variable_name"), QStringLiteral("c")) +
                   PlWrap(QStringLiteral("dynamic_string"),
                          As(QStringLiteral("expression"),
                             Const(QStringLiteral("'SELECT ''x'' UNION ALL SELECT ''y'''"))))));
    const QString fetch = PlStmt(
        QStringLiteral("sst_fetchstmt"),
        PlWrap(QStringLiteral("fetch_statement"),
               PlName(QStringLiteral("cursor_name"), QStringLiteral("c")) +
                   PlWrap(QStringLiteral("into_list"),
                          As(QStringLiteral("expression"),
                             Name(QStringLiteral("KXQ_Result"), QStringLiteral("unknown"))))));
    EXPECT_EQ(RunTranslated(open + fetch + fetch, QStringLiteral("c refcursor;")), u"y");
}

TEST_F(OraToPGBodyOnServer, MergeUpdatesAndInserts)
{
    using namespace OraToPGTree;
    Value(QStringLiteral("CREATE TEMP TABLE m_target(id int, a text)"));
    Value(QStringLiteral("CREATE TEMP TABLE m_source(id int, a text)"));
    Value(QStringLiteral("INSERT INTO m_target VALUES (1, 'old'), (2, 'keep')"));
    Value(QStringLiteral("INSERT INTO m_source VALUES (1, 'changed'), (3, 'x')"));
    const auto named = [](const QString &table, const QString &alias) {
        return QStringLiteral("<named_table_reference><table_name><full_name>%1</full_name>"
                              "</table_name><alias_clause><object_name><full_name>%2</full_name>"
                              "</object_name></alias_clause></named_table_reference>")
            .arg(table, alias);
    };
    const QString update =
        QStringLiteral("<merge_action><merge_update_action>"
                       "<assignment_set_clause expr_type=\"assignment_t\"><assignment_expr>") +
        As(QStringLiteral("first_expr"), Name(QStringLiteral("t.a"))) +
        As(QStringLiteral("second_expr"), Name(QStringLiteral("s.a"))) +
        QStringLiteral("</assignment_expr></assignment_set_clause></merge_update_action>"
                       "</merge_action>");
    const QString insert =
        QStringLiteral("<merge_action><merge_insert_action><column_list_reference>"
                       "<objectName><full_name>t.id</full_name></objectName>"
                       "<objectName><full_name>t.a</full_name></objectName>"
                       "</column_list_reference><row_values>") +
        As(QStringLiteral("expression"), Name(QStringLiteral("s.id"))) +
        As(QStringLiteral("expression"), Const(QStringLiteral("'new'"))) +
        QStringLiteral("</row_values></merge_insert_action></merge_action>");
    const QString merge = PlStmt(QStringLiteral("sstmerge"),
                                 QStringLiteral("<merge_statement><target_table>") +
                                     named(QStringLiteral("m_target"), QStringLiteral("t")) +
                                     QStringLiteral("</target_table><source_table>") +
                                     named(QStringLiteral("m_source"), QStringLiteral("s")) +
                                     QStringLiteral("</source_table>") +
                                     As(QStringLiteral("search_condition"),
                                        Compare(QStringLiteral("="), Name(QStringLiteral("t.id")),
                                                Name(QStringLiteral("s.id")))) +
                                     update + insert + QStringLiteral("</merge_statement>"));
    RunTranslated(merge);
    EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(id || '=' || a, ',' ORDER BY id) FROM "
                                   "m_target")),
              u"1=changed,2=keep,3=new");
}

// Oracle bodies through the stand-in parser and the translator give, on the server, what
// Oracle gives: WITH, a cursor loop summing rows, DECODE, the catalogue queries over the
// company's sequences and columns, a limited query sorted by qualified names, the OFFSET windows
// of ROWNUM, and calls of package functions in the translated calling convention.
TEST_F(OraToPGBodyOnServer, OracleBodiesGiveTheirResults)
{
    Value(QStringLiteral("SET search_path = firma1, public"));
    Value(QStringLiteral("SELECT set_config('PKG_GLOBALS.FIRMANAME', 'FIRMA1', false)"));
    Value(QStringLiteral("CREATE TEMP TABLE t3_rows(id int, parent int, x int)"));
    Value(QStringLiteral("INSERT INTO t3_rows VALUES (1, NULL, 5), (2, 1, 3), (3, 1, 1), "
                         "(4, 2, 4), (5, NULL, 2)"));
    const auto translate = [](TOracleToPostGre &t, const QString &body) {
        t.FCurrentFunctionName = QStringLiteral("KX_HARNESS");
        t.SkemaOraMartor = QStringLiteral("MARTOR");
        for (const char *name : {"GETVALCONSTANTA", "SOLVENUMARDOC"})
            AddFunction(t, QStringLiteral("MARTOR"),
                        QString::fromLatin1(name).startsWith(u'G')
                            ? QStringLiteral("PKG_CATEGCONST")
                            : QStringLiteral("PKG_CARNETEDOC"),
                        QString::fromLatin1(name), 3, QStringLiteral("FUNCTION"));
        t.FXmlDoc->Xml =
            OraParser::ParseToXml(QStringLiteral("BEGIN\n") + body + QStringLiteral("\nEND;"))
                .toUtf8();
        t.XmlToPostgres();
    };
    const struct
    {
        const char *Body;
        const char *Declarations;
        const char *Expected;
    } cases[] = {
        {"WITH w AS (SELECT x FROM t3_rows WHERE parent = 1) SELECT SUM(x) INTO KXQ_Result FROM w;",
         "", "4"},
        {"FOR r IN (SELECT x FROM t3_rows) LOOP v_sum := v_sum + r.x; END LOOP; "
         "KXQ_Result := v_sum;",
         "v_sum numeric := 0;", "15"},
        {"KXQ_Result := DECODE(v_n, 1, 'unu', 2, 'doi', 'altul') || DECODE(v_null, NULL, '-gol', "
         "'-plin');",
         "v_n numeric := 2; v_null numeric;", "doi-gol"},
        {"SELECT COUNT(*) INTO KXQ_Result FROM USER_OBJECTS WHERE OBJECT_NAME = 'SEQ_CLIENTI';", "",
         "1"},
        {"SELECT COUNT(*) INTO KXQ_Result FROM USER_TAB_COLS WHERE TABLE_NAME = 'CLIENTI';", "",
         "7"},
        // The first three rows, then sorted by a name qualified inside the limited query.
        {"FOR r IN (SELECT t.x FROM t3_rows t WHERE ROWNUM <= 3 ORDER BY t.x DESC) LOOP "
         "KXQ_Result := KXQ_Result || r.x; END LOOP;",
         "", "531"},
        {"SELECT COUNT(*) INTO KXQ_Result FROM (SELECT x FROM t3_rows WHERE ROWNUM = 2);", "", "1"},
        {"SELECT COUNT(*) INTO KXQ_Result FROM (SELECT x FROM t3_rows WHERE ROWNUM > 2);", "", "3"},
        {"SELECT COUNT(*) INTO KXQ_Result FROM (SELECT x FROM t3_rows WHERE ROWNUM >= 2);", "",
         "4"},
        {"IF PKG_CATEGCONST.GETVALCONSTANTA('CLIENT', 'ACTIV') = 1 THEN KXQ_Result := "
         "PKG_CARNETEDOC.SOLVENUMARDOC('FACT', 12); END IF;",
         "", "FACT/12"},
    };
    for (const auto &c : cases) {
        TOracleToPostGre t(nullptr);
        translate(t, QString::fromUtf8(c.Body));
        EXPECT_TRUE(t.FWarnings.isEmpty()) << c.Body;
        EXPECT_EQ(RunLines(t, QString::fromUtf8(c.Declarations)), QString::fromUtf8(c.Expected))
            << c.Body << "\n"
            << Lines(*t.FPGOutput).join(u'\n').toStdString();
    }
    // A hierarchical query is carried over as written, which PostgreSQL refuses: it is reported.
    TOracleToPostGre t(nullptr);
    translate(t, QStringLiteral("SELECT COUNT(*) INTO KXQ_Result FROM t3_rows START WITH parent "
                                "IS NULL CONNECT BY PRIOR id = parent;"));
    EXPECT_EQ(t.FWarnings,
              QStringList{QStringLiteral("netradus, linia 2: START WITH ... CONNECT BY")});
}

// Functions, procedures and a view through the stand-in parser, against reviewed PostgreSQL
// text; each is created on the server and called under the translated calling convention.
TEST_F(OraToPGBodyOnServer, RoutinesAreCreatedAndCalled)
{
    const QString folder = qEnvironmentVariable("KX_SOURCE_DIR") +
                           QStringLiteral("/tests/framework/golden/translator/");
    QFile input(folder + QStringLiteral("routines.sql"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    TOracleToPostGre t(nullptr);
    t.SkemaOraMartor = QStringLiteral("MARTOR");
    // The caller completes its call from the procedure's row, as the harvest writes it.
    AddFunction(t, QStringLiteral("MARTOR"), QString(), QStringLiteral("P_TWICE"), 2,
                QStringLiteral("PROCEDURE"), QStringLiteral("2=b"));
    t.FXmlDoc->Xml = OraParser::ParseToXml(QString::fromUtf8(input.readAll())).toUtf8();
    ASSERT_FALSE(t.FXmlDoc->Xml.startsWith("ERROR")) << t.FXmlDoc->Xml.toStdString();
    t.XmlToPostgres();
    EXPECT_TRUE(t.FWarnings.isEmpty()) << t.FWarnings.join(u'\n').toStdString();
    const QByteArray translated = (Lines(*t.FPGOutput).join(u'\n') + u'\n').toUtf8();
    QFile golden(folder + QStringLiteral("routines.pgsql"));
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(translated);
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(translated), QString::fromUtf8(golden.readAll()));

    Value(QStringLiteral("SET check_function_bodies = on"));
    Value(QStringLiteral("CREATE TEMP TABLE t3_log(a numeric)"));
    Value(QString::fromUtf8(translated));
    const struct
    {
        const char *Call;
        const char *Expected;
    } calls[] = {
        // No parameters: the filler.
        {"SELECT KXQ_RESULT FROM f_zero(NULL, NULL)", "42"},
        // A default, and a parameter after it that PostgreSQL needs one for.
        {"SELECT KXQ_RESULT FROM f_def(NULL, 5)", "x5"},
        // The only parameter is OUT: the filler too.
        {"SELECT p FROM p_out(NULL, NULL)", "7"},
        // IN and OUT, called from translated code: the OUT value arrives.
        {"SELECT KXQ_RESULT FROM f_caller(NULL, NULL)", "42"},
        // Without OUT: void.
        {"SELECT p_void(3)::text || p_void(4)::text", ""},
        {"SELECT KXQ_RESULT FROM f_sum(NULL, NULL)", "7"},
        // The routine's own handler.
        {"SELECT KXQ_RESULT FROM f_fallback(NULL, NULL)", "fallback"},
        {"SELECT count(*) FROM v_t3", "2"},
    };
    for (const auto &c : calls)
        EXPECT_EQ(Value(QString::fromLatin1(c.Call)), QString::fromUtf8(c.Expected)) << c.Call;
}
