#pragma once
// The translator's texts on the real server: a connection to the test database, the first
// value of a query, and a function built from a translation's lines and called.

#include "OraToPGFixture.h"
#include "support/PgFixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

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

// Translated statements run inside a PL/pgSQL function created with its body checked.
class OraToPGBodyOnServer : public OraToPGOnServer
{
protected:
    // The result of a function whose body is the translation of the statements.
    QString RunTranslated(const QString &statements, const QString &declarations = {})
    {
        TOracleToPostGre t(nullptr);
        t.FCurrentFunctionName = QStringLiteral("KX_HARNESS");
        OraToPGFixture::Walk(t, statements);
        return RunLines(t, declarations);
    }

    // Creates the function from the translator's PostgreSQL lines, with the body checked, and
    // calls it; the records of its cursor loops are declared.
    QString RunLines(const TOracleToPostGre &t, const QString &declarations)
    {
        CreateHarness(t, declarations);
        return Value(QStringLiteral("SELECT pg_temp.kx_harness(NULL)"));
    }

    // The function pg_temp.kx_harness(text), whose body is the translation.
    void CreateHarness(const TOracleToPostGre &t, const QString &declarations)
    {
        QString declare = declarations;
        for (int i = 0; i < t.FCursoareLoop->Count(); ++i)
            declare += t.FCursoareLoop->Strings(i) + QStringLiteral(" RECORD; ");
        Value(QStringLiteral("SET check_function_bodies = on"));
        // The helper functions the translation defines at its head come first, outside.
        QStringList lines = OraToPGFixture::Lines(*t.FPGOutput);
        while (!lines.isEmpty() && (lines.first().startsWith(u"CREATE OR REPLACE FUNCTION kxq_") ||
                                    lines.first().startsWith(u"CREATE OR REPLACE AGGREGATE kxq_")))
            Value(lines.takeFirst());
        const QString body = lines.join(u'\n');
        Value(QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.kx_harness(KXQ_Result INOUT "
                             "text) AS $kx$ DECLARE ") +
              declare + QStringLiteral(" BEGIN\n") + body +
              QStringLiteral("\nEND $kx$ LANGUAGE plpgsql"));
    }
};
