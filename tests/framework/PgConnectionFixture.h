#pragma once
// A fixture's own libpq connection to this process's test database, on top of another fixture:
// opened in SetUp after the base's (the test skipped without a server, failed when the
// connection cannot be made) and closed in TearDown, also when the test failed.

#include "support/PgFixture.h"

#include <QString>

#include <gtest/gtest.h>
#include <libpq-fe.h>

template<class Base>
class WithPgConnection : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        KX_REQUIRE_PG();
        Connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
        ASSERT_EQ(PQstatus(Connection), CONNECTION_OK) << PQerrorMessage(Connection);
    }
    void TearDown() override
    {
        if (Connection)
            PQfinish(Connection);
        Connection = nullptr;
        Base::TearDown();
    }

    // How the server answered a statement: its status, the first row's first value ("<null>"
    // for NULL; empty without a row) and, when it failed, the server's message.
    struct TAnswer
    {
        ExecStatusType Status = PGRES_FATAL_ERROR;
        bool HasRow = false;
        QString Value;
        QString Error;
        bool Failed() const { return Status != PGRES_TUPLES_OK && Status != PGRES_COMMAND_OK; }
    };
    TAnswer Answer(const QString &sql)
    {
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        TAnswer answer;
        answer.Status = PQresultStatus(result);
        answer.HasRow = answer.Status == PGRES_TUPLES_OK && PQntuples(result) > 0;
        if (answer.HasRow)
            answer.Value = PQgetisnull(result, 0, 0) ? QStringLiteral("<null>")
                                                     : QString::fromUtf8(PQgetvalue(result, 0, 0));
        if (answer.Failed())
            answer.Error = QString::fromUtf8(PQerrorMessage(Connection)).trimmed();
        PQclear(result);
        return answer;
    }

    PGconn *Connection = nullptr;
};
