// The stand-in SQL parser: Oracle texts and the shapes of the trees they give, checked by path.

#include "platform/rtl/XmlDocument.h"
#include "testbed/OraParser.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Follows "a/b/c" from the node by first children of those names; "@x" at the end reads an
// attribute, "#" the text.
QString At(const TXmlNode *node, const QString &path)
{
    const QStringList steps = path.split(u'/');
    for (const QString &step : steps) {
        if (!node)
            return QStringLiteral("<missing>");
        if (step.startsWith(u'@'))
            return node->Attribute(step.mid(1));
        if (step == u"#")
            return node->Text();
        node = node->Child(step);
    }
    return node ? node->Name() : QStringLiteral("<missing>");
}

struct TParsed
{
    TXmlDocument Doc;
    const TXmlNode *First() const { return Doc.Root()->Child(QStringLiteral("statement")); }
};

std::unique_ptr<TParsed> Parse(const QString &source)
{
    auto parsed = std::make_unique<TParsed>();
    const QString xml = OraParser::ParseToXml(source);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")))
        << qPrintable(xml);
    parsed->Doc.LoadFromText(xml);
    return parsed;
}

} // namespace

TEST(OraParser, StatementsAndTheirShapes)
{
    static const char *const kTable =
        "CREATE GLOBAL TEMPORARY TABLE s.t (id NUMBER(10) PRIMARY KEY, c CHAR(6) DEFAULT 'x' NOT "
        "NULL, CONSTRAINT k UNIQUE (c)) ON COMMIT DELETE ROWS;";
    struct Case
    {
        const char *Source;
        const char *Path;
        const char *Expected;
    };
    const Case cases[] = {
        {"x := 5;", "@type", "sst_assignstmt"},
        // A table's columns with their types; constraints and the rest as written.
        {kTable, "@type", "sstcreatetable"},
        {kTable, "create_table_statement/table_name/full_name/#", "s.t"},
        {kTable, "create_table_statement/column_definition/datatype/value/#", "NUMBER(10)"},
        {kTable, "create_table_statement/column_definition/rest/#", "PRIMARY KEY"},
        {kTable, "create_table_statement/table_constraint/rest/#", "CONSTRAINT k UNIQUE(c)"},
        {"x := 5;", "assignment_statement/right/@expr_type", "simple_constant_t"},
        {"x := a + b * c;", "assignment_statement/right/binary_expr/@operator", "+"},
        {"x := a + b * c;",
         "assignment_statement/right/binary_expr/second_expr/binary_expr/@operator", "*"},
        {"x := -a;", "assignment_statement/right/unary_expr/second_expr/@expr_type",
         "simple_object_name_t"},
        {"x := a || 'b';", "assignment_statement/right/@expr_type", "concatenate_t"},
        {"pkg.p(1, f(2));",
         "plsql_basic_statement/expression/functionCall_expr/functionCall/functionName/full_name/#",
         "pkg.p"},
        {"pkg.p;", "plsql_basic_statement/expression/@expr_type", "simple_object_name_t"},
        {"IF a = 1 OR NOT b THEN NULL; ELSIF c THEN NULL; ELSE NULL; END IF;",
         "if_statement/condition/binary_expr/second_expr/@expr_type", "logical_not_t"},
        {"IF a = 1 THEN NULL; ELSIF c THEN NULL; END IF;",
         "if_statement/elsif_clause_list/elsif_clause/statement_list/statement/@type",
         "sst_nullstmt"},
        {"IF a NOT LIKE 'x%' THEN NULL; END IF;", "if_statement/condition/like_expr/@not", "TRUE"},
        {"IF a NOT BETWEEN 1 AND 2 THEN NULL; END IF;",
         "if_statement/condition/between_expr/third_expr/constant_expr/literal/value/#", "2"},
        {"IF a NOT IN (1, 2) THEN NULL; END IF;",
         "if_statement/condition/in_expr/second_expr/list_expr/expression_list/expression/"
         "@expr_type",
         "simple_constant_t"},
        {"IF a IS NOT NULL THEN NULL; END IF;", "if_statement/condition/null_expr/@not", "TRUE"},
        {"FOR r IN (SELECT a FROM t) LOOP NULL; END LOOP;",
         "cursor_for_loop_statement/select_statement/query_specification/from_clause/"
         "table_reference/@type",
         "objectname"},
        {"FOR i IN 1 .. 10 LOOP NULL; END LOOP;", "@type", "sst_forloopstmt"},
        {"WHILE a < 3 LOOP EXIT WHEN a = 2; END LOOP;",
         "while_statement/loop/statement/exit_statement/condition/@expr_type",
         "simple_comparison_t"},
        {"SELECT a INTO v FROM t WHERE b = 1;",
         "select_statement/query_expression/query_specification/into_list/expression/"
         "column_referenced_expr/objectName/full_name/#",
         "v"},
        {"EXECUTE IMMEDIATE s INTO a, b;",
         "execute_immediate_statement/into_list/expression_list/expression/@expr_type",
         "simple_object_name_t"},
        {"FETCH c INTO a;",
         "fetch_statement/into_list/expression/column_referenced_expr/objectName/full_name/#", "a"},
        {"OPEN c FOR 'SELECT 1 FROM dual';",
         "open_for_statement/dynamic_string/expression/@expr_type", "simple_constant_t"},
        {"RAISE my_error;", "raise_statement/exception_name/full_name/#", "my_error"},
        {"UPDATE t x SET x.a = 1, b = 2 WHERE id = 3;",
         "update_statement/set_clause/assignment_expr/first_expr/column_referenced_expr/objectName/"
         "part_name/#",
         "a"},
        {"DELETE FROM t WHERE id = 3;",
         "delete_statement/where_clause/condition/comparison_expr/@type", "="},
        {"INSERT INTO t (a, b) VALUES (1, 'x');",
         "insert_statement/column_list/objectName/full_name/#", "a"},
        {"INSERT INTO t SELECT a FROM u;",
         "insert_statement/insert_query/query_specification/result_column/expression/@expr_type",
         "simple_object_name_t"},
        {"INSERT INTO t (a) WITH q AS (SELECT 1 a FROM dual) SELECT a FROM q;",
         "insert_statement/insert_query/cte_list/cte/expression_name/full_name/#", "q"},
        {"INSERT INTO t (a) (WITH q AS (SELECT 1 a FROM dual) SELECT a FROM q UNION SELECT 2 "
         "FROM dual);",
         "insert_statement/insert_query/@is_parenthesis", "TRUE"},
        {"WITH q AS (SELECT 1 a FROM dual) SELECT a INTO v FROM q;",
         "select_statement/cte_list/cte/select_statement/query_expression/@is_parenthesis", "TRUE"},
        {"SELECT MAX(a) KEEP (DENSE_RANK LAST ORDER BY d) INTO v FROM t;",
         "select_statement/query_expression/query_specification/result_column/expression/"
         "functionCall_expr/functionCall/keep_dense_rank/@last",
         "TRUE"},
        {"x := TRIM(s) || EXTRACT(YEAR FROM d) || CAST(n AS VARCHAR2(5));",
         "assignment_statement/right/binary_expr/second_expr/functionCall_expr/functionCall/@type",
         "cast_t"},
        {"IF EXISTS (SELECT 1 FROM t) THEN NULL; END IF;",
         "if_statement/condition/exists_expr/query_expression/query_specification/from_clause/"
         "table_reference/@type",
         "objectname"},
        {"IF a IN (SELECT b FROM t) THEN NULL; END IF;",
         "if_statement/condition/in_expr/second_expr/subquery_expr/query_expression/"
         "query_specification/result_column/expression/@expr_type",
         "simple_object_name_t"},
        {"SELECT a INTO v FROM (SELECT a FROM t) s;",
         "select_statement/query_expression/query_specification/from_clause/table_reference/"
         "query_table_reference/alias_clause/object_name/full_name/#",
         "s"},
        {"SELECT a INTO v FROM t LEFT JOIN u ON u.id = t.id;",
         "select_statement/query_expression/query_specification/from_clause/table_reference/"
         "joined_table/second_table_reference/@type",
         "objectname"},
        {"x := SUM(v) OVER (PARTITION BY g ORDER BY d DESC ROWS BETWEEN 2 PRECEDING AND "
         "CURRENT ROW);",
         "assignment_statement/right/functionCall_expr/functionCall/over_clause/"
         "windowing_clause/frame_start/offset_expr/constant_expr/literal/value/#",
         "2"},
        {"x := SUM(v) OVER (PARTITION BY g ORDER BY d ROWS UNBOUNDED PRECEDING);",
         "assignment_statement/right/functionCall_expr/functionCall/over_clause/"
         "partition_by_clause/expression/column_referenced_expr/objectName/full_name/#",
         "g"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY d) INTO v FROM t;",
         "select_statement/query_expression/query_specification/result_column/expression/"
         "functionCall_expr/functionCall/over_clause/order_by_clause/order_by_item/@sort_order",
         "none"},
        {"SELECT MAX(a) KEEP (DENSE_RANK FIRST ORDER BY d) OVER (PARTITION BY g) INTO v FROM t;",
         "select_statement/query_expression/query_specification/result_column/expression/"
         "functionCall_expr/functionCall/over_clause/partition_by_clause/expression/@expr_type",
         "simple_object_name_t"},
        // Alternative quoting comes as the plain string of the same text.
        {"x := q'[it's]';", "assignment_statement/right/constant_expr/literal/value/#", "'it''s'"},
        {"x := Q'{a}b}' || nq'!c!';",
         "assignment_statement/right/binary_expr/first_expr/constant_expr/literal/value/#",
         "'a}b'"},
        {"x := Q'{a}b}' || nq'!c!';",
         "assignment_statement/right/binary_expr/second_expr/constant_expr/literal/value/#", "'c'"},
        {"x := N'abc';", "assignment_statement/right/constant_expr/literal/value/#", "N'abc'"},
        {"BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;",
         "plsql_block_statement/exception_clause/exception_handler/exception_name_list/objectName/"
         "full_name/#",
         "OTHERS"},
        // Every clause is kept in the tree: nothing accepted is thrown away.
        {"BEGIN NULL;\nEXCEPTION\n  WHEN OTHERS THEN NULL; END;",
         "plsql_block_statement/exception_clause/exception_handler/@line", "3"},
        {"<<blk>> BEGIN NULL; END;", "plsql_block_statement/@label", "blk"},
        {"IF EXISTS (SELECT 1 FROM t) THEN NULL; END IF;",
         "if_statement/condition/exists_expr/query_expression/@is_parenthesis", "TRUE"},
        {"IF a NOT IN (SELECT b FROM t) THEN NULL; END IF;",
         "if_statement/condition/in_expr/second_expr/subquery_expr/query_expression/"
         "@is_parenthesis",
         "TRUE"},
        {"x := (SELECT MAX(b) FROM t);",
         "assignment_statement/right/subquery_expr/query_expression/@is_parenthesis", "TRUE"},
        {"FOR r IN (SELECT a FROM t) LOOP NULL; END LOOP;",
         "cursor_for_loop_statement/select_statement/@is_parenthesis", "TRUE"},
        {"x := COUNT(DISTINCT c);",
         "assignment_statement/right/functionCall_expr/functionCall/@aggregateType", "DISTINCT"},
        {"x := SUM(ALL c);",
         "assignment_statement/right/functionCall_expr/functionCall/generic_function/"
         "functionArgs/expression/@expr_type",
         "simple_object_name_t"},
        {"INSERT INTO t (a) VALUES (1) RETURNING id INTO v;",
         "insert_statement/returning_clause/into_list/expression/column_referenced_expr/"
         "objectName/full_name/#",
         "v"},
        {"UPDATE t SET a = 1 RETURNING a, b BULK COLLECT INTO v, w;",
         "update_statement/returning_clause/into_list/@bulk_collect", "TRUE"},
        {"SELECT a BULK COLLECT INTO v FROM t;",
         "select_statement/query_expression/query_specification/into_list/@bulk_collect", "TRUE"},
        {"FETCH c BULK COLLECT INTO v LIMIT 100;",
         "fetch_statement/limit_clause/expression/constant_expr/literal/value/#", "100"},
        {"SELECT a INTO v FROM t ORDER BY a DESC NULLS LAST;",
         "select_statement/query_expression/query_specification/order_by_clause/order_by_item/"
         "@nulls",
         "LAST"},
        {"SELECT a INTO v FROM t FOR UPDATE OF a SKIP LOCKED;",
         "select_statement/query_expression/query_specification/for_update_clause/@skip_locked",
         "TRUE"},
        {"x := DATE '2024-03-05';",
         "assignment_statement/right/functionCall_expr/functionCall/functionName/full_name/#",
         "TO_DATE"},
        {"x := TIMESTAMP '2024-03-05 10:15:30.5';",
         "assignment_statement/right/functionCall_expr/functionCall/generic_function/"
         "functionArgs/expression/constant_expr/literal/value/#",
         "'2024-03-05 10:15:30.5'"},
        {"FOR i IN REVERSE 1..n LOOP NULL; END LOOP;", "for_loop_statement/@reverse", "TRUE"},
        {"DELETE FROM t WHERE CURRENT OF c;",
         "delete_statement/where_clause/current_of/full_name/#", "c"},
        {"x := TRIM(LEADING '0' FROM s);",
         "assignment_statement/right/functionCall_expr/functionCall/trim_function/@trim_spec",
         "LEADING"},
        {"x := TRIM('0' FROM s);",
         "assignment_statement/right/functionCall_expr/functionCall/trim_function/"
         "trim_character/constant_expr/literal/value/#",
         "'0'"},
        {"EXECUTE IMMEDIATE 'DELETE FROM t WHERE a = :1' USING OUT v;",
         "execute_immediate_statement/using_list/expression/@mode", "OUT"},
        {"OPEN c FOR s USING v;",
         "open_for_statement/using_list/expression/column_referenced_expr/objectName/full_name/#",
         "v"},
        {"CREATE VIEW w (x, y) AS SELECT a, b FROM t;",
         "create_view_statement/column_list/objectName/full_name/#", "x"},
        {"DECLARE v NUMBER NOT NULL := 0; BEGIN NULL; END;",
         "plsql_block_statement/declare_section/statement/variable_declaration_statement/"
         "@not_null",
         "TRUE"},
    };
    for (const Case &c : cases) {
        const auto parsed = Parse(QString::fromUtf8(c.Source));
        EXPECT_EQ(At(parsed->First(), QString::fromUtf8(c.Path)), QString::fromUtf8(c.Expected))
            << c.Source;
    }
}

