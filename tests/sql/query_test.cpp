// Queries on the real server: open, refresh, descriptions, commands, array execution.

#include "SqlTestSupport.h"

TEST_F(PgTest, OpenFetchesEveryRowAndRefreshFindsTheCurrentRowAgain)
{
    auto query = NewQuery(
        QStringLiteral("SELECT id, name FROM customers WHERE id <= :last ORDER BY name DESC"));
    query->Params().ParamByName("last").SetAsInteger(3);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 3);
    ASSERT_TRUE(query->Locate(QStringLiteral("id"), 3));

    // A new row sorts before the current one: the key finds it again, not the position.
    Connection->ExecDirect(QStringLiteral("INSERT INTO customers VALUES (4, 'Zeta', NULL, NULL)"));
    query->Params().ParamByName("last").SetAsInteger(4);
    query->Refresh();
    EXPECT_EQ(query->RecordCount(), 4);
    EXPECT_EQ(query->FieldByName("name")->AsString(), QStringLiteral("Gama"));

    // The current row is gone: a coded error, and the dataset still on a valid row.
    Connection->ExecDirect(QStringLiteral("DELETE FROM customers WHERE id = 3"));
    EXPECT_EQ(LayerErrorOf([&] { query->Refresh(); }), TSQLErrorCode::BookmarkNotFound);
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_FALSE(query->FieldByName("name")->AsString().isEmpty());
}

TEST_F(PgTest, RefreshWithoutKeyKeepsThePosition)
{
    auto query =
        NewQuery(QStringLiteral("SELECT 'row ' || g AS label FROM generate_series(1, :n) g"));
    query->Params().ParamByName("n").SetAsInteger(5);
    query->Open();
    query->MoveBy(3);
    query->Refresh();
    EXPECT_EQ(query->FieldByName("label")->AsString(), QStringLiteral("row 4"));
    query->Params().ParamByName("n").SetAsInteger(2);
    EXPECT_EQ(LayerErrorOf([&] { query->Refresh(); }), TSQLErrorCode::BookmarkNotFound);
    EXPECT_EQ(query->FieldByName("label")->AsString(), QStringLiteral("row 2"));
}

namespace {

// Counts the rows a result hands over before it ends, however it ends.
class TRowCounter final : public TSQLRowSink
{
public:
    void Columns(const std::vector<TSQLColumn> &) override {}
    void BeginRow() override {}
    void Integer(int, qint64) override {}
    void Float(int, double) override {}
    void Boolean(int, bool) override {}
    void Bytes(int, std::string_view) override {}
    void EndRow() override { ++Rows; }
    int Rows = 0;
};

// The server's refusal that `run` raises; fails the test when it raises none.
template<typename TRun>
EDBEngineError ServerErrorOf(TRun &&run)
{
    try {
        run();
    } catch (const EDBEngineError &error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return EDBEngineError(QString(), 0, QString());
}

} // namespace

// Rows reach the table as the server sends them, so a failure can come after many of them:
// a value that cannot be cast at row 500,000, or the session ending half-way. The dataset is
// then closed (a refresh keeps the rows it had), the failure is told, and the session takes
// its next command with the transaction as the server left it.
TEST_F(PgTest, AFailureHalfWayThroughTheRowsLeavesNothingHalfFilled)
{
    const QString castFailsAt =
        QStringLiteral("SELECT g, (CASE WHEN g < :bad THEN g::text ELSE 'x' END)::int AS v "
                       "FROM generate_series(1, :rows) g");
    auto setRows = [](TSQLQuery &query, int rows, int bad) {
        query.Params().ParamByName("rows").SetAsInteger(rows);
        query.Params().ParamByName("bad").SetAsInteger(bad);
    };

    // The rows before the failure were handed over before it arrived.
    {
        TParams params;
        params.Add(QStringLiteral("bad"), ftInteger).SetAsInteger(500000);
        params.Add(QStringLiteral("rows"), ftInteger).SetAsInteger(500000);
        const auto command = Connection->Driver().NewCommand(
            QStringLiteral("SELECT g, (CASE WHEN g < $1 THEN g::text ELSE 'x' END)::int AS v "
                           "FROM generate_series(1, $2) g"),
            {QStringLiteral("bad"), QStringLiteral("rows")});
        TRowCounter counter;
        EXPECT_EQ(ServerErrorOf([&] { command->Execute(params, &counter); }).SQLState(),
                  QStringLiteral("22P02"));
        EXPECT_GT(counter.Rows, 0);
        EXPECT_LT(counter.Rows, 500000);
    }

    auto query = NewQuery(castFailsAt);
    setRows(*query, 500000, 500000);
    const EDBEngineError cast = ServerErrorOf([&] { query->Open(); });
    EXPECT_EQ(cast.SQLState(), QStringLiteral("22P02"));
    EXPECT_TRUE(cast.Message().contains(QStringLiteral("\"x\""))) << cast.Message().toStdString();
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 1")).toInt(), 1);

    // A refresh that fails keeps the rows the dataset had, on the row it was on.
    setRows(*query, 3000, 4000);
    query->Open();
    query->MoveBy(10);
    setRows(*query, 3000, 2000);
    EXPECT_EQ(ServerErrorOf([&] { query->Refresh(); }).SQLState(), QStringLiteral("22P02"));
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 3000);
    EXPECT_EQ(query->FieldByName("v")->AsInteger(), 11);
    query->Last();
    EXPECT_EQ(query->FieldByName("v")->AsInteger(), 3000);
    query->Close();

