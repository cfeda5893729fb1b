// A unit of work that ends badly on the real server: the caller hears of it, the user's changes
// stay in the change log, and the server keeps nothing of the unit. Each case runs the unit up
// to the step that ends badly, then the caller's next try.

#include "KvxDBTableFixture.h"

#include <functional>
#include <ostream>

namespace {

class UnitOfWorkTest;

struct TBadEnd
{
    const char *Name;
    // Runs the unit of work up to the step that ends badly, which it returns.
    std::function<std::function<void()>(UnitOfWorkTest &)> Fail;
    QString Error; // what that step raised: the layer's code name, a SQLSTATE or a message start
    // The caller's next try and what it raised (empty: nothing).
    std::function<void(UnitOfWorkTest &)> Retry;
    QString RetryError;
    int RowsAfterRetry; // rows the server holds with the user's value after the retry
};

// Named by its case: the test framework would otherwise print the bytes, padding included.
void PrintTo(const TBadEnd &bad, std::ostream *os)
{
    *os << bad.Name;
}

QString CodeName(TSQLErrorCode code)
{
    switch (code) {
    case TSQLErrorCode::ConnectionLost:
        return QStringLiteral("ConnectionLost");
    case TSQLErrorCode::RolledBack:
        return QStringLiteral("RolledBack");
    case TSQLErrorCode::NoTransaction:
        return QStringLiteral("NoTransaction");
    default:
        return QStringLiteral("code %1").arg(int(code));
    }
}

// What a step raised, as the table names it; empty when it raised nothing.
QString ErrorOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const ESQLError &error) {
        return CodeName(error.Code());
    } catch (const EDBEngineError &error) {
        return error.SQLState();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QString();
}

// Whether a step raised what the table expects: nothing for an empty text, else the error
// the text begins.
bool Raised(const QString &error, const QString &expected)
{
    return expected.isEmpty() ? error.isEmpty() : error.startsWith(expected);
}

class UnitOfWorkTest : public KvxDBTablePgTest, public testing::WithParamInterface<TBadEnd>
{
public:
    // The cases of the table drive the fixture's connection and helpers.
    using KvxDBTablePgTest::Connection;
    using KvxDBTablePgTest::Exec;
    using KvxPgConnectionTest::NewConnection;

    void TearDown() override
    {
        Query.reset();
        AutoStartSession.reset();
        KvxDBTablePgTest::TearDown();
    }

    // Three lines of document 5 in the company's own table, read by a query of the session
    // and given the price 9 in its change log.
    void EditSavedLines(TSQLConnection *session = nullptr)
    {
        AddDocument(5, QStringLiteral("F5"), 3);
        Query = std::make_unique<TSQLQuery>(nullptr);
        Query->SetConnection(session ? session : Connection);
        Query->SQL()->SetText(QStringLiteral("SELECT * FROM factlin WHERE codfact = 5"));
        Query->Open();
        EditAll(*Query, 3);
        Data = Query.get();
        UserRows = [this] {
            return ServerValue(QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE pret = 9"))
                .toInt();
        };
    }

    // Five lines of document 6 read into the session's work table through the package, with
    // the batched apply (else the platform's), and given the price 9 in the change log.
    void EditWorkTableLines(bool batched = true)
    {
        AddDocument(6, QStringLiteral("F6"), 5);
        Lines = DocTable(QStringLiteral("TMP_FACTLIN"), 6);
        if (batched)
            Lines->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
        Lines->Open();
        EditAll(*Lines, 5);
        Data = Lines;
        // The work table of whatever session the connection has now.
        UserRows = [this] {
            return SessionValue(QStringLiteral("SELECT count(*) FROM tmp_factlin WHERE pret = 9"))
                .toInt();
        };
    }

    // Two lines with the same number pass each statement and fail at the commit.
    void DuplicateLineNumber(int number)
    {
        Connection->ExecDirect(
            QStringLiteral("ALTER TABLE tmp_factlin ADD CONSTRAINT kx_one_nrcrt UNIQUE (nrcrt) "
                           "DEFERRABLE INITIALLY DEFERRED"));
        SetFirstLineNumber(number);
    }

    void SetFirstLineNumber(int number)
    {
        Lines->First();
        Lines->Edit();
        Lines->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(number);
        Lines->Post();
    }

    // The caller saves the lines in a transaction of its own, as a document's tables are saved.
    void ApplyInCallersTransaction()
    {
        Connection->StartTransaction();
        Lines->ApplyCachedChanges();
        EXPECT_TRUE(Connection->InTransaction());
        EXPECT_EQ(Lines->ChangeCount(), 5) << "the rows wait for the caller's commit";
        EXPECT_EQ(Lines->AppliedCount(), 5);
        // A second save inside the same transaction sends nothing twice.
        Lines->ApplyCachedChanges();
    }

    static void EditAll(TDataSet &data, int rows)
    {
        data.First();
        for (int row = 0; row < rows; ++row) {
            data.Edit();
            data.FieldByName(QStringLiteral("PRET"))->SetAsFloat(9);
            data.Post();
            data.Next();
        }
    }

    // Ends the session's backend from the admin connection and waits until it is gone.
    void EndBackend()
    {
        const qint64 pid = SessionValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        ServerValue(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid));
    }

