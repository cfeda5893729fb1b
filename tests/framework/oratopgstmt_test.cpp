// The statement handlers on hand-written parse trees: the lines each writes on both sides.

#include "OraToPGFixture.h"
#include "OraToPGTree.h"
#include "testbed/OraParser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OraToPGFixture;
using namespace OraToPGTree;

namespace {

QString Stmt(const QString &type, const QString &inner)
{
    return QStringLiteral("<statement type=\"%1\">").arg(type) + inner +
           QStringLiteral("</statement>");
}

QString SetVar(const QString &name, const QString &value)
{
    return Stmt(QStringLiteral("sst_assignstmt"),
                QStringLiteral("<assignment_statement>") +
                    As(QStringLiteral("left"), Name(name, QStringLiteral("unknown"))) +
                    As(QStringLiteral("right"), Const(value)) +
                    QStringLiteral("</assignment_statement>"));
}

QString Wrap(const QString &element, const QString &inner)
{
    return u'<' + element + u'>' + inner + QStringLiteral("</") + element + u'>';
}

QString FullName(const QString &element, const QString &name)
{
    return Wrap(element, Wrap(QStringLiteral("full_name"), name));
}

struct StmtCase
{
    QString Xml;
    QStringList Ora;
    QStringList PG;
};

} // namespace

