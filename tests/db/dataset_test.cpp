#include "tests/db/DbTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Table.SetName("mtInstances");
        DefineInstanceTable(Table);
        for (int i = 1; i <= 5; ++i)
            AppendInstance(Table, QStringLiteral("f%1").arg(i), 8000 + i);
        Table.First();
    }
    int Port() { return Table.FieldByName("Port")->AsInteger(); }
    TMemTable Table{nullptr};
};

TEST_F(DataSetTest, NavigationMovesAndReportsTheEnds)
{
    struct Step
    {
        const char *what;
        std::function<int(TMemTable &)> action;
        int port;
        bool bof;
        bool eof;
        int moved;
    } steps[] = {
        {"first",
         [](TMemTable &t) {
             t.First();
             return 0;
         },
         8001, true, false, 0},
        {"prior at first", [](TMemTable &t) { return t.MoveBy(-1); }, 8001, true, false, 0},
        {"next", [](TMemTable &t) { return t.MoveBy(1); }, 8002, false, false, 1},
        {"move by 10", [](TMemTable &t) { return t.MoveBy(10); }, 8005, false, true, 3},
        {"next at end", [](TMemTable &t) { return t.MoveBy(1); }, 8005, false, true, 0},
        {"move by -2", [](TMemTable &t) { return t.MoveBy(-2); }, 8003, false, false, -2},
        {"move by -9", [](TMemTable &t) { return t.MoveBy(-9); }, 8001, true, false, -2},
        {"last",
         [](TMemTable &t) {
             t.Last();
             return 0;
         },
         8005, false, true, 0},
        {"recno 2",
         [](TMemTable &t) {
             t.SetRecNo(2);
             return 0;
         },
         8002, false, false, 0},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.action(Table), step.moved) << step.what;
        EXPECT_EQ(Port(), step.port) << step.what;
        EXPECT_EQ(Table.Bof(), step.bof) << step.what;
        EXPECT_EQ(Table.Eof(), step.eof) << step.what;
    }
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Table.RecordCount(), 5);
}

TEST_F(DataSetTest, AnEmptyTableIsAtBothEnds)
{
    Table.EmptyDataSet();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_TRUE(Table.Bof());
    EXPECT_TRUE(Table.Eof());
    EXPECT_THROW(Table.Delete(), EDatabaseError);
    Table.Edit(); // editing nothing starts a new row
    EXPECT_EQ(Table.State(), dsInsert);
}

TEST_F(DataSetTest, StateMachine)
{
    EXPECT_EQ(Table.State(), dsBrowse);
    Table.Edit();
    EXPECT_EQ(Table.State(), dsEdit);
    Table.FieldByName("Stare")->SetAsString("x");
    EXPECT_TRUE(Table.Modified());
    Table.Cancel();
    EXPECT_EQ(Table.State(), dsBrowse);
    EXPECT_TRUE(Table.FieldByName("Stare")->IsNull());

    Table.Edit();
    Table.FieldByName("Stare")->SetAsString("y");
    Table.Next(); // leaving the row posts it
    EXPECT_EQ(Table.State(), dsBrowse);
    Table.First();
    EXPECT_EQ(Table.FieldByName("Stare")->AsString(), "y");

    Table.Insert();
    EXPECT_EQ(Table.State(), dsInsert);
    EXPECT_TRUE(Table.FieldByName("Port")->IsNull());
    Table.Cancel();
    EXPECT_EQ(Table.RecordCount(), 5);
    EXPECT_EQ(Port(), 8001);

    Table.Close();
    EXPECT_EQ(Table.State(), dsInactive);
    EXPECT_THROW(Table.Next(), EDatabaseError);
}

TEST_F(DataSetTest, InsertPutsTheRowBeforeTheCurrentOneAndDeleteMovesToTheNext)
{
    Table.SetRecNo(3);
    Table.Insert();
    Table.FieldByName("Port")->SetAsInteger(1);
    Table.Post();
    EXPECT_EQ(Port(), 1);
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8001", "8002", "1", "8003", "8004", "8005"}));
    // A view made anew (here by a filter) keeps the inserted row where it went.
    Table.SetFilter("Port <> 8004");
    Table.SetFiltered(true);
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8001", "8002", "1", "8003", "8005"}));
    Table.SetFiltered(false);
    Table.SetRecNo(3);
    Table.Delete();
    EXPECT_EQ(Port(), 8003);
    Table.Last();
    Table.Delete();
    EXPECT_EQ(Port(), 8004);
    EXPECT_EQ(Table.RecordCount(), 4);
}