    std::unique_ptr<TSQLQuery> Query;
    std::unique_ptr<TSQLConnection> AutoStartSession;
    TTestDocTable *Lines = nullptr;
    TMemTable *Data = nullptr;
    std::function<int()> UserRows;
};

// A save of the lines inside the caller's transaction, on the batched or the platform's road,
// whose commit the server refuses: a deferred duplicate, or a failed statement after the save.
TBadEnd NestedApply(const char *name, bool batched, bool failedStatement)
{
    TBadEnd bad;
    bad.Name = name;
    bad.Fail = [batched, failedStatement](UnitOfWorkTest &t) -> std::function<void()> {
        t.EditWorkTableLines(batched);
        if (!failedStatement)
            t.DuplicateLineNumber(2);
        t.ApplyInCallersTransaction();
        if (failedStatement) {
            EXPECT_ANY_THROW(t.Connection->ExecSQL(QStringLiteral("SELECT 1/0")));
        }
        return [&t] { t.Connection->Commit(); };
    };
    bad.Error = failedStatement ? QStringLiteral("RolledBack") : QStringLiteral("23505");
    // The caller (the user corrects the number first) saves again in a new transaction.
    bad.Retry = [failedStatement](UnitOfWorkTest &t) {
        if (!failedStatement)
            t.SetFirstLineNumber(1);
        t.ApplyInCallersTransaction();
        t.Connection->Commit();
    };
    bad.RowsAfterRetry = 5;
    return bad;
}

