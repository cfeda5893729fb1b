/*
 * Checks the search tables end to end: a text goes into SQL(), a simple SQL filter may fill its
 * marker, Open fetches the rows, and locating, filtering and RefreshAtPK then work on the open
 * result. Most tests use a real PostgreSQL session and change rows through a second one, so a
 * stale result can be told from a refreshed one; the last uses a scripted Oracle connection. The
 * codes are chosen so that cutting one to 32 bits picks a wrong row. SearchOpenPending is shared
 * by the whole process, which is why the fixture resets it around each test.
 */
#include "framework/grid/KvxDBSearchTable.h"

#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "WideCodes.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/db/Field.h"
#include "platform/rtl/PropertyAccess.h"

namespace {

// A company-schema session over the fixture's table of 64-bit codes (3, 7, 12, 2^31 + 5,
// 2^32 + 7; 2^32 + 7 has the low 32 bits of 7).
class KvxDBSearchTablePgTest : public KvxPgConnectionTest
{
protected:
    // The base goes first, then the session is opened. The pending flag is cleared last, so a test
    // that ended on a failed open cannot hand its raised flag to this one.
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        Connection->Open();
        KvxDBSearchTable::SearchOpenPending = false;
    }

    // The session is dropped before the base cleans up. Tables are locals of the tests, so they
    // are already gone when the connection they point to is destroyed.
    void TearDown() override
    {
        Connection.reset();
        KvxDBSearchTable::SearchOpenPending = false;
        KvxPgConnectionTest::TearDown();
    }

    // Runs on the fixture's Admin session, not on Connection, so the change arrives as if another
    // client had made it. An open table keeps its old values until it reads the row again.
    // Statements name the schema themselves, as in firma1.nview64.
    void ServerRun(const QString &sql) { Admin->ExecuteDirect(sql); }

    // The codes of the table's rows, in cursor order; the cursor is left where it was.
    static QList<qint64> Codes(TDataSet &table)
    {
        // Walking the rows moves the cursor, hence the bookmark taken first and checked before it
        // is used. The code must be the first column of the query. A table without rows gives an
        // empty list.
        QList<qint64> codes;
        const TBookmark current = table.GetBookmark();
        for (table.First(); !table.Eof(); table.Next())
            codes << table.Fields()[0]->AsLargeInt();
        if (table.BookmarkValid(current))
            table.GotoBookmark(current);
        return codes;
    }

    // Reads the current row, so it depends on the cursor; NameOf is the one to use when the
    // position must not matter.
    static QString Name(TDataSet &table)
    {
        return table.FieldByName(QStringLiteral("denumire"))->AsString();
    }

    // The name of the row with this code in the open table, found without moving the cursor.
    static QString NameOf(TDataSet &table, qint64 code)
    {
        return table.Lookup(QStringLiteral("cod"), QVariant(code), QStringLiteral("denumire"))
            .toString();
    }

