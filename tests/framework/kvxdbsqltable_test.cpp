/*
 * Runs the query and stored procedure classes first on a scripted connection, where the exact
 * names and statements sent can be read back, and then on a PostgreSQL session. A procedure takes
 * its connection, then its name, which prepares it and creates its parameters; values are set by
 * position and the result comes back at index 0. A query fills its owner marker when it is opened
 * or executed. The scripted tests switch the dialect through a global flag, and the server tests
 * also cover transactions and calls run on a worker thread.
 */
#include "framework/data/KvxDBSQLTable.h"

#include "KvxConnectionFixture.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include <QRegularExpression>
#include <string>

namespace {

// Describes a function with a text result and text inputs for the script to return. The result
// counts as a parameter, so a procedure prepared from it has one more parameter than there are
// names in args.
TSQLProcInfo FakeFunction(const QString &name, const QStringList &args)
{
    TSQLProcInfo proc;
    proc.Name = name;
    proc.HasResult = true;
    proc.ResultType = ftWideString;
    for (const QString &arg : args)
        proc.Args.push_back({arg, ftWideString, ptInput, QStringLiteral("varchar")});
    return proc;
}

} // namespace

TEST_F(KvxConnectionTest, ProcNameIsQualifiedForTheConnection)
{
    struct Case
    {
        const char *Name;
        bool PostgreSQL;
        bool ForceSkema;
        QString Value;
        QString Expected;
    };
    // Names are trimmed and put in capitals. The connection's schema goes in front unless the name
    // already has a schema or ForceSkema is on, and on PostgreSQL the point after the package
    // becomes an underscore: "pkg_a.p" gives S.PKG_A_P there and S.PKG_A.P on Oracle.
    const Case cases[] = {
        {"package on PostgreSQL", true, false, "pkg_a.p", "S.PKG_A_P"},
        {"forced schema on PostgreSQL", true, true, "pkg_a.p", "PKG_A_P"},
        {"package on Oracle", false, false, " pkg_a.p ", "S.PKG_A.P"},
        {"admin schema keeps no company schema", false, false, "vurevero.pkg_x.p",
         "VUREVERO.PKG_X.P"},
        {"already qualified", true, false, "s.pkg_a.p", "S.PKG_A_P"},
    };
    auto connection = FakeConnection(QStringLiteral("s"));
    connection->SkipGetDateSkema = true;
    // The expected names have to be known to the script beforehand, because naming a procedure
    // prepares it at once and looks for its description.
    for (const Case &c : cases)
        Script->Procedures.push_back(FakeFunction(c.Expected, {}));
    for (const Case &c : cases) {
        KvxDBRoutines::g_IsPostgreSQL = c.PostgreSQL;
        TKvxDBStoredProc proc(nullptr);
        // ForceSkema and the connection are set before the name, since SetProcName uses both while
        // it qualifies and prepares.
        proc.ForceSkema = c.ForceSkema;
        proc.SetSqlConnection(connection.get());
        proc.SetProcName(c.Value);
        EXPECT_EQ(proc.ProcName(), c.Expected) << c.Name;
        EXPECT_EQ(proc.StoredProcName(), c.Expected) << c.Name;
        EXPECT_TRUE(proc.Prepared()) << c.Name << ": prepared as soon as it is named";
        EXPECT_EQ(proc.Params().Count(), 1) << c.Name;
    }
}

TEST_F(KvxConnectionTest, ConnectionAfterTheNameQualifiesOnlyProcName)
{
    auto connection = FakeConnection(QStringLiteral("s"));
    TKvxDBStoredProc proc(nullptr);
    // With no connection there is no schema to add and nothing to prepare, so the name is kept as
    // written. The connection set later changes what ProcName returns but not the stored name.
    proc.SetProcName(QStringLiteral("pkg_a.p"));
    EXPECT_EQ(proc.ProcName(), QStringLiteral("pkg_a.p"));
    proc.SetSqlConnection(connection.get());
    EXPECT_EQ(proc.ProcName(), QStringLiteral("S.PKG_A.P"));
    EXPECT_EQ(proc.StoredProcName(), QStringLiteral("pkg_a.p"));
    EXPECT_EQ(proc.Connection(), connection.get());
    EXPECT_TRUE(Script->Calls.empty()) << "nothing reaches the server before a call";

    // A name that carries the admin schema is put in capitals but does not get the company schema
    // as well.
    TKvxDBStoredProc admin(nullptr);
    admin.SetProcName(QStringLiteral("vurevero.f"));
    admin.SetSqlConnection(connection.get());
    EXPECT_EQ(admin.ProcName(), QStringLiteral("VUREVERO.F"));
}