    // Inside a savepoint the failure aborts what the savepoint holds, and no more.
    Connection->StartTransaction();
    Connection->ExecSQL(QStringLiteral("INSERT INTO customers VALUES (50, 'Kept', NULL, NULL)"));
    Connection->StartTransaction();
    EXPECT_THROW(query->Open(), EDBEngineError);
    EXPECT_FALSE(query->Active());
    Connection->Rollback();
    Connection->Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM customers WHERE id = 50")).toString(),
              QStringLiteral("Kept"));

    // A copy to the client would hold the session: it is refused, and read to its end.
    EXPECT_EQ(ServerErrorOf([&] {
                  Connection->ExecSQL(QStringLiteral("COPY (SELECT g FROM generate_series(1, "
                                                     "1000) g) TO STDOUT"));
              }).SQLState(),
              QStringLiteral("0A000"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 1")).toInt(), 1);

    // The session ends half-way: the dataset is closed and the next command connects anew.
    auto ended = NewQuery(
        QStringLiteral("SELECT g, CASE WHEN g = 20000 THEN pg_terminate_backend(pg_backend_pid()) "
                       "END AS t FROM generate_series(1, 100000) g"));
    const EDBEngineError lost = ServerErrorOf([&] { ended->Open(); });
    EXPECT_TRUE(lost.SQLState() == QStringLiteral("57P01") || lost.SQLState().startsWith(u"08"))
        << lost.SQLState().toStdString() << ": " << lost.Message().toStdString();
    EXPECT_FALSE(ended->Active());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

TEST_F(PgTest, DescriptionsWithoutRows)
{
    // "WHERE 1=0" opens with typed fields and no rows.
    auto empty = NewQuery(
        QStringLiteral("SELECT c.id, c.name, o.amount FROM customers c, orders o WHERE 1=0"));
    empty->Open();
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->FieldByName("id")->DataType(), ftInteger);
    EXPECT_EQ(empty->FieldByName("name")->DataType(), ftWideString);
    EXPECT_EQ(empty->FieldByName("amount")->DataType(), ftFMTBcd);
    EXPECT_EQ(empty->FieldDefs().Find("amount")->Precision, 12);
    EXPECT_EQ(empty->FieldDefs().Find("amount")->Size, 2);

    // FieldDefs.Update describes the command without running it: the insert does not happen.
    auto described = NewQuery(QStringLiteral(
        "INSERT INTO customers VALUES (90, 'described', NULL, NULL) RETURNING id, name"));
    described->FieldDefs().Update();
    ASSERT_EQ(described->FieldDefs().Count(), 2);
    EXPECT_EQ(described->FieldDefs()[1].Name, QStringLiteral("name"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM customers WHERE id = 90")).toInt(), 0);
}

TEST_F(PgTest, ExecSQLAnswersRowsAffectedAndOpenNeedsRows)
{
    auto update =
        NewQuery(QStringLiteral("UPDATE orders SET amount = amount + 1 WHERE customer_id = :c"));
    update->Params().ParamByName("c").SetAsInteger(1);
    EXPECT_EQ(update->ExecSQL(), 2);
    update->Prepare();
    EXPECT_TRUE(update->Prepared());
    update->Params().ParamByName("c").SetAsInteger(2);
    EXPECT_EQ(update->ExecSQL(), 1);
    EXPECT_EQ(LayerErrorOf([&] { update->Open(); }), TSQLErrorCode::NoResultSet);
    EXPECT_FALSE(update->Active());

    // Left alone, the text goes as it stands: "$1" is the server's own marker here.
    auto raw = NewQuery(QString());
    raw->ResourceOptions().ParamExpand = false;
    raw->SQL()->SetText(QStringLiteral("SELECT ':not_a_param' AS t"));
    raw->Open();
    EXPECT_EQ(raw->FieldByName("t")->AsString(), QStringLiteral(":not_a_param"));
}

TEST_F(PgTest, ArrayInsertIsAllOrNothingAndNamesTheFailingRow)
{
    auto insert =
        NewQuery(QStringLiteral("INSERT INTO array_target VALUES (:id, :name, :amount, :created)"));
    TParams &p = insert->Params();
    const int rows = 2500;
    p.SetArraySize(rows);
    p.ParamByName("id").SetDataType(ftInteger);
    p.ParamByName("name").SetDataType(ftWideString);
    p.ParamByName("amount").SetDataType(ftFMTBcd);
    p.ParamByName("created").SetDataType(ftDateTime);
    for (int i = 0; i < rows; ++i) {
        p.ParamByName("id").SetValues(i, i);
        // Row 1234 has no name: the server refuses it.
        p.ParamByName("name").SetValues(i, i == 1234 ? QVariant()
                                                     : QVariant(QStringLiteral("n%1").arg(i)));
        p.ParamByName("amount").SetValues(i, QStringLiteral("%1.25").arg(i));
        p.ParamByName("created").SetValues(i, 45000.5);
    }
    try {
        insert->Execute(rows);
        ADD_FAILURE() << "executed";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.RowIndex(), 1234);
        EXPECT_EQ(error.SQLState(), QStringLiteral("23502"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM array_target")).toInt(), 0);

    // Inside a transaction the failure leaves the transaction usable.
    Connection->StartTransaction();
    EXPECT_THROW(insert->Execute(rows), EDBEngineError);
    p.ParamByName("name").SetValues(1234, QStringLiteral("fixed"));
    EXPECT_EQ(insert->Execute(rows), rows);
    Connection->Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || ' ' || sum(amount) FROM array_target"))
                  .toString(),
              QStringLiteral("2500 3124375.00"));
}