    // Owns the session; the tables under test are handed the bare pointer and must be destroyed
    // first.
    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxDBSearchTablePgTest, PlainSearchTableIsInert)
{
    // The type is written by property name and by setter, and both ways leave stNone.
    TKvxDBSearchTable table(nullptr);
    EXPECT_EQ(table.SearchType(), stNone);
    SetPropValue(&table, QStringLiteral("SearchType"), QStringLiteral("stSQL"));
    EXPECT_EQ(GetPropValue(&table, QStringLiteral("SearchType")),
              QVariant(QStringLiteral("stNone")));
    table.SetSearchType(stTable);
    EXPECT_EQ(table.SearchType(), stNone) << "whatever is written";

    TKvxDBSQLProperty sql;
    sql.SetText(NView64SQL);
    table.SetSQLProps(nullptr);
    EXPECT_TRUE(table.SQL()->Text().trimmed().isEmpty()) << "nil is ignored";
    // The description's text shows up both in SQLProps and in SQL(), so assigning a description
    // replaces the text that will be opened.
    table.SetSQLProps(&sql);
    EXPECT_EQ(table.SQLProps()->Text(), sql.Text());
    EXPECT_EQ(table.SQL()->Text(), sql.Text());

    table.SQL()->SetText(QStringLiteral("SELECT cod, denumire FROM nview64 ORDER BY cod"));
    table.SetConnection(Connection.get());
    table.Open();
    ASSERT_EQ(table.RecordCount(), 5);
    // One step forward puts the cursor on the second row. The final RecNo check can then notice a
    // search that jumped, even one that went to the first row.
    table.Next();
    const int recNo = table.RecNo();
    // The five rows are counted and can be walked, yet each of their fields reads as null and as
    // empty text.
    for (int i = 0; i < table.FieldCount(); ++i) {
        EXPECT_TRUE(table.Fields()[i]->IsNull()) << i;
        EXPECT_TRUE(table.Fields()[i]->AsString().isEmpty()) << i;
    }
    EXPECT_FALSE(table.CanModify());
    EXPECT_ANY_THROW(table.Edit());
    // Code 3 is in the table, so these refusals come from the class and not from a missing row.
    EXPECT_FALSE(table.LocateByPK(3));
    EXPECT_FALSE(table.FindKey({3}));
    EXPECT_FALSE(table.CheckSwitchToFieldIndex(QStringLiteral("cod")));
    EXPECT_FALSE(table.IsBOF());
    EXPECT_FALSE(table.IsEOF());
    EXPECT_FALSE(table.IsReloading());

    // The grid sorts and searches it by its own (idle) operations: no index, no move.
    KvxDBGridRoutines::SortDataSetByField(&table, QStringLiteral("cod"), true);
    // Code 12 is in the third row and the cursor is on the second, so a search that worked would
    // change RecNo.
    KvxDBGridRoutines::FindNearestText(&table, QStringLiteral("12"));
    EXPECT_TRUE(table.IndexName().isEmpty());
    EXPECT_EQ(table.IndexDefs().Count(), 0);
    EXPECT_EQ(table.RecNo(), recNo);
}

TEST_F(KvxDBSearchTablePgTest, DirectTableLocatesSixtyFourBitCodes)
{
    TKvxDBDirectSearchTable table(nullptr);
    table.SetConnection(Connection.get());
    table.SQL()->SetText(NView64SQL);
    table.Open();
    ASSERT_EQ(Codes(table), (QList<qint64>{3, 7, 12, Code31, Code32}))
        << "a plain direct table has no SQL filter";

    // Each search starts from the first row, code 3, so none succeeds by standing on its target
    // already. Compared on 32 bits, 2^32 + 7 would stop at the earlier row 7 and give "Sapte",
    // while 2^31 + 5 would turn into a negative number.
    const struct
    {
        qint64 Code;
        const char *Name;
    } cases[] = {{Code32, "Peste 2^32"}, {Code31, "Peste 2^31"}, {7, "Sapte"}};
    for (const auto &c : cases) {
        table.First();
        EXPECT_TRUE(table.LocateByPK(c.Code)) << c.Code;
        EXPECT_EQ(Name(table), QString::fromUtf8(c.Name)) << c.Code;
    }
    table.First();
    EXPECT_FALSE(table.LocateByPK(99));
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), 3) << "a code not found does not move";
    EXPECT_FALSE(table.LocateByPK(Code32 - 7 + (qint64(1) << 33))) << "high bits count";
}

TEST_F(KvxDBSearchTablePgTest, FilterChangesKeepTheCurrentRecordWhenItPasses)
{
    TKvxDBDirectSearchTable table(nullptr);
    table.SetConnection(Connection.get());
    table.SQL()->SetText(NView64SQL);
    table.Open();
    ASSERT_TRUE(table.LocateByPK(12));

    // This filter works on the rows already fetched, unlike SetSimpleSQLFilter, which changes the
    // statement. The text is set first and takes effect when Filtered is switched on.
    table.SetFilter(QStringLiteral("grupa = 2"));
    table.SetFiltered(true);
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), 12) << "switching the filter on";
    EXPECT_EQ(Codes(table), (QList<qint64>{12, Code31}));

    // By name too: the designer and the settings set it so.
    SetPropValue(&table, QStringLiteral("Filter"), QStringLiteral("grupa >= 2"));
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), 12) << "a new filter the record passes";

    // Record 12 is in group 2, so this filter hides it and the cursor has to go elsewhere.
    table.SetFilter(QStringLiteral("grupa = 3"));
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), Code32) << "a record filtered out: the first";
    // 2^32 + 7 is the last of the five rows. Staying on it shows that removing the filter does not
    // send the cursor back to the first row, and all five return without another Open.
    table.SetFiltered(false);
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), Code32);
    EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(KvxDBSearchTablePgTest, OpenPendingStaysSetWhenTheOpenFails)
{
    TKvxDBDirectSearchTable table(nullptr);
    table.SetConnection(Connection.get());
    table.SQL()->SetText(QStringLiteral("SELECT cod FROM no_such_view"));
    // The flag was cleared in SetUp, so Open itself raises it before the server can refuse the
    // text. A failed open leaves it raised, and the next successful one clears it.
    EXPECT_ANY_THROW(table.Open());
    EXPECT_TRUE(KvxDBSearchTable::SearchOpenPending);
    table.SQL()->SetText(NView64SQL);
    table.Open();
    EXPECT_FALSE(KvxDBSearchTable::SearchOpenPending);
}

