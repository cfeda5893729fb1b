#pragma once
// Shared by the SQL tests: a connection to this process's copy of the test database.

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlQuery.h"
#include "platform/db/SqlStoredProc.h"
#include "platform/rtl/Strings.h"
#include "support/PgFixture.h"

#include <gtest/gtest.h>

inline void SetPgParams(TSQLConnection &connection)
{
    connection.Params()->Clear();
    connection.SetDriverName(QStringLiteral("PG"));
    const QMap<QString, QString> params = PgFixture::ConnectionParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        connection.Params()->SetValues(it.key(), it.value());
}

// A test on the server: each test gets a fresh connection to the process's database.
class PgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        // ctest runs each test in a process of its own; a run of the whole executable gets a
        // fresh copy for every test all the same.
        static bool used = false;
        if (std::exchange(used, true))
            PgFixture::FreshDatabase();
        Connection = std::make_unique<TSQLConnection>(nullptr);
        SetPgParams(*Connection);
    }

    std::unique_ptr<TSQLQuery> NewQuery(const QString &sql)
    {
        auto query = std::make_unique<TSQLQuery>(nullptr);
        query->SetConnection(Connection.get());
        query->SQL()->SetText(sql);
        return query;
    }

    // The first value of the first row of a query.
    QVariant Scalar(const QString &sql)
    {
        auto query = NewQuery(sql);
        query->Open();
        return query->Fields()[0]->AsVariant();
    }

    std::unique_ptr<TSQLConnection> Connection;
};

// The code of the layer's own error that `run` raises; fails the test when it raises none.
template<typename TRun>
TSQLErrorCode LayerErrorOf(TRun &&run)
{
    try {
        run();
    } catch (const ESQLError &error) {
        return error.Code();
    }
    ADD_FAILURE() << "no error raised";
    return TSQLErrorCode::NoDriver;
}