TEST(OraToPGStmt, HandlersWriteTheirLines)
{
    const QString x = Name(QStringLiteral("x"), QStringLiteral("unknown"));
    // Compared with texts, x (of a type not known) needs no conversion.
    const QString eq1 = Compare(QStringLiteral("="), x, Const(QStringLiteral("'a'")));
    const QString eq2 = Compare(QStringLiteral("="), x, Const(QStringLiteral("'b'")));
    const QString query = Query(Column(x) + From(Table(QStringLiteral("T"))));
    const StmtCase cases[] = {
        {Stmt(
             "sst_ifstmt",
             Wrap("if_statement",
                  As("condition", eq1) + Wrap("then_statement_list", SetVar("a", "1")) +
                      Wrap("elsif_clause_list",
                           Wrap("elsif_clause",
                                As("condition", eq2) + Wrap("statement_list", SetVar("a", "3"))) +
                               Wrap("elsif_clause", As("condition", eq1) +
                                                        Wrap("statement_list", SetVar("a", "4")))) +
                      Wrap("else_statement_list", SetVar("a", "2")))),
         {"IF  x = 'a'", "THEN  ", "a := 1;", "ELSIF  ", " x = 'b'", "THEN ", "a := 3;", "ELSIF  ",
          " x = 'a'", "THEN ", "a := 4;", "ELSE  ", "a := 2;", "END IF;"},
         {"IF  x = 'a'", "THEN  ", "a := 1;", "ELSIF  ", " x = 'b'", "THEN ", "a := 3;", "ELSIF  ",
          " x = 'a'", "THEN ", "a := 4;", "ELSE  ", "a := 2;", "END IF;"}},
        {Stmt("sst_returnstmt", Wrap("return_statement", As("expression", x))) +
             Stmt("sst_returnstmt", QStringLiteral("<return_statement/>")),
         {"RETURN x;", "RETURN;"},
         {"KXQ_Result :=  x;", "RETURN;", "RETURN;"}},
        {Stmt("sst_exitstmt", Wrap("exit_statement", As("condition", Name("done", "unknown")))) +
             Stmt("sst_exitstmt", QStringLiteral("<exit_statement/>")),
         {"EXIT  WHEN done;", "EXIT ;"},
         {"EXIT  WHEN done;", "EXIT ;"}},
        {Stmt("sstplsql_execimmestmt",
              Wrap("execute_immediate_statement",
                   Wrap("dynamic_string", As("expression", Const("'SELECT a, b FROM t'"))) +
                       Wrap("into_list",
                            Wrap("expression_list", As("expression", Name("a", "unknown")) +
                                                        As("expression", Name("b", "unknown")))))),
         {"EXECUTE IMMEDIATE 'SELECT a, b FROM t' INTO a, b;"},
         {"EXECUTE 'SELECT a, b FROM t' INTO STRICT a, b;"}},
        {Stmt("sst_openforstmt",
              Wrap("open_for_statement",
                   FullName("variable_name", "c") +
                       Wrap("dynamic_string", As("expression", Const("'SELECT 1'"))))),
         {"OPEN c FOR ", "'SELECT 1';"},
         {"OPEN c FOR EXECUTE ", "'SELECT 1';"}},
        {Stmt("sst_casestmt",
              Wrap("case_expr",
                   As("input_expression", x) +
                       Wrap("when_then_clause", As("search_expression", Const("'v'")) +
                                                    Wrap("else_statement_list", SetVar("a", "1"))) +
                       Wrap("statement_list", SetVar("a", "2")))),
         {"CASE x", "WHEN ", "'v'", "THEN ", "a := 1;", "ELSE ", "a := 2;", "END CASE; "},
         {"CASE x", "WHEN ", "'v'", "THEN ", "a := 1;", "ELSE ", "a := 2;", "END CASE; "}},
        {Stmt("sstl_raisestmt", QStringLiteral("<raise_statement/>")) +
             Stmt("sstl_raisestmt",
                  Wrap("raise_statement", FullName("exception_name", "my_error"))) +
             Stmt("sstl_raisestmt",
                  Wrap("raise_statement", FullName("exception_name", "ZERO_DIVIDE"))),
         {"raise;", "RAISE my_error;", "RAISE ZERO_DIVIDE;"},
         {"raise;", "RAISE EXCEPTION 'my_error';", "RAISE division_by_zero;"}},
        {Stmt("sst_block_with_label",
              Wrap("plsql_block_statement",
                   Wrap("body_statement_list", SetVar("a", "1")) +
                       Wrap("exception_clause",
                            Wrap("exception_handler",
                                 Wrap("exception_name_list",
                                      FullName("objectName", "NO_DATA_FOUND") +
                                          FullName("objectName", "DUP_VAL_ON_INDEX")) +
                                     Wrap("statement_list", SetVar("a", "2"))) +
                                Wrap("exception_handler",
                                     Wrap("exception_name_list", FullName("objectName", "OTHERS")) +
                                         Wrap("statement_list", SetVar("a", "3")))))),
         {"BEGIN ", "a := 1;", "EXCEPTION WHEN NO_DATA_FOUND OR DUP_VAL_ON_INDEX THEN", "a := 2;",
          "WHEN OTHERS THEN", "a := 3;", "END; "},
         {"BEGIN ", "a := 1;", "EXCEPTION WHEN NO_DATA_FOUND OR unique_violation THEN", "a := 2;",
          "WHEN OTHERS THEN", "a := 3;", "END; "}},
        {Stmt("sst_fetchstmt",
              Wrap("fetch_statement",
                   FullName("cursor_name", "c") +
                       Wrap("into_list", As("expression", Name("a", "unknown")) +
                                             As("expression", Name("b", "unknown"))))) +
             Stmt("sst_closestmt", Wrap("close_statement", FullName("cursor_name", "c"))) +
             Stmt("sst_openstmt", Wrap("open_statement", FullName("cursor_name", "c"))),
         {"FETCH c INTO a, b;", "CLOSE c;", "OPEN c;"},
         {"FETCH c INTO a, b;", "CLOSE c;", "OPEN c;"}},
        {Stmt("sst_cursordecl",
              Wrap("cursor_declaration_statement",
                   FullName("cursor_name", "c") + Wrap("select_statement", query))) +
             Stmt("sstselect", Wrap("select_statement", query)),
         {" cursor c is ", "SELECT x\r\nFROM T;", "SELECT x\r\nFROM T;"},
         {"c CURSOR FOR ", "SELECT x\r\nFROM T;", "SELECT x\r\nFROM T;"}},
        {Stmt("sstplsql_forallstmt",
              Wrap("forall_statement",
                   FullName("index_name", "i") +
                       Wrap("bounds_clause", As("lower_bound", Const("1")) + As("upper_bound", x)) +
                       SetVar("a", "1"))),
         {"FORALL i IN 1..x", "a := 1;"},
         {"-- netradus: FORALL", "FORALL i IN 1..x", "a := 1;"}},
    };
    for (const StmtCase &c : cases) {
        TOracleToPostGre t(nullptr);
        t.FCurrentFunctionName = QStringLiteral("F");
        Walk(t, c.Xml);
        EXPECT_EQ(Lines(*t.FOraOutput), c.Ora) << c.Xml.toStdString();
        EXPECT_EQ(Lines(*t.FPGOutput), c.PG) << c.Xml.toStdString();
    }
}