TEST_F(KvxDBSearchTablePgTest, FilteredTableStartsEmptyAndTakesAFilterSetWhileClosed)
{
    TKvxDBFilteredDirectSearchTable table(nullptr);
    // The initial filter matches nothing, so opening the table before a search has been made
    // brings no rows instead of the whole view.
    EXPECT_EQ(table.SimpleSQLFilter(), QStringLiteral("1=0"));
    EXPECT_TRUE(table.SQLFilteringEnabled());
    table.SetConnection(Connection.get());
    table.SQL()->SetText(NView64SQL);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    table.Close();

    // A second object is used because it has never been open: the filter stored now replaces 1=0
    // before any statement is sent. Of the five codes, cod > 5 leaves out just 3.
    TKvxDBFilteredDirectSearchTable closed(nullptr);
    closed.SetConnection(Connection.get());
    closed.SQL()->SetText(NView64SQL);
    closed.SetSimpleSQLFilter(QStringLiteral("cod > 5"));
    EXPECT_FALSE(closed.Active()) << "a closed table only stores the filter";
    closed.Open();
    EXPECT_EQ(Codes(closed), (QList<qint64>{7, 12, Code31, Code32}));
}

// RefreshAtPK re-reads one record by its 64-bit code into the open result.
TEST_F(KvxDBSearchTablePgTest, RefreshAtPKMergesOneRecordByItsCode)
{
    TKvxDBFilteredDirectSearchTable table(nullptr);
    table.SetConnection(Connection.get());
    table.SQL()->SetText(NView64SQL);
    table.SetSimpleSQLFilter(QStringLiteral("cod > 5"));
    table.Open();
    ASSERT_EQ(table.RecordCount(), 4);

    // Row 7 changes on the server too: a code cut to 32 bits would read and write it.
    ServerRun(QStringLiteral("UPDATE firma1.nview64 SET denumire = 'Nou' WHERE cod IN (7, ") +
              QString::number(Code32) + u')');
    // The code to read travels as this property's simple filter, which fills <pk_code>. That is
    // why the filter has to be empty again afterwards.
    TKvxDBPatternSQLProperty byKey;
    byKey.SetText(NView64ByKeySQL);
    // The cursor starts on row 7, so ending on 2^32 + 7 proves that the refresh moved it.
    table.First();
    table.RefreshAtPK(&byKey, Code32, dsNetEdit, false);
    EXPECT_EQ(NameOf(table, Code32), QStringLiteral("Nou"));
    EXPECT_EQ(NameOf(table, 7), QStringLiteral("Sapte")) << "row 7 untouched";
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), Code32) << "positioned on the record";
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_TRUE(byKey.SimpleFilter().isEmpty()) << "the by-key filter is cleared";
    // RefreshAtPK changes the property it is given: on PostgreSQL the owner marker is gone from
    // the text afterwards. Whoever shares the property sees the shorter text.
    EXPECT_FALSE(byKey.Text().contains(QStringLiteral("<OWNER>."), Qt::CaseInsensitive))
        << "the PostgreSQL text is written back without the owner";

    // A master inserting appends, even when the result already shows the code.
    table.RefreshAtPK(&byKey, Code31, dsNetInsert, false);
    EXPECT_EQ(table.RecordCount(), 5);
    EXPECT_EQ(Codes(table).count(Code31), 2);

    // A code the server no longer has changes nothing, forced append or not.
    ServerRun(QStringLiteral("DELETE FROM firma1.nview64 WHERE cod = 12"));
    // Row 12 is still in the open result although the server has deleted it. The three calls try
    // forced append, master insert and plain edit; none may remove the old row, add an empty one
    // or reorder the rest.
    const QList<qint64> before = Codes(table);
    table.RefreshAtPK(&byKey, 12, dsNetEdit, true);
    table.RefreshAtPK(&byKey, 12, dsNetInsert, false);
    table.RefreshAtPK(&byKey, 12, dsNetEdit, false);
    EXPECT_EQ(Codes(table), before);
    EXPECT_EQ(table.State(), dsBrowse) << "not left in insert state";

    // A code the result does not show and no master insert: nothing merged.
    table.RefreshAtPK(&byKey, 3, dsNetEdit, false);
    EXPECT_EQ(Codes(table), before);
}

