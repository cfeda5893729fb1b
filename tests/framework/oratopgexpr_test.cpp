// The expression and query layers of the translator on hand-written parse trees.

#include "OraToPGFixture.h"
#include "OraToPGTree.h"

#include <gtest/gtest.h>

using namespace OraToPGFixture;
using namespace OraToPGTree;

namespace {

struct ExprCase
{
    QString Xml;
    QString Ora;
    QString PG;
};

TStringResult TranslateExpression(TOracleToPostGre &t, const QString &xml, bool isUpdateSet = false)
{
    TXmlDocument doc;
    doc.LoadFromText(As(QStringLiteral("expression"), xml));
    return t.GetInfoExpresie(doc.Root(), isUpdateSet);
}

QStringList QueryLines(TOracleToPostGre &t, const QString &statementInner, bool pg = true)
{
    TXmlDocument doc;
    doc.LoadFromText(QStringLiteral("<select_statement>") + statementInner +
                     QStringLiteral("</select_statement>"));
    const TStringResult r = t.AnalizaSelect(doc.Root());
    return (pg ? r.PG : r.Ora).split(OraToPGCrLf);
}

// A translator that knows package PKG_X with the NUMBER global V (0 at start) and a few
// translated functions of the model schema.
void PrepareExprTranslator(TOracleToPostGre &t)
{
    t.SkemaOraMartor = QStringLiteral("MARTOR");
    t.FPackageName = QStringLiteral("PKG_X");
    AddGlobal(t, QStringLiteral("V"), QStringLiteral("NUMBER"));
    t.FVarGlobale->Edit();
    t.FVarGlobale->FieldByName(QStringLiteral("ValIni"))->SetAsString(QStringLiteral("0"));
    t.FVarGlobale->Post();
    AddGlobal(t, QStringLiteral("S"), QStringLiteral("VARCHAR2(10)"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_Y"), QStringLiteral("F"), 1,
                QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_GLOBALS"),
                QStringLiteral("GETANLUCRU"), 1, QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_A"), QStringLiteral("GETVAL"), 2,
                QStringLiteral("FUNCTION"), {}, QStringLiteral("VAL"), QStringLiteral("VARCHAR2"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_CATEGCONST"),
                QStringLiteral("GETVALCONSTANTA"), 1, QStringLiteral("FUNCTION"));
}

} // namespace

TEST(OraToPGExpr, RulesGiveBothTexts)
{
    TOracleToPostGre t(nullptr);
    PrepareExprTranslator(t);
    const QString a = Name(QStringLiteral("a")), b = Name(QStringLiteral("b"));
    const QString x = Name(QStringLiteral("X"));
    const QString one = Const(QStringLiteral("1")), two = Const(QStringLiteral("2"));
    const QString in =
        Binary(QStringLiteral("in_t"), QStringLiteral("in_expr"), {}, x, List({one, two}));
    const QString notIn = Binary(QStringLiteral("in_t"), QStringLiteral("in_expr"), {}, x,
                                 List({one, two}), QStringLiteral(" not=\"TRUE\""));
    const QString categ =
        Name(QStringLiteral("PKG_CATEGCONST.GETVALCONSTANTA"), QStringLiteral("unknown"));
    const ExprCase cases[] = {
        {Expr(QStringLiteral("no_such_t"), {}), {}, {}},
        {QStringLiteral("<ROLE></ROLE>"), {}, {}},
        // Concatenation: NULL reads as empty and a number as Oracle writes it; text literals
        // stay as written; a result with nothing in it is NULL.
        {Concat(a, b), "a || b",
         "NULLIF(coalesce(kxq_char(a),'') || coalesce(kxq_char(b),''), '')"},
        {Concat(Const("'x'"), b), "'x' || b", "NULLIF('x' || coalesce(kxq_char(b),''), '')"},
        {Concat(Concat(a, b), Name("c")), "a || b || c",
         "NULLIF(coalesce(kxq_char(a),'') || coalesce(kxq_char(b),'') || "
         "coalesce(kxq_char(c),''), '')"},
        // A name's letters say nothing of its type: a moment of unknown type is refused at run
        // time by kxq_char, not written in a format guessed here.
        {Concat(a, Name("DATA_DOC")), "a || DATA_DOC",
         "NULLIF(coalesce(kxq_char(a),'') || coalesce(kxq_char(DATA_DOC),''), '')"},
        {Concat(Const("'n'"), Const("1.50")), "'n' || 1.50",
         "NULLIF('n' || coalesce(kxq_char(1.50),''), '')"},
        // Oracle's empty text is NULL.
        {Const("''"), "''", "NULL"},
        {in, "X IN (1, 2)", "kxq_num(X) IN (1, 2)"},
        {notIn, "X NOT IN (1, 2)", "kxq_num(X) NOT IN (1, 2)"},
        {Expr(QStringLiteral("list_t"), {}), "()", "()"},
        // ROWNUM and SQL%ROWCOUNT.
        {And(Compare("=", Name("A"), one), Compare("=", Name("ROWNUM", "unknown"), one)),
         " A = 1 AND  ROWNUM = 1", " kxq_num(A) = 1 limit 1"},
        // Past the first row, the window of that row alone.
        {Compare("=", Name("ROWNUM", "unknown"), Const("3")), " ROWNUM = 3", "limit 1 offset 2"},
        {Compare("=", Name("SQL%ROWCOUNT", "unknown"), Const("0")), " SQL%ROWCOUNT = 0",
         "NOT FOUND"},
        {Compare("<=", Name("ROWNUM", "unknown"), Const("5")), " ROWNUM <= 5", " ROWNUM <= 5"},
        {Name("SEQ_DOC.NEXTVAL", "unknown"), "SEQ_DOC.NEXTVAL", "NEXTVAL('SEQ_DOC')"},
        // A package global: its target stays, a read becomes the setting, defaulted.
        {Binary(QStringLiteral("assignment_t"), QStringLiteral("assignment_expr"), {},
                Name("V", "unknown"), Name("PKG_X.V", "unknown")),
         "V = PKG_X.V",
         "V = (CASE WHEN current_setting('PKG_X.V', true) = chr(1) THEN NULL ELSE "
         "COALESCE(NULLIF(current_setting('PKG_X.V', true), '')::numeric, 0) END)"},
        {Compare("=", Name("S", "unknown"), Const("'a'")), " S = 'a'",
         " NULLIF(NULLIF(current_setting('PKG_X.S', true), ''), chr(1)) = 'a'"},
        // Functions used by name, and getters of package globals.
        {Name("PKG_Y.F", "unknown"), "PKG_Y.F", "(SELECT PKG_Y_F.KXQ_RESULT FROM PKG_Y_F(NULL))"},
        {Name("PKG_GLOBALS.GETANLUCRU", "unknown"), "PKG_GLOBALS.GETANLUCRU",
         "NULLIF(NULLIF(current_setting('PKG_GLOBALS.ANLUCRU', true), ''), chr(1))::numeric"},
        {Name("PKG_A.GETVAL", "unknown"), "PKG_A.GETVAL",
         "NULLIF(NULLIF(current_setting('PKG_A.VAL', true), ''), chr(1))"},
        {Compare("=", categ, Const("5")), " PKG_CATEGCONST.GETVALCONSTANTA = 5",
         " (SELECT PKG_CATEGCONST_GETVALCONSTANTA.KXQ_RESULT FROM "
         "PKG_CATEGCONST_GETVALCONSTANTA(NULL)) = '5'"},
        // Type names inside literals: only the first kind applies.
        {Const("'NUMBER(10,2) VARCHAR2(5)'"), "'NUMBER(10,2) VARCHAR2(5)'",
         "'NUMERIC(10,2) VARCHAR2(5)'"},
        {Expr(QStringLiteral("parenthesis_t"), QStringLiteral("<parenthesis_expr>") +
                                                   As(QStringLiteral("first_expr"), x) +
                                                   QStringLiteral("</parenthesis_expr>")),
         "(  X) ", "(  X) "},
        {Binary(QStringLiteral("pattern_matching_t"), QStringLiteral("like_expr"), {}, a,
                Const("'x%'"), QStringLiteral(" not=\"TRUE\"")),
         "a NOT LIKE 'x%'", "a NOT LIKE 'x%' ESCAPE ''"},
        {Binary(QStringLiteral("null_t"), QStringLiteral("null_expr"), {}, a, {},
                QStringLiteral(" not=\"TRUE\"")),
         "a IS NOT NULL ", "a IS NOT NULL "},
        {Expr(QStringLiteral("between_t"), QStringLiteral("<between_expr not=\"TRUE\">") +
                                               As("first_expr", a) + As("second_expr", one) +
                                               As("third_expr", two) +
                                               QStringLiteral("</between_expr>")),
         "a NOT BETWEEN 1 AND 2", "kxq_num(a) NOT BETWEEN 1 AND 2"},
        {Expr(QStringLiteral("between_t"), QStringLiteral("<between_expr>") + As("first_expr", a) +
                                               QStringLiteral("</between_expr>")),
         {},
         {}},
        {Expr(QStringLiteral("unary_minus_t"), QStringLiteral("<unary_expr>") +
                                                   As("second_expr", one) +
                                                   QStringLiteral("</unary_expr>")),
         "-  1", "-  1"},
        {Expr(QStringLiteral("case_t"),
              QStringLiteral("<case_expr>") + As("input_expression", Name("c")) +
                  QStringLiteral("<when_then_clause>") + As("search_expression", one) +
                  As("result_expression", a) +
                  QStringLiteral("</when_then_clause><when_then_clause>") +
                  As("search_expression", two) + As("result_expression", b) +
                  QStringLiteral("</when_then_clause><when_then_clause/>") +
                  As("else_expression", Name("z")) + QStringLiteral("</case_expr>")),
         "CASE c\r\n WHEN 1 THEN a\r\n WHEN 2 THEN b\r\n ELSE z\r\n END ",
         "CASE kxq_num(c)\r\n WHEN 1 THEN a\r\n WHEN 2 THEN b\r\n ELSE z\r\n END "},
    };
    for (const ExprCase &c : cases) {
        const TStringResult r = TranslateExpression(t, c.Xml);
        EXPECT_EQ(r.Ora, c.Ora) << c.Xml.toStdString();
        EXPECT_EQ(r.PG, c.PG) << c.Xml.toStdString();
    }
    EXPECT_FALSE(t.inAnalizaElementLeft);
}

TEST(OraToPGExpr, SetTargetsAndCallStatements)
{
    TOracleToPostGre t(nullptr);
    PrepareExprTranslator(t);
    // A SET target loses its qualifier; the value keeps it.
    const QString set = Binary(QStringLiteral("assignment_t"), QStringLiteral("assignment_expr"),
                               {}, Name("T.COL"), Name("T.OTHER"));
    EXPECT_EQ(TranslateExpression(t, set, true).PG, u"COL = T.OTHER");
    EXPECT_EQ(TranslateExpression(t, set, false).PG, u"T.COL = T.OTHER");

    const auto statement = [&](const QString &name) {
        TXmlDocument doc;
        doc.LoadFromText(QStringLiteral("<plsql_basic_statement>") +
                         As(QStringLiteral("expression"), Name(name, QStringLiteral("unknown"))) +
                         QStringLiteral("</plsql_basic_statement>"));
        return t.GetInfoExpresie(doc.Root()->Child(QStringLiteral("expression")), false).PG;
    };
    EXPECT_EQ(statement(QStringLiteral("PKG_Y.F")), u"PERFORM PKG_Y_F(NULL)");
    EXPECT_EQ(statement(QStringLiteral("DO_IT")), u"PERFORM DO_IT()");

    TXmlDocument bounds;
    bounds.LoadFromText(QStringLiteral("<bounds_clause>") + As("lower_bound", Const("1")) +
                        As("upper_bound", Name("n")) + QStringLiteral("</bounds_clause>"));
    EXPECT_EQ(t.GetInfoDinBoundClause(bounds.Root()).PG, u"1..n");
    bounds.LoadFromText(QStringLiteral("<bounds_clause>") + As("lower_bound", Const("1")) +
                        QStringLiteral("</bounds_clause>"));
    EXPECT_EQ(t.GetInfoDinBoundClause(bounds.Root()).Ora, QString());
}

TEST(OraToPGQuery, RownumBoundsBecomeLimits)
{
    struct Case
    {
        const char *Condition;
        bool Accepted;
        const char *Limit;
    };
    const Case cases[] = {
        {" ROWNUM <= 10", true, "limit 10"},
        {" ROWNUM < 10", true, "limit 9"},
        {" ROWNUM > 5", true, "limit ALL offset 5"},
        {" ROWNUM >= 5", true, "limit ALL offset 4"},
        {" ROWNUM = 3", true, "limit 1 offset 2"},
        {" ROWNUM < x", true, "limit 0"},
        {" A = 1", false, ""},
    };
    for (const Case &c : cases) {
        QString limit;
        EXPECT_EQ(RownumToLimit(QString::fromLatin1(c.Condition), limit), c.Accepted)
            << c.Condition;
        EXPECT_EQ(limit, QString::fromLatin1(c.Limit)) << c.Condition;
    }
}

TEST(OraToPGQuery, ClausesAndRewrites)
{
    TOracleToPostGre t(nullptr);
    PrepareExprTranslator(t);
    t.FIntoVarGlobale = std::make_unique<TStringList>();
    const QString x = Name(QStringLiteral("x"));
    const QString rownum = Name(QStringLiteral("ROWNUM"), QStringLiteral("unknown"));

    // SELECT INTO from DUAL: no FROM line, and STRICT as Oracle raises on no or many rows.
    EXPECT_EQ(QueryLines(t, Query(Column(Const("1")) + IntoList({"w"}) + From(Table("DUAL")))),
              (QStringList{"SELECT 1", "INTO STRICT w"}));
    EXPECT_EQ(
        QueryLines(t, Query(Column(Const("1")) + IntoList({"w"}) + From(Table("DUAL"))), false),
        (QStringList{"SELECT 1", "INTO w", "FROM DUAL"}));

    // A global as target is set back from a local; a qualified one loses its package.
    EXPECT_EQ(QueryLines(t, Query(Column(x) + IntoList({"PKG_X.V"}) + From(Table("T")))),
              (QStringList{"SELECT x", "INTO STRICT glb_V", "FROM T"}));
    EXPECT_EQ(Lines(*t.FIntoVarGlobale), (QStringList{"glb_V|NUMBER|PKG_X"}));

    // ROWNUM bounds leave the condition and come after the ORDER BY; with an ORDER BY the
    // rows are picked first and sorted after, as Oracle does.
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) +
                                  Where(Compare("<=", rownum, Const("10"))))),
              (QStringList{"SELECT x", "FROM T", "  limit 10"}));
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) +
                                  Where(And(Compare("=", Name("A"), Const("1")),
                                            Compare("=", rownum, Const("1")))))),
              (QStringList{"SELECT x", "FROM T", "WHERE ", "  kxq_num(A) = 1", "  limit 1"}));
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) +
                                  Where(And(Compare("<=", rownum, Const("5")),
                                            Compare("=", Name("X"), Const("1")))))),
              (QStringList{"SELECT x", "FROM T", "WHERE ", "  kxq_num(X) = 1", "  limit 5"}));
    t.FLastAlias = 0;
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) +
                                  Where(Compare("<=", rownum, Const("10"))) + OrderBy("x") +
                                  QStringLiteral("<for_update_clause/>"))),
              (QStringList{"SELECT * ", "FROM (", "SELECT x", "FROM T", "  limit 10",
                           " FOR UPDATE NOWAIT", ") A_PG", "ORDER BY ", "  x "}));
    // The lock is written last, after the ORDER BY.
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) + OrderBy("x", "DESC") +
                                  QStringLiteral("<for_update_clause/>"))),
              (QStringList{"SELECT x", "FROM T", "ORDER BY ", "  x DESC", " FOR UPDATE NOWAIT"}));
    // A reader that skips locked rows keeps skipping them; it never fails on a lock either.
    EXPECT_EQ(QueryLines(t, Query(Column(x) + From(Table("T")) +
                                  QStringLiteral("<for_update_clause skip_locked=\"TRUE\"/>"))),
              (QStringList{"SELECT x", "FROM T", " FOR UPDATE SKIP LOCKED"}));

    // Sub-queries in FROM without an alias get one on the PostgreSQL side only.
    t.FLastAlias = 0;
    const QString sub =
        QStringLiteral("<table_reference type=\"subquery\"><query_table_reference>") +
        Query(Column(x) + From(Table("T")), true) +
        QStringLiteral("</query_table_reference></table_reference>");
    const QStringList twoSubs = QueryLines(t, Query(Column(x) + From(sub + sub)));
    EXPECT_EQ(twoSubs.join(u'|'),
              u"SELECT x|FROM (|SELECT x|FROM T|) A_PG, (|SELECT x|FROM T|) B_PG");
    for (int i = 3; i <= 26; ++i)
        t.NextGeneratedAlias();
    EXPECT_EQ(t.NextGeneratedAlias(), u"AA_PG");
    EXPECT_EQ(t.NextGeneratedAlias(), u"AB_PG");

    // Set operations.
    const QString minus =
        QStringLiteral("<query_expression><binary_query_expression set_operator=\"MINUS\">"
                       "<first_query_expression><query_specification>") +
        Column(x) + From(Table("A")) +
        QStringLiteral("</query_specification></first_query_expression><second_query_expression>"
                       "<query_specification>") +
        Column(x) + From(Table("B")) +
        QStringLiteral("</query_specification></second_query_expression></binary_query_expression>"
                       "</query_expression>");
    EXPECT_EQ(QueryLines(t, minus),
              (QStringList{"SELECT x", "FROM A", "EXCEPT", "SELECT x", "FROM B"}));
    EXPECT_EQ(QueryLines(t, minus, false)[2], u"MINUS");

    // The sequence catalogue query.
    EXPECT_EQ(
        QueryLines(t, Query(Column(Name("COUNT(*)", "unknown")) + From(Table("USER_OBJECTS")) +
                            Where(Compare("=", Name("OBJECT_NAME"), Const("'SEQ_X'"))))),
        (QStringList{"SELECT COUNT(*)", "FROM pg_statio_all_sequences", "WHERE ",
                     "   upper(relname) = 'SEQ_X' AND upper(schemaname) = "
                     "upper(current_setting('PKG_GLOBALS.FIRMANAME', true))"}));

    // KEEP DENSE_RANK: the rows are made unique instead of grouped; HAVING goes with GROUP BY.
    const QString group = QStringLiteral("<group_by_clause><grouping_element>") +
                          As("grouping_expression", x) +
                          QStringLiteral("</grouping_element></group_by_clause>");
    EXPECT_EQ(
        QueryLines(t, Query(Column(Name("DENSE_RANK", "unknown")) + From(Table("T")) + group)),
        (QStringList{"SELECT  DISTINCT DENSE_RANK", "FROM T"}));
    EXPECT_EQ(
        QueryLines(t, Query(Column(x) + From(Table("T")) +
                            QStringLiteral("<having_clause expr_type=\"simple_source_token_t\">"
                                           "<unknown_expr>1=1</unknown_expr></having_clause>"))),
        (QStringList{"SELECT x", "FROM T"}));
}

TEST(OraToPGExpr, DeepNestingStopsAtTheReadersLimit)
{
    TOracleToPostGre t(nullptr);
    const auto nested = [](int depth) {
        QString xml = Const(QStringLiteral("1"));
        for (int i = 0; i < depth; ++i)
            xml = Expr(QStringLiteral("parenthesis_t"), QStringLiteral("<parenthesis_expr>") +
                                                            As(QStringLiteral("first_expr"), xml) +
                                                            QStringLiteral("</parenthesis_expr>"));
        return xml;
    };
    // Within the limit every level is translated; past it the reader refuses the tree.
    const TStringResult deep = TranslateExpression(t, nested(200));
    EXPECT_EQ(deep.PG.count(u'('), 200);
    EXPECT_THROW(TranslateExpression(t, nested(400)), EXmlError);
}
