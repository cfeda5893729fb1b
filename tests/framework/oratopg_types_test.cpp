// Routines as a user migrates them, through the parser agent and kxq-ora2pg, loaded into
// PostgreSQL and called: declared types keep their digits, lengths and blanks, names inside SQL
// are columns before locals, globals and routines, a statement's NEXTVALs share a number, and
// package globals read as their types. Each value is what Oracle's documented semantics give.

#include "OraToPGProgramFixture.h"

namespace {

// The tables the routines read, as Oracle declares them; kxq-ora2pg translates them too.
const char *const kTypesTables =
    "CREATE TABLE t6_bookings (\n"
    "  id NUMBER(10) PRIMARY KEY,\n"
    "  room CHAR(6) NOT NULL,\n"
    "  nights NUMBER(3),\n"
    "  price NUMBER(10,2),\n"
    "  start_date DATE\n"
    ") TABLESPACE users;\n"
    "CREATE TABLE t6_tickets (id NUMBER(10), code VARCHAR2(12 BYTE), "
    "seat NUMBER(10));\n"
    "CREATE TABLE t6_bins (bin CHAR(4), code VARCHAR2(10), qty NUMBER(6), "
    "counted TIMESTAMP WITH TIME ZONE);\n"
    "CREATE TABLE t6_moves (bin CHAR(4), amount NUMBER(6));\n";

class OraToPGDeclaredTypes : public OraToPGProgramFixture
{
protected:
    void SetUp() override
    {
        OraToPGProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every test in its own transaction, rolled back.
        TablesFile = BeginWithTables(kTypesTables);
        ASSERT_FALSE(HasFailure());
        Run(QStringLiteral("SET LOCAL check_function_bodies = on"));
        ASSERT_EQ(Run(QStringLiteral(
                      "INSERT INTO t6_bookings VALUES (1, 'A1', 1, 100.50, '2024-02-10'), "
                      "(2, 'B2', 2, 80, '2024-03-05'), (3, 'C3', NULL, 45, '2024-04-01')")),
                  QString());
    }
    // The source (a package's header and body when body is given) translated with the tables
    // known and loaded; the exit status must be 0.
    void Load(const QByteArray &source, const QByteArray &body = {})
    {
        QStringList arguments{QStringLiteral("--tables"), TablesFile};
        if (body.isEmpty())
            arguments << WriteSource(QStringLiteral("source.sql"), source);
        else
            arguments << QStringLiteral("--package")
                      << QString::fromLatin1(source)
                             .section(QStringLiteral("PACKAGE "), 1)
                             .section(u' ', 0, 0)
                      << WriteSource(QStringLiteral("header.sql"), source)
                      << WriteSource(QStringLiteral("body.sql"), body);
        const TTranslated translated = Ora2Pg(arguments);
        ASSERT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
        ASSERT_EQ(Run(translated.Output), QString()) << translated.Output.toStdString();
        Output = translated.Output;
    }

    QString TablesFile;
    QString Output;
};

} // namespace

// Locals keep their declared digits, lengths and blanks; a table's %ROWTYPE reads NULL fields
// before it is filled; a CHAR column compares with a padded text as Oracle compares them.
TEST_F(OraToPGDeclaredTypes, DeclaredTypesHoldAsInOracle)
{
    Load("CREATE OR REPLACE FUNCTION t6_pay(p_minutes IN NUMBER) RETURN VARCHAR2 IS\n"
         "  v_rate  NUMBER(10,2) := 3100 / 168;\n"
         "  v_hours INTEGER := p_minutes / 60;\n"
         "  v_room  CHAR(6) := 'A1';\n"
         "  r       t6_bookings%ROWTYPE;\n"
         "  v_n     NUMBER;\n"
         "  v_m     NUMBER;\n"
         "  v_pair  VARCHAR2(20);\n"
         "BEGIN\n"
         "  SELECT COUNT(*) INTO v_n FROM t6_bookings WHERE room = RPAD('A1', 6);\n"
         "  SELECT COUNT(*) INTO v_m FROM t6_bookings WHERE room = 'B2';\n"
         "  SELECT room || '|' INTO v_pair FROM t6_bookings WHERE id = 3;\n"
         "  RETURN v_rate || '|' || v_hours || '|' || v_room || '|' || NVL(TO_CHAR(r.nights), "
         "'null') || '|' || v_n || v_m || '|' || v_pair;\n"
         "END;\n"
         "CREATE OR REPLACE PROCEDURE t6_code(p_code VARCHAR2) IS\n"
         "  v_code VARCHAR2(8);\n"
         "BEGIN\n"
         "  v_code := p_code;\n"
         "END;\n");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_pay(NULL, 10470)")),
              u"18.45|175|A1    |null|11|C3    |")
        << Output.toStdString();
    // A parameter takes its value whole; a local of eight characters refuses a ninth, as
    // Oracle's VALUE_ERROR does.
    Run(QStringLiteral("SAVEPOINT s"));
    EXPECT_EQ(Run(QStringLiteral("SELECT t6_code('ABCDEFGH')::text")), QString());
    EXPECT_TRUE(Run(QStringLiteral("SELECT t6_code('ABCDEFGHI')::text"))
                    .contains(QStringLiteral("value too long")));
    Run(QStringLiteral("ROLLBACK TO s"));
}

