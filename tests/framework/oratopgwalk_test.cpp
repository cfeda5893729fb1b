// The statement walk on hand-written parse trees: the contract with the parser agent, apart
// from the agent itself.

#include "OraToPGFixture.h"

#include <gtest/gtest.h>

using namespace OraToPGFixture;

namespace {

QString Assign(const QString &left, const QString &right)
{
    return QStringLiteral("<statement type=\"sst_assignstmt\"><assignment_statement>") +
           Token(left, QStringLiteral("left")) + Token(right, QStringLiteral("right")) +
           QStringLiteral("</assignment_statement></statement>");
}

QString VarDecl(const QString &name, const QString &type, const QString &value = {},
                bool constant = false)
{
    const QString kind = constant ? QStringLiteral("constant") : QStringLiteral("variable");
    QString xml = QStringLiteral("<statement type=\"sstplsql_vardecl\"><%1_declaration_statement>"
                                 "<%1_name><full_name>%2</full_name></%1_name>"
                                 "<datatype><value>%3</value></datatype>")
                      .arg(kind, name, type);
    if (!value.isEmpty())
        xml += Token(value, QStringLiteral("default_value"));
    return xml + QStringLiteral("</%1_declaration_statement></statement>").arg(kind);
}

TStringResult Build(TOracleToPostGre &t, const QString &xml,
                    TStringResult (TOracleToPostGre::*builder)(TXmlElement))
{
    TXmlDocument doc;
    doc.LoadFromText(xml);
    return (t.*builder)(doc.Root());
}

} // namespace

TEST(OraToPGWalk, UnknownAndMissingTypesLeaveTheirMark)
{
    TOracleToPostGre t(nullptr);
    Walk(t, QStringLiteral("<statement/><statement type=\"sst_nullstmt\"/><other type=\"x\"/>"
                           "<statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement>") +
                Token(QStringLiteral("do_it")) +
                QStringLiteral("</plsql_basic_statement></statement>"));
    // Every sibling after the first statement is walked, whatever its name; what a mark
    // stands for is told, except the empty statement's nothing.
    EXPECT_EQ(Lines(*t.FOraOutput), (QStringList{"--<>", "--<sst_nullstmt>", "--<x>", "do_it;"}));
    EXPECT_EQ(Lines(*t.FPGOutput), (QStringList{"--<>", "-- netradus: <>", "--<sst_nullstmt>",
                                                "--<x>", "-- netradus: <x>", "do_it;"}));
    EXPECT_EQ(t.FWarnings, (QStringList{"netradus: <>", "netradus: <x>"}));
    EXPECT_THROW(Walk(t, QStringLiteral("<statement>")), EXmlError);
}

TEST(OraToPGWalk, Assignments)
{
    TOracleToPostGre t(nullptr);
    t.FCurrentFunctionName = QStringLiteral("F");
    Walk(t, Assign(QStringLiteral("x"), QStringLiteral("5")));
    EXPECT_EQ(Lines(*t.FPGOutput), QStringList({"x := 5;"}));

    // The first pass of a package writes only the Oracle side.
    t.inGetInfoVarGlobale = true;
    Walk(t, Assign(QStringLiteral("y"), QStringLiteral("6")));
    t.inGetInfoVarGlobale = false;
    EXPECT_EQ(Lines(*t.FOraOutput), QStringList({"x := 5;", "y := 6;"}));
    EXPECT_EQ(t.FPGOutput->Count(), 1);

    // A global of the package goes through its setting.
    t.FPackageName = QStringLiteral("PKG");
    AddGlobal(t, QStringLiteral("counter"), QStringLiteral("NUMBER"));
    Walk(t, Assign(QStringLiteral("PKG.counter"), QStringLiteral("PKG.counter + 1")));
    EXPECT_EQ(
        t.FPGOutput->Strings(1),
        u"perform set_config('PKG.counter',coalesce((PKG.counter + 1)::varchar, chr(1)),false);");

    // A constant's value read through its function retypes the variable's declaration.
    t.FPGOutput->Clear();
    for (const char *line : {"DECLARE", "v NUMERIC;", "w NUMERIC;", "BEGIN", "v NUMERIC;"})
        t.FPGOutput->Add(QString::fromLatin1(line));
    Walk(t, Assign(QStringLiteral("v"),
                   QStringLiteral("(SELECT PKG_CATEGCONST_GETVALCONSTANTA.KXQ_RESULT FROM "
                                  "PKG_CATEGCONST_GETVALCONSTANTA(NULL,'X'))")));
    EXPECT_EQ(Lines(*t.FPGOutput).mid(0, 5), QStringList({"DECLARE", "v character varying;",
                                                          "w NUMERIC;", "BEGIN", "v NUMERIC;"}));
    EXPECT_EQ(t.GetIndexOf(QStringLiteral("begin")), 3);
    EXPECT_EQ(t.GetIndexOf(QStringLiteral("absent")), -1);
}