const TBadEnd BadEnds[] = {
    NestedApply("BatchedApplyInTheCallersTransactionThenADeferredDuplicateAtCommit", true, false),
    NestedApply("BatchedApplyInTheCallersTransactionThenAFailedStatement", true, true),
    NestedApply("PlatformApplyInTheCallersTransactionThenADeferredDuplicateAtCommit", false, false),
    NestedApply("PlatformApplyInTheCallersTransactionThenAFailedStatement", false, true),

    {"FailedStatementThenCommit",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.EditSavedLines();
         t.Connection->StartTransaction();
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         EXPECT_ANY_THROW(t.Connection->ExecSQL(QStringLiteral("SELECT 1/0")));
         return [&t] { t.Connection->Commit(); };
     },
     QStringLiteral("RolledBack"), [](UnitOfWorkTest &t) { EXPECT_EQ(t.Query->ApplyUpdates(), 0); },
     QString(), 3},

    {"BackendEndedThenCommit",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.EditSavedLines();
         t.Connection->StartTransaction();
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         t.EndBackend();
         return [&t] { t.Connection->Commit(); };
     },
     QStringLiteral("ConnectionLost"),
     // Outside a transaction the next use connects anew.
     [](UnitOfWorkTest &t) { EXPECT_EQ(t.Query->ApplyUpdates(), 0); }, QString(), 3},

    {"BackendEndedThenRollbackThenANewTransaction",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.EditSavedLines();
         t.Connection->StartTransaction();
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         t.EndBackend();
         // Until the caller ends the lost transaction, nothing runs on a new session.
         EXPECT_EQ(ErrorOf([&t] { t.Connection->ExecSQL(QStringLiteral("SELECT 1")); }),
                   QStringLiteral("ConnectionLost"));
         EXPECT_EQ(ErrorOf([&t] { t.Connection->StartTransaction(); }),
                   QStringLiteral("ConnectionLost"));
         return [&t] { t.Connection->Rollback(); };
     },
     QString(),
     [](UnitOfWorkTest &t) {
         t.Connection->StartTransaction();
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         t.Connection->Commit();
     },
     QString(), 3},

    {"BackendEndedDuringABatchedApplyThenARetry",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.EditWorkTableLines();
         // The session's backend ends itself while the batch updates its work table.
         t.Exec(QStringLiteral(
             "CREATE FUNCTION public.kx_end_session() RETURNS trigger LANGUAGE plpgsql AS $$ "
             "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
         t.Connection->ExecDirect(QStringLiteral(
             "CREATE TRIGGER kx_end_session BEFORE UPDATE ON tmp_factlin FOR EACH ROW "
             "EXECUTE FUNCTION public.kx_end_session()"));
         return [&t] { t.Lines->ApplyCachedChanges(); };
     },
     QStringLiteral("NetUpdateRecord error"),
     // The new session's work table is empty: the rows read in the old one are not there, and
     // the user is told to cancel.
     [](UnitOfWorkTest &t) { t.Lines->ApplyCachedChanges(); },
     QStringLiteral("Legatura cu serverul s-a pierdut: inregistrarea din"), 0},

    {"AutoStartApplyThenRollback",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.AutoStartSession = t.NewConnection(QStringLiteral("FIRMA1"));
         t.AutoStartSession->Open();
         TSQLTxOptions &options = t.AutoStartSession->TxOptions();
         options.AutoCommit = false;
         options.AutoStart = true;
         options.AutoStop = false;
         t.EditSavedLines(t.AutoStartSession.get());
         t.AutoStartSession->Commit(); // the transaction the query's open started
         // The first row's statement starts the transaction the rows land in.
         EXPECT_FALSE(t.AutoStartSession->InTransaction());
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         EXPECT_TRUE(t.AutoStartSession->InTransaction());
         EXPECT_EQ(t.Query->AppliedCount(), 3);
         return [&t] { t.AutoStartSession->Rollback(); };
     },
     QString(),
     [](UnitOfWorkTest &t) {
         EXPECT_EQ(t.Query->ApplyUpdates(), 0);
         t.AutoStartSession->Commit();
     },
     QString(), 3},

    {"ApplyCachedChangesWithADeferredConstraintFailingAtCommit",
     [](UnitOfWorkTest &t) -> std::function<void()> {
         t.EditWorkTableLines();
         // Two lines with the same number pass each statement and fail at the commit.
         t.Connection->ExecDirect(
             QStringLiteral("ALTER TABLE tmp_factlin ADD CONSTRAINT kx_one_nrcrt UNIQUE (nrcrt) "
                            "DEFERRABLE INITIALLY DEFERRED"));
         t.Lines->First();
         t.Lines->Edit();
         t.Lines->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(2);
         t.Lines->Post();
         return [&t] { t.Lines->ApplyCachedChanges(); };
     },
     QStringLiteral("23505"),
     // The user corrects the number and applies again.
     [](UnitOfWorkTest &t) {
         t.Lines->First();
         t.Lines->Edit();
         t.Lines->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(1);
         t.Lines->Post();
         t.Lines->ApplyCachedChanges();
     },
     QString(), 5},
};

} // namespace

namespace {

class SecondApplyTest : public UnitOfWorkTest
{
};

} // namespace