// Inside SQL a column wins over a routine and a local of its name; without the tables' columns
// such a name is reported, not guessed.
TEST_F(OraToPGDeclaredTypes, ColumnsWinOverRoutinesAndLocals)
{
    const QByteArray header = "CREATE OR REPLACE PACKAGE t6_stay IS\n"
                              "  FUNCTION nights(a DATE, b DATE) RETURN NUMBER;\n"
                              "  FUNCTION total_nights RETURN NUMBER;\n"
                              "  FUNCTION price_of(p_id NUMBER) RETURN NUMBER;\n"
                              "END t6_stay;\n";
    const QByteArray body = "CREATE OR REPLACE PACKAGE BODY t6_stay IS\n"
                            "  FUNCTION nights(a DATE, b DATE) RETURN NUMBER IS\n"
                            "  BEGIN\n"
                            "    RETURN b - a;\n"
                            "  END;\n"
                            "  FUNCTION total_nights RETURN NUMBER IS\n"
                            "    v NUMBER;\n"
                            "  BEGIN\n"
                            "    SELECT SUM(nights) INTO v FROM t6_bookings;\n"
                            "    RETURN v + nights(TO_DATE('2024-01-01', 'YYYY-MM-DD'), "
                            "TO_DATE('2024-01-11', 'YYYY-MM-DD'));\n"
                            "  END;\n"
                            "  FUNCTION price_of(p_id NUMBER) RETURN NUMBER IS\n"
                            "    price NUMBER := -1;\n"
                            "  BEGIN\n"
                            "    SELECT price INTO price FROM t6_bookings WHERE id = p_id;\n"
                            "    RETURN price;\n"
                            "  END;\n"
                            "END t6_stay;\n";
    Load(header, body);
    EXPECT_EQ(CanonicalValue(
                  Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_stay_total_nights(NULL, NULL)"))),
              u"13")
        << Output.toStdString();
    EXPECT_EQ(
        CanonicalValue(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_stay_price_of(NULL, 2)"))),
        u"80");

    const TTranslated unknown = Ora2Pg({QStringLiteral("--package"), QStringLiteral("t6_stay"),
                                        WriteSource(QStringLiteral("header.sql"), header),
                                        WriteSource(QStringLiteral("body.sql"), body)});
    EXPECT_EQ(unknown.ExitCode, 3);
    EXPECT_EQ(
        unknown.Errors,
        QStringList{QStringLiteral(
            "netradus, linia 9: nights: coloana sau rutina (coloanele tabelei necunoscute)")});
}

// Every NEXTVAL of one statement gives the row one number; CURRVAL reads the session's last.
TEST_F(OraToPGDeclaredTypes, NextvalOncePerRow)
{
    Run(QStringLiteral("CREATE SEQUENCE t6_ticket_seq START 41"));
    Load("CREATE OR REPLACE PROCEDURE t6_issue(p_seat NUMBER) IS\n"
         "BEGIN\n"
         "  INSERT INTO t6_tickets (id, code, seat)\n"
         "  VALUES (t6_ticket_seq.NEXTVAL, 'TK' || LPAD(t6_ticket_seq.NEXTVAL, 6, '0'), p_seat);\n"
         "END;\n"
         "CREATE OR REPLACE PROCEDURE t6_issue_all IS\n"
         "BEGIN\n"
         "  INSERT INTO t6_tickets (id, code, seat)\n"
         "  SELECT t6_ticket_seq.NEXTVAL, 'TK' || t6_ticket_seq.NEXTVAL, id FROM t6_bookings;\n"
         "END;\n"
         "CREATE OR REPLACE FUNCTION t6_last RETURN NUMBER IS\n"
         "  v_a NUMBER;\n"
         "  v_b NUMBER;\n"
         "BEGIN\n"
         "  v_a := t6_ticket_seq.NEXTVAL;\n"
         "  v_b := t6_ticket_seq.NEXTVAL;\n"
         "  RETURN v_a * 1000 + t6_ticket_seq.CURRVAL;\n"
         "END;\n");
    Run(QStringLiteral("SELECT t6_issue(7)::text, t6_issue(8)::text"));
    Run(QStringLiteral("SELECT t6_issue_all()::text"));
    EXPECT_EQ(Run(QStringLiteral("SELECT string_agg(id || ':' || code || ':' || seat, ',' ORDER BY "
                                 "id) FROM t6_tickets")),
              u"41:TK000041:7,42:TK000042:8,43:TK43:1,44:TK44:2,45:TK45:3")
        << Output.toStdString();
    // Two statements take two numbers.
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_last(NULL, NULL)")), u"46047");
}

// A global rounds as its type to whatever sets it, a CHAR global keeps its blanks, a DATE global
// without default reads as a moment in SQL, and a default reads the package's constant it names.
TEST_F(OraToPGDeclaredTypes, PackageGlobalsKeepTheirTypes)
{
    Load("CREATE OR REPLACE PACKAGE t6_cfg IS\n"
         "  c_base CONSTANT NUMBER := 12.5;\n"
         "  g_bonus NUMBER(5,2) := c_base * 2;\n"
         "  g_since DATE;\n"
         "  g_tag VARCHAR2(4);\n"
         "  g_bin CHAR(4) := 'A1';\n"
         "  PROCEDURE set_all;\n"
         "  FUNCTION report RETURN VARCHAR2;\n"
         "END t6_cfg;\n",
         "CREATE OR REPLACE PACKAGE BODY t6_cfg IS\n"
         "  PROCEDURE set_all IS\n"
         "  BEGIN\n"
         "    g_bonus := 12.345;\n"
         "    g_since := TO_DATE('2024-03-01', 'YYYY-MM-DD');\n"
         "    g_tag := 'ABCD';\n"
         "  END;\n"
         "  FUNCTION report RETURN VARCHAR2 IS\n"
         "    v_n NUMBER;\n"
         "  BEGIN\n"
         "    SELECT COUNT(*) INTO v_n FROM t6_bookings WHERE start_date >= g_since;\n"
         "    RETURN g_bonus || '|' || v_n || '|' || g_tag || '|' || g_bin || ']';\n"
         "  END;\n"
         "END t6_cfg;\n");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_cfg_report(NULL, NULL)")),
              u"25|0||A1  ]")
        << Output.toStdString();
    Run(QStringLiteral("SELECT t6_cfg_set_all()::text"));
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_cfg_report(NULL, NULL)")),
              u"12.35|2|ABCD|A1  ]");
    // The generated setter rounds and refuses as the declared type does.
    Run(QStringLiteral("SELECT t6_cfg_setg_bonus(7.125)::text"));
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_cfg_getg_bonus(NULL, NULL)")), u"7.13");
    Run(QStringLiteral("SAVEPOINT s"));
    EXPECT_TRUE(Run(QStringLiteral("SELECT t6_cfg_setg_tag('ABCDE')::text"))
                    .contains(QStringLiteral("value too long")));
    Run(QStringLiteral("ROLLBACK TO s"));
    Run(QStringLiteral("SAVEPOINT s"));
    EXPECT_TRUE(Run(QStringLiteral("SELECT t6_cfg_setg_bonus(1000)::text"))
                    .contains(QStringLiteral("numeric field overflow")));
    Run(QStringLiteral("ROLLBACK TO s"));
}