TEST(OraToPGStmt, CursorLoopsDeclareTheirRecordOnce)
{
    TOracleToPostGre t(nullptr);
    const QString loop = Stmt(
        QStringLiteral("sst_loopstmt"),
        Wrap(QStringLiteral("cursor_for_loop_statement"),
             FullName(QStringLiteral("record"), QStringLiteral("r")) +
                 Wrap(QStringLiteral("select_statement"),
                      QStringLiteral("<query_specification>") + Column(Name(QStringLiteral("x"))) +
                          From(Table(QStringLiteral("T"))) +
                          QStringLiteral("</query_specification>")) +
                 Wrap(QStringLiteral("loop"), SetVar(QStringLiteral("a"), QStringLiteral("1")))));
    Walk(t, loop + loop);
    EXPECT_EQ(Lines(*t.FCursoareLoop), QStringList{QStringLiteral("R")});
    EXPECT_EQ(Lines(*t.FPGOutput).mid(0, 7), (QStringList{"FOR r IN ", "(", "SELECT x\r\nFROM T",
                                                          ")", "LOOP", "a := 1;", "END LOOP;"}));
}

TEST(OraToPGStmt, MergeLinesWhateverTheOrderOfItsActions)
{
    const QString table = QStringLiteral("<named_table_reference><table_name><full_name>%1"
                                         "</full_name></table_name><alias_clause><object_name>"
                                         "<full_name>%2</full_name></object_name></alias_clause>"
                                         "</named_table_reference>");
    const QString update =
        QStringLiteral("<merge_action><merge_update_action><assignment_set_clause "
                       "expr_type=\"assignment_t\"><assignment_expr>") +
        As(QStringLiteral("first_expr"), Name(QStringLiteral("t.a"))) +
        As(QStringLiteral("second_expr"), Name(QStringLiteral("s.a"))) +
        QStringLiteral("</assignment_expr></assignment_set_clause></merge_update_action>"
                       "</merge_action>");
    const QString insert =
        QStringLiteral("<merge_action><merge_insert_action><column_list_reference><objectName>"
                       "<full_name>t.id</full_name></objectName></column_list_reference>"
                       "<row_values>") +
        As(QStringLiteral("expression"), Name(QStringLiteral("s.id"))) +
        QStringLiteral("</row_values></merge_insert_action></merge_action>");
    const auto merge = [&](const QString &actions) {
        return Stmt(QStringLiteral("sstmerge"),
                    QStringLiteral("<merge_statement><target_table>") +
                        table.arg(QStringLiteral("T"), QStringLiteral("t")) +
                        QStringLiteral("</target_table><source_table>") +
                        table.arg(QStringLiteral("S"), QStringLiteral("s")) +
                        QStringLiteral("</source_table>") +
                        As(QStringLiteral("search_condition"),
                           Compare(QStringLiteral("="), Name(QStringLiteral("t.id")),
                                   Name(QStringLiteral("s.id")))) +
                        actions + QStringLiteral("</merge_statement>"));
    };
    TOracleToPostGre t(nullptr);
    // Inside a routine, where the loop has its place.
    t.FCurrentFunctionName = QStringLiteral("KX_TEST");
    Walk(t, merge(update + insert) + merge(insert) + merge(update));
    // The INSERT clause line comes first on the Oracle side, the UPDATE one after it.
    EXPECT_EQ(Lines(*t.FOraOutput).mid(0, 6),
              (QStringList{"MERGE INTO T t", "USING S s", "ON (  t.id = s.id )",
                           "WHEN NOT MATCHED THEN INSERT (t.id) VALUES (s.id) ",
                           "WHEN MATCHED THEN UPDATE SET t.a = s.a", ";"}));
    // The source's fields, of a type the text does not give, go in as the columns take them,
    // through the helper defined at the head.
    const QString set = QStringLiteral(" SET a = kxq_into((NULL::T).a, s.a)");
    const QString values = QStringLiteral(" (id) VALUES (kxq_into((NULL::T).id, s.id)) ;");
    QStringList lines = Lines(*t.FPGOutput);
    ASSERT_TRUE(!lines.isEmpty() &&
                lines.first().startsWith(u"CREATE OR REPLACE FUNCTION kxq_into("));
    while (lines.first().startsWith(u"CREATE OR REPLACE FUNCTION kxq_"))
        lines.removeFirst();
    EXPECT_EQ(lines, (QStringList{"FOR s IN ( SELECT * FROM S s) LOOP", "UPDATE  T t", set, "WHERE",
                                  " t.id = s.id;", "IF NOT FOUND THEN  ", "  INSERT INTO T AS T",
                                  values, "END IF;  ", "END LOOP;",
                                  // Insert only: no IF, and reported.
                                  "-- netradus: MERGE ... WHEN NOT MATCHED THEN INSERT",
                                  "FOR s IN ( SELECT * FROM S s) LOOP", "  INSERT INTO T t", values,
                                  "END LOOP;",
                                  // Update only.
                                  "FOR s IN ( SELECT * FROM S s) LOOP", "UPDATE  T t", set, "WHERE",
                                  " t.id = s.id;", "END LOOP;"}));
    EXPECT_EQ(Lines(*t.FCursoareLoop), QStringList{QStringLiteral("S")});
}

