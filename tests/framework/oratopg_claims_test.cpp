// Insurance policies and utility meters as a user migrates them: a package and routines through
// the parser agent and kxq-ora2pg, with the tables' columns given and without, loaded into
// PostgreSQL and called. Each value is what Oracle's documented semantics give: ROUND and TRUNC
// of moments, ADD_MONTHS and LAST_DAY at month ends, a CHAR compared with a literal in a simple
// CASE, CAST to Oracle's types, SQL%ROWCOUNT after a MERGE, a handler around TRIM and TO_NUMBER.

#include "OraToPGProgramFixture.h"

namespace {

const char *const kClaimsTables =
    "CREATE TABLE cl_policy (policy_id NUMBER(8) PRIMARY KEY, holder VARCHAR2(40), product "
    "CHAR(3), start_date DATE, end_date DATE, sum_insured NUMBER(12,2), base_rate NUMBER(7,5));\n"
    "CREATE TABLE cl_meter (meter_id VARCHAR2(12) PRIMARY KEY, customer VARCHAR2(60));\n"
    "CREATE TABLE cl_bill (bill_id NUMBER(10) PRIMARY KEY, meter_id VARCHAR2(12), period "
    "VARCHAR2(7), amount NUMBER(10,2));\n";

const char *const kClaimsHeader = "CREATE OR REPLACE PACKAGE cl_ins IS\n"
                                  "  FUNCTION premium(p_policy IN NUMBER) RETURN NUMBER;\n"
                                  "  FUNCTION renewal(p_policy IN NUMBER) RETURN VARCHAR2;\n"
                                  "END cl_ins;\n";

const char *const kClaimsBody =
    "CREATE OR REPLACE PACKAGE BODY cl_ins IS\n"
    "  FUNCTION premium(p_policy IN NUMBER) RETURN NUMBER IS\n"
    "    r      cl_policy%ROWTYPE;\n"
    "    v_load NUMBER(4,2);\n"
    "    v_prem NUMBER(10,2);\n"
    "  BEGIN\n"
    "    SELECT * INTO r FROM cl_policy WHERE policy_id = p_policy;\n"
    "    v_load := CASE r.product WHEN 'CAR' THEN 1.10 WHEN 'HO' THEN 1.00 ELSE 1.25 END;\n"
    "    v_prem := r.sum_insured * NVL(r.base_rate, 0.02) *\n"
    "              MONTHS_BETWEEN(r.end_date, r.start_date) / 12 * v_load;\n"
    "    RETURN v_prem;\n"
    "  EXCEPTION\n"
    "    WHEN NO_DATA_FOUND THEN\n"
    "      RETURN NULL;\n"
    "  END premium;\n"
    "  FUNCTION renewal(p_policy IN NUMBER) RETURN VARCHAR2 IS\n"
    "    v_end DATE;\n"
    "  BEGIN\n"
    "    SELECT end_date INTO v_end FROM cl_policy WHERE policy_id = p_policy;\n"
    "    RETURN TO_CHAR(ADD_MONTHS(v_end, 12), 'YYYY-MM-DD') || '/' ||\n"
    "           TO_CHAR(LAST_DAY(ADD_MONTHS(v_end, -1)), 'YYYY-MM-DD') || '/' ||\n"
    "           TO_CHAR(TRUNC(v_end, 'Q'), 'YYYY-MM-DD') || '/' ||\n"
    "           TO_CHAR(ROUND(v_end, 'MM'), 'YYYY-MM-DD') || '/' ||\n"
    "           TO_CHAR(ROUND(v_end), 'DD HH24');\n"
    "  END renewal;\n"
    "END cl_ins;\n";

const char *const kClaimsRoutines =
    "CREATE OR REPLACE FUNCTION cl_parse_reading(p_text IN VARCHAR2) RETURN NUMBER IS\n"
    "  v_value NUMBER(10,1);\n"
    "BEGIN\n"
    "  v_value := TO_NUMBER(REPLACE(TRIM(p_text), ',', '.'));\n"
    "  RETURN v_value;\n"
    "EXCEPTION\n"
    "  WHEN VALUE_ERROR THEN\n"
    "    RETURN -1;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_close_period(p_period IN VARCHAR2) RETURN NUMBER IS\n"
    "BEGIN\n"
    "  MERGE INTO cl_bill b\n"
    "  USING (SELECT meter_id FROM cl_meter) m\n"
    "     ON (b.meter_id = m.meter_id AND b.period = p_period)\n"
    "   WHEN MATCHED THEN UPDATE SET b.amount = NVL(b.amount, 0) + 1\n"
    "   WHEN NOT MATCHED THEN INSERT (bill_id, meter_id, period, amount)\n"
    "        VALUES (cl_bill_seq.NEXTVAL, m.meter_id, p_period, 0);\n"
    "  RETURN SQL%ROWCOUNT;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_add_meter(p_id IN VARCHAR2, p_customer IN VARCHAR2) RETURN "
    "VARCHAR2 IS\n"
    "BEGIN\n"
    "  INSERT INTO cl_meter (meter_id, customer) VALUES (p_id, p_customer);\n"
    "  RETURN 'NOU';\n"
    "EXCEPTION\n"
    "  WHEN DUP_VAL_ON_INDEX THEN\n"
    "    UPDATE cl_meter SET customer = p_customer WHERE meter_id = p_id;\n"
    "    RETURN 'ACTUALIZAT ' || SQL%ROWCOUNT;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_code(p_customer IN VARCHAR2, p_width IN NUMBER) RETURN "
    "VARCHAR2 IS\n"
    "BEGIN\n"
    "  RETURN CAST(UPPER(p_customer) AS VARCHAR2(6)) || CAST(p_width / 4 AS VARCHAR2(8)) ||\n"
    "         CAST(p_width / 4 AS NUMBER(5));\n"
    "END;\n"
    "/\n";

// A call and what Oracle gives (a number as Oracle prints it); "ERR" opens a part of the
// server's message.
struct TClaimsCall
{
    const char *Sql;
    const char *Expected;
};

const TClaimsCall kClaimsCalls[] = {
    // A leap day's last day of February to the next year's; a CHAR(3) 'HO ' matches 'HO'.
    {"SELECT KXQ_RESULT FROM cl_ins_premium(NULL, 1)", "508.75"},
    {"SELECT KXQ_RESULT FROM cl_ins_premium(NULL, 2)", "196.88"},
    {"SELECT KXQ_RESULT FROM cl_ins_premium(NULL, 3)", "0"},
    {"SELECT KXQ_RESULT FROM cl_ins_premium(NULL, 99)", "<null>"},
    {"SELECT KXQ_RESULT FROM cl_ins_renewal(NULL, 1)",
     "2026-02-28/2025-01-31/2025-01-01/2025-03-01/28 00"},
    {"SELECT KXQ_RESULT FROM cl_ins_renewal(NULL, 2)",
     "2024-12-15/2023-11-30/2023-10-01/2023-12-01/16 00"},
    {"SELECT KXQ_RESULT FROM cl_ins_renewal(NULL, 3)",
     "2024-06-30/2023-05-31/2023-04-01/2023-07-01/30 00"},
    {"SELECT KXQ_RESULT FROM cl_parse_reading(NULL, ' 12,5 ')", "12.5"},
    {"SELECT KXQ_RESULT FROM cl_parse_reading(NULL, '1.25')", "1.3"},
    {"SELECT KXQ_RESULT FROM cl_parse_reading(NULL, 'abc')", "-1"},
    {"SELECT KXQ_RESULT FROM cl_parse_reading(NULL, '123456789012')", "-1"},
    {"SELECT KXQ_RESULT FROM cl_parse_reading(NULL, NULL)", "<null>"},
    // Three meters: the first MERGE inserts three bills, the second updates them.
    {"SELECT KXQ_RESULT FROM cl_close_period(NULL, '2024-02')", "3"},
    {"SELECT KXQ_RESULT FROM cl_close_period(NULL, '2024-02')", "3"},
    {"SELECT sum(amount)::text FROM cl_bill", "3"},
    {"SELECT KXQ_RESULT FROM cl_add_meter(NULL, 'M-004', 'X')", "NOU"},
    {"SELECT KXQ_RESULT FROM cl_add_meter(NULL, 'M-001', 'Y')", "ACTUALIZAT 1"},
    {"SELECT KXQ_RESULT FROM cl_code(NULL, 'ionescu', 2)", "IONESC.51"},
    {"SELECT KXQ_RESULT FROM cl_code(NULL, 'popa', 2)", "POPA.51"},
    {"SELECT KXQ_RESULT FROM cl_code(NULL, 'popa', -10)", "POPA-2.5-3"},
};

class OraToPGClaims : public OraToPGProgramFixture
{
protected:
    void SetUp() override
    {
        OraToPGProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartAgent();
        TablesFile = WriteSource(QStringLiteral("tables.sql"), kClaimsTables);
        const TTranslated tables = Ora2Pg({TablesFile});
        ASSERT_EQ(tables.ExitCode, 0) << tables.Errors.join(u'\n').toStdString();
        Run(QStringLiteral("BEGIN"));
        ASSERT_EQ(Run(tables.Output), QString()) << tables.Output.toStdString();
        ASSERT_EQ(Run(QStringLiteral(
                      "CREATE SEQUENCE cl_bill_seq; "
                      "INSERT INTO cl_policy VALUES "
                      "(1, 'Ion Popescu', 'CAR', '2024-02-29', '2025-02-28', 25000, 0.0185), "
                      "(2, 'Maria', 'HO', '2023-01-31', '2023-12-15 12:00', 180000.50, 0.00125), "
                      "(3, 'Ana Dobre', 'LIF', '2022-06-30', '2023-06-30 11:59:59', 0, NULL); "
                      "INSERT INTO cl_meter VALUES ('M-001', 'Ionescu'), ('M-002', 'Popa'), "
                      "('M-003', NULL)")),
                  QString());
    }
    void TearDown() override
    {
        if (Connection)
            Run(QStringLiteral("ROLLBACK"));
        OraToPGProgramFixture::TearDown();
    }