// A warehouse's bins: a text column compared with and multiplied by a number reads as a number,
// a number column compared with a text parameter likewise; a CHAR column keeps its blanks in IN
// against a VARCHAR2 parameter and pads against a literal; a time-zoned count takes days at its
// wall-clock time; inside MERGE a column wins over the package global of its name and a source
// column named alone reads the source's row; a text parameter goes into a number column as a
// number.
TEST_F(OraToPGDeclaredTypes, ConversionsCharListsAndMergeColumnsAsInOracle)
{
    Run(QStringLiteral("SET LOCAL TimeZone = 'Europe/Bucharest'"));
    ASSERT_EQ(Run(QStringLiteral("INSERT INTO t6_bins VALUES ('A1', '0042', 5, '2024-03-01 "
                                 "10:00+02'), ('B7', '7', 0, NULL), ('C3', '15', 2, NULL); "
                                 "INSERT INTO t6_moves VALUES ('A1', 3), ('D4', 6)")),
              QString());
    Load("CREATE OR REPLACE PACKAGE t6_stock IS\n"
         "  qty NUMBER := 99;\n"
         "  PROCEDURE receive;\n"
         "  PROCEDURE move_in(p_bin VARCHAR2, p_amount VARCHAR2);\n"
         "  FUNCTION report(p_code VARCHAR2, p_bin VARCHAR2) RETURN VARCHAR2;\n"
         "END t6_stock;\n",
         "CREATE OR REPLACE PACKAGE BODY t6_stock IS\n"
         "  PROCEDURE receive IS\n"
         "  BEGIN\n"
         "    MERGE INTO t6_bins b USING t6_moves m ON (b.bin = m.bin)\n"
         "    WHEN MATCHED THEN UPDATE SET qty = qty + amount\n"
         "    WHEN NOT MATCHED THEN INSERT (bin, code, qty) VALUES (m.bin, '0', amount);\n"
         "  END;\n"
         "  PROCEDURE move_in(p_bin VARCHAR2, p_amount VARCHAR2) IS\n"
         "  BEGIN\n"
         "    INSERT INTO t6_moves (bin, amount) VALUES (p_bin, p_amount);\n"
         "  END;\n"
         "  FUNCTION report(p_code VARCHAR2, p_bin VARCHAR2) RETURN VARCHAR2 IS\n"
         "    v_n NUMBER;\n"
         "    v_m NUMBER;\n"
         "    v_k NUMBER;\n"
         "    v_total NUMBER;\n"
         "    v_next VARCHAR2(16);\n"
         "  BEGIN\n"
         "    SELECT COUNT(*) INTO v_n FROM t6_bins WHERE code = 42;\n"
         "    SELECT COUNT(*) INTO v_m FROM t6_bins WHERE qty > p_code;\n"
         "    SELECT COUNT(*) INTO v_k FROM t6_bins WHERE bin IN (p_bin, 'C3');\n"
         "    SELECT SUM(qty * code) INTO v_total FROM t6_bins WHERE code <> '0';\n"
         "    SELECT MAX(TO_CHAR(counted + 1, 'YYYY-MM-DD HH24:MI')) INTO v_next FROM t6_bins;\n"
         "    RETURN v_n || '|' || v_m || '|' || v_k || '|' || v_total || '|' || v_next || '|' "
         "|| qty;\n"
         "  END;\n"
         "END t6_stock;\n");
    const QString report =
        QStringLiteral("SELECT KXQ_RESULT FROM t6_stock_report(NULL, '4', 'A1')");
    EXPECT_EQ(Run(report), u"1|1|1|240|2024-03-02 10:00|99") << Output.toStdString();
    // A text parameter goes into a number column as the number Oracle reads it as.
    Run(QStringLiteral("SELECT t6_stock_move_in('E5', ' 4 ')::text"));
    Run(QStringLiteral("SELECT t6_stock_receive()::text"));
    EXPECT_EQ(
        Run(QStringLiteral("SELECT string_agg(rtrim(bin) || ':' || qty, ',' ORDER BY bin) FROM "
                           "t6_bins")),
        u"A1:8,B7:0,C3:2,D4:6,E5:4");
    EXPECT_EQ(Run(report), u"1|2|1|366|2024-03-02 10:00|99");
}