TEST_F(KvxConnectionTest, ProcedureRunsByPositionWithItsTrace)
{
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    Script->Procedures.push_back(FakeFunction(QStringLiteral("S.PKG_DECODE.DODECODE"),
                                              {QStringLiteral("A"), QStringLiteral("B")}));
    TKvxDBStoredProc proc(nullptr);
    proc.SetSqlConnection(connection.get());
    proc.SetProcName(QStringLiteral("pkg_decode.dodecode"));
    ASSERT_EQ(proc.Params().Count(), 3);
    // Index 0 is the result, so the inputs A and B are at 1 and 2. A shift by one would put "x"
    // into the result.
    proc.Params()[1].SetAsString(QStringLiteral("x"));
    proc.Params()[2].SetAsString(QStringLiteral("y"));
    TFakeSqlAnswer answer;
    // The output is given under the name RESULT and has to arrive in parameter 0.
    answer.Outputs[QStringLiteral("RESULT")] = QStringLiteral("decoded");
    Script->Answer(answer);
    // Naming the procedure has already made calls of its own; clearing them leaves the traffic of
    // ExecProc.
    Script->Calls.clear();
    proc.ExecProc();
    EXPECT_EQ(proc.Params()[0].AsString(), QStringLiteral("decoded"));
    const auto executed =
        std::find_if(Script->Calls.begin(), Script->Calls.end(),
                     [](const TFakeSqlCall &call) { return call.Kind == TFakeSqlCall::Execute; });
    // This stops the test before the iterator is used when nothing was executed.
    ASSERT_NE(executed, Script->Calls.end());
    ASSERT_EQ(executed->Params.size(), 3u);
    EXPECT_EQ(executed->Params[1].Value.toString(), QStringLiteral("x"));
    EXPECT_EQ(executed->Params[2].Value.toString(), QStringLiteral("y"));
    EXPECT_EQ(TimedCalls(QStringLiteral("TKvxDBStoredProc.Execproc")), 1);
}

TEST_F(KvxConnectionTest, QueryFillsTheOwnerBeforeOpenAndExecute)
{
    struct Case
    {
        bool PostgreSQL;
        bool ConectatLaOracle;
        QString Sql;
        QString Sent;
    };
    // The marker becomes the connection's schema on Oracle. On PostgreSQL it is removed together
    // with its point, unless ConectatLaOracle asks for the schema there too. The last case checks
    // that ExecSQL fills it just as Open does.
    const Case cases[] = {
        {false, false, "SELECT a FROM <OWNER>.t", "SELECT a FROM S.t"},
        {true, false, "SELECT a FROM <owner>.t JOIN <Owner>.u ON 1=1",
         "SELECT a FROM t JOIN u ON 1=1"},
        {true, true, "SELECT a FROM <owner>.t", "SELECT a FROM S.t"},
        {false, false, "DELETE FROM <owner>.t", "DELETE FROM S.t"},
    };
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    for (const Case &c : cases) {
        KvxDBRoutines::g_IsPostgreSQL = c.PostgreSQL;
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(connection.get());
        query.SetConectatLaOracle(c.ConectatLaOracle);
        query.SQL()->SetText(c.Sql);
        TFakeSqlAnswer answer;
        answer.Columns = {{QStringLiteral("A"), ftInteger}};
        answer.Rows = {{1}, {2}};
        Script->Answer(answer);
        // Preparations from the previous case are cleared, so the list compared below has to hold
        // exactly one statement.
        Script->Calls.clear();
        if (c.Sql.startsWith(QStringLiteral("DELETE")))
            query.ExecSQL();
        else
            query.Open();
        EXPECT_EQ(Script->Texts(TFakeSqlCall::Execute), QStringList{c.Sent}) << c.Sql.toStdString();
    }
}

