// The translator's maps, built-in calls, call completion and table lookups.

#include "OraToPGFixture.h"

#include "platform/rtl/ProgramFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace OraToPGFixture;

TEST(OraToPGMaps, TypesAndIdentifiers)
{
    const std::pair<const char *, const char *> types[] = {
        {"VARCHAR2(100)", "varchar(100)"},
        {"varchar2(12 BYTE)", "varchar(12)"},
        {"VARCHAR2", "varchar"},
        {"clob", "varchar"},
        {"INTEGER", "numeric(38,0)"},
        {"pls_integer", "numeric(38,0)"},
        {"DATE", "timestamp(0)"},
        {"NUMBER(12, 2)", "numeric(12,2)"},
        {"NUMBER(5)", "numeric(5,0)"},
        {"NUMBER(*,2)", "numeric(38,2)"},
        {"NUMBER", "numeric"},
        {"NUMERIC", "numeric"},
        {"t%ROWTYPE", "RECORD"},
        {"SYS_REFCURSOR", "REFCURSOR"},
        {"UROWID", "NUMERIC"},
        {"TIMESTAMP", "TIMESTAMP"},
        {"char(1)", "char(1)"},
        {"CHAR", "char(1)"},
        {"nchar(6)", "char(6)"},
        {"T.C%TYPE", "T.C%TYPE"},
    };
    for (const auto &[oracle, pg] : types)
        EXPECT_EQ(MapOracleType(QString::fromLatin1(oracle)), QString::fromLatin1(pg)) << oracle;
    // Oracle takes a parameter's and a result's value whole, whatever size the type names.
    const std::pair<const char *, const char *> parameters[] = {
        {"VARCHAR2(100)", "varchar"}, {"NUMBER(12,2)", "numeric"}, {"INTEGER", "numeric"},
        {"CHAR(6)", "char"},          {"DATE", "timestamp(0)"},    {"T.C%TYPE", "T.C%TYPE"},
    };
    for (const auto &[oracle, pg] : parameters)
        EXPECT_EQ(MapParameterType(QString::fromLatin1(oracle)), QString::fromLatin1(pg)) << oracle;

    const std::tuple<const char *, bool, bool> numeric[] = {
        {"NUMBER(10,2)", true, true},   {"number ( 10 , 2 )", true, true},
        {"NUMBER(10)", true, false},    {"NUMBER", true, false},
        {"INTEGER", true, false},       {"NUMERIC(10,2)", true, false},
        {"VARCHAR2(10)", false, false}, {"PLS_INTEGER", true, false},
    };
    for (const auto &[type, isNumeric, scale] : numeric) {
        bool hasScale = !scale;
        EXPECT_EQ(IsNumericType(QString::fromLatin1(type), hasScale), isNumeric) << type;
        EXPECT_EQ(hasScale, scale) << type;
    }

    const std::pair<const char *, const char *> names[] = {
        {"listagg", "STRING_AGG"},
        {"Nvl", "COALESCE"},
        {"sysdate", "LOCALTIMESTAMP(0)"},
        {"SYSTIMESTAMP", "CURRENT_TIMESTAMP"},
        {"c.COLUMN_ID", "c.ORDINAL_POSITION"},
        {"column_id", "column_id"},
        {"DATA_PRECISION", "NUMERIC_PRECISION"},
        {"DATA_SCALE", "NUMERIC_SCALE"},
        {"c.DATA_LENGTH", "c.CHARACTER_MAXIMUM_LENGTH"},
        {"other", "other"},
    };
    for (const auto &[oracle, pg] : names)
        EXPECT_EQ(MapOracleIdentifier(QString::fromLatin1(oracle)), QString::fromLatin1(pg))
            << oracle;
}

