// SQL texts with placeholders: the property classes, the owner prefix, the browse-form
// expansion with its temporary view, and the package names of PostgreSQL.

#include "KvxConnectionFixture.h"

#include "framework/data/KvxDBSQLProperty.h"
#include "framework/grid/KvxDBDataViewInfo.h"

#include <QMetaEnum>

using namespace KvxDBCtrl32Global;

TEST(KvxDBSQLPropertyTest, OwnerPrefixAndChangeHook)
{
    TKvxDBSQLProperty plain;
    plain.SetDBOwnerPrefix(QStringLiteral("S"));
    // A text without a marker is taken as a bare name: blanks and line end are trimmed, then the
    // prefix and a point go in front.
    plain.SetText(QStringLiteral("  ORDERS \r\n"));
    EXPECT_EQ(plain.SQLWithOwner(), QStringLiteral("S.ORDERS"));
    EXPECT_FALSE(plain.IsSQL()); // the base keeps no mark

    TKvxDBMarkedSQLProperty marked;
    EXPECT_FALSE(marked.IsSQL());
    marked.SetDBOwnerPrefix(QStringLiteral("S"));
    // Markers are found in any letter case. <OWNER> takes the prefix set above, while <admin>
    // stands for a fixed schema. No prefix is put before the statement itself, and the text is
    // kept as lines, hence the closing line end.
    marked.Add(QStringLiteral("select * from <OWNER>.T join <admin>.U on 1=1"));
    EXPECT_TRUE(marked.IsSQL());
    EXPECT_EQ(marked.SQLWithOwner(),
              QStringLiteral("select * from S.T join VUREVERO.U on 1=1\r\n"));
}

TEST(KvxDBSQLPropertyTest, PatternFillsFilterMarkersWhileFilteringIsOn)
{
    TKvxDBPatternSQLProperty pattern;
    EXPECT_NE(pattern.Patterns(), nullptr);
    EXPECT_FALSE(pattern.FilteringEnabled());
    pattern.SetDBOwnerPrefix(QStringLiteral("S"));
    pattern.SetText(QStringLiteral("select * from <owner>.T<where_filter>"));
    // An unused marker disappears without leaving a blank, so the text is the same as if it had
    // never been there.
    const QString bare = QStringLiteral("select * from S.T\r\n");
    EXPECT_EQ(pattern.SQLWithOwner(), bare);

    // The WHERE appears when two conditions hold together: filtering is on and the filter is not
    // empty. The steps below take away one at a time, and the stored filter survives switching
    // filtering off.
    pattern.SetSimpleFilter(QStringLiteral("X=1"));
    EXPECT_EQ(pattern.SQLWithOwner(), bare); // filtering still off
    pattern.SetFilteringEnabled(true);
    EXPECT_EQ(pattern.SQLWithOwner(), QStringLiteral("select * from S.T WHERE X=1\r\n"));
    pattern.SetSimpleFilter(QString());
    EXPECT_EQ(pattern.SQLWithOwner(), bare);
    pattern.SetSimpleFilter(QStringLiteral("X=1"));
    pattern.SetFilteringEnabled(false);
    EXPECT_EQ(pattern.SQLWithOwner(), bare);

    // The filter is still X=1 from above. <AND_Filter> brings its own leading blank, which makes
    // two before AND. <PK_CODE> takes the same filter as raw text, hence the odd K=X=1; for a
    // by-key text the filter must therefore be the bare key value.
    pattern.SetText(QStringLiteral("select * from T where A=1 <AND_Filter> and K=<PK_CODE>"));
    pattern.SetFilteringEnabled(true);
    EXPECT_EQ(pattern.SQLWithOwner(),
              QStringLiteral("select * from T where A=1  AND X=1 and K=X=1\r\n"));
}