TEST(OraParser, MergeWithBothActions)
{
    const auto parsed = Parse(
        QStringLiteral("MERGE INTO doc d\n"
                       "USING (SELECT id, total FROM doc_new) n ON (d.id = n.id)\n"
                       "WHEN MATCHED THEN UPDATE SET d.total = n.total WHERE d.locked = 0\n"
                       "  DELETE WHERE d.total = 0\n"
                       "WHEN NOT MATCHED THEN INSERT (d.id, d.total) VALUES (n.id, n.total);"));
    const TXmlNode *statement = parsed->First();
    EXPECT_EQ(At(statement, QStringLiteral("@type")), u"sstmerge");
    const TXmlNode *merge = statement->Child(QStringLiteral("merge_statement"));
    EXPECT_EQ(At(merge, QStringLiteral("target_table/named_table_reference/alias_clause/"
                                       "object_name/full_name/#")),
              u"d");
    EXPECT_EQ(At(merge, QStringLiteral("source_table/query_table_reference/query_expression/"
                                       "query_specification/from_clause/table_reference/@type")),
              u"objectname");
    EXPECT_EQ(At(merge, QStringLiteral("source_table/query_table_reference/alias_clause/"
                                       "object_name/full_name/#")),
              u"n");
    // The condition inside ON ( ) is the search condition itself.
    EXPECT_EQ(At(merge, QStringLiteral("search_condition/@expr_type")), u"simple_comparison_t");
    const TXmlNode *update = merge->Child(QStringLiteral("merge_action"));
    EXPECT_EQ(At(update, QStringLiteral("merge_update_action/assignment_set_clause/"
                                        "assignment_expr/first_expr/column_referenced_expr/"
                                        "objectName/full_name/#")),
              u"d.total");
    EXPECT_EQ(At(update, QStringLiteral("merge_update_action/where_clause/condition/@expr_type")),
              u"simple_comparison_t");
    EXPECT_EQ(At(update, QStringLiteral("merge_update_action/delete_where_clause/condition/"
                                        "comparison_expr/@type")),
              u"=");
    const TXmlNode *insert = update->NextSibling();
    EXPECT_EQ(At(insert, QStringLiteral("merge_insert_action/column_list_reference/objectName/"
                                        "full_name/#")),
              u"d.id");
    const TXmlNode *values =
        insert->Child(QStringLiteral("merge_insert_action"))->Child(QStringLiteral("row_values"));
    ASSERT_EQ(values->ChildCount(), 2);
    EXPECT_EQ(
        At(values->ChildAt(1), QStringLiteral("column_referenced_expr/objectName/@object_type")),
        u"column");
    // A named source, and a MERGE with one action.
    const auto named = Parse(QStringLiteral(
        "MERGE INTO t USING s ON (t.id = s.id) WHEN NOT MATCHED THEN INSERT VALUES (s.id);"));
    EXPECT_EQ(At(named->First(), QStringLiteral("merge_statement/source_table/"
                                                "named_table_reference/table_name/full_name/#")),
              u"s");
    EXPECT_EQ(At(named->First(), QStringLiteral("merge_statement/merge_action/"
                                                "merge_insert_action/row_values/expression/"
                                                "column_referenced_expr/objectName/full_name/#")),
              u"s.id");
}