TEST(OraToPGMaps, TextHelpers)
{
    EXPECT_EQ(SplitText(QStringLiteral("a,,b,"), u','), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitText(QStringLiteral(""), u','), QStringList());
    EXPECT_EQ(StripTrailingChar(QStringLiteral("a,"), u','), u"a");
    EXPECT_EQ(StripTrailingChar(QStringLiteral("a"), u','), u"a");

    const std::tuple<const char *, int, const char *, const char *> calls[] = {
        {"PKG_F(x)", 2, "FUNCTION", "PKG_F(NULL,x)"},
        {"PKG_F", 2, "FUNCTION", "PKG_F(NULL,NULL)"},
        {"F()", 1, "FUNCTION", "F(NULL)"},
        {"PKG_P(x)", 2, "PROCEDURE", "PKG_P(x,NULL)"},
        // Commas inside a nested call or a quoted text do not part arguments.
        {"P(SUBSTR(x,1,2))", 3, "PROCEDURE", "P(SUBSTR(x,1,2),NULL,NULL)"},
        {"P('a,b')", 2, "PROCEDURE", "P('a,b',NULL)"},
        {"P(a, b, c)", 2, "PROCEDURE", "P(a, b, c)"},
        // After a named argument the rest keep their defaults.
        {"F(p => 1)", 3, "FUNCTION", "F(NULL,p => 1)"},
    };
    for (const auto &[call, count, kind, expected] : calls)
        EXPECT_EQ(CompleteCallArgs(QString::fromLatin1(call), count, QString::fromLatin1(kind)),
                  QString::fromLatin1(expected))
            << call;
    // Parameters with defaults are left to PostgreSQL, which fills in the defaults.
    EXPECT_EQ(CompleteCallArgs(QStringLiteral("F(x)"), 4, QStringLiteral("FUNCTION"), 2),
              u"F(NULL,x)");
    EXPECT_EQ(CompleteCallArgs(QStringLiteral("P"), 3, QStringLiteral("PROCEDURE"), 1), u"P(NULL)");

    EXPECT_EQ(AddAliasAs(QStringLiteral("tab t"), QStringLiteral("t")), u"TAB AS T");
    EXPECT_EQ(AddAliasAs(QStringLiteral("tab t"), QStringLiteral("AS t")), u"tab t");
    EXPECT_EQ(AddAliasAs(QStringLiteral("tab"), QStringLiteral("t")), u"tab");
    EXPECT_EQ(StripAliasFromSet(QStringLiteral("t.status = 'closed'"), QStringLiteral("t")),
              u"status = 'closed'");
    EXPECT_EQ(StripAliasFromSet(QStringLiteral("T.a = t.b"), QStringLiteral("t")), u"a = t.b");
    EXPECT_EQ(StripAliasFromSet(QStringLiteral("t.a = 1"), QString()), u"t.a = 1");
}

