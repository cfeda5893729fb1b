// DriverID "SQLite": queries with parameters over registered memory tables, through the same
// connection and query as a server.

#include "SqlTestSupport.h"

#include "platform/db/SqliteDriver.h"

// A memory table is registered by name with the engine behind the connection, and from then on an
// ordinary query reads it as if it were a server's table.
TEST(SqliteDriver, QueriesRegisteredTablesWithParametersAndTransactions)
{
    // Declared before the connection, so it is destroyed after the engine that is given its
    // address.
    TMemTable people(nullptr);
    people.FieldDefs().Add(QStringLiteral("id"), ftInteger);
    people.FieldDefs().Add(QStringLiteral("name"), ftWideString, 20);
    people.CreateDataSet();
    people.AppendRecord({1, QStringLiteral("Ana")});
    people.AppendRecord({2, QStringLiteral("O'Brien")});
    people.AppendRecord({3, QVariant()});

    TSQLConnection connection(nullptr);
    connection.SetDriverName(QStringLiteral("SQLite"));
    // The engine can be had before anything has opened the connection. The pointer is only
    // borrowed here and is checked because the next step uses it.
    TLocalSQL *const engine = LocalSqlOf(connection);
    ASSERT_NE(engine, nullptr);
    engine->AddDataSet(&people, QStringLiteral("people"));

    TSQLQuery query(nullptr);
    query.SetConnection(&connection);
    // Row 3 matches by id and row 2 by name, so O'Brien comes first; nvl turns the null name of
    // row 3 into the "-" given for :none.
    query.SQL()->SetText(QStringLiteral("SELECT id, nvl(name, :none) AS name FROM people "
                                        "WHERE id >= :min OR name = :quoted ORDER BY id"));
    query.Params().ParamByName("none").SetAsString(QStringLiteral("-"));
    query.Params().ParamByName("min").SetAsInteger(3);
    query.Params().ParamByName("quoted").SetAsString(QStringLiteral("O'Brien"));
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("name")->AsString(), QStringLiteral("O'Brien"));
    query.Next();
    EXPECT_EQ(query.FieldByName("name")->AsString(), QStringLiteral("-"));

    // Savepoints are the engine's own: the inner work goes, the outer stays.
    connection.ExecDirect(QStringLiteral("CREATE TABLE notes (t TEXT)"));
    connection.StartTransaction();
    connection.ExecSQL(QStringLiteral("INSERT INTO notes VALUES (:t)"), {QStringLiteral("kept")});
    connection.StartTransaction();
    connection.ExecSQL(QStringLiteral("INSERT INTO notes VALUES (:t)"), {QStringLiteral("undone")});
    connection.Rollback();
    connection.Commit();
    // The query is still open on its former result; new text and Open are enough to run the new
    // statement. Had the inner insert survived, the list would also hold "undone".
    query.SQL()->SetText(QStringLiteral("SELECT group_concat(t) AS t FROM notes"));
    query.Open();
    EXPECT_EQ(query.FieldByName("t")->AsString(), QStringLiteral("kept"));

    query.SQL()->SetText(QStringLiteral("SELECT * FROM missing_table"));
    // The local engine's refusal arrives as the same exception type as a server's, so callers need
    // no separate handling.
    EXPECT_THROW(query.Open(), EDBEngineError);
}
