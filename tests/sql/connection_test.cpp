// The connection on the real server: connect steps, direct texts, nested transactions, errors.

#include "SqlTestSupport.h"

#include <QThread>

namespace {

// A connection whose session set-up runs on every new session, as a descendant's would.
class TStepConnection : public TSQLConnection
{
public:
    using TSQLConnection::TSQLConnection;
    QStringList Steps;

protected:
    void SetConnected(bool value) override
    {
        Steps << (value ? QStringLiteral("SetConnected(true)")
                        : QStringLiteral("SetConnected(false)"));
        TSQLConnection::SetConnected(value);
    }
    void DoConnect() override
    {
        Steps << QStringLiteral("DoConnect");
        TSQLConnection::DoConnect();
        ExecDirect(QStringLiteral("SET search_path TO sales, public"));
        Steps << QStringLiteral("session set up");
    }
    void DoDisconnect() override
    {
        Steps << QStringLiteral("DoDisconnect");
        TSQLConnection::DoDisconnect();
    }
};

} // namespace

TEST_F(PgTest, ConnectStepsRunInOrderAlsoForAnAutomaticConnect)
{
    TStepConnection connection(nullptr);
    SetPgParams(connection);
    connection.Open();
    connection.Close();
    EXPECT_EQ(connection.Steps, QStringList({"SetConnected(true)", "DoConnect", "session set up",
                                             "SetConnected(false)", "DoDisconnect"}));

    // A command on the closed connection connects through the same steps first.
    connection.Steps.clear();
    auto query = std::make_unique<TSQLQuery>(nullptr);
    query->SetConnection(&connection);
    query->SQL()->SetText(QStringLiteral("SELECT current_schema()"));
    query->Open();
    EXPECT_EQ(connection.Steps, QStringList({"SetConnected(true)", "DoConnect", "session set up"}));
    EXPECT_EQ(query->Fields()[0]->AsString(), QStringLiteral("sales"));
}

TEST_F(PgTest, DirectTextGoesAsItStands)
{
    // A DO block with "$$" and texts holding ":name" reaches the server untouched.
    Connection->ExecDirect(QStringLiteral(
        "DO $$ BEGIN INSERT INTO customers VALUES (40, 'x:y', ':city', 'a::b'); END $$"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name || city || note FROM customers WHERE id = 40"))
                  .toString(),
              QStringLiteral("x:y:citya::b"));
    // ExecSQL with a parameter, next to a cast and a quoted colon.
    EXPECT_EQ(Connection->ExecSQL(QStringLiteral("UPDATE customers SET note = ':kept' || :v::text "
                                                 "WHERE id = 40"),
                                  {QStringLiteral("!")}),
              1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT note FROM customers WHERE id = 40")).toString(),
              QStringLiteral(":kept!"));
}

TEST_F(PgTest, NestedTransactionsUseSavepoints)
{
    auto count = [this] {
        return Scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt();
    };
    const int before = count();

    Connection->StartTransaction();
    Connection->ExecDirect(
        QStringLiteral("INSERT INTO customers VALUES (50, 'outer', NULL, NULL)"));
    Connection->StartTransaction();
    EXPECT_EQ(Connection->TransactionDepth(), 2);
    Connection->ExecDirect(
        QStringLiteral("INSERT INTO customers VALUES (51, 'inner', NULL, NULL)"));
    Connection->Rollback(); // the inner work only
    EXPECT_TRUE(Connection->InTransaction());

    // A failure inside a savepoint, and recovery by rolling it back.
    Connection->StartTransaction();
    EXPECT_THROW(Connection->ExecDirect(
                     QStringLiteral("INSERT INTO customers VALUES (50, 'dup', NULL, NULL)")),
                 EDBEngineError);
    Connection->Rollback();
    Connection->ExecDirect(
        QStringLiteral("INSERT INTO customers VALUES (52, 'after', NULL, NULL)"));
    Connection->Commit();
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_EQ(count(), before + 2);
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(name, ',' ORDER BY id) FROM customers WHERE id >= 50"))
                  .toString(),
              QStringLiteral("outer,after"));

    // A rollback with none open does nothing; a commit with none open is an error.
    EXPECT_NO_THROW(Connection->Rollback());
    EXPECT_EQ(LayerErrorOf([&] { Connection->Commit(); }), TSQLErrorCode::NoTransaction);
}