TEST(OraToPGMaps, BuiltInCalls)
{
    TOracleToPostGre t(nullptr);
    struct Case
    {
        const char *Name;
        QStringList Args;
        const char *Ora;
        const char *PG;
    };
    const Case cases[] = {
        {"NVL", {"a", "b"}, "NVL(a, b)", "COALESCE(a, kxq_as(a, b))"},
        {"LISTAGG", {"x", "';'"}, "LISTAGG(x, ';')", "string_agg(kxq_char(x), ';')"},
        {"STRAGG3200", {"x"}, "STRAGG3200(x)", "STRING_AGG(x,',')"},
        // TRUNC and SUBSTR go to helpers that read as Oracle's.
        {"TRUNC", {"x"}, "TRUNC(x)", "kxq_trunc(x)"},
        {"trunc", {"data_doc", "'MM'"}, "trunc(data_doc, 'MM')", "kxq_trunc(data_doc, 'MM')"},
        {"SUBSTR", {"x", "-4"}, "SUBSTR(x, -4)", "kxq_substr(kxq_char(x), -4)"},
        // Text built-ins take a number as its text and give no empty text.
        {"LPAD",
         {"n", "w", "'0'"},
         "LPAD(n, w, '0')",
         "NULLIF(LPAD(kxq_char(n), trunc(w)::int, '0'), '')"},
        {"REPLACE", {"'a-b'", "'-'"}, "REPLACE('a-b', '-')", "NULLIF(REPLACE('a-b', '-', ''), '')"},
        {"REPLACE",
         {"s", "f", "r"},
         "REPLACE(s, f, r)",
         "NULLIF(REPLACE(kxq_char(s), coalesce(f, ''), coalesce(r, '')), '')"},
        {"LENGTH", {"n"}, "LENGTH(n)", "LENGTH(kxq_char(n))"},
        {"TO_DATE",
         {"s", "'YYYY-MM-DD HH24:MI'"},
         "TO_DATE(s, 'YYYY-MM-DD HH24:MI')",
         "kxq_to_date(kxq_char(s), 'YYYY-MM-DD HH24:MI')"},
        {"DECODE", {"x", "1"}, "DECODE(x, 1)", "DECODE(x, 1)"},
        {"DECODE",
         {"x", "1", "'a'", "2", "'b'", "'c'"},
         "DECODE(x, 1, 'a', 2, 'b', 'c')",
         "CASE WHEN kxq_num(x) IS NOT DISTINCT FROM 1 THEN 'a' WHEN kxq_num(x) IS NOT "
         "DISTINCT FROM 2 THEN 'b' ELSE 'c' END"},
        {"BITAND", {"a"}, "BITAND(a)", "BITAND(a)"},
        {"BITAND", {"a", "4"}, "BITAND(a, 4)", "(CAST(a AS bigint) & CAST(4 AS bigint))"},
        {"ROUND", {"x", "2"}, "ROUND(x, 2)", "kxq_round(x, 2)"},
        {"ROUND", {"x", "n"}, "ROUND(x, n)", "kxq_round(x, n)"},
        {"TO_NUMBER", {"a||b"}, "TO_NUMBER(a||b)", "(a||b)::numeric"},
        {"TO_CHAR", {"x"}, "TO_CHAR(x)", "kxq_char(x)"},
        {"TO_CHAR", {"x", "'DD'"}, "TO_CHAR(x, 'DD')", "to_char(x, 'DD')"},
        {"PKG_CARNETEDOC_SOLVENUMARDOC",
         {"a", "b"},
         "PKG_CARNETEDOC_SOLVENUMARDOC(a, b)",
         "PKG_CARNETEDOC_SOLVENUMARDOC(a, (b)::character varying)"},
    };
    for (const Case &c : cases) {
        const TStringResult r = TranslateCall(t, Call(QString::fromLatin1(c.Name), &c.Args));
        EXPECT_EQ(r.Ora, QString::fromLatin1(c.Ora)) << c.Name;
        EXPECT_EQ(r.PG, QString::fromLatin1(c.PG)) << c.Name << ": " << r.PG.toStdString();
    }
    // An untranslated call without arguments standing alone.
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("do_it"), nullptr), true).PG,
              u"PERFORM do_it()");
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("do_it"), nullptr)).PG, u"do_it()");
    // CAST converts as Oracle does into the type PostgreSQL maps it to.
    const QString cast = Call(QStringLiteral("CAST"), nullptr, QStringLiteral("cast_t"),
                              QStringLiteral("<cast_function>") + Token(QStringLiteral("x")) +
                                  QStringLiteral("<datatype><value>NUMBER(5)</value></datatype>"
                                                 "</cast_function>"));
    EXPECT_EQ(TranslateCall(t, cast).PG, u"CAST(kxq_num(x) AS numeric(5,0))");
    const QString extract =
        Call(QStringLiteral("EXTRACT"), nullptr, QStringLiteral("extract_t"),
             QStringLiteral("<extract_function><time>YEAR</time>") + Token(QStringLiteral("d")) +
                 QStringLiteral("</extract_function>"));
    EXPECT_EQ(TranslateCall(t, extract).PG, u"EXTRACT( YEAR FROM d)");
    const QString trim = Call(QStringLiteral("TRIM"), nullptr, QStringLiteral("trim_t"),
                              QStringLiteral("<trim_function>") +
                                  Token(QStringLiteral("s"), QStringLiteral("source_expr")) +
                                  QStringLiteral("</trim_function>"));
    EXPECT_EQ(TranslateCall(t, trim).PG, u"NULLIF(TRIM( kxq_char(s)), '')");
    const QStringList one{QStringLiteral("v")};
    const QString keep =
        Call(QStringLiteral("MAX"), &one, QStringLiteral("unknown_t"),
             QStringLiteral("<keep_dense_rank last=\"true\"><order_by_clause><order_by_item "
                            "sort_order=\"DESC\">") +
                 Token(QStringLiteral("d"), QStringLiteral("sort_key")) +
                 QStringLiteral("</order_by_item><order_by_item sort_order=\"none\">") +
                 Token(QStringLiteral("e"), QStringLiteral("sort_key")) +
                 QStringLiteral("</order_by_item></order_by_clause></keep_dense_rank>"));
    const TStringResult k = TranslateCall(t, keep);
    EXPECT_EQ(k.Ora, u"MAX(v)KEEP (Dense_Rank  LAST  ORDER BY d DESC, e ) ");
    EXPECT_EQ(k.PG, u"LAST_VALUE(v) OVER (  ORDER BY d DESC, e ) ");
    // An analytic call keeps its window on both sides; after KEEP the partition joins the
    // window the keep made.
    const QString over = Window({QStringLiteral("g"), QStringLiteral("h")}, QStringLiteral("d"),
                                QStringLiteral("DESC"), QStringLiteral("2"));
    const TStringResult sum =
        TranslateCall(t, Call(QStringLiteral("SUM"), &one, QStringLiteral("unknown_t"), over));
    EXPECT_EQ(sum.Ora, u"SUM(v) OVER (PARTITION BY g, h ORDER BY d DESC ROWS BETWEEN 2 "
                       u"PRECEDING AND CURRENT ROW)");
    EXPECT_EQ(sum.PG, sum.Ora);
    const QStringList none;
    const QString rowNumber =
        Call(QStringLiteral("ROW_NUMBER"), &none, QStringLiteral("unknown_t"),
             QStringLiteral("<over_clause><windowing_clause unit=\"RANGE\"><frame_start "
                            "bound=\"UNBOUNDED PRECEDING\"/></windowing_clause></over_clause>"));
    EXPECT_EQ(TranslateCall(t, rowNumber).PG, u"ROW_NUMBER() OVER ( RANGE UNBOUNDED PRECEDING)");
    const QString keepOver =
        keep.chopped(QStringLiteral("</functionCall></functionCall_expr>").size()) +
        QStringLiteral("<over_clause><partition_by_clause>") + Token(QStringLiteral("g")) +
        QStringLiteral("</partition_by_clause></over_clause></functionCall>"
                       "</functionCall_expr>");
    const TStringResult ko = TranslateCall(t, keepOver);
    EXPECT_EQ(ko.Ora, u"MAX(v)KEEP (Dense_Rank  LAST  ORDER BY d DESC, e )  OVER (PARTITION BY g)");
    EXPECT_EQ(ko.PG, u"LAST_VALUE(v) OVER ( PARTITION BY g  ORDER BY d DESC, e ) ");
}