// A second apply inside the caller's transaction sends what changed since the first (a new
// row changed after it went is changed, not inserted twice); a savepoint rolled back takes
// back only its own apply, and the commit leaves in the log what the server did not keep.
TEST_F(SecondApplyTest, SendsWhatChangedSinceTheFirstAndKeepsTheRowsUntilTheCommit)
{
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "platform");
        if (batched)
            EditWorkTableLines();
        else
            EditSavedLines();
        const QString table = batched ? QStringLiteral("tmp_factlin") : QStringLiteral("factlin");
        const int document = batched ? 6 : 5;
        const auto prices = [&] {
            return SessionValue(QStringLiteral("SELECT string_agg(pret::int::text, ' ' ORDER BY "
                                               "codfactlin) FROM %1 WHERE codfact = %2")
                                    .arg(table)
                                    .arg(document))
                .toString();
        };
        const auto apply = [&] {
            if (batched)
                Lines->ApplyCachedChanges();
            else
                EXPECT_EQ(Query->ApplyUpdates(), 0);
        };
        const auto setPrice = [&](qint64 key, int price) {
            ASSERT_TRUE(Data->Locate(QStringLiteral("CODFACTLIN"), key));
            Data->Edit();
            Data->FieldByName(QStringLiteral("PRET"))->SetAsFloat(price);
            Data->Post();
        };
        const qint64 first = document * 100 + 1;
        const int lines = batched ? 5 : 3;
        Data->Append();
        Data->FieldByName(QStringLiteral("CODFACTLIN"))->SetAsLargeInt(-1);
        Data->FieldByName(QStringLiteral("CODFACT"))->SetAsLargeInt(document);
        Data->FieldByName(QStringLiteral("PRET"))->SetAsFloat(9);
        Data->Post();

        Connection->StartTransaction();
        apply();
        setPrice(-1, 11);
        setPrice(first, 11);
        apply();
        Connection->StartTransaction();
        setPrice(first, 12);
        apply();
        Connection->Rollback();
        Connection->Commit();
        const QString nines = QStringLiteral(" 9").repeated(lines - 1);
        EXPECT_EQ(prices(), QStringLiteral("11 11") + nines);
        EXPECT_EQ(Data->ChangeCount(), 1) << "the price the savepoint took back stays";
        EXPECT_EQ(Data->AppliedCount(), 0);

        apply();
        EXPECT_EQ(prices(), QStringLiteral("11 12") + nines);
        EXPECT_EQ(Data->ChangeCount(), 0);
    }
}

TEST_P(UnitOfWorkTest, EndsBadlyWithTheChangesKeptAndNothingOnTheServer)
{
    const TBadEnd &bad = GetParam();
    const std::function<void()> failing = bad.Fail(*this);
    ASSERT_NE(Data, nullptr);
    const int changes = Data->ChangeCount();
    ASSERT_GT(changes, 0);

    EXPECT_PRED2(Raised, ErrorOf(failing), bad.Error);
    EXPECT_EQ(Data->ChangeCount(), changes) << "every change stays in the log";
    EXPECT_EQ(Data->AppliedCount(), 0) << "no row waits for a transaction that has ended";
    EXPECT_EQ(UserRows(), 0) << "the server kept nothing of the unit";
    for (TSQLConnection *session : {static_cast<TSQLConnection *>(Connection),
                                    static_cast<TSQLConnection *>(AutoStartSession.get())}) {
        if (session) {
            EXPECT_FALSE(session->InTransaction());
            EXPECT_EQ(session->TransactionDepth(), 0);
        }
    }

    EXPECT_PRED2(Raised, ErrorOf([&] { bad.Retry(*this); }), bad.RetryError);
    EXPECT_EQ(UserRows(), bad.RowsAfterRetry);
    EXPECT_EQ(Data->ChangeCount(), bad.RowsAfterRetry == 0 ? changes : 0);
    EXPECT_FALSE(Connection->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(BadEnds, UnitOfWorkTest, testing::ValuesIn(BadEnds),
                         [](const testing::TestParamInfo<TBadEnd> &info) {
                             return std::string(info.param.Name);
                         });