// What a new record's own insert steps set (OnNewRecord, AfterInsert: keys, defaults) is where
// it starts: left untouched, moving off it drops it; a value set afterwards makes it a record
// that moving off posts.
TEST_F(DataSetTest, ANewRecordLeftAsItsInsertStepsMadeItIsDroppedWhenLeft)
{
    Table.OnNewRecord = [](TDataSet *d) { d->FieldByName("Port")->SetAsInteger(1); };
    Table.AfterInsert = [](TDataSet *d) { d->FieldByName("Stare")->SetAsString("nou"); };
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a value set" : "untouched");
        Table.Last();
        Table.Append();
        EXPECT_FALSE(Table.Modified());
        if (typed)
            Table.FieldByName("Sufix")->SetAsString("f6");
        EXPECT_EQ(Table.Modified(), typed);
        Table.Prior();
        EXPECT_EQ(Table.State(), dsBrowse);
        EXPECT_EQ(Table.RecordCount(), typed ? 6 : 5);
    }
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8001", "8002", "8003", "8004", "8005", "1"}));
}

TEST_F(DataSetTest, EventsComeInOrder)
{
    QStringList log;
    const auto record = [&](const char *name) { return [&log, name](TDataSet *) { log << name; }; };
    Table.BeforeInsert = record("BeforeInsert");
    Table.AfterInsert = record("AfterInsert");
    Table.OnNewRecord = record("OnNewRecord");
    Table.BeforeEdit = record("BeforeEdit");
    Table.AfterEdit = record("AfterEdit");
    Table.BeforePost = record("BeforePost");
    Table.AfterPost = record("AfterPost");
    Table.BeforeCancel = record("BeforeCancel");
    Table.AfterCancel = record("AfterCancel");
    Table.BeforeDelete = record("BeforeDelete");
    Table.AfterDelete = record("AfterDelete");
    Table.BeforeScroll = record("BeforeScroll");
    Table.AfterScroll = record("AfterScroll");

    const struct
    {
        const char *what;
        std::function<void()> action;
        QStringList events;
    } cases[] = {
        {"append",
         [&] { Table.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post insert",
         [&] {
             Table.FieldByName("Port")->SetAsInteger(1);
             Table.Post();
         },
         {"BeforePost", "AfterPost"}},
        {"edit", [&] { Table.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"cancel", [&] { Table.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"edit and move",
         [&] {
             Table.Edit();
             Table.FieldByName("Port")->SetAsInteger(2);
             Table.Prior();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"delete",
         [&] { Table.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    };
    for (const auto &c : cases) {
        log.clear();
        c.action();
        EXPECT_EQ(log, c.events) << c.what;
    }
}

TEST_F(DataSetTest, AnAbortInABeforeEventStopsTheStep)
{
    Table.BeforePost = [](TDataSet *) { Abort(); };
    Table.Edit();
    Table.FieldByName("Port")->SetAsInteger(1);
    EXPECT_THROW(Table.Post(), EAbort);
    EXPECT_EQ(Table.State(), dsEdit);
    Table.BeforePost = nullptr;
    Table.Post();
    EXPECT_EQ(Port(), 1);
}

TEST_F(DataSetTest, RequiredFieldsAndPostErrors)
{
    Table.FieldByName("Folder")->SetRequired(true);
    Table.Append();
    int calls = 0;
    Table.OnPostError = [&](TDataSet *, const EDatabaseError &, TDataAction &action) {
        ++calls;
        action = daAbort;
    };
    try {
        Table.Post();
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(), "mtInstances: Field 'Folder' must have a value");
    }
    EXPECT_EQ(calls, 0); // checked before the row is stored
    EXPECT_EQ(Table.State(), dsInsert);
}

TEST_F(DataSetTest, LocateOnStringsAndIntegers)
{
    Table.Edit();
    Table.FieldByName("Folder")->SetAsString("C:/Server/Alpha");
    Table.Post();
    const struct
    {
        const char *fields;
        QVariant values;
        TLocateOptions options;
        int port; // 0: not found
    } cases[] = {
        {"Port", 8004, {}, 8004},
        {"Port", "8003", {}, 8003},
        {"Port", 9999, {}, 0},
        {"Folder", "c:/server/alpha", {}, 0},
        {"Folder", "c:/server/alpha", loCaseInsensitive, 8001},
        {"Folder", "C:/Server", {}, 0},
        {"Folder", "C:/Server", loPartialKey, 8001},
        {"folder;port", QVariantList{"f3", 8003}, {}, 8003},
        {"Folder;Port", QVariantList{"f3", 8004}, {}, 0},
        {"Sufix", QVariant(), {}, 8001},
    };
    for (const auto &c : cases) {
        Table.Last();
        const bool found = Table.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.port != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(Port(), c.port != 0 ? c.port : 8005) << c.fields;
    }
    EXPECT_EQ(Table.Lookup("Folder", "f2", "Port").toInt(), 8002);
    EXPECT_FALSE(Table.Lookup("Folder", "nope", "Port").isValid());
    EXPECT_THROW(Table.Locate("Nope", 1), EDatabaseError);
}

TEST_F(DataSetTest, BookmarksSurviveOtherDeletesAndReportTheirOwn)
{
    Table.SetRecNo(4);
    const TBookmark fourth = Table.GetBookmark();
    Table.SetRecNo(2);
    const TBookmark second = Table.GetBookmark();
    EXPECT_LT(Table.CompareBookmarks(second, fourth), 0);
    Table.Delete();
    Table.First();
    Table.GotoBookmark(fourth);
    EXPECT_EQ(Port(), 8004);
    EXPECT_FALSE(Table.BookmarkValid(second));
    EXPECT_THROW(Table.GotoBookmark(second), EBookmarkNotFound);
    EXPECT_EQ(Port(), 8004);
}

TEST_F(DataSetTest, FiltersByExpressionAndByEvent)
{
    Table.Edit();
    Table.FieldByName("Sufix")->SetAsString("Test");
    Table.Post();
    const struct
    {
        QString filter;
        TFilterOptions options;
        QStringList ports;
    } cases[] = {
        {"Port > 8003", {}, {"8004", "8005"}},
        {"Port >= 8002 and Port <= 8003 or Folder = 'f5'", {}, {"8002", "8003", "8005"}},
        {"not (Port <> 8001)", {}, {"8001"}},
        {"Sufix is null", {}, {"8002", "8003", "8004", "8005"}},
        {"Sufix = 'test'", {}, {}},
        {"Sufix = 'test'", foCaseInsensitive, {"8001"}},
        {"Folder = 'f*'", {}, {"8001", "8002", "8003", "8004", "8005"}},
        {"Folder = 'f*'", foNoPartialCompare, {}},
        {"Folder like '%4'", {}, {"8004"}},
        {"Port in (8001, 8005)", {}, {"8001", "8005"}},
        {"[Port] = 8002", {}, {"8002"}},
    };
    Table.SetFiltered(true);
    for (const auto &c : cases) {
        Table.SetFilterOptions(c.options);
        Table.SetFilter(c.filter);
        EXPECT_EQ(Column(Table, "Port"), c.ports) << c.filter.toStdString();
    }
    Table.SetFilter(QString());
    Table.SetOnFilterRecord(
        [](TDataSet *ds, bool &accept) { accept = ds->FieldByName("Port")->AsInteger() % 2 == 0; });
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8002", "8004"}));
    // A row that stops passing the filter leaves the view when posted.
    Table.First();
    Table.Edit();
    Table.FieldByName("Port")->SetAsInteger(7);
    Table.Post();
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8004"}));
    Table.SetFiltered(false);
    EXPECT_EQ(Table.RecordCount(), 5);
}

TEST_F(DataSetTest, BadFiltersRaiseAndKeepTheOldOne)
{
    Table.SetFilter("Port = 8001");
    Table.SetFiltered(true);
    for (const QString bad : {"Port = ", "Port = 'x", "(Port = 1", "Nope = 1", "Port = 'abc'"}) {
        EXPECT_THROW(Table.SetFilter(bad), EDatabaseError) << bad.toStdString();
    }
    // A whole number past 64 bits is refused by the integer field, never read as 0; nesting
    // that would exhaust the stack is refused before it does.
    for (const QString &bad : {QStringLiteral("Port = 99999999999999999999 or Port = 0"),
                               QString(300, QLatin1Char('(')) + QStringLiteral("Port = 1") +
                                   QString(300, QLatin1Char(')')),
                               QStringLiteral("not ").repeated(300) + QStringLiteral("Port = 1")}) {
        EXPECT_THROW(Table.SetFilter(bad), EDatabaseError) << bad.left(40).toStdString();
    }
    EXPECT_EQ(Table.Filter(), "Port = 8001");
    EXPECT_EQ(Table.RecordCount(), 1);
    // A long generated chain needs no nesting at all.
    Table.SetFilter(QStringLiteral("Port = 1 or ").repeated(200000) +
                    QStringLiteral("Port = 8003"));
    EXPECT_EQ(Column(Table, "Port"), QStringList({"8003"}));
}

TEST_F(DataSetTest, CalculatedAndLookupFields)
{
    TMemTable names(nullptr);
    names.FieldDefs().Add("Port", ftInteger);
    names.FieldDefs().Add("Name", ftString, 20);
    names.CreateDataSet();
    names.AppendRecord({8002, "two"});

    Table.Close();
    auto *const doubled = new TIntegerField(&Table);
    doubled->SetFieldName("Doubled");
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(&Table);
    auto *const name = new TStringField(&Table);
    name->SetFieldName("PortName");
    name->SetFieldKind(fkLookup);
    name->LookupDataSet = &names;
    name->KeyFields = "Port";
    name->LookupKeyFields = "Port";
    name->LookupResultField = "Name";
    name->SetDataSet(&Table);
    Table.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName("Doubled")->SetAsInteger(ds->FieldByName("Port")->AsInteger() * 2);
    };
    Table.Open(); // a closed memory table drops its rows
    AppendInstance(Table, "x", 8001);
    AppendInstance(Table, "a", 8002);
    EXPECT_EQ(doubled->AsInteger(), 16004);
    EXPECT_EQ(name->AsString(), "two");
    Table.First();
    EXPECT_TRUE(name->IsNull());
    EXPECT_THROW(doubled->SetAsInteger(1), EDatabaseError);

    // A record filter, next to a Filter expression, reads stored, null, calculated and lookup
    // values of the row it looks at.
    QStringList seen;
    Table.SetFilter("Port >= 8001");
    Table.SetOnFilterRecord([&seen](TDataSet *ds, bool &accept) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(ds->FieldByName("Folder")->AsString(),
                         ds->FieldByName("PortName")->AsString())
                    .arg(ds->FieldByName("Doubled")->AsInteger())
                    .arg(ds->FieldByName("Sufix")->IsNull() ? "null" : "set");
        accept = !ds->FieldByName("PortName")->IsNull();
    });
    Table.SetFiltered(true);
    EXPECT_EQ(Column(Table, "Folder"), QStringList({"a"}));
    EXPECT_EQ(seen.mid(0, 2), QStringList({"x  16002 null", "a two 16004 null"}));
}

TEST(DataSetFields, AFieldMadeBeforeOpeningStandsForTheDefinitionOfItsNameInAnyCase)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add("Port", ftInteger);
    table.FieldDefs().Add("Name", ftString, 20);
    auto *const name = new TStringField(&table);
    name->SetFieldName("NAME");
    name->SetSize(20);
    name->SetDataSet(&table);
    table.CreateDataSet();
    // No second field of that name; each field binds to its own column, whatever its place.
    ASSERT_EQ(table.Fields().Count(), 2);
    table.Append();
    table.FieldByName("port")->SetAsInteger(8001);
    name->SetAsString("unu");
    table.Post();
    table.First();
    EXPECT_EQ(table.FieldByName("Name"), name);
    EXPECT_EQ(name->AsString(), "unu");
    EXPECT_EQ(table.FieldByName("Port")->AsInteger(), 8001);
}

TEST_F(DataSetTest, LinksHearDistinctNotificationsAndControlsCanBeSilenced)
{
    TDataSource source(nullptr);
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&Table);
    EXPECT_EQ(link.Log, QStringList({"active"}));

    const struct
    {
        const char *what;
        std::function<void()> action;
        QStringList log;
    } cases[] = {
        {"next", [&] { Table.Next(); }, {"scrolled 1"}},
        {"edit", [&] { Table.Edit(); }, {"editing", "record"}},
        {"set field", [&] { Table.FieldByName("Port")->SetAsInteger(1); }, {"record Port"}},
        {"post", [&] { Table.Post(); }, {"editing", "dataset"}},
        {"filter", [&] { Table.SetFilter("Port > 1"); }, {}},
        {"close", [&] { Table.Close(); }, {"active"}},
    };
    for (const auto &c : cases) {
        link.Log.clear();
        c.action();
        EXPECT_EQ(link.Log, c.log) << c.what;
    }
    Table.Open();
    link.Log.clear();
    Table.DisableControls();
    Table.DisableControls();
    Table.Next();
    Table.Edit();
    Table.EnableControls();
    EXPECT_TRUE(Table.ControlsDisabled());
    EXPECT_TRUE(link.Log.isEmpty());
    Table.EnableControls();
    EXPECT_EQ(link.Log, QStringList({"editing", "dataset"}));

    // Closed and opened again while silenced: the link lets go and takes hold again, so that
    // a control finds the new fields.
    Table.Cancel();
    link.Log.clear();
    Table.DisableControls();
    Table.Close();
    Table.Open();
    Table.EnableControls();
    EXPECT_EQ(link.Log.mid(0, 2), QStringList({"active", "active"}));
}

// A filter or a range chooses the rows again: the first row is current and every link hears that
// the whole set changed, also when the current row was the first already (a grid would go on
// showing the rows chosen before, and a click on one would open another record).
TEST_F(DataSetTest, ChoosingTheRowsAgainTellsTheLinksTheSetChanged)
{
    TDataSource source(nullptr);
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&Table);
    Table.SetIndexFieldNames("Port");
    const struct
    {
        const char *what;
        std::function<void()> action;
        int rows;
    } cases[] = {
        {"filter on",
         [&] {
             Table.SetFilter("Port > 8001");
             Table.SetFiltered(true);
         },
         4},
        {"filter changed", [&] { Table.SetFilter("Port > 8003"); }, 2},
        {"options changed", [&] { Table.SetFilterOptions(foCaseInsensitive); }, 2},
        {"event filter",
         [&] {
             Table.SetOnFilterRecord([](TDataSet *ds, bool &accept) {
                 accept = ds->FieldByName("Port")->AsInteger() != 8004;
             });
         },
         1},
        {"filter off", [&] { Table.SetFiltered(false); }, 5},
        {"range", [&] { Table.SetRange({8002}, {8003}); }, 2},
        {"range under silenced controls",
         [&] {
             Table.DisableControls();
             Table.SetRange({8001}, {8001});
             Table.EnableControls();
         },
         1},
    };
    for (const auto &c : cases) {
        Table.First();
        link.Log.clear();
        c.action();
        EXPECT_EQ(link.Log, QStringList({"dataset"})) << c.what;
        EXPECT_EQ(Table.RecordCount(), c.rows) << c.what;
        EXPECT_TRUE(Table.Bof()) << c.what;
        EXPECT_EQ(Table.RecNo(), 1) << c.what;
    }
}