// What the translation leaves in Oracle's form is reported once per construct with the line
// its statement starts on, and stands as a comment line in the PostgreSQL text.
TEST(OraToPGStmt, UntranslatedConstructsAreReported)
{
    const QString merge =
        QStringLiteral("BEGIN\n  MERGE INTO t USING s ON (t.id = s.id)\n  %1;\nEND;");
    const struct
    {
        QString Source;
        QStringList Warnings;
    } cases[] = {
        {QStringLiteral("BEGIN\n  FORALL i IN 1..10\n    DELETE FROM t WHERE id = i;\nEND;"),
         {QStringLiteral("netradus, linia 2: FORALL")}},
        // A cursor of a package keeps its attributes where no routine's locals reach.
        {QStringLiteral("BEGIN\n  LOOP\n    FETCH pkg_a.c INTO v;\n    EXIT WHEN pkg_a.c%NOTFOUND "
                        "OR pkg_a.c%NOTFOUND;\n  END LOOP;\nEND;"),
         {QStringLiteral("netradus, linia 4: pkg_a.c%NOTFOUND")}},
        {QStringLiteral("BEGIN\n  v := SOUNDEX(a) + NVL(b, 0);\n  "
                        "DBMS_OUTPUT.PUT_LINE(v);\nEND;"),
         {QStringLiteral("netradus, linia 2: SOUNDEX"),
          QStringLiteral("netradus, linia 3: DBMS_OUTPUT.PUT_LINE")}},
        {QStringLiteral("BEGIN\n  NULL;\nEXCEPTION\n  WHEN NO_DATA_FOUND OR my_error THEN\n    "
                        "NULL;\nEND;"),
         // The handler's own line, not the block's.
         {QStringLiteral("netradus, linia 4: WHEN my_error")}},
        {merge.arg(QStringLiteral("WHEN NOT MATCHED THEN INSERT (t.id) VALUES (s.id)")),
         {QStringLiteral("netradus, linia 2: MERGE ... WHEN NOT MATCHED THEN INSERT")}},
        {merge.arg(QStringLiteral("WHEN MATCHED THEN UPDATE SET t.a = s.a WHERE s.a > 0 DELETE "
                                  "WHERE t.a = 0\n  WHEN NOT MATCHED THEN INSERT (t.id) VALUES "
                                  "(s.id) WHERE s.id > 0")),
         {QStringLiteral("netradus, linia 2: MERGE WHEN MATCHED THEN UPDATE ... WHERE"),
          QStringLiteral("netradus, linia 2: MERGE ... DELETE WHERE"),
          QStringLiteral("netradus, linia 2: MERGE WHEN NOT MATCHED THEN INSERT ... WHERE")}},
        // A block's record type and its own routine have no place in PL/pgSQL.
        {QStringLiteral("BEGIN\n  DECLARE\n    TYPE r_t IS RECORD (a NUMBER);\n    FUNCTION "
                        "f RETURN NUMBER IS BEGIN RETURN 1; END;\n  BEGIN\n    NULL;\n  "
                        "END;\nEND;"),
         {QStringLiteral("netradus, linia 3: TYPE (RECORD, REF CURSOR)"),
          QStringLiteral("netradus, linia 4: FUNCTION f declarata local")}},
        // A clean body: SQL%ROWCOUNT is rewritten, NVL has its counterpart.
        {QStringLiteral("BEGIN\n  IF SQL%ROWCOUNT = 0 THEN\n    v := NVL(a, 1);\n  END IF;\n"
                        "EXCEPTION\n  WHEN OTHERS THEN\n    RAISE;\nEND;"),
         {}},
    };
    for (const auto &c : cases) {
        TOracleToPostGre t(nullptr);
        t.FCurrentFunctionName = QStringLiteral("KX_TEST");
        t.FXmlDoc->Xml = OraParser::ParseToXml(c.Source).toUtf8();
        ASSERT_FALSE(t.FXmlDoc->Xml.startsWith("ERROR")) << t.FXmlDoc->Xml.toStdString();
        t.XmlToPostgres();
        EXPECT_EQ(t.FWarnings, c.Warnings) << c.Source.toStdString();
        const QStringList pg = Lines(*t.FPGOutput);
        for (const QString &warning : c.Warnings)
            EXPECT_TRUE(pg.contains(QStringLiteral("-- ") + warning)) << warning.toStdString();
    }
    // A collection type, from a tree that names no line.
    TOracleToPostGre t(nullptr);
    Walk(t, Stmt(QStringLiteral("sstplsql_tabletypedef"),
                 Wrap(QStringLiteral("declare_nested_table_type"),
                      Wrap(QStringLiteral("full_name"), QStringLiteral("t_ids")) +
                          Wrap(QStringLiteral("element_type"),
                               Wrap(QStringLiteral("value"), QStringLiteral("NUMBER"))))));
    EXPECT_EQ(t.FWarnings, QStringList{QStringLiteral("netradus: TYPE t_ids IS TABLE OF")});
}