TEST(OraParser, PackagesInBothCatalogueForms)
{
    const QString body = QStringLiteral("PACKAGE BODY pkg IS\n"
                                        "  g NUMBER := 1;\n"
                                        "  PROCEDURE p(a IN NUMBER, b IN OUT VARCHAR2) IS\n"
                                        "    v NUMBER;\n"
                                        "  BEGIN\n"
                                        "    v := a;\n"
                                        "  EXCEPTION WHEN OTHERS THEN NULL;\n"
                                        "  END p;\n"
                                        "END pkg;\n");
    for (const QString &text : {body, QStringLiteral("CREATE OR REPLACE ") + body}) {
        const auto parsed = Parse(text);
        const TXmlNode *statement = parsed->First();
        EXPECT_EQ(At(statement, QStringLiteral("@type")), u"sstplsql_createpackage");
        EXPECT_EQ(
            At(statement, QStringLiteral("create_package_body_statement/package_name/full_name/#")),
            u"pkg");
        const TXmlNode *section = statement->Child(QStringLiteral("create_package_body_statement"))
                                      ->Child(QStringLiteral("declare_section"));
        const TXmlNode *procedure = section->Child(QStringLiteral("statement"))->NextSibling();
        EXPECT_EQ(At(procedure, QStringLiteral("@type")), u"sstplsql_createprocedure");
        EXPECT_EQ(At(procedure,
                     QStringLiteral("procedure_specification_statement/parameter_declaration_list/"
                                    "parameter_declaration/datatype/value/#")),
                  u"NUMBER");
        const TXmlNode *spec =
            procedure->Child(QStringLiteral("procedure_specification_statement"));
        EXPECT_EQ(spec->ChildAt(1)->ChildAt(1)->Child(QStringLiteral("mode"))->Text(), u"IN OUT");
        EXPECT_EQ(At(spec, QStringLiteral("declaration_section/statement/@type")),
                  u"sstplsql_vardecl");
        EXPECT_EQ(At(spec, QStringLiteral("body_statement_list/statement/@type")),
                  u"sst_assignstmt");
        // The routine's own EXCEPTION section lies beside its body.
        EXPECT_EQ(
            At(spec,
               QStringLiteral("exception_clause/exception_handler/statement_list/statement/@type")),
            u"sst_nullstmt");
    }
    const auto spec =
        Parse(QStringLiteral("CREATE PACKAGE pkg AS FUNCTION f(x NUMBER) RETURN DATE; END;\n/\n"
                             "CREATE OR REPLACE FUNCTION g RETURN NUMBER IS BEGIN RETURN 1; END;"));
    EXPECT_EQ(
        At(spec->First(), QStringLiteral("create_package_statement/declare_section/statement/"
                                         "function_declare_statement/return_datatype/value/#")),
        u"DATE");
    EXPECT_EQ(At(spec->First()->NextSibling(),
                 QStringLiteral("create_function_statement/function_specification_statement/"
                                "function_name/full_name/#")),
              u"g");
}

