// The PostgreSQL texts of translated calls run on the real server and give what Oracle gives.

#include "OraToPGFixture.h"
#include "support/PgFixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace OraToPGFixture;

namespace {

class OraToPGOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        Connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
        ASSERT_EQ(PQstatus(Connection), CONNECTION_OK) << PQerrorMessage(Connection);
    }
    void TearDown() override
    {
        if (Connection)
            PQfinish(Connection);
    }

    // The first value of the query's first row, "<null>" for NULL, "<error>" on an error.
    QString Value(const QString &sql)
    {
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        QString value = QStringLiteral("<error>");
        const auto status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = PQgetisnull(result, 0, 0) ? QStringLiteral("<null>")
                                              : QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (status == PGRES_COMMAND_OK)
            value.clear();
        else
            ADD_FAILURE() << sql.toStdString() << ": " << PQerrorMessage(Connection);
        PQclear(result);
        return value;
    }

    PGconn *Connection = nullptr;
};

} // namespace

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
        EXPECT_EQ(Value(QStringLiteral("SELECT ") + r.PG + rows), QString::fromLatin1(c.Expected))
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