TEST_F(KvxDBSearchTablePgTest, RefreshAtPKWarnsWhenTheMergedRecordIsHidden)
{
    TKvxDBFilteredDirectSearchTable table(nullptr);
    table.SetConnection(Connection.get());
    table.SQL()->SetText(NView64SQL);
    // The same condition is applied twice. The SQL filter chose the rows when the table was opened
    // and is not run again by the refresh; the local filter set below is the one that hides row 7
    // once its group becomes 2.
    table.SetSimpleSQLFilter(QStringLiteral("grupa = 1"));
    table.Open();
    table.SetFilter(QStringLiteral("grupa = 1"));
    table.SetFiltered(true);
    ServerRun(QStringLiteral("UPDATE firma1.nview64 SET grupa = 2 WHERE cod = 7"));

    TKvxScriptedBoxes boxes(true);
    // The answer has to be queued before the refresh, which shows its message while it runs.
    boxes.Answer(mrOk);
    TKvxDBPatternSQLProperty byKey;
    byKey.SetText(NView64ByKeySQL);
    table.RefreshAtPK(&byKey, 7, dsNetEdit, false);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Inregistrarea curenta nu se mai afla in view"));
    EXPECT_EQ(Codes(table), (QList<qint64>{3}));
}

// A description's filtered view: the text is rebuilt from the description at every open, the
// filter reopens it with nested loops off (the session gets them back also when the open
// fails), and the description hears of each new filter.
TEST_F(KvxDBSearchTablePgTest, FilteredViewReopensFromItsDescription)
{
    Connection->VS.g_sUser = QStringLiteral("TEST");
    TKvxDBModule module(nullptr);
    module.SetName(QStringLiteral("DMVederi"));
    module.SetSQLConnection(Connection.get());
    auto *info = new TKvxDBDataViewInfo(&module);
    info->SetName(QStringLiteral("Coduri"));
    info->SetViewMode(vmQuery);
    info->SetSQLFiltered(true);
    // GetView hands back the table unopened, so the test can follow its first open from the start.
    info->SetGetViewClosed(true);
    info->SetSQLText(NView64SQL);
    info->ModifyNestedLoop = true;
    int applied = 0;
    info->AfterFilterApplied = [&](TDataSet *) { ++applied; };
    int customized = 0;
    info->OnCustomizeSqlText = [&](QObject *sender) {
        EXPECT_EQ(sender, info);
        ++customized;
    };
    // The caller owns the table GetView returns. It is declared after the module, so it is
    // destroyed before the description it reads its text from.
    std::unique_ptr<TDataSet> owned(info->GetView(1));
    auto *view = qobject_cast<TKvxDBFilteredDirectSearchTable *>(owned.get());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Active());

    view->Open();
    EXPECT_EQ(view->RecordCount(), 0) << "the first open has the filter 1=0";
    EXPECT_EQ(info->SaveName, QStringLiteral("DMVederi_Coduri"));
    EXPECT_EQ(customized, 1);
    EXPECT_FALSE(KvxDBSearchTable::SearchOpenPending);

    // Tracing starts after the first open, so the console holds the traffic of the filter's reopen
    // alone.
    TraceSqlOnConsole();
    view->SetSimpleSQLFilter(QStringLiteral("cod > 5"));
    EXPECT_EQ(Codes(*view), (QList<qint64>{7, 12, Code31, Code32}));
    EXPECT_EQ(applied, 1);
    // The two statements must come in this order: off before the reopen, on after it. The other
    // way round would leave the session without nested loops.
    const QStringList loops = Console.filter(QStringLiteral("ENABLE_NESTLOOP"));
    EXPECT_EQ(loops.size(), 2) << qPrintable(Console.join(u'|'));
    EXPECT_TRUE(loops.value(0).contains(QStringLiteral("FALSE")));
    EXPECT_TRUE(loops.value(1).contains(QStringLiteral("TRUE")));
    EXPECT_EQ(TimedCalls(QStringLiteral("Open View DMVederi.Coduri")), 1);

    // A description changed meanwhile is read at the next reopen.
    info->SetSQLText(
        QString(NView64SQL)
            .replace(QStringLiteral("ORDER BY cod"), QStringLiteral("ORDER BY cod DESC")));
    // The descending order proves that the new text was read; the old one would give 3, 7.
    view->SetSimpleSQLFilter(QStringLiteral("cod < 10"));
    EXPECT_EQ(Codes(*view), (QList<qint64>{7, 3}));

    // The failure comes after nested loops were switched off and the view was closed, so the loops
    // and the disabled controls must both be restored on the error path. The count stays at 2, one
    // for each filter that worked.
    EXPECT_ANY_THROW(view->SetSimpleSQLFilter(QStringLiteral("no_such_column = 1")));
    EXPECT_TRUE(Connection->GetNestedLoop()) << "nested loops back on after the failure";
    EXPECT_FALSE(view->ControlsDisabled());
    EXPECT_TRUE(KvxDBSearchTable::SearchOpenPending);
    EXPECT_EQ(applied, 2) << "a failed open does not report a filter applied";

    // A filter set while the view is closed waits for the next open.
    view->SetSimpleSQLFilter(QStringLiteral("cod = 12"));
    EXPECT_FALSE(view->Active());
    view->Open();
    EXPECT_EQ(Codes(*view), (QList<qint64>{12}));
}