TEST(OraToPGMaps, TranslatedFunctionsFollowTheirCallingConvention)
{
    TOracleToPostGre t(nullptr);
    t.SkemaOraMartor = QStringLiteral("martor");
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("F"), 2,
                QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("P"), 2,
                QStringLiteral("PROCEDURE"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("Q"), 3,
                QStringLiteral("PROCEDURE"), QStringLiteral("2=p_total;3=p_note"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("R"), 3,
                QStringLiteral("PROCEDURE"));
    const QStringList x{QStringLiteral("x")};
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("pkg.f"), &x)).PG,
              u"(SELECT pkg_f.KXQ_RESULT FROM pkg_f(NULL,x))");
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("PKG.F"), nullptr)).PG,
              u"(SELECT PKG_F.KXQ_RESULT FROM PKG_F(NULL,NULL))");
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("PKG.P"), &x), true).PG,
              u"PERFORM PKG_P(x,NULL)");
    const QStringList nested{QStringLiteral("SUBSTR(x,1,2)")};
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("PKG.R"), &nested), true).PG,
              u"PERFORM PKG_R(SUBSTR(x,1,2),NULL,NULL)");
    // OUT parameters come back into the arguments at their positions.
    const QStringList args{QStringLiteral("a"), QStringLiteral("v_total"),
                           QStringLiteral("v_note")};
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("PKG.Q"), &args), true).PG,
              u"SELECT kxq_out.p_total, kxq_out.p_note INTO v_total, v_note FROM PKG_Q(a, v_total, "
              u"v_note) AS kxq_out");
}

