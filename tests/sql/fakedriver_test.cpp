// The layer's Oracle forms, checked as SQL text on the testbed's recording fake driver.

#include "SqlTestSupport.h"

#include "testbed/FakeSqlDriver.h"

namespace {

// Each test queues answers in Script, runs commands through Connection and then reads what the
// driver recorded in Script->Calls. Members are destroyed in reverse order, so the connection goes
// before the fixture gives up its hold on the script.
class FakeDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so answers and recorded calls never carry
        // over from one test to the next.
        Script = std::make_shared<TFakeSqlScript>();
        RegisterFakeSqlDriver(Script);
        Connection.SetDriverName(QStringLiteral("FakeOra"));
        Connection.Params()->SetValues(QStringLiteral("Database"), QStringLiteral("ORCL"));
    }

    // The caller owns the query, which points at the fixture's Connection; a query local to the
    // test body is gone before that connection is.
    std::unique_ptr<TSQLQuery> NewQuery(const QString &sql)
    {
        auto query = std::make_unique<TSQLQuery>(nullptr);
        query->SetConnection(&Connection);
        query->SQL()->SetText(sql);
        return query;
    }

    QStringList Kinds() const
    {
        // Indexed by call.Kind, so the names must stand in the order of the TFakeSqlCall
        // enumerators; a kind added there needs its name at the same place here.
        static const char *const names[] = {"Connect",    "Disconnect",  "Direct",       "Prepare",
                                            "Describe",   "Execute",     "ExecuteArray", "Begin",
                                            "Commit",     "Rollback",    "Savepoint",    "Release",
                                            "RollbackTo", "DescribeProc"};
        QStringList kinds;
        for (const TFakeSqlCall &call : Script->Calls)
            kinds << QString::fromLatin1(names[call.Kind]);
        return kinds;
    }

    std::shared_ptr<TFakeSqlScript> Script;
    TSQLConnection Connection{nullptr};
};

} // namespace

TEST_F(FakeDriverTest, RecordsTextsParametersAndTransactionStepsInOrder)
{
    TFakeSqlAnswer rows;
    rows.Match = QStringLiteral("FROM PARTENERI");
    rows.Columns = {{QStringLiteral("ID"), ftLargeint}, {QStringLiteral("DEN"), ftWideString, 40}};
    // The second row's DEN is null, which the last check of the test reads back after Next.
    rows.Rows = {{QVariant(7), QVariant(QStringLiteral("Unu"))}, {QVariant(8), QVariant()}};
    Script->Answer(rows);

    Connection.StartTransaction();
    // A second start inside an open transaction becomes a savepoint, so the Rollback below undoes
    // only the inner level and the Commit still ends the outer one.
    Connection.StartTransaction();
    auto query =
        NewQuery(QStringLiteral("SELECT ID, DEN FROM PARTENERI WHERE ID >= :ID AND DEN <> ':X'"));
    query->Params().ParamByName("ID").SetAsLargeInt(7);
    query->Open();
    Connection.Rollback();
    Connection.Commit();

    // Connect and Begin come from the first StartTransaction, Savepoint from the second and
    // Execute from Open. The inner Rollback takes two steps, RollbackTo and then Release. No
    // Prepare shows up, as Open executes directly.
    EXPECT_EQ(Kinds(), QStringList({"Connect", "Begin", "Savepoint", "Execute", "RollbackTo",
                                    "Release", "Commit"}));
    const TFakeSqlCall &execute = Script->Calls[3];
    // The ":ID" marker reaches the driver unchanged instead of becoming a positional one, and the
    // quoted ':X' is no parameter, hence exactly one below.
    EXPECT_EQ(execute.Text,
              QStringLiteral("SELECT ID, DEN FROM PARTENERI WHERE ID >= :ID AND DEN <> ':X'"));
    ASSERT_EQ(execute.Params.size(), 1u);
    EXPECT_EQ(execute.Params[0].Name, QStringLiteral("ID"));
    EXPECT_EQ(execute.Params[0].DataType, ftLargeint);
    EXPECT_EQ(execute.Params[0].Value.toLongLong(), 7);
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->FieldByName("DEN")->AsString(), QStringLiteral("Unu"));
    query->Next();
    EXPECT_TRUE(query->FieldByName("DEN")->IsNull());
}