TEST_F(KvxConnectionTest, QueryCloneLivesUntilTheClose)
{
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    TKvxDBSQLTable query(nullptr);
    query.SetConnection(connection.get());
    query.SQL()->SetText(QStringLiteral("SELECT a FROM t"));
    TFakeSqlAnswer answer;
    answer.Columns = {{QStringLiteral("A"), ftInteger}};
    answer.Rows = {{1}, {2}, {3}};
    Script->Answer(answer);
    query.Open();
    // The query makes one clone, returns the same one on a second call and keeps ownership of it.
    // The clone shows the same rows but has its own cursor, so going to its last row leaves the
    // query on row 1.
    TMemTable *const clone = query.Clone();
    EXPECT_EQ(query.Clone(), clone);
    clone->Last();
    EXPECT_EQ(clone->Fields()[0]->AsInteger(), 3);
    EXPECT_EQ(query.RecNo(), 1) << "the clone walks on its own";
    EXPECT_EQ(GetPropAsString(&query, QStringLiteral("SQL")).trimmed(),
              QStringLiteral("SELECT a FROM t"))
        << "the console lists the query's text by name";
    // QPointer turns null when its object is destroyed, so it can still be asked after Close; the
    // raw clone pointer must not be used from then on.
    const QPointer<TMemTable> watched = clone;
    query.Close();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(KvxConnectionTest, BackgroundServiceOnTheMainConnectionIsReported)
{
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    Script->Procedures.push_back(FakeFunction(QStringLiteral("S.P"), {}));
    KvxMent32Global::g_CurrentConnection = connection.get();
    // The warning depends on this flag together with the connection being the current one, so both
    // are set before the first call.
    KvxSQLConnection::g_InRuviDudadu = true;
    const QString warning = QStringLiteral("Atentie, apel din RuviDudadu pe conexiunea principala");
    // The skip flag silences the query's warning but not the procedure's: the first round expects
    // two messages and the second one. The procedure's message shows the name as it was given,
    // "p", not "S.P".
    for (const bool skip : {false, true}) {
        KvxDBSQLTable::g_SkipRuviDudaduWarning = skip;
        Console.clear();
        TKvxDBStoredProc proc(nullptr);
        proc.SetSqlConnection(connection.get());
        proc.SetProcName(QStringLiteral("p"));
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(connection.get());
        query.SQL()->SetText(QStringLiteral("SELECT a FROM t"));
        TFakeSqlAnswer answer;
        answer.Columns = {{QStringLiteral("A"), ftInteger}};
        Script->Answer(answer);
        query.Open();
        QStringList expected = {warning + QStringLiteral(" : SetProcName p")};
        if (!skip)
            expected << warning;
        EXPECT_EQ(Console.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
    // The skip flag is global and ended the loop as true; left so, it would silence the warning in
    // later tests.
    KvxDBSQLTable::g_SkipRuviDudaduWarning = false;
}

// --- On the server --------------------------------------------------------------------------

namespace {

// A company-schema session; the test database has the worker's two functions: one waits and
// answers a value, one raises.
class KvxDBSQLTablePgTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        Connection->Open();
    }

    void TearDown() override
    {
        // The handler set by the worker test captures locals of that test, so it must not outlive
        // it, even when the test stops early.
        Application->OnException = nullptr;
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    // A procedure on the company session, named as a package procedure.
    std::unique_ptr<TKvxDBStoredProc> Procedure(const QString &name)
    {
        // The connection comes before the name, so the procedure returned is already prepared and
        // its parameters can be set straight away.
        auto proc = std::make_unique<TKvxDBStoredProc>(nullptr);
        proc->SetSqlConnection(Connection.get());
        proc->SetProcName(name);
        return proc;
    }

    // Procedures and queries hold a bare pointer to this session, so they must be gone before
    // TearDown releases it.
    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxDBSQLTablePgTest, OwnerPlaceholderPerDialectSwitch)
{
    struct Case
    {
        bool ConectatLaOracle;
        QString Expected;
    };
    const Case cases[] = {
        {false, "SELECT count(*) AS n FROM kx_log"},
        {true, "SELECT count(*) AS n FROM FIRMA1.kx_log"},
    };
    for (const Case &c : cases) {
        // Passing the application reads back as no owner, so this local object is destroyed by its
        // scope alone. A new query is made for each case because opening writes the filled text
        // back into SQL(), where no marker is left to fill again.
        TKvxDBSQLTable query(Application);
        EXPECT_EQ(query.Owner(), nullptr) << "the application as owner counts as none";
        EXPECT_TRUE(query.KeepOracleSyntax());
        query.SetConnection(Connection.get());
        query.SetConectatLaOracle(c.ConectatLaOracle);
        query.SQL()->SetText(QStringLiteral("SELECT count(*) AS n FROM <Owner>.kx_log"));
        query.Open();
        EXPECT_EQ(query.SQL()->Text().trimmed(), c.Expected);
        EXPECT_EQ(query.FieldByName(QStringLiteral("n"))->AsInteger(), 0);
    }
}

TEST_F(KvxDBSQLTablePgTest, TransactionalOpenCommitsAndAFailedOneRollsBack)
{
    TKvxDBSQLTable query(nullptr);
    query.SetConnection(Connection.get());
    query.SetTranzactional(true);
    query.SQL()->SetText(QStringLiteral("SELECT 1 AS a"));
    query.Open();
    // The open started its own transaction and ended it once the rows were read; nothing is left
    // for the caller to commit.
    EXPECT_FALSE(Connection->InTransaction());
    query.Close();

    query.SQL()->SetText(QStringLiteral("SELECT * FROM <owner>.no_such_table"));
    // PostgreSQL refuses further statements in a transaction that has failed until it is rolled
    // back. The SELECT 2 below would therefore fail if the error path left the transaction open.
    EXPECT_THROW(query.Open(), EDBEngineError);
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT 2")).toInt(), 2)
        << "the session is usable after the failed open";
}

TEST_F(KvxDBSQLTablePgTest, ProcedureOnTheServerTracesItsCall)
{
    auto proc = Procedure(QStringLiteral("kx_wait_value"));
    EXPECT_EQ(proc->ProcName(), QStringLiteral("FIRMA1.KX_WAIT_VALUE"));
    // The result and the two arguments, seconds to wait and value to return. Zero seconds makes
    // the call answer at once.
    ASSERT_EQ(proc->Params().Count(), 3);
    proc->Params()[1].SetAsInteger(0);
    proc->Params()[2].SetAsInteger(42);
    proc->ExecProc();
    EXPECT_EQ(proc->Params()[0].AsInteger(), 42);

    // Tracing is switched on after ExecProc, so the console holds just the call made by Open. The
    // trace gives the qualified name and then each parameter with its value, the result included.
    TraceSqlOnConsole();
    Console.clear();
    proc->Open();
    EXPECT_EQ(Console.join(u'|').toStdString(),
              "FIRMA1.KX_WAIT_VALUE(RESULT = 42; p_seconds = 0; p_value = 42; )");
    EXPECT_EQ(TimedCalls(QStringLiteral("TKvxDBStoredProc.Open")), 1);
}

TEST_F(KvxDBSQLTablePgTest, WorkerKeepsTheWindowAnswering)
{
    auto proc = Procedure(QStringLiteral("kx_wait_value"));
    proc->SetRunOnThread(true);
    // Waiting 0.3 seconds leaves room for about fifteen ticks of 20 milliseconds, well above the
    // two that are required below.
    proc->Params()[1].SetAsFloat(0.3);
    proc->Params()[2].SetAsInteger(7);

    // A timer uses the procedure's connection while the worker holds it: the busy guard
    // refuses with its own error, which reaches the application's handler. Each tick is
    // refused ('R') or, once the worker has let the connection go, served ('S'); on a loaded
    // machine several ticks can come between the worker's end and the call's return.
    std::string outcomes;
    // The codes are collected here and checked after the call, once the worker has finished.
    std::vector<TSQLErrorCode> refused;
    Application->OnException = [&](QObject *, const Exception &e) {
        const auto *sqlError = dynamic_cast<const ESQLError *>(&e);
        refused.push_back(sqlError ? sqlError->Code() : TSQLErrorCode{});
        outcomes += 'R';
    };
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(20);
    timer.OnTimer = [&](QObject *) {
        // The tick is counted before Open can throw. Each tick then adds one letter, 'R' from the
        // exception handler or 'S' after a successful open, so the two counts must agree.
        ++ticks;
        TSQLQuery query(nullptr);
        query.SetConnection(Connection.get());
        query.SQL()->SetText(QStringLiteral("SELECT 1"));
        query.Open();
        outcomes += 'S';
    };
    proc->ExecProc();
    // The timer is stopped before the results are examined, so no late tick can change them.
    timer.SetEnabled(false);
    EXPECT_GT(ticks, 1) << "messages were pumped while the worker ran";
    EXPECT_EQ(outcomes.size(), static_cast<size_t>(ticks));
    // At least one refusal is required, and no refusal may follow a served tick: "RRRS" passes,
    // while "RSR" or "SS" fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^R+S*$"))
                    .match(QString::fromStdString(outcomes))
                    .hasMatch())
        << "refused while the worker ran, served only after: " << outcomes;
    for (const TSQLErrorCode code : refused)
        EXPECT_EQ(code, TSQLErrorCode::Busy);
    // The result set on the worker thread must be in the caller's parameters by the time ExecProc
    // returns.
    EXPECT_EQ(proc->Params()[0].AsInteger(), 7);
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT 3")).toInt(), 3)
        << "the guard is released with the worker";
}

TEST_F(KvxDBSQLTablePgTest, WorkerFailureIsAPlainErrorWithTheServerText)
{
    auto proc = Procedure(QStringLiteral("kx_fail"));
    proc->SetRunOnThread(true);
    proc->Params()[1].SetAsString(QStringLiteral("Refuzat: motiv"));
    // A try block is used because both the type and the message have to be examined, which a plain
    // check for a throw cannot do.
    try {
        proc->ExecProc();
        FAIL() << "the failure is raised";
    } catch (const Exception &e) {
        // The error reaches the caller with the server's text but not as a database error, so code
        // that catches EDatabaseError will not catch a failure from the worker.
        EXPECT_EQ(dynamic_cast<const EDatabaseError *>(&e), nullptr) << "a plain error";
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Refuzat: motiv")))
            << e.Message().toStdString();
    }
    // A failed worker must let go of the connection as well; with the guard still held, this query
    // would be refused as busy.
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT 4")).toInt(), 4);
}