TEST(OraParser, ErrorsGiveTheirPosition)
{
    const std::pair<const char *, const char *> cases[] = {
        {"x := ;", "ERROR: line 1, column 6: expected an expression"},
        {"BEGIN\n  x := 1\nEND;", "ERROR: line 3, column 1: expected \";\""},
        {"IF a THEN NULL; END;", "ERROR: line 1, column 20: expected \"IF\""},
        {"x := 'open", "ERROR: line 1, column 6: expected the end of a string"},
        {"x := 1 ? 2;", "ERROR: line 1, column 8: expected a word, a number or an operator"},
        {"x := q'[open]", "ERROR: line 1, column 6: expected the end of a string"},
        {"x := q' a ';", "ERROR: line 1, column 6: expected a quote delimiter"},
        {"MERGE INTO t USING s ON (t.id = s.id);", "ERROR: line 1, column 38: expected \"WHEN\""},
        {"MERGE INTO t USING s ON t.id = s.id WHEN MATCHED THEN UPDATE SET a = 1;",
         "ERROR: line 1, column 25: expected \"(\""},
        {"x := SUM(v) OVER (ORDER BY d ROWS 1);",
         "ERROR: line 1, column 36: expected \"FOLLOWING\""},
        // What no rule reads is refused, not thrown away.
        {"LOOP EXIT blk; END LOOP;",
         "ERROR: line 1, column 11: expected WHEN or \";\" (a loop label is not read)"},
        {"FUNCTION f RETURN t PIPELINED IS BEGIN NULL; END;",
         "ERROR: line 1, column 21: expected IS or AS (a pipelined function is not read)"},
        {"x := f(1).y;", "ERROR: line 1, column 10: expected no field after a call"},
        {"x := TRIM(LEADING s);", "ERROR: line 1, column 20: expected \"FROM\""},
        {"x := DATE '2024-03-05 10:00';", "ERROR: line 1, column 11: expected a date 'YYYY-MM-DD'"},
        {"x := TIMESTAMP '2024-03-05 10:00:00 +02:00';",
         "ERROR: line 1, column 16: expected a timestamp 'YYYY-MM-DD HH24:MI:SS' without a zone"},
    };
    for (const auto &[source, expected] : cases)
        EXPECT_EQ(OraParser::ParseToXml(QString::fromUtf8(source)).trimmed(),
                  QString::fromUtf8(expected))
            << source;
    // Characters XML cannot carry, even inside a string, are refused where they stand.
    EXPECT_EQ(OraParser::ParseToXml(QStringLiteral("x := 1;\n  y := 'a") + QChar(0) +
                                    QStringLiteral("';"))
                  .trimmed(),
              u"ERROR: line 2, column 10: expected a character that XML can carry");
    // Nesting beyond the parser's limit is an error, not a crash.
    const QString deep = QStringLiteral("x := ") + QStringLiteral("(").repeated(5000) + u'1' +
                         QStringLiteral(")").repeated(5000) + u';';
    EXPECT_TRUE(OraParser::ParseToXml(deep).startsWith(QStringLiteral("ERROR: ")));
}