    // The package and the routines translated (with the tables' columns when asked), exit
    // status 0, and loaded.
    void Load(bool withTables)
    {
        QStringList head;
        if (withTables)
            head << QStringLiteral("--tables") << TablesFile;
        const TTranslated package =
            Ora2Pg(head + QStringList{QStringLiteral("--package"), QStringLiteral("cl_ins"),
                                      WriteSource(QStringLiteral("header.sql"), kClaimsHeader),
                                      WriteSource(QStringLiteral("body.sql"), kClaimsBody)});
        ASSERT_EQ(package.ExitCode, 0) << package.Errors.join(u'\n').toStdString();
        const TTranslated routines = Ora2Pg(
            head + QStringList{WriteSource(QStringLiteral("routines.sql"), kClaimsRoutines)});
        ASSERT_EQ(routines.ExitCode, 0) << routines.Errors.join(u'\n').toStdString();
        Output = package.Output + routines.Output;
        ASSERT_EQ(Run(Output), QString()) << Output.toStdString();
    }

    void CheckCalls()
    {
        for (const TClaimsCall &call : kClaimsCalls) {
            const QString expected = QString::fromUtf8(call.Expected);
            Run(QStringLiteral("SAVEPOINT c"));
            const QString value = Run(QString::fromUtf8(call.Sql));
            if (expected.startsWith(u"ERR "))
                EXPECT_TRUE(value.contains(expected.mid(4)))
                    << call.Sql << " gave " << value.toStdString();
            else
                EXPECT_EQ(CanonicalValue(value), expected) << call.Sql << "\n"
                                                           << Output.toStdString();
            // A call that failed leaves the transaction usable for the next.
            Run(value.startsWith(u"<error") ? QStringLiteral("ROLLBACK TO c")
                                            : QStringLiteral("RELEASE c"));
        }
    }

    QString TablesFile;
    QString Output;
};

} // namespace

TEST_F(OraToPGClaims, RoutinesComputeOraclesResultsWithTheTablesGiven)
{
    Load(true);
    CheckCalls();
}

TEST_F(OraToPGClaims, RoutinesComputeOraclesResultsWithoutTheTables)
{
    Load(false);
    CheckCalls();
}
