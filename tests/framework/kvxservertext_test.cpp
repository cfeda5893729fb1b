// Display texts from the server's decode package: asked once per table, key and columns, again
// after the record's texts were dropped, and never cached when the call failed; a failed call
// inside a transaction leaves the transaction usable.

#include "KvxConnectionFixture.h"

using namespace KvxDBCtrl32Global;

namespace {

// Works on one company connection made current for the whole program, because GetTextFromServer
// takes no connection argument. The current connection and the text cache are both shared, so each
// test starts from an emptied cache.
class KvxServerTextTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        // Texts left by an earlier test would answer a read without a server call and upset the
        // counts.
        ClearServerTextCache();
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Connection.get();
    }
    void TearDown() override
    {
        ClearServerTextCache();
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    // Reads the call log through the Admin connection; each text really fetched is expected to
    // raise the count by one, a cached one leaves it as it is.
    int ServerCalls()
    {
        return Scalar(*Admin, QStringLiteral("select count(*) from firma1.decode_calls")).toInt();
    }

    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxServerTextTest, AsksOnceAndAgainAfterTheRecordWasForgotten)
{
    // Cut to 32 bits this key would become 5000000000 - 4294967296 = 705032704; the last cache
    // check below looks under that number and must find nothing.
    const qint64 bigKey = 5000000000; // above 2^32
    // The names are in lower case here, while the cache is asked with ARTICOLE and cleared with
    // Articole, so letter case must not matter in a cache key.
    const auto read = [&] {
        return GetTextFromServer(QStringLiteral("articole"), QStringLiteral("codarticol"),
                                 QStringLiteral("denumire;um"), bigKey, QStringLiteral(";"), true);
    };
    EXPECT_EQ(read(), QStringLiteral("Cablu;m"));
    EXPECT_EQ(read(), QStringLiteral("Cablu;m"));
    EXPECT_EQ(ServerCalls(), 1);
    EXPECT_EQ(CachedServerTexts(QStringLiteral("ARTICOLE"), bigKey), 1);
    EXPECT_EQ(CachedServerTexts(QStringLiteral("ARTICOLE"), bigKey % (qint64(1) << 32)), 0);

    ForgetServerText(QStringLiteral("Articole"), bigKey);
    EXPECT_EQ(read(), QStringLiteral("Cablu;m"));
    EXPECT_EQ(ServerCalls(), 2);

    // Another separator is another column list's text.
    EXPECT_EQ(GetTextFromServer(QStringLiteral("ARTICOLE"), QStringLiteral("CODARTICOL"),
                                QStringLiteral("DENUMIRE;UM"), bigKey, QStringLiteral("#"), false),
              QStringLiteral("Cablu;m")); // the cached text of that list
    EXPECT_EQ(ServerCalls(), 2);
    EXPECT_EQ(GetTextFromServer(QStringLiteral("ARTICOLE"), QStringLiteral("CODARTICOL"),
                                QStringLiteral("UM;DENUMIRE"), bigKey, QStringLiteral("#"), false),
              QStringLiteral("m\rCablu"));
    EXPECT_EQ(ServerCalls(), 3);
}

TEST_F(KvxServerTextTest, FailureGivesEmptyTextAndIsNotCached)
{
    const auto read = [&] {
        return GetTextFromServer(QStringLiteral("ARTICOLE"), QStringLiteral("CODARTICOL"),
                                 QStringLiteral("NO_SUCH_COLUMN"), 1, QStringLiteral(";"), false);
    };
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(CachedServerTexts(QStringLiteral("ARTICOLE"), 1), 0);
    EXPECT_EQ(read(), QString());
    // Two reads, two timed calls: the empty text of the first failure was not served from the
    // cache.
    EXPECT_EQ(TimedCalls(QStringLiteral("GetTextFromServer")), 2);

    // Inside the caller's transaction the swallowed failure leaves that transaction usable.
    Connection->ExecSQL(QStringLiteral("CREATE TEMP TABLE kx_kept (i integer)"));
    Connection->StartTransaction();
    Connection->ExecSQL(QStringLiteral("INSERT INTO kx_kept VALUES (1)"));
    EXPECT_EQ(read(), QString());
    EXPECT_EQ(Connection->TransactionDepth(), 1);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint, so this insert passes only if the failure was undone on its
    // own. Both rows then commit: 1 + 2 = 3.
    Connection->ExecSQL(QStringLiteral("INSERT INTO kx_kept VALUES (2)"));
    Connection->Commit();
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT sum(i) FROM kx_kept")).toInt(), 3);

    // With no current connection there is nobody to ask, and the result is an empty text instead
    // of an error.
    KvxMent32Global::g_CurrentConnection = nullptr;
    EXPECT_EQ(GetTextFromServer(QStringLiteral("ARTICOLE"), QStringLiteral("CODARTICOL"),
                                QStringLiteral("DENUMIRE"), 1, QStringLiteral(";"), false),
              QString());
}

TEST_F(KvxServerTextTest, VersionNumbersLoseTrailingZerosAfterTheirPoint)
{
    // The keys select the versions to show: decimals that count stay, as in 12,34, while 100 must
    // keep its zeros because they stand before the point.
    const struct
    {
        qint64 Key;
        const char *Shown;
    } cases[] = {{1, "12,34"}, {2, "12"}, {3, "100"}};
    for (const auto &c : cases)
        EXPECT_EQ(GetTextFromServer(QStringLiteral("ARTICOLE"), QStringLiteral("CODARTICOL"),
                                    QStringLiteral("versiune"), c.Key, QStringLiteral(";"), true),
                  QLatin1String(c.Shown))
            << c.Key;
}
