// A routine as a user migrates it, through the parser agent and kxq-ora2pg, loaded into
// PostgreSQL and called: the moments of its columns, record fields, %TYPE locals, parameters and
// calls are known DATEs, TIMESTAMPs and TIMESTAMPs WITH TIME ZONE alike in date arithmetic and in
// the implicit conversions. Each value is what Oracle's documented semantics give.

#include "OraToPGProgramFixture.h"

namespace {

const char *const kMomentTables =
    "CREATE TABLE t6m_rentals (id NUMBER(10), item VARCHAR2(20), taken DATE, returned "
    "TIMESTAMP(3), logged TIMESTAMP WITH TIME ZONE, due_text VARCHAR2(20));\n";

class OraToPGMoments : public OraToPGProgramFixture
{
};

} // namespace

// A text literal passed to a DATE parameter and a text SELECTed or FETCHed INTO a DATE local are
// read by the session's format; DATEs are days apart, a TIMESTAMP(3) and a DATE an interval; days
// added to a TIMESTAMP give a DATE; each moment is written as text by its own session format, a
// TIMESTAMP with its type's digits, one with a zone with its offset.
TEST_F(OraToPGMoments, ARentalReportComputesOraclesMoments)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    StartAgent();
    const QString tablesFile = WriteSource(QStringLiteral("tables.sql"), kMomentTables);
    const TTranslated tables = Ora2Pg({tablesFile});
    ASSERT_EQ(tables.ExitCode, 0) << tables.Errors.join(u'\n').toStdString();
    const TTranslated translated = Ora2Pg(
        {QStringLiteral("--tables"), tablesFile,
         WriteSource(
             QStringLiteral("rentals.sql"),
             "CREATE OR REPLACE FUNCTION t6m_due(p_from DATE, p_days NUMBER) RETURN DATE IS\n"
             "BEGIN\n"
             "  RETURN TRUNC(p_from) + p_days;\n"
             "END;\n"
             "CREATE OR REPLACE FUNCTION t6m_report(p_id NUMBER) RETURN VARCHAR2 IS\n"
             "  r          t6m_rentals%ROWTYPE;\n"
             "  v_due      DATE;\n"
             "  v_text_due DATE;\n"
             "  v_late     NUMBER;\n"
             "  v_back     t6m_rentals.returned%TYPE;\n"
             "  v_fetched  DATE;\n"
             "  CURSOR c_due IS SELECT due_text, item FROM t6m_rentals WHERE id = p_id;\n"
             "  v_item     VARCHAR2(20);\n"
             "BEGIN\n"
             "  OPEN c_due;\n"
             "  FETCH c_due INTO v_fetched, v_item;\n"
             "  CLOSE c_due;\n"
             "  SELECT * INTO r FROM t6m_rentals WHERE id = p_id;\n"
             "  v_due := t6m_due('01.03.2024 00:00:00', 7);\n"
             "  SELECT due_text, returned INTO v_text_due, v_back FROM t6m_rentals WHERE id = "
             "p_id;\n"
             "  v_late := v_text_due - v_due;\n"
             "  RETURN t6m_due(r.taken, 1) || '|' || v_text_due || '|' || v_late || '|' ||\n"
             "         EXTRACT(DAY FROM (r.returned - r.taken)) || '|' || (v_back + 1) || '|' ||\n"
             "         r.returned || '|' || r.logged || '|' || v_fetched || ' ' || v_item;\n"
             "END;\n")});
    ASSERT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
    Run(QStringLiteral("BEGIN"));
    Run(QStringLiteral("SET LOCAL TimeZone = 'Europe/Bucharest'"));
    Run(QStringLiteral("SET LOCAL DateStyle = 'ISO, MDY'"));
    Run(QStringLiteral("SET LOCAL kxq.nls_date_format = 'DD.MM.YYYY HH24:MI:SS'"));
    ASSERT_EQ(Run(tables.Output), QString()) << tables.Output.toStdString();
    ASSERT_EQ(Run(translated.Output), QString()) << translated.Output.toStdString();
    ASSERT_EQ(Run(QStringLiteral("INSERT INTO t6m_rentals VALUES (1, 'drill', '2024-03-01 09:30', "
                                 "'2024-03-09 18:00:00.25', '2024-03-01 09:30+02', '10.03.2024 "
                                 "00:00:00')")),
              QString());
    EXPECT_EQ(Run(QStringLiteral("SELECT KXQ_RESULT FROM t6m_report(NULL, 1)")),
              u"02.03.2024 00:00:00|10.03.2024 00:00:00|2|8|10.03.2024 18:00:00|09-MAR-24 "
              "06.00.00.250 PM|01-MAR-24 09.30.00.000000 AM +02:00|10.03.2024 00:00:00 drill")
        << translated.Output.toStdString();
    Run(QStringLiteral("ROLLBACK"));
}