TEST_F(FakeDriverTest, ProceduresAreCalledInOracleForm)
{
    TSQLProcInfo function;
    function.Schema = QStringLiteral("FIRMA");
    function.Name = QStringLiteral("PKG_A.F");
    function.HasResult = true;
    function.ResultType = ftLargeint;
    // The result is not listed among the arguments: HasResult alone makes the layer put a RESULT
    // parameter ahead of P_ID.
    function.Args = {{QStringLiteral("P_ID"), ftLargeint, ptInput, QStringLiteral("NUMBER")}};
    TSQLProcInfo procedure;
    procedure.Schema = QStringLiteral("FIRMA");
    procedure.Name = QStringLiteral("P");
    procedure.Args = {{QStringLiteral("P_IN"), ftWideString, ptInput, {}},
                      {QStringLiteral("P_OUT"), ftWideString, ptOutput, {}}};
    Script->Procedures = {function, procedure};
    TFakeSqlAnswer result;
    // Output values are matched to parameters by name. Neither answer sets a Match, and they are
    // used in the order added, so f has to run before p.
    result.Outputs = {{QStringLiteral("RESULT"), 99}};
    Script->Answer(result);
    TFakeSqlAnswer output;
    output.Outputs = {{QStringLiteral("P_OUT"), QStringLiteral("gata")}};
    Script->Answer(output);

    TSQLStoredProc f(nullptr);
    f.SetConnection(&Connection);
    // Written in lower case on purpose: it still finds FIRMA and PKG_A.F, and the call text below
    // carries the catalogue's spelling.
    f.SetStoredProcName(QStringLiteral("firma.pkg_a.f"));
    // P_ID exists only once the procedure has been described, so preparing comes before the
    // parameter is looked up.
    f.PrepareProc();
    f.Params().ParamByName("P_ID").SetAsLargeInt(5);
    f.ExecProc();
    EXPECT_EQ(f.Params()[0].Name(), QStringLiteral("RESULT"));
    EXPECT_EQ(f.Params()[0].AsInteger(), 99);

    TSQLStoredProc p(nullptr);
    p.SetConnection(&Connection);
    p.SetStoredProcName(QStringLiteral("FIRMA.P"));
    p.Params(); // parameters known only after the catalogue answered
    p.PrepareProc();
    p.Params().ParamByName("P_IN").SetAsString(QStringLiteral("x"));
    p.ExecProc();
    EXPECT_EQ(p.Params().ParamByName("P_OUT").AsString(), QStringLiteral("gata"));

    // A function assigns to its result marker inside the block, while a procedure takes its output
    // parameter as an ordinary argument in the list.
    EXPECT_EQ(Script->Texts(TFakeSqlCall::Execute),
              QStringList({"BEGIN :RESULT := FIRMA.PKG_A.F(:P_ID); END;",
                           "BEGIN FIRMA.P(:P_IN, :P_OUT); END;"}));
}

TEST_F(FakeDriverTest, ServerErrorsKeepTheirNativeCodeAndText)
{
    TFakeSqlAnswer busy;
    busy.ErrorText = QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified");
    busy.ErrorCode = 54;
    Script->Answer(busy);
    try {
        Connection.ExecSQL(QStringLiteral("SELECT * FROM T FOR UPDATE NOWAIT"));
        ADD_FAILURE() << "executed";
    } catch (const EDBEngineError &error) {
        // The number travels beside the text and is not parsed by the test; the text check then
        // shows that nothing is put in front of the server's own message.
        EXPECT_EQ(error.NativeCode(), 54);
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("ORA-00054: "))) << error.what();
    }

    TFakeSqlAnswer arrayFailure;
    arrayFailure.ErrorText = QStringLiteral("ORA-00001: unique constraint violated");
    arrayFailure.ErrorCode = 1;
    // The failing row of the array, handed on unchanged as the error's RowIndex.
    arrayFailure.ErrorRow = 2;
    Script->Answer(arrayFailure);
    auto insert = NewQuery(QStringLiteral("INSERT INTO T VALUES (:A)"));
    // The array size is set before the values, which are then stored one per row by index.
    insert->Params().SetArraySize(4);
    for (int i = 0; i < 4; ++i)
        insert->Params()[0].SetValues(i, i);
    try {
        insert->Execute(4);
        ADD_FAILURE() << "executed";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.RowIndex(), 2);
    }
    // A call is recorded even when its answer is an error, and the four rows travel as one
    // ExecuteArray.
    EXPECT_EQ(Script->Calls.back().Kind, TFakeSqlCall::ExecuteArray);
    EXPECT_EQ(Script->Calls.back().Rows, 4);
}

TEST_F(FakeDriverTest, TheApplyWritesByTheKeyInOracleMarkers)
{
    TFakeSqlAnswer rows;
    rows.Columns = {{QStringLiteral("ID"), ftInteger}, {QStringLiteral("DEN"), ftWideString, 20}};
    rows.Rows = {{QVariant(1), QVariant(QStringLiteral("a"))},
                 {QVariant(2), QVariant(QStringLiteral("b"))}};
    Script->Answer(rows);
    // The query names no key itself, so the apply learns from here that ID alone identifies a row;
    // DEN stays out of the WHERE clauses.
    Script->PrimaryKeys.insert(QStringLiteral("PARTENERI"), {QStringLiteral("ID")});

    auto query = NewQuery(QStringLiteral("SELECT ID, DEN FROM PARTENERI"));
    query->UpdateOptions().UpdateTableName = QStringLiteral("PARTENERI");
    query->Open();
    query->Edit();
    query->FieldByName("DEN")->SetAsString(QStringLiteral("c"));
    query->Post();
    // Moves from the edited row 1 to row 2, which is then deleted; the appended row gets an ID but
    // no DEN.
    query->Next();
    query->Delete();
    query->Append();
    query->FieldByName("ID")->SetAsInteger(3);
    query->Post();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    const QStringList texts = Script->Texts(TFakeSqlCall::Execute);
    ASSERT_EQ(texts.size(), 4);
    // Skipping the opening SELECT leaves one statement per change. The number in a marker is the
    // field's index, ID 0 and DEN 1, with OLD_ for the key as read and NEW_ for values written.
    // The insert lists only ID because DEN was never set.
    EXPECT_EQ(texts.mid(1), QStringList({"UPDATE PARTENERI SET DEN = :NEW_1 WHERE ID = :OLD_0",
                                         "DELETE FROM PARTENERI WHERE ID = :OLD_0",
                                         "INSERT INTO PARTENERI (ID) VALUES (:NEW_0)"}));
    EXPECT_EQ(Script->Calls.back().Params[0].Value.toInt(), 3);
}