TEST(OraToPGTables, LookupsOfFunctionsAndGlobals)
{
    TOracleToPostGre t(nullptr);
    t.SkemaOraMartor = QStringLiteral("Martor");
    AddFunction(t, QStringLiteral("MARTOR"), QString(), QStringLiteral("STRAGG3200"), 1,
                QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG"), QStringLiteral("F"), 3,
                QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("VUREVERO"), QStringLiteral("PKG"), QStringLiteral("F"), 4,
                QStringLiteral("PROCEDURE"));
    AddFunction(t, QStringLiteral("MARTOR"), QString(), QStringLiteral("SOLO"), 1,
                QStringLiteral("FUNCTION"));
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("OTHER"), QStringLiteral("GET_V"), 1,
                QStringLiteral("FUNCTION"), {}, QStringLiteral("V"),
                QStringLiteral("NUMBER(10,2)"));

    struct Case
    {
        const char *Package;
        const char *Name;
        bool Found;
        const char *PG;
        int Params;
    };
    const Case cases[] = {
        {"", "stragg3200", false, "stragg3200", 0},
        {"", "pkg.f", true, "pkg_f", 3},
        {"", " pkg . f ", true, " pkg _f", 3},
        {"", "vurevero.PKG.F", true, "PKG_F", 4},
        {"", "other.PKG.F", false, "other.PKG.F", 0},
        {"pkg", "f", true, "PKG_f", 3},
        {"PKG", "solo", true, "solo", 1},
        {"", "a.b.c.d", false, "a.b.c.d", 0},
    };
    for (const Case &c : cases) {
        t.FPackageName = QString::fromLatin1(c.Package);
        TStringResult name{QString::fromLatin1(c.Name), {}};
        int params = -1;
        QString kind;
        EXPECT_EQ(t.FindTranslatedFunction(name, params, kind), c.Found) << c.Name;
        EXPECT_EQ(name.PG, QString::fromLatin1(c.PG)) << c.Name;
        EXPECT_EQ(params, c.Params) << c.Name;
    }

    AddGlobal(t, QStringLiteral("Counter"), QStringLiteral("NUMBER"));
    QString type, package;
    t.FPackageName = QStringLiteral("PKG");
    EXPECT_TRUE(t.FindPackageGlobal(QStringLiteral("counter"), type, package));
    EXPECT_EQ(type, u"NUMBER");
    EXPECT_EQ(package, u"PKG");
    EXPECT_TRUE(t.FindPackageGlobal(QStringLiteral("pkg.COUNTER"), type, package));
    // The package's own globals count only under its exact upper-case name.
    t.FPackageName = QStringLiteral("pkg");
    EXPECT_FALSE(t.FindPackageGlobal(QStringLiteral("PKG.COUNTER"), type, package));
    EXPECT_EQ(type, u"");
    // Other packages' globals are found by their getter rows, which stay current.
    EXPECT_TRUE(t.FindPackageGlobal(QStringLiteral("other.v"), type, package));
    EXPECT_EQ(type, u"NUMBER(10,2)");
    EXPECT_EQ(package, u"OTHER");
    EXPECT_EQ(t.FFunctiiSet->FieldByName(QStringLiteral("ExistaInOracle"))->AsInteger(), 0);
    EXPECT_FALSE(t.FindPackageGlobal(QStringLiteral("nothing"), type, package));
}

TEST(OraToPGTables, PreloadWithoutOutParamsReadsAsNone)
{
    QTemporaryDir dir;
    {
        TMemTable file(nullptr);
        for (const char *name : {"NumeSkema", "NumePacket", "NumeFunctie", "NumeOriginal",
                                 "TipObiect", "NumeVarGlobala", "TipData"})
            file.FieldDefs().Add(QString::fromLatin1(name), ftString, 100);
        for (const char *name : {"OraParams", "PGParams", "ExistaInOracle"})
            file.FieldDefs().Add(QString::fromLatin1(name), ftInteger);
        file.CreateDataSet();
        file.AppendRecord({"MARTOR", "PKG", "P", "p", "PROCEDURE", "", "", 1, 1, 1});
        file.SaveToFile(dir.filePath(QStringLiteral("KXQ_Functions.fds")));
    }
    SetProgramFolder(dir.path());
    TOracleToPostGre t(nullptr);
    SetProgramFolder({});
    t.SkemaOraMartor = QStringLiteral("MARTOR");
    const QStringList x{QStringLiteral("x")};
    EXPECT_EQ(TranslateCall(t, Call(QStringLiteral("PKG.P"), &x), true).PG, u"PERFORM PKG_P(x)");
    EXPECT_EQ(t.FFunctiiSet->RecordCount(), 1);
}