// A routine that selects into a package global declares the local that stands for it (after a
// DECLARE it did not have) and sets the global right after the SELECT.
TEST(OraToPGStmt, SelectIntoAGlobalSetsItAtOnce)
{
    TOracleToPostGre t(nullptr);
    t.SkemaOraMartor = QStringLiteral("MARTOR");
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_G"), QStringLiteral("SETV"), 1,
                QStringLiteral("PROCEDURE"), {}, QStringLiteral("V"), QStringLiteral("NUMBER"));
    t.FXmlDoc->Xml =
        OraParser::ParseToXml(
            QStringLiteral("CREATE OR REPLACE FUNCTION f RETURN NUMBER IS\nBEGIN\n  SELECT 5 INTO "
                           "PKG_G.V FROM DUAL;\n  RETURN 1;\nEND;\n"))
            .toUtf8();
    t.XmlToPostgres();
    const QStringList pg = Lines(*t.FPGOutput);
    const qsizetype body = pg.indexOf(QStringLiteral("$BODY$"));
    ASSERT_GE(body, 0) << pg.join(u'\n').toStdString();
    EXPECT_EQ(pg.mid(body, 4), (QStringList{"$BODY$", "#variable_conflict use_column", "DECLARE",
                                            "glb_V numeric;"}));
    const auto select = std::find_if(pg.begin(), pg.end(), [](const QString &line) {
        return line.contains(QStringLiteral("INTO STRICT glb_V"));
    });
    ASSERT_NE(select, pg.end()) << pg.join(u'\n').toStdString();
    EXPECT_EQ(*(select + 1), QStringLiteral("perform PKG_G_SetV(glb_V);"));
}