TEST_F(KvxConnectionTest, RefreshAtPKOnOracleQualifiesTheByKeyText)
{
    auto connection = FakeConnection(QStringLiteral("FIRMA1"));
    connection->SkipGetDateSkema = true;
    const std::vector<TSQLColumn> columns = {{QStringLiteral("COD"), ftLargeint},
                                             {QStringLiteral("DENUMIRE"), ftWideString}};
    // The script picks an answer by a piece of the statement. The two pieces cannot be confused:
    // the by-key text has no ORDER BY, and the view's condition reads "WHERE cod >" and not "WHERE
    // cod =".
    TFakeSqlAnswer view;
    view.Match = QStringLiteral("ORDER BY");
    view.Columns = columns;
    view.Rows = {{qint64(7), QStringLiteral("Sapte")}, {Code31, QStringLiteral("Vechi")}};
    Script->Answer(view);
    TFakeSqlAnswer one;
    one.Match = QStringLiteral("WHERE cod =");
    one.Columns = columns;
    one.Rows = {{Code31, QStringLiteral("Nou")}};
    Script->Answer(one);

    TKvxDBFilteredDirectSearchTable table(nullptr);
    table.SetConnection(connection.get());
    table.SQL()->SetText(QStringLiteral("SELECT cod, denumire FROM nview64 <where_filter> "
                                        "ORDER BY cod"));
    table.SetSimpleSQLFilter(QStringLiteral("cod > 5"));
    table.Open();
    TKvxDBPatternSQLProperty byKey;
    byKey.SetText(
        QStringLiteral("SELECT cod, denumire FROM <owner>.nview64 WHERE cod = <pk_code>"));
    // The same code is "Vechi" in the view's answer and "Nou" in the by-key one, so the name read
    // below tells which row was merged.
    table.RefreshAtPK(&byKey, Code31, dsNetEdit, false);

    const QStringList prepared = Script->Texts(TFakeSqlCall::Execute);
    EXPECT_TRUE(prepared.filter(QStringLiteral("ORDER BY"))
                    .value(0)
                    .contains(QStringLiteral("WHERE cod > 5")))
        << qPrintable(prepared.join(u'|'));
    // The owner marker is filled just in the statement sent, and 2^31 + 5 is written out in full
    // as 2147483653.
    EXPECT_TRUE(prepared.contains(
        QStringLiteral("SELECT cod, denumire FROM FIRMA1.nview64 WHERE cod = 2147483653")))
        << qPrintable(prepared.join(u'|'));
    EXPECT_EQ(table.FieldByName(QStringLiteral("DENUMIRE"))->AsString(), QStringLiteral("Nou"));
    EXPECT_EQ(byKey.Text().trimmed(),
              QStringLiteral("SELECT cod, denumire FROM <owner>.nview64 WHERE cod = <pk_code>"))
        << "Oracle keeps the owner in the by-key text";
}