TEST(OraToPGWalk, Declarations)
{
    TOracleToPostGre t(nullptr);
    // At package level, during the first pass: globals, and nothing on the PostgreSQL side.
    t.inGetInfoVarGlobale = true;
    Walk(t, VarDecl(QStringLiteral("g_Count"), QStringLiteral("NUMBER(10)"), QStringLiteral("0")) +
                VarDecl(QStringLiteral("c_Max"), QStringLiteral("PLS_INTEGER"), QStringLiteral("9"),
                        true));
    t.inGetInfoVarGlobale = false;
    EXPECT_EQ(Lines(*t.FOraOutput),
              QStringList({"g_Count NUMBER(10) := 0;", "c_Max CONSTANT PLS_INTEGER := 9;"}));
    EXPECT_EQ(t.FPGOutput->Count(), 0);
    ASSERT_TRUE(t.FVarGlobale->FindKey({QStringLiteral("G_COUNT")}));
    EXPECT_EQ(t.FVarGlobale->FieldByName(QStringLiteral("ValIni"))->AsString(), u"0");
    EXPECT_TRUE(t.FVarGlobale->FindKey({QStringLiteral("C_MAX")}));

    // Inside a routine: variables and constants are declared with their mapped types.
    t.FOraOutput->Clear();
    t.FCurrentFunctionName = QStringLiteral("F");
    Walk(t,
         VarDecl(QStringLiteral("v"), QStringLiteral("VARCHAR2(10)"), QStringLiteral("'a'")) +
             VarDecl(QStringLiteral("d"), QStringLiteral("DATE")) +
             VarDecl(QStringLiteral("k"), QStringLiteral("NUMBER"), QStringLiteral("1"), true) +
             QStringLiteral("<statement type=\"sstplsql_tabletypedef\"><declare_nested_table_type>"
                            "<full_name>t_ids</full_name><element_type><value>NUMBER</value>"
                            "</element_type></declare_nested_table_type></statement>") +
             QStringLiteral("<statement type=\"sstplsql_vardecl\"><variable_declaration_statement>"
                            "<variable_name><full_name>broken</full_name></variable_name>"
                            "</variable_declaration_statement></statement>"));
    EXPECT_EQ(Lines(*t.FOraOutput),
              QStringList({"v VARCHAR2(10) := 'a';", "d DATE;", "k CONSTANT NUMBER := 1;",
                           "TYPE t_ids IS TABLE OF NUMBER;"}));
    EXPECT_EQ(
        Lines(*t.FPGOutput),
        QStringList({"v varchar(10) := 'a';", "d timestamp(0);", "k CONSTANT numeric := 1;",
                     "-- netradus: TYPE t_ids IS TABLE OF", "TYPE t_ids IS TABLE OF NUMBER;"}));
}

TEST(OraToPGWalk, UpdateDeleteAndInsertShapes)
{
    TOracleToPostGre t(nullptr);
    const QString table = QStringLiteral("<target_table><named_table_reference><table_name>"
                                         "<full_name>t</full_name></table_name>%1"
                                         "</named_table_reference></target_table>");
    const QString set = Token(QStringLiteral("a = 1"), QStringLiteral("set_clause")) +
                        Token(QStringLiteral("b = 2"), QStringLiteral("set_clause"));
    const QString where = QStringLiteral("<where_clause>") +
                          Token(QStringLiteral("id = 3"), QStringLiteral("condition")) +
                          QStringLiteral("</where_clause>");

    const TStringResult update =
        Build(t, QStringLiteral("<u>") + table.arg(QString()) + set + QStringLiteral("</u>"),
              &TOracleToPostGre::GetUpdateExpression);
    EXPECT_EQ(update.PG, u"UPDATE t\r\nSET\r\na = 1,\r\nb = 2\r\n");
    const TStringResult updateWhere = Build(
        t, QStringLiteral("<u>") + table.arg(QString()) + set + where + QStringLiteral("</u>"),
        &TOracleToPostGre::GetUpdateExpression);
    EXPECT_EQ(updateWhere.Ora, u"UPDATE t\r\nSET\r\na = 1,\r\nb = 2\r\nWHERE\r\nid = 3\r\n");

    const QString alias = QStringLiteral("<alias_clause with_as=\"true\"><object_name>"
                                         "<full_name>x</full_name></object_name></alias_clause>");
    EXPECT_EQ(Build(t, QStringLiteral("<d>") + table.arg(alias) + QStringLiteral("</d>"),
                    &TOracleToPostGre::GetDeleteExpression)
                  .PG,
              u"DELETE FROM t AS x");
    EXPECT_EQ(Build(t,
                    QStringLiteral("<d>") + table.arg(QString()) + where + QStringLiteral("</d>"),
                    &TOracleToPostGre::GetDeleteExpression)
                  .PG,
              u"DELETE FROM t\r\nWHERE\r\nid = 3");

    const QString values = QStringLiteral("<insert_values><row_values>") +
                           Token(QStringLiteral("1")) + Token(QStringLiteral("")) +
                           Token(QStringLiteral("'a'")) +
                           QStringLiteral("</row_values></insert_values>");
    EXPECT_EQ(Build(t,
                    QStringLiteral("<i>") + table.arg(QString()) + values + QStringLiteral("</i>"),
                    &TOracleToPostGre::GetInsertExpression)
                  .PG,
              u"INSERT INTO t\r\nVALUES\r\n(\r\n1, 'a'\r\n)");
    const QString columns = QStringLiteral("<column_list><objectName><full_name>a</full_name>"
                                           "</objectName><objectName><full_name>b</full_name>"
                                           "</objectName></column_list>");
    const QString fields = QStringLiteral("<alias_clause><object_name><full_name>fields</full_name>"
                                          "</object_name></alias_clause>");
    const TStringResult insert = Build(
        t, QStringLiteral("<i>") + table.arg(fields) + columns + values + QStringLiteral("</i>"),
        &TOracleToPostGre::GetInsertExpression);
    EXPECT_EQ(insert.Ora, u"INSERT INTO t fields\r\n(\r\na, b\r\n)\r\nVALUES\r\n(\r\n1, 'a'\r\n)");
    EXPECT_EQ(insert.PG, u"INSERT INTO t \r\n(\r\na, b\r\n)\r\nVALUES\r\n(\r\n1, 'a'\r\n)");
}