// A DATE written as text, or a text read into a DATE, without a format goes by the session's
// format (Oracle's DD-MON-RR when unset), a column's DATE too; time of day is written only where
// the format has it.
TEST_F(OraToPGDeclaredTypes, ImplicitDateTextReadsTheSessionFormat)
{
    Load("CREATE OR REPLACE FUNCTION f_msg(p_d DATE) RETURN VARCHAR2 IS\n"
         "  v_t VARCHAR2(40);\n"
         "  v_d DATE;\n"
         "BEGIN\n"
         "  v_t := p_d;\n"
         "  v_d := '05-MAR-24';\n"
         "  RETURN 'Data: ' || p_d || v_t || '/' || TO_CHAR(v_d, 'YYYY-MM-DD HH24:MI');\n"
         "END;\n"
         "CREATE OR REPLACE FUNCTION t6_start(p_id NUMBER) RETURN VARCHAR2 IS\n"
         "  v_s VARCHAR2(40);\n"
         "  r t6_bookings%ROWTYPE;\n"
         "  v_day VARCHAR2(20);\n"
         "BEGIN\n"
         "  SELECT 'Start ' || start_date INTO v_s FROM t6_bookings WHERE id = p_id;\n"
         "  SELECT * INTO r FROM t6_bookings WHERE id = p_id;\n"
         "  SELECT start_date INTO v_day FROM t6_bookings WHERE id = p_id;\n"
         "  RETURN v_s || '/' || (r.start_date + 1) || '/' || v_day;\n"
         "END;\n");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM f_msg(NULL, '2024-03-05 10:30:00')")),
              u"Data: 05-MAR-2405-MAR-24/2024-03-05 00:00")
        << Output.toStdString();
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM f_msg(NULL, NULL)")),
              u"Data: /2024-03-05 00:00");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_start(NULL, 2)")),
              u"Start 05-MAR-24/06-MAR-24/05-MAR-24");
    Run(QStringLiteral("SET LOCAL kxq.nls_date_format = 'DD.MM.YYYY HH24:MI:SS'"));
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_start(NULL, 2)")),
              u"Start 05.03.2024 00:00:00/06.03.2024 00:00:00/05.03.2024 00:00:00");
    // Under this format Oracle reads '05-MAR-24' leniently: the month's name for MM, two digits
    // of YYYY as the year 24, the missing time as midnight.
    EXPECT_TRUE(Run(QStringLiteral("SELECT KXQ_RESULT FROM f_msg(NULL, '2024-03-05 10:30:00')"))
                    .endsWith(QStringLiteral("/0024-03-05 00:00")));
}

