/*
 * Tests how a connection pool hands out, reuses, marks and releases connections, using a live
 * PostgreSQL session. The fixture opens one main connection, and a test makes it the global
 * current connection before asking the pool for more, since the pool refuses to work without one.
 * Asking with true gives a multi-document connection that takes over as the current one, while
 * asking with false leaves the current one alone. Pooled connections have to go before the main
 * connection and the base fixture are torn down.
 */
#include "KvxConnectionFixture.h"

namespace {

// The pool of the test, made and freed around it like the module does.
class KvxPoolTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the main connection would still be opened.
        if (IsSkipped())
            return;
        Main = NewConnection(QStringLiteral("FIRMA1"));
        Main->SetName(QStringLiteral("Main"));
        Main->Open();
    }
    void TearDown() override
    {
        // Pool is a member and would otherwise outlive TearDown, with its connections still open
        // after Main is gone.
        Pool.Emptylist();
        Main.reset();
        KvxPgConnectionTest::TearDown();
    }

    TConnectionList Pool;
    std::unique_ptr<TKvxSQLConnection> Main;
};

} // namespace

TEST_F(KvxPoolTest, WithoutACurrentConnectionNothingIsAdded)
{
    EXPECT_THROW(Pool.GetaFreeConnection(true), EDatabaseError);
    EXPECT_TRUE(Pool.IsEmpty());
}

TEST_F(KvxPoolTest, MultiDocumentConnectionsAreNumberedAndBecomeCurrent)
{
    KvxMent32Global::g_CurrentConnection = Main.get();
    QStringList events;
    Pool.OnNewConnectioAdded = [&](TConnectionInstance *sender) {
        events << QStringLiteral("new ") + sender->Name();
    };
    Pool.OnGetAFreeConnection = [&](TConnectionInstance *sender) {
        events << QStringLiteral("reused ") + sender->Name();
    };

    TConnectionInstance *first = Pool.GetaFreeConnection(true);
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, first);
    TConnectionInstance *second = Pool.GetaFreeConnection(true);
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, second);

    int index = 0;
    for (TConnectionInstance *connection : {first, second}) {
        ++index;
        EXPECT_EQ(connection->Name(), QStringLiteral("KvxConn_%1").arg(index));
        // The pool index counts from 0 and the nest index from 1, so KvxConn_1 has 0 and 1, and
        // KvxConn_2 has 1 and 2.
        EXPECT_EQ(connection->KX_ConnectionIndex, index - 1);
        EXPECT_EQ(connection->KX_DocNestIndex, index);
        EXPECT_TRUE(connection->Busy && connection->MultiDocument);
        EXPECT_TRUE(connection->FirmaChanged && connection->LunaChanged &&
                    connection->SubunitChanged && connection->UserChanged);
        EXPECT_FALSE(connection->TxOptions().AutoCommit);
        EXPECT_TRUE(connection->Connected());
        EXPECT_EQ(connection->VS.g_DenFirmaPresc, QStringLiteral("FIRMA1"));
        EXPECT_EQ(Scalar(*connection, "SHOW search_path").toString().toLower(),
                  QStringLiteral("public, firma1, vurevero"));
    }
    EXPECT_EQ(events, QStringList({"new KvxConn_1", "new KvxConn_2"}));

    // A connection the host marked free is handed out again as it is.
    first->Busy = false;
    EXPECT_EQ(Pool.GetaFreeConnection(true), first);
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, first);
    EXPECT_EQ(events.last(), QStringLiteral("reused KvxConn_1"));
    EXPECT_EQ(Pool.Count(), 2);

    // Releasing the current connection leaves no dangling current one.
    Pool.ReleaseConection(first);
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, nullptr);
    EXPECT_EQ(Pool.Count(), 1);
}

TEST_F(KvxPoolTest, SingleDocumentConnectionKeepsAutoCommit)
{
    KvxMent32Global::g_CurrentConnection = Main.get();
    TConnectionInstance *single = Pool.GetaFreeConnection(false);
    // A single-document request must not displace the current connection.
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, Main.get());
    EXPECT_TRUE(single->TxOptions().AutoCommit);
    EXPECT_FALSE(single->MultiDocument);
    single->ExecuteDirect(QStringLiteral("INSERT INTO kx_log VALUES ('single')"));
    // Admin is a separate session, so it can count the row only if the insert was committed
    // without an explicit commit.
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'single'").toInt(), 1)
        << "committed by itself, seen from another session";
}

TEST_F(KvxPoolTest, ReleaseEmptyAndMarks)
{
    KvxMent32Global::g_CurrentConnection = Main.get();
    TConnectionInstance *pooled = Pool.GetaFreeConnection(false);
    // New connections start with the marks set, so they are cleared first to show which ones each
    // reset raises.
    pooled->FirmaChanged = pooled->LunaChanged = pooled->SubunitChanged = pooled->UserChanged =
        false;
    Pool.ResetFirmaChanged();
    EXPECT_TRUE(pooled->FirmaChanged);
    EXPECT_FALSE(pooled->LunaChanged || pooled->SubunitChanged || pooled->UserChanged);
    Pool.ResetAllChanged();
    EXPECT_TRUE(pooled->LunaChanged && pooled->SubunitChanged && pooled->UserChanged);

    TConnectionInstance stranger(nullptr);
    // A connection the pool does not hold is ignored; this one lives on the stack, so the pool
    // must not free it either.
    Pool.ReleaseConection(&stranger);
    EXPECT_EQ(Pool.Count(), 1);
    Pool.Emptylist();
    EXPECT_TRUE(Pool.IsEmpty());
    Pool.Emptylist();
    EXPECT_TRUE(Pool.IsEmpty());
}