TEST(KvxDBCtrl32GlobalTextTest, ApplyOwnerPrefix)
{
    // A text without a marker gets the owner and a point in front, and a point already ending the
    // owner is not doubled. With a marker, replacement happens in place and nothing is put in
    // front. An empty owner still leaves the point, as in ".T".
    const struct
    {
        const char *Owner, *Sql, *Result;
    } cases[] = {
        {"S", "T", "S.T"},
        {"S.", "T", "S.T"},
        {"", "T", ".T"},
        {"S", "<owner>.PKG_A", "S.PKG_A"}, // one point, not two
        {"S", "<Admin>.PKG_B", "VUREVERO.PKG_B"},
        {"S", "X.<owner>", "X.S"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplyOwnerPrefix(QLatin1String(c.Owner), QLatin1String(c.Sql)),
                  QLatin1String(c.Result))
            << c.Owner << " " << c.Sql;
}

TEST(KvxDBCtrl32GlobalTextTest, ExpandSQLPlaceholdersWithoutTemporaryView)
{
    // Result is the text ready to run. Base is the same text with its filter markers emptied and
    // <pk_code> left standing. The owner marker goes together with its point, so "<owner>.T"
    // becomes "T"; in the last case no point follows <owner>, the other marker is not closed, and
    // the text comes back unchanged.
    const struct
    {
        const char *Sql;
        bool HasFilter;
        const char *Filter, *Result, *Base;
    } cases[] = {
        {"select * from <OWNER>.T <AND_FILTER>", true, "X=1", "select * from T  AND X=1",
         "select * from T "},
        {"select * from <owner>.T<where_filter>", true, "", "select * from T", "select * from T"},
        {"select * from <owner>.T<where_filter>", false, "X=1", "select * from T",
         "select * from T"},
        {"select * from <admin>.T where K=<pk_code>", true, "7",
         "select * from VUREVERO.T where K=7", "select * from VUREVERO.T where K=<pk_code>"},
        // A filter is inserted as it stands, even when the user searched for a marker's text.
        {"select * from <owner>.T<where_filter> order by <pk_code>", true,
         "N LIKE '%A<PK_CODE>B<and_filter>%'",
         "select * from T WHERE N LIKE '%A<PK_CODE>B<and_filter>%' order by N LIKE "
         "'%A<PK_CODE>B<and_filter>%'",
         "select * from T order by <pk_code>"},
        {"select <owner> from <where_filter <unknown>", true, "X",
         "select <owner> from <where_filter <unknown>",
         "select <owner> from <where_filter <unknown>"},
    };
    for (const auto &c : cases) {
        const TExpandedSQL expanded =
            ExpandSQLText(QLatin1String(c.Sql), c.HasFilter, QLatin1String(c.Filter));
        EXPECT_EQ(expanded.Result, QLatin1String(c.Result)) << c.Sql;
        EXPECT_EQ(expanded.Base, QLatin1String(c.Base)) << c.Sql;
        // Without a data view description there is no temporary table to read from, so this gives
        // the plain expansion.
        EXPECT_EQ(ExpandSQLPlaceholders(QLatin1String(c.Sql), c.HasFilter, QLatin1String(c.Filter),
                                        nullptr),
                  QLatin1String(c.Result));
    }
}

TEST(KvxDBCtrl32GlobalTextTest, RewritePackageNames)
{
    // The package prefix is put in capitals and the point after the package name becomes an
    // underscore, because PostgreSQL has no packages. The schema's point stays, and a lone "PKG_"
    // with no member after it is left alone.
    EXPECT_EQ(RewritePackageNames(QStringLiteral("vurevero.pkg_list_utils.get_seq_nextval")),
              QStringLiteral("vurevero.PKG_list_utils_get_seq_nextval"));
    EXPECT_EQ(RewritePackageNames(QStringLiteral("S.PKG_A.P")), QStringLiteral("S.PKG_A_P"));
    EXPECT_EQ(RewritePackageNames(QStringLiteral("x PKG_ y")), QStringLiteral("x PKG_ y"));
}

TEST(KvxDBCtrl32GlobalTextTest, DecodeExpressionAndVersionText)
{
    // The semicolon splits the expression and the second argument decides what joins the parts:
    // "#" gives a Chr(13) between them, while ";" is put in as quoted text.
    EXPECT_EQ(DecodeExpression(QStringLiteral("A;B"), QStringLiteral("#")),
              QStringLiteral("A || Chr(13) || B"));
    EXPECT_EQ(DecodeExpression(QStringLiteral("A;B"), QStringLiteral(";")),
              QStringLiteral("A ||';'|| B"));
    // Zeros are dropped from the end only when there is a point, so "12.3400" gives 12,34 but
    // "100" stays whole. A point left at the end goes too, as in "12.0000", and the remaining
    // points become commas.
    const struct
    {
        const char *Text, *Shown;
    } versions[] = {{"12.3400", "12,34"}, {"12.0000", "12"}, {"100", "100"},
                    {"0.000", "0"},       {"", ""},          {"1.2.30", "1,2,3"}};
    for (const auto &v : versions)
        EXPECT_EQ(VersionText(QLatin1String(v.Text)), QLatin1String(v.Shown)) << v.Text;
}

namespace {

// A data view read through its temporary table, on a session of the company schema.
class KvxTemporaryViewTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        // Skipping in the base ends just the base's own SetUp, so the test has to be checked for
        // it before a session is opened here.
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        // The expansion takes no connection as argument; the temporary table is made on this
        // current one.
        KvxMent32Global::g_CurrentConnection = Connection.get();
        Info.ViewFromTemp = true;
    }
    void TearDown() override
    {
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    std::unique_ptr<TKvxSQLConnection> Connection;
    // Each test gets a new fixture object, so the description starts with no temporary table made.
    TKvxDBDataViewInfo Info{nullptr};
};

} // namespace

