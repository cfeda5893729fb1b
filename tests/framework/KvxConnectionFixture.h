#pragma once
// Shared by the tests of the framework's connection: connections on this process's copy of
// the PostgreSQL test database and on the recording fake driver (Oracle), the dialect switch
// and the console lines a test reads.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/ProcTimeContor.h"
#include "framework/forms/KvxHolderForm.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/Strings.h"
#include "support/PgFixture.h"
#include "testbed/FakeSqlDriver.h"
#include "tests/framework/StartupModules.h"

#include <gtest/gtest.h>

// Puts the dialect, the interactive switch and the console hooks back after each test, and
// collects the console's lines.
class KvxConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartModule(QStringLiteral("KvxHolder"));
        g_TraceListener = std::make_unique<TTraceListener>();
        g_TraceListener->OnTrace = [this](QObject *, const QString &text) { Console << text; };
        g_ProcTimer = std::make_unique<TProcTimeContor>();
    }

    void TearDown() override
    {
        StopModule(QStringLiteral("KvxHolder"));
        g_ProcTimer.reset();
        g_HolderSQL = false;
        g_HolderDebug = false;
        KvxDBRoutines::g_IsPostgreSQL = false;
        KvxDBCtrl32Global::g_Interactive = false;
        KvxSQLConnection::SafeMode = false;
        KvxSQLConnection::g_InRuviDudadu = false;
        KvxMent32Global::g_CurrentConnection = nullptr;
    }

    // A connection on the fake driver, recording into Script.
    std::unique_ptr<TKvxSQLConnection> FakeConnection(const QString &admin)
    {
        RegisterFakeSqlDriver(Script);
        auto connection = std::make_unique<TKvxSQLConnection>(nullptr);
        connection->SetDriverName(QStringLiteral("FakeOra"));
        connection->SetAdmin(admin);
        return connection;
    }

    // The texts the fake driver was given directly, in order.
    QStringList Directs() const { return Script->Texts(TFakeSqlCall::Direct); }

    QStringList Console;

    // Opens the console with only its SQL box checked, so that each command reaches it (and
    // Console, through the listener) with the time it took.
    void TraceSqlOnConsole()
    {
        g_HolderDebug = false;
        g_HolderSQL = true;
        ShowMsgHolder();
        g_MsgHolder->MsgMemo->Clear();
    }

    // The calls a timing counted; -1 when it never started.
    static int TimedCalls(const QString &name)
    {
        const TProcAnaliza *timing = g_ProcTimer->Find(name);
        return timing ? timing->Apeluri : -1;
    }
    std::shared_ptr<TFakeSqlScript> Script = std::make_shared<TFakeSqlScript>();
};

// The same on the PostgreSQL server: the dialect is PostgreSQL, each test has a fresh copy of
// the database, and Admin is a superuser connection for checks behind the tested one's back.
class KvxPgConnectionTest : public KvxConnectionTest
{
protected:
    void SetUp() override
    {
        KvxConnectionTest::SetUp();
        KX_REQUIRE_PG();
        static bool used = false;
        if (std::exchange(used, true))
            PgFixture::FreshDatabase();
        KvxDBRoutines::g_IsPostgreSQL = true;
        Admin = NewConnection(QString());
    }

    void TearDown() override
    {
        Admin.reset();
        KvxConnectionTest::TearDown();
    }

    // A connection to the test database with the company schema admin (not yet connected).
    std::unique_ptr<TKvxSQLConnection> NewConnection(const QString &admin,
                                                     const QString &user = QString())
    {
        auto connection = std::make_unique<TKvxSQLConnection>(nullptr);
        connection->SetDriverName(QStringLiteral("PG"));
        const QMap<QString, QString> params = PgFixture::ConnectionParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            connection->Params()->SetValues(it.key(), it.value());
        if (!user.isEmpty())
            connection->Params()->SetValues(QStringLiteral("User_Name"), user);
        connection->SetAdmin(admin);
        return connection;
    }

    // The first value of the first row of a query on a connection.
    static QVariant Scalar(TSQLConnection &connection, const QString &sql)
    {
        TSQLQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(sql);
        query.Open();
        return query.IsEmpty() ? QVariant() : query.Fields()[0]->AsVariant();
    }

    std::unique_ptr<TKvxSQLConnection> Admin;
};