TEST_F(PgTest, RefusedStatementsCarryTheServersCodesAndFullText)
{
    struct Case
    {
        const char *Sql;
        const char *State;
        const char *Detail;
    };
    const Case cases[] = {
        {"INSERT INTO customers VALUES (1, 'Other', NULL, NULL)", "23505",
         "DETAIL:  Key (id)=(1) already exists."},
        {"INSERT INTO orders VALUES (99, 77, 1)", "23503",
         "DETAIL:  Key (customer_id)=(77) is not present"},
        {"SELECT f_fail('first line' || chr(10) || 'second line')", "P0001",
         "DETAIL:  detail of the failure"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sql);
        try {
            Connection->ExecDirect(QString::fromUtf8(c.Sql));
            ADD_FAILURE() << "no error";
        } catch (const EDBEngineError &error) {
            EXPECT_EQ(error.SQLState(), QString::fromLatin1(c.State));
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("ERROR:  "))) << error.what();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Detail))) << error.what();
        }
    }
    // The raised text keeps its own line feed; the detail and the hint follow on lines.
    try {
        Connection->ExecDirect(
            QStringLiteral("SELECT f_fail('first line' || chr(10) || 'second line')"));
    } catch (const EDBEngineError &error) {
        EXPECT_TRUE(error.Message().startsWith(
            QStringLiteral("ERROR:  first line\nsecond line\nDETAIL:  ")))
            << error.what();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("\nHINT:  a hint"))) << error.what();
    }

    // The connection stays usable, also inside a transaction after a rollback.
    Connection->StartTransaction();
    EXPECT_THROW(Connection->ExecDirect(QStringLiteral("SELECT 1/0")), EDBEngineError);
    Connection->Rollback();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 7")).toInt(), 7);
}

TEST_F(PgTest, UnreachableServerLeavesTheConnectionClosed)
{
    TSQLConnection connection(nullptr);
    connection.SetDriverName(QStringLiteral("PG"));
    connection.Params()->SetValues(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    connection.Params()->SetValues(QStringLiteral("Port"), QStringLiteral("1")); // nothing listens
    try {
        connection.Open();
        ADD_FAILURE() << "connected";
    } catch (const EDBEngineError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("127.0.0.1"))) << error.what();
    }
    EXPECT_FALSE(connection.Connected());

    // The session's application name comes from the parameters.
    Connection->Params()->SetValues(QStringLiteral("ApplicationName"), QStringLiteral("kx tests"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT current_setting('application_name')")).toString(),
              QStringLiteral("kx tests"));
}

TEST(SqlDrivers, UnknownAndClientlessDriversAreCodedErrors)
{
    TSQLConnection connection(nullptr);
    connection.SetDriverName(QStringLiteral("Nope"));
    EXPECT_EQ(LayerErrorOf([&] { connection.Open(); }), TSQLErrorCode::NoDriver);
    connection.SetDriverName(QStringLiteral("Ora"));
    try {
        connection.Open();
        ADD_FAILURE() << "connected";
    } catch (const ESQLError &error) {
        EXPECT_EQ(error.Code(), TSQLErrorCode::NoClient);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("No Oracle client"))) << error.what();
    }
    EXPECT_FALSE(connection.Connected());
}

TEST_F(PgTest, APreparedCommandNeverOutlivesItsSession)
{
    auto query = NewQuery(QStringLiteral("SELECT count(*) FROM customers WHERE id >= :id"));
    query->Params()[0].SetAsInteger(1);
    query->Prepare();
    Connection->Close(); // the server forgets the prepared statement with the session
    EXPECT_FALSE(query->Prepared());
    query->Open(); // prepared again on the new session
    EXPECT_EQ(query->Fields()[0]->AsInteger(), 3);
    query->Close();
    query->Prepare();
    Connection.reset(); // the query stays, its command goes with the connection
    EXPECT_FALSE(query->Prepared());
    EXPECT_EQ(query->Connection(), nullptr);
}