// Inside a routine a parameter or a local named like a package global is the routine's own;
// qualified, the name is still the global.
TEST(OraToPGStmt, RoutineNamesHideGlobals)
{
    TOracleToPostGre t(nullptr);
    t.FPackageName = QStringLiteral("PKG_X");
    AddGlobal(t, QStringLiteral("V"), QStringLiteral("NUMBER"));
    AddGlobal(t, QStringLiteral("W"), QStringLiteral("NUMBER"));
    t.FXmlDoc->Xml =
        OraParser::ParseToXml(
            QStringLiteral("FUNCTION f(v NUMBER) RETURN NUMBER IS\n  w NUMBER;\nBEGIN\n  RETURN v "
                           "+ w + PKG_X.V;\n"
                           "END;\nFUNCTION g RETURN NUMBER IS\nBEGIN\n  RETURN v;\nEND;\n"))
            .toUtf8();
    t.XmlToPostgres();
    const QStringList pg = Lines(*t.FPGOutput);
    EXPECT_TRUE(pg.contains(
        QStringLiteral("KXQ_Result :=  v + w + NULLIF(NULLIF(current_setting('PKG_X.V', "
                       "true), ''), chr(1))::numeric;")))
        << pg.join(u'\n').toStdString();
    // The next routine has no such parameter: there the name is the global again.
    EXPECT_TRUE(
        pg.contains(QStringLiteral("KXQ_Result :=  NULLIF(NULLIF(current_setting('PKG_X.v', "
                                   "true), ''), chr(1))::numeric;")))
        << pg.join(u'\n').toStdString();

    // A block's local hides the global inside the block only.
    TOracleToPostGre b(nullptr);
    b.FPackageName = QStringLiteral("PKG_X");
    AddGlobal(b, QStringLiteral("V"), QStringLiteral("NUMBER"));
    b.FXmlDoc->Xml =
        OraParser::ParseToXml(
            QStringLiteral("FUNCTION h RETURN NUMBER IS\nBEGIN\n  DECLARE\n    v NUMBER := 1;\n  "
                           "BEGIN\n    RETURN v;\n  END;\n  RETURN v;\nEND;\n"))
            .toUtf8();
    b.XmlToPostgres();
    const QStringList block = Lines(*b.FPGOutput);
    const qsizetype declare = block.indexOf(QStringLiteral("DECLARE"));
    ASSERT_GE(declare, 0) << block.join(u'\n').toStdString();
    EXPECT_EQ(block.mid(declare, 4),
              (QStringList{"DECLARE", "v numeric := 1;", "BEGIN ", "KXQ_Result :=  v;"}));
    EXPECT_TRUE(
        block.contains(QStringLiteral("KXQ_Result :=  NULLIF(NULLIF(current_setting('PKG_X.v', "
                                      "true), ''), chr(1))::numeric;")))
        << block.join(u'\n').toStdString();
}