// Each open makes the fields anew; what a program set on them for showing and typing values
// comes back for a column of the same name and type, also after a read that left it out.
TEST_F(DataSetTest, FieldsMadeAgainKeepTheirDisplaySettings)
{
    TField *port = Table.FieldByName("Port");
    port->SetDisplayFormat("#,##0");
    port->SetEditFormat("0");
    port->SetEditMask("99999");
    port->SetDisplayLabel("Portul");
    port->SetDisplayWidth(7);
    port->SetAlignment(taCenter);
    port->SetValidChars("0123456789");
    const TFieldDisplaySettings set = port->DisplaySettings();
    const TFieldDisplaySettings none = Table.FieldByName("HTTPS")->DisplaySettings();

    const auto define = [&](std::optional<TFieldType> portType) {
        Table.Close();
        Table.FieldDefs().Clear();
        Table.FieldDefs().Add("Folder", ftString, 260);
        if (portType)
            Table.FieldDefs().Add("Port", *portType, *portType == ftString ? 10 : 0);
        Table.CreateDataSet();
    };
    const struct
    {
        const char *what;
        std::function<void()> read;
        std::optional<TFieldDisplaySettings> port;
    } cases[] = {
        {"close and open",
         [&] {
             Table.Close();
             Table.Open();
         },
         set},
        {"read without the column", [&] { define(std::nullopt); }, std::nullopt},
        {"the column back", [&] { define(ftInteger); }, set},
        {"the column as text", [&] { define(ftString); }, TStringField(nullptr).DisplaySettings()},
        {"a number again", [&] { define(ftInteger); }, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.read();
        TField *now = Table.FindField("Port");
        ASSERT_EQ(now != nullptr, c.port.has_value());
        if (!now)
            continue;
        EXPECT_TRUE(now->DisplaySettings() == *c.port);
    }
}

TEST_F(DataSetTest, TheLinkWindowFollowsTheCurrentRowAndLetsAPainterReadOtherRows)
{
    TDataSource source(nullptr);
    source.SetDataSet(&Table);
    TRecordingLink link;
    link.SetBufferCount(3);
    link.SetDataSource(&source);
    EXPECT_EQ(link.RecordCount(), 3);
    link.Log.clear();
    Table.Last();
    EXPECT_EQ(link.FirstRecord(), 2);
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(link.Log, QStringList({"scrolled 2"}));
    QStringList painted;
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.SetActiveRecord(i);
        painted << Table.FieldByName("Port")->AsString();
    }
    link.SetActiveRecord(2);
    EXPECT_EQ(painted, QStringList({"8003", "8004", "8005"}));
    EXPECT_EQ(Port(), 8005);
    Table.Append(); // the new row shows at the end of the window
    EXPECT_EQ(link.FirstRecord(), 3);
    EXPECT_EQ(link.ActiveRecord(), 2);
}

