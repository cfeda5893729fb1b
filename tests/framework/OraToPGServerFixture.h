#pragma once
// The translator's texts on the real server: a connection to the test database, the first
// value of a query, and a function built from a translation's lines and called.

#include "OraToPGFixture.h"
#include "PgConnectionFixture.h"

#include <gtest/gtest.h>

class OraToPGOnServer : public WithPgConnection<::testing::Test>
{
protected:
    // The first value of the query's first row, "<null>" for NULL, "<error>" on an error.
    QString Value(const QString &sql)
    {
        const TAnswer answer = Answer(sql);
        if (answer.HasRow)
            return answer.Value;
        if (answer.Status == PGRES_COMMAND_OK)
            return {};
        ADD_FAILURE() << sql.toStdString() << ": " << answer.Error.toStdString();
        return QStringLiteral("<error>");
    }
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
