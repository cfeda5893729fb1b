// Stored procedures and functions on the real server, and one on a worker thread.

#include "SqlTestSupport.h"

#include "platform/rtl/Threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

namespace {

// The connection and name are set before PrepareProc, which looks the procedure up by both and
// fills Params, so a test can give values as soon as it has the object. A name that isn't found
// throws out of here.
std::unique_ptr<TSQLStoredProc> NewProc(TSQLConnection *connection, const QString &name)
{
    auto proc = std::make_unique<TSQLStoredProc>(nullptr);
    proc->SetConnection(connection);
    proc->SetStoredProcName(name);
    proc->PrepareProc();
    return proc;
}

// Flattens the parameters into "name:kind" strings in list order, so that one comparison checks
// names, kinds, count and order together; f_add gives RESULT:4, a:1, b:1.
QStringList Shape(TParams &params)
{
    QStringList shape;
    for (int i = 0; i < params.Count(); ++i)
        shape << QStringLiteral("%1:%2").arg(params[i].Name()).arg(params[i].ParamType());
    return shape;
}

} // namespace

TEST_F(PgTest, ProcedureParametersComeFromTheCatalogue)
{
    struct Case
    {
        const char *Name;
        QStringList Shape; // name:kind (1 input, 2 output, 3 in-out, 4 result)
    };
    // The names differ in case and in having a schema in front. A function's result comes first in
    // the list, ahead of its arguments, while f_touch and p_rename have no RESULT entry at all.
    const Case cases[] = {
        {"f_add", {"RESULT:4", "a:1", "b:1"}},
        {"public.F_SWAP", {"x:3", "label:3"}},
        {"f_touch", {"p_id:1"}},
        {"p_rename", {"p_id:1", "p_name:1", "p_count:3", "p_old:2"}},
        {"SALES.PKG_STOCK_SP_TOTAL", {"RESULT:4", "p_customer:1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto proc = NewProc(Connection.get(), QString::fromUtf8(c.Name));
        EXPECT_EQ(Shape(proc->Params()), c.Shape);
    }
    // Built without NewProc so that PrepareProc alone runs inside LayerErrorOf: setting an unknown
    // name must not throw by itself.
    auto unknown = std::make_unique<TSQLStoredProc>(nullptr);
    unknown->SetConnection(Connection.get());
    unknown->SetStoredProcName(QStringLiteral("no_such_proc"));
    EXPECT_EQ(LayerErrorOf([&] { unknown->PrepareProc(); }), TSQLErrorCode::UnknownProc);
}

TEST_F(PgTest, ExecProcReadsTheResultAndTheOutputs)
{
    auto add = NewProc(Connection.get(), "f_add");
    add->Params().ParamByName("a").SetAsInteger(40);
    add->Params().ParamByName("b").SetAsInteger(2);
    add->ExecProc();
    // The result is parameter 0, ahead of a and b: 40 + 2 gives 42.
    EXPECT_EQ(add->Params()[0].AsInteger(), 42);

    auto swap = NewProc(Connection.get(), "f_swap");
    // Both parameters are in-out, so the call overwrites the slots that held its input: 21 comes
    // back as 42 and "mic" as "MIC".
    swap->Params()[0].SetAsInteger(21);
    swap->Params()[1].SetAsString("mic");
    swap->ExecProc();
    EXPECT_EQ(swap->Params()[0].AsInteger(), 42);
    EXPECT_EQ(swap->Params()[1].AsString(), QStringLiteral("MIC"));

    auto touch = NewProc(Connection.get(), "f_touch");
    touch->Params()[0].SetAsInteger(3);
    touch->ExecProc();
    // f_touch has only an input, so its effect is looked up in the table.
    EXPECT_EQ(Scalar("SELECT note FROM customers WHERE id = 3").toString(),
              QStringLiteral("touched"));

    // A procedure runs with CALL; its INOUT and OUT values come back.
    auto rename = NewProc(Connection.get(), "P_RENAME");
    rename->Params().ParamByName("p_id").SetAsInteger(2);
    rename->Params().ParamByName("p_name").SetAsString("Beta2");
    rename->ExecProc();
    // p_count is in-out but was given no value before the call. p_old brings back the name that
    // "Beta2" replaced.
    EXPECT_EQ(rename->Params().ParamByName("p_count").AsInteger(), 1);
    EXPECT_EQ(rename->Params().ParamByName("p_old").AsString(), QStringLiteral("Beta"));

    auto total = NewProc(Connection.get(), "SALES.PKG_STOCK_SP_TOTAL");
    total->Params().ParamByName("p_customer").SetAsInteger(1);
    total->ExecProc();
    // Taken as a TBcd and compared as text, so that no rounding through a double can hide a wrong
    // digit.
    EXPECT_EQ(total->Params()[0].Value().value<TBcd>().ToString(), QStringLiteral("19.75"));
}

TEST_F(PgTest, OpenFetchesTheRowsOfASetReturningFunction)
{
    auto proc = NewProc(Connection.get(), "f_customers");
    // Index 0 is the argument here: the function's rows are read through the dataset, not from a
    // result parameter.
    proc->Params()[0].SetAsInteger(2);
    proc->Open();
    EXPECT_EQ(proc->RecordCount(), 2);
    EXPECT_EQ(proc->FieldByName("id")->AsInteger(), 2);
    EXPECT_EQ(proc->FieldByName("name")->DataType(), ftWideString);
}

TEST_F(PgTest, AProcedureOnAWorkerHoldsTheConnectionWhileTheMainThreadPumps)
{
    auto proc = NewProc(Connection.get(), "f_sleep_then");
    // Index 0 is the result, so the argument is at index 1; the 300 is expected back in slot 0 at
    // the end.
    proc->Params()[1].SetAsInteger(300);
    // The two flags order the threads: the worker sets holding once it has the guard, and the main
    // thread sets release once its attempts are done.
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    QString workerError;
    class TWorker : public TThread
    {
    public:
        std::function<void()> Body;

    protected:
        void Execute() override { Body(); }
    } worker;
    // Body must be set before Start, as Execute calls it on the new thread and an empty
    // std::function throws.
    worker.Body = [&] {
        try {
            // The guard lives as long as the try block, so it's given up after the loop or when
            // ExecProc throws. Setting holding only after taking it means the main thread never
            // tries too early.
            const TSQLBusyLock lock(*Connection);
            holding = true;
            proc->ExecProc();
            while (!release) // keep the guard until the main thread has tried
                QThread::yieldCurrentThread();
        } catch (const Exception &error) {
            workerError = error.Message();
        }
    };
    worker.Start();
    // One deadline of ten seconds covers both waiting loops, not ten seconds for each.
    const QDeadlineTimer deadline(10000);
    while (!holding && !deadline.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(holding);

    // Any use from the main thread meanwhile is refused at once, it never waits.
    EXPECT_EQ(LayerErrorOf([&] { Connection->ExecDirect("SELECT 1"); }), TSQLErrorCode::Busy);
    // Creating the query and setting its text must work while the connection is busy; only Open is
    // refused.
    auto other = NewQuery("SELECT 1");
    EXPECT_EQ(LayerErrorOf([&] { other->Open(); }), TSQLErrorCode::Busy);
    // So is reading the connection's state, which the worker may be changing.
    EXPECT_EQ(LayerErrorOf([&] { (void)Connection->Connected(); }), TSQLErrorCode::Busy);
    EXPECT_EQ(LayerErrorOf([&] { (void)Connection->InTransaction(); }), TSQLErrorCode::Busy);
    EXPECT_EQ(LayerErrorOf([&] { (void)Connection->TransactionDepth(); }), TSQLErrorCode::Busy);
    // Set only after the last Busy check, since the worker may drop the guard at once.
    release = true;
    while (!worker.Finished() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(worker.Finished());
    // workerError and proc belong to the worker until it has finished, so they are read only after
    // that check.
    EXPECT_EQ(workerError, QString());
    EXPECT_EQ(proc->Params()[0].AsInteger(), 300);
    EXPECT_EQ(Scalar("SELECT 5").toInt(), 5); // the guard is free again
}