// A package's DATE global set from a text reads it by the session's format (RR: 55 is 1955),
// and writes into a text by it.
TEST_F(OraToPGDeclaredTypes, PackageDateGlobalReadsTheSessionFormat)
{
    Load("CREATE OR REPLACE PACKAGE t6_day IS\n"
         "  g_day DATE;\n"
         "  FUNCTION show RETURN VARCHAR2;\n"
         "END t6_day;\n",
         "CREATE OR REPLACE PACKAGE BODY t6_day IS\n"
         "  FUNCTION show RETURN VARCHAR2 IS\n"
         "  BEGIN\n"
         "    g_day := '05-MAR-55';\n"
         "    RETURN 'G ' || g_day || ' ' || TO_CHAR(g_day, 'YYYY');\n"
         "  END;\n"
         "END t6_day;\n");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_day_show(NULL, NULL)")),
              u"G 05-MAR-55 1955")
        << Output.toStdString();
}

// A routine choosing among values of mixed types and reading dates as users type them: DECODE
// gives its first result's type (a number as Oracle writes it), GREATEST compares as its first
// argument's type (texts here), TO_DATE reads other separators, missing zeros and a month's
// name for MM.
TEST_F(OraToPGDeclaredTypes, ChoosingBuiltinsAndLenientDatesAsInOracle)
{
    Load("CREATE OR REPLACE FUNCTION t6_label(p_id NUMBER, p_arrival VARCHAR2) RETURN VARCHAR2 "
         "IS\n"
         "  v_label VARCHAR2(60);\n"
         "  v_arrival DATE;\n"
         "BEGIN\n"
         "  v_arrival := TO_DATE(p_arrival, 'DD-MM-YYYY');\n"
         "  SELECT DECODE(nights, NULL, 'open', 1, 'one night', nights / 4) || '|' ||\n"
         "         NVL(TO_CHAR(nights), 'none') || '|' || GREATEST('10', nights) || '|' ||\n"
         "         DECODE(start_date, v_arrival, 'on time', 'moved')\n"
         "    INTO v_label FROM t6_bookings WHERE id = p_id;\n"
         "  RETURN v_label;\n"
         "END;\n");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_label(NULL, 1, '10-2-2024')")),
              u"one night|1|10|on time");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_label(NULL, 2, '5/3/2024')")),
              u".5|2|2|on time");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_label(NULL, 3, '01-APR-2024')")),
              u"open|none||on time");
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_label(NULL, 3, '02.04.2024')")),
              u"open|none||moved");
    // A day April has not is refused, never taken as another date.
    Run(QStringLiteral("SAVEPOINT s"));
    EXPECT_TRUE(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6_label(NULL, 3, '31-04-2024')"))
                    .contains(QStringLiteral("nu este o data valida")));
    Run(QStringLiteral("ROLLBACK TO s"));
}