TEST_F(DataSetTest, FieldDataLinkEditsThroughTheDataSource)
{
    TDataSource source(nullptr);
    source.SetDataSet(&Table);
    TFieldDataLink link;
    QStringList log;
    link.OnDataChange = [&](TFieldDataLink *l) {
        log << "data " + (l->Field() ? l->Field()->AsString() : "-");
    };
    link.OnEditingChange = [&](TFieldDataLink *l) {
        log << QStringLiteral("editing %1").arg(l->Editing());
    };
    link.OnUpdateData = [&](TFieldDataLink *l) { l->Field()->SetAsString("typed"); };
    link.SetFieldName("Folder");
    link.SetDataSource(&source);
    EXPECT_EQ(link.Field(), Table.FieldByName("Folder"));
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    source.SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    link.Modify();
    Table.Post(); // asks the link for its text first
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), "typed");
    EXPECT_EQ(log, QStringList({"data f1", "editing 1", "data f1", "editing 0", "data typed"}));
    Table.FieldByName("Folder")->SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
}

TEST_F(DataSetTest, AValueShownByTheControlIsNotAnEditOfTheUser)
{
    TDataSource source(nullptr);
    source.SetDataSet(&Table);
    TFieldDataLink link;
    // A control that marks itself modified whenever its text is set, as an editor does.
    link.OnDataChange = [](TFieldDataLink *l) { l->Modify(); };
    link.SetFieldName("Folder");
    link.SetDataSource(&source);
    Table.Next();
    EXPECT_FALSE(link.Modified());
}

} // namespace