// The data view's temporary table on the PostgreSQL session: made once, then read with each
// filter; its copy does not follow later changes of the tables until it is made again.
TEST_F(KvxTemporaryViewTest, MadeOnceAndReadWithEachFilter)
{
    const QString sql =
        QStringLiteral("select CODARTICOL, DENUMIRE, UM from <owner>.ARTICOLE <where_filter>");
    // The description's index is part of the table's name, which keeps two descriptions in one
    // session from sharing a copy.
    const QString table = QStringLiteral("TMP_VIEW_") + QString::number(Info.Index);

    // The first call makes the copy from the text without the filter, then returns a select on the
    // copy with the filter added. Were the filter part of the copy, the later 'kg' call would find
    // nothing.
    const QString first = ExpandSQLPlaceholders(sql, true, QStringLiteral("UM = 'buc'"), &Info);
    EXPECT_EQ(first,
              QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE UM = 'buc'"));
    EXPECT_TRUE(Info.TempCreated);
    // The count runs on the same session, where the temporary table can be seen.
    EXPECT_EQ(Scalar(*Connection,
                     QStringLiteral("select count(*) from (") + first + QStringLiteral(") v"))
                  .toInt(),
              2);

    // The new row also has the unit 'kg', so a copy made again would give two names below instead
    // of one.
    Admin->ExecuteDirect(QStringLiteral("insert into firma1.articole values (9, 'Nou', 'kg', 1)"));
    const QString second = ExpandSQLPlaceholders(sql, true, QStringLiteral("UM = 'kg'"), &Info);
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("select string_agg(DENUMIRE, ',') from (") +
                                      second + QStringLiteral(") v"))
                  .toString(),
              QStringLiteral("Saiba")); // the copy from the first call, without the new row

    // A text that reads no rows is never read through the copy.
    const QString empty = QStringLiteral("select * from ARTICOLE WHERE 1=0");
    // The copy already exists at this point, and the text still comes back untouched.
    EXPECT_EQ(ExpandSQLPlaceholders(empty, false, QString(), &Info), empty);
}

TEST_F(KvxTemporaryViewTest, ErrorLeavesItToBeMadeAgain)
{
    EXPECT_THROW(ExpandSQLPlaceholders(QStringLiteral("select * from NO_SUCH_TABLE"), false,
                                       QString(), &Info),
                 EDatabaseError);
    // The flag must not be set before the copy exists, or the next call would read from a table
    // that was never made.
    EXPECT_FALSE(Info.TempCreated);
}

TEST_F(KvxConnectionTest, TemporaryViewFlagDoesNothingOnOracle)
{
    auto connection = FakeConnection(QStringLiteral("FIRMA1"));
    KvxMent32Global::g_CurrentConnection = connection.get();
    TKvxDBDataViewInfo info(nullptr);
    info.ViewFromTemp = true;
    EXPECT_EQ(ExpandSQLPlaceholders(QStringLiteral("select * from <owner>.T<where_filter>"), true,
                                    QStringLiteral("X=1"), &info),
              QStringLiteral("select * from T WHERE X=1"));
    // Besides the plain expansion, the flag stays off and no statement was run directly, so
    // nothing was created.
    EXPECT_FALSE(info.TempCreated);
    EXPECT_TRUE(Directs().isEmpty());
}

TEST(KvxDBDataViewInfoTest, DescriptionsCountFromOneInOrderOfCreation)
{
    TKvxDBDataViewInfo first(nullptr);
    TKvxDBDataViewInfo second(nullptr);
    // Earlier tests in the same process may already have made descriptions, so the first index
    // here need not be 1; the next one is compared with it instead.
    EXPECT_GE(first.Index, 1);
    EXPECT_EQ(second.Index, first.Index + 1);
    EXPECT_FALSE(first.ViewFromTemp);
    EXPECT_FALSE(first.TempCreated);
}

TEST(KvxDBEditModeTest, ReadAndWrittenByName)
{
    const QMetaEnum flags = QMetaEnum::fromType<TKvxDBEditMode>();
    EXPECT_EQ(flags.valueToKeys(TKvxDBEditMode(eoAdd | eoEdit)), QByteArray("eoAdd|eoEdit"));
    bool ok = false;
    // The flag passed to keysToValue tells a valid zero from a name that is not known.
    EXPECT_EQ(flags.keysToValue("eoView|eoDelete", &ok), int(eoView | eoDelete));
    EXPECT_TRUE(ok);
}
