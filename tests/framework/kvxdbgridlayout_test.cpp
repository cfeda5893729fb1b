// The grid's per-user layout through real settings files in a temporary configuration folder:
// names, the rows the columns write and how they come back, damaged and foreign files, layout
// editing by clicks on the configuration button, and the menu commands.

#include "KvxDBGridFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSignedInUser.h"
#include "SelColorPicker.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"

#include "tests/support/ScriptedFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <vector>

namespace {

using TRows = std::vector<std::array<QString, 3>>;

// A data-aware grid with the framework's columns that is not the framework grid.
class TPlainColumnsGrid : public TDBGrid
{
public:
    using TDBGrid::TDBGrid;

protected:
    // Builds the framework's collection with TKvxDBColumn items on a plain grid, so the casts in
    // the test that uses it hold while the grid itself is no framework grid.
    std::unique_ptr<TDBGridColumns> CreateColumns() override
    {
        return std::make_unique<TMyDBGridColumns>(this, CollectionItemClass<TKvxDBColumn>());
    }
};

// Points the framework's settings at a temporary folder and works on real files there. The
// persistence path, reader and writer are reached through static calls and shared, so the helpers
// set the path first and release what they took; a call leaves the path on the file it used.
class KvxDBGridLayoutTest : public KvxDBGridTest
{
protected:
    // The base fixture comes first, since the grid and the form are made there. ConfigFolder needs
    // its closing slash because LayoutFile simply appends the name. The signed-in user starts with
    // no rights; tests of the configuration menu sign in again.
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        ConfigFolder = Dir.path() + QLatin1Char('/');
        TKvxPersistenceConfig::Finalize();
        Grid->SetName(QStringLiteral("DBGrid1"));
        Grid->SetHasRefreshButton(false);
        Grid->Column(1)->Sortable = true;
        Grid->InitForLoaded(); // as loading a form does: the designed colours remembered
        Open(4);
        SignInWithRights({});
    }
    // The extra forms go before the base fixture, because their grids use its data source and
    // table. The folder name is cleared last, so tearing down the grids still happens with the
    // test's folder in place.
    void TearDown() override
    {
        ClearRightsTable();
        KvxDBTables::g_CurrentUserID = 0;
        AutoTestMode = false;
        Others.clear();
        KvxDBGridTest::TearDown();
        TKvxPersistenceConfig::Finalize();
        ConfigFolder.clear();
    }

    // The default is the name that InitConfig gives for form "frm", document "0" and "?".
    QString LayoutFile(const QString &name = QStringLiteral("frm_DBGrid1_0")) const
    {
        return ConfigFolder + name;
    }
    // Stores rows of key, property and value in the file. The path has to be set before the writer
    // is asked for, and Flush comes before the writer is released, so a reader opened next finds
    // the rows.
    static void WriteRows(const QString &file, const TRows &rows)
    {
        TKvxPersistenceConfig::SetPersistencePath(file);
        IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
        for (const auto &[key, prop, value] : rows)
            writer->WriteProperty(key, prop, value);
        writer->Flush();
        TKvxPersistenceConfig::ReleaseWriter();
    }
    // Returns the stored text, or an empty string when there is no such row; an empty stored value
    // looks the same to the caller. The reader is released at once, so a later call can open
    // another file or the same one rewritten.
    static QString Row(const QString &file, const QString &field, const char *prop)
    {
        TKvxPersistenceConfig::SetPersistencePath(file);
        QString value;
        TKvxPersistenceConfig::GetReader()->ReadProperty(QStringLiteral("Grid@DBGrid1@") + field,
                                                         QLatin1String(prop), value);
        TKvxPersistenceConfig::ReleaseReader();
        return value;
    }
    // A second form with the fixture's grid as designed, over the same table.
    TTestKvxDBGrid *FreshGrid()
    {
        // The form goes into Others and owns the grid, so the returned pointer holds until
        // TearDown clears the list. No layout is read here; the caller does that with InitConfig
        // or ReadObj.
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 640, 420);
        auto *grid = new TTestKvxDBGrid(form.get());
        grid->SetName(QStringLiteral("DBGrid1"));
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 600, 300);
        grid->SetHasRefreshButton(false);
        for (const char *name : {"ID", "Name", "Stare"}) {
            TKvxDBColumn *column = grid->AddColumn(QString::fromLatin1(name));
            column->SetWidth(120);
            column->SetColor(clWhite);
        }
        grid->Column(1)->Sortable = true;
        // Comes after the columns have their colours, because this call remembers them as the
        // designed ones.
        grid->InitForLoaded();
        grid->SetDataSource(Source);
        form->Show();
        Others.push_back(std::move(form));
        return grid;
    }
    static QStringList Order(TKvxDBCustomGrid *grid)
    {
        QStringList names;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            names << grid->Column(i)->FieldName();
        return names;
    }
    // Pass a windowed control: the cast is not checked and the event needs a widget. Press and
    // release go to the widget's centre, so the button's own click handling runs, unlike a direct
    // call of BConfigClick.
    void Click(TControl *control)
    {
        auto *winControl = static_cast<TWinControl *>(control);
        QWidget *widget = winControl->Handle();
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        TestMouse::Send(widget, QEvent::MouseButtonPress, global);
        TestMouse::Send(widget, QEvent::MouseButtonRelease, global, Qt::NoButton);
    }
    // Walks the table in its current sort order and returns to the first row, so the record that
    // was current before is not kept.
    QStringList TableNames()
    {
        QStringList names;
        Table->First();
        while (!Table->Eof()) {
            names << Table->FieldByName(QStringLiteral("Name"))->AsString();
            Table->Next();
        }
        Table->First();
        return names;
    }

    QTemporaryDir Dir;
    std::vector<std::unique_ptr<TForm>> Others;
};

TEST_F(KvxDBGridLayoutTest, TheQuestionMarkNamesTheLayoutAfterFormGridAndDocument)
{
    // "?" builds the name from form, grid and document; another text is used as it stands, and an
    // empty one leaves the name empty.
    const struct
    {
        const char *Master;
        const char *Expected;
    } cases[] = {{"?", "frm_DBGrid1_doc"}, {"Mine", "Mine"}, {"", ""}};
    for (const auto &c : cases) {
        Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("doc"), QLatin1String(c.Master));
        EXPECT_EQ(Grid->SaveName, QLatin1String(c.Expected)) << c.Master;
    }
    // One button, however often the layout is started.
    int buttons = 0;
    for (int i = 0; i < Form->ControlCount(); ++i)
        buttons += qobject_cast<TKvxTouchButton *>(Form->Controls(i)) != nullptr;
    EXPECT_EQ(buttons, 1);
}

// Edits a layout between two BConfigClick calls, the first starting and the second saving, then
// checks it three ways: the rows in the file, the edited grid after its own save, and a new grid
// that reads the file.
TEST_F(KvxDBGridLayoutTest, AnEditedLayoutComesBackOnAFreshGrid)
{
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    Grid->BConfigClick(nullptr);
    TKvxDBColumn *id = Grid->GetColumnByFieldName(QStringLiteral("ID"));
    TKvxDBColumn *name = Grid->GetColumnByFieldName(QStringLiteral("Name"));
    TKvxDBColumn *stare = Grid->GetColumnByFieldName(QStringLiteral("Stare"));
    stare->SetIndex(0);
    name->SetWidth(77);
    id->SetWidth(55);
    // A hidden column is stored with this width. OldVisible is set along with Visible because on
    // this kind of grid it is the stored OldVisible that hides a column when the layout is read.
    id->InvisibleWidth = 55;
    id->SetVisible(false);
    id->OldVisible = false;
    name->SetTitlu(QStringLiteral("Nume"));
    name->SetTitluBold(1);
    name->SetColor(clRed);
    // Sorting by the same column again steps its direction: 1 after the first call, 2 after the
    // second.
    Grid->SetSortedColumn(name);
    Grid->SetSortedColumn(name);
    ASSERT_EQ(name->SortedWay(), 2);
    Grid->BConfigClick(nullptr);

    const QString file = LayoutFile(QStringLiteral("frm_DBGrid1_0"));
    ASSERT_TRUE(QFile::exists(file));
    const struct
    {
        const char *Field;
        const char *Prop;
        const char *Value;
    } rows[] = {
        {"Stare", "Index", "0"},          {"ID", "Width", "55"}, // hidden: its own width
        {"ID", "Visible", "False"},       {"Name", "SortedWay", "2"}, {"Name", "TitluBold", "1"},
        {"Name", "ColBold", ""},          {"Stare", "TitluBold", ""}, // unset switches: no row
        {"Name", "Titlu", "Nume"},        {"Name", "Color", "255"},   {"Stare", "Color", ""},
        {"Name", "IsSecondary", "False"},
    };
    // Colours are stored as decimal numbers, so clRed is 255. Row gives an empty string for a
    // missing row, which is how the unset switches and the untouched colour of Stare are checked.
    for (const auto &r : rows)
        EXPECT_EQ(Row(file, QLatin1String(r.Field), r.Prop), QLatin1String(r.Value))
            << r.Field << " " << r.Prop;

    // Read back after editing: the sort stays as it was, not stepped on.
    EXPECT_EQ(name->SortedWay(), 2);
    EXPECT_EQ(Grid->SortedColumn(), name);

    TTestKvxDBGrid *fresh = FreshGrid();
    fresh->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    EXPECT_EQ(Order(fresh), QStringList({"Stare", "ID", "Name"}));
    TKvxDBColumn *freshId = fresh->GetColumnByFieldName(QStringLiteral("ID"));
    TKvxDBColumn *freshName = fresh->GetColumnByFieldName(QStringLiteral("Name"));
    EXPECT_FALSE(freshId->Visible());
    EXPECT_EQ(freshId->InvisibleWidth, 55);
    EXPECT_EQ(freshName->InvisibleWidth, 77); // the width before fitting to the grid
    EXPECT_EQ(freshName->Titlu(), QLatin1String("Nume"));
    EXPECT_TRUE(freshName->Title()->Font()->Style().testFlag(fsBold));
    EXPECT_EQ(freshName->Color(), clRed);
    EXPECT_EQ(fresh->SortedColumn(), freshName);
    EXPECT_EQ(freshName->SortedWay(), 2);
    // Direction 2 is descending, and it reaches the table that both grids show.
    EXPECT_EQ(TableNames(), QStringList({"Dan", "Cris", "Bogdan", "Ana"}));
}

// Rows written by hand, read by a fresh grid's ReadObj (InitConfig would fit the widths after).
TEST_F(KvxDBGridLayoutTest, StoredValuesAndTheirEdgeCases)
{
    const QString file = LayoutFile();
    const auto key = [](const char *field) { return QStringLiteral("Grid@DBGrid1@") + field; };
    const struct
    {
        const char *Name;
        TRows Rows;
        std::function<void(TTestKvxDBGrid *)> Check;
        // FreshGrid makes Name alone sortable; the case with two sorted columns needs ID sortable
        // as well.
        bool AllSortable = false;
    } cases[] = {
        {"a width of 5 reads back as 10",
         {{key("Name"), "Width", "5"}},
         [](TTestKvxDBGrid *g) { EXPECT_EQ(g->Column(1)->Width(), 10); }},
        {"a hidden column keeps its width and remembers the stored one",
         {{key("Name"), "OldVisible", "False"}, {key("Name"), "Width", "5"}},
         [](TTestKvxDBGrid *g) {
             // For a hidden column the stored 5 goes to InvisibleWidth without being raised to 10
             // as for a visible column, and the designed width of 120 stays.
             EXPECT_FALSE(g->Column(1)->Visible());
             EXPECT_EQ(g->Column(1)->InvisibleWidth, 5);
             EXPECT_EQ(g->Column(1)->Width(), 120);
         }},
        {"\"12\" sorts ascending",
         {{key("Name"), "SortedWay", "12"}},
         [](TTestKvxDBGrid *g) {
             // The stored text is not taken as a plain number: "12" gives direction 1, "2" gives 2
             // and "7" gives no sort.
             EXPECT_EQ(g->SortedColumn(), g->Column(1));
             EXPECT_EQ(g->Column(1)->SortedWay(), 1);
         }},
        {"\"2\" reads back 2",
         {{key("Name"), "SortedWay", "2"}},
         [](TTestKvxDBGrid *g) { EXPECT_EQ(g->Column(1)->SortedWay(), 2); }},
        {"\"7\" sorts nothing",
         {{key("Name"), "SortedWay", "7"}},
         [](TTestKvxDBGrid *g) { EXPECT_EQ(g->SortedColumn(), nullptr); }},
        {"a column that is not sortable is not sorted",
         {{key("ID"), "SortedWay", "2"}},
         [](TTestKvxDBGrid *g) {
             EXPECT_EQ(g->SortedColumn(), nullptr);
             EXPECT_EQ(g->Column(0)->SortedWay(), 0);
         }},
        {"two sorted columns: the last read wins, with its own direction",
         {{key("ID"), "SortedWay", "1"}, {key("Name"), "SortedWay", "2"}},
         [](TTestKvxDBGrid *g) {
             // Columns are read in order, so Name replaces ID as the sorted column, and ID's
             // direction falls back to 0.
             EXPECT_EQ(g->SortedColumn(), g->Column(1));
             EXPECT_EQ(g->Column(1)->SortedWay(), 2);
             EXPECT_EQ(g->Column(0)->SortedWay(), 0);
         },
         true},
        {"-1 and 0 are Booleans too",
         {{key("ID"), "OldVisible", "0"}, {key("Name"), "OldVisible", "-1"}},
         [](TTestKvxDBGrid *g) {
             EXPECT_FALSE(g->Column(0)->Visible());
             EXPECT_TRUE(g->Column(1)->Visible());
         }},
        {"set rows are ignored without a selector",
         {{key("ID"), "IsSecondary", "True"}, {key("Name"), "IsTertiary", "True"}},
         [](TTestKvxDBGrid *g) {
             EXPECT_FALSE(g->Column(0)->IsSecondary());
             EXPECT_FALSE(g->Column(1)->IsTertiary());
             EXPECT_TRUE(g->Column(0)->Visible());
         }},
        {"bad width, index and sort values are skipped one by one",
         {{key("ID"), "Width", "wide"},
          {key("ID"), "Index", "x"},
          {key("ID"), "Titlu", "Cod"},
          {key("Name"), "Width", "-40"},
          {key("Name"), "SortedWay", "up"},
          {key("Stare"), "Width", "99999999"},
          {key("Stare"), "Index", "0"}},
         [](TTestKvxDBGrid *g) {
             // Stare's Index 0 still applies although ID's "x" did not, and ID's title arrives
             // despite its bad width: a bad value of these kinds costs just itself.
             EXPECT_EQ(Order(g), QStringList({"Stare", "ID", "Name"}));
             EXPECT_EQ(g->GetColumnByFieldName(QStringLiteral("ID"))->Width(), 120);
             EXPECT_EQ(g->GetColumnByFieldName(QStringLiteral("ID"))->Titlu(),
                       QLatin1String("Cod"));
             EXPECT_EQ(g->GetColumnByFieldName(QStringLiteral("Name"))->Width(), 120);
             EXPECT_EQ(g->GetColumnByFieldName(QStringLiteral("Stare"))->Width(), 120);
             EXPECT_EQ(g->SortedColumn(), nullptr);
         }},
        {"a colour that is no number ends the read: earlier columns kept, no reordering",
         {{key("ID"), "Titlu", "Cod"},
          {key("Name"), "Color", "blue"},
          {key("Name"), "Titlu", "Nume"},
          {key("Stare"), "Titlu", "S"},
          {key("Stare"), "Index", "0"}},
         [](TTestKvxDBGrid *g) {
             // ID was read in full. Name stopped at its colour, so its title was not reached, and
             // Stare was not read at all. Stare's stored Index 0 therefore has no effect and the
             // order stays as designed.
             EXPECT_EQ(g->Column(0)->Titlu(), QLatin1String("Cod"));
             EXPECT_TRUE(g->Column(1)->Titlu().isEmpty());
             EXPECT_TRUE(g->Column(2)->Titlu().isEmpty());
             EXPECT_EQ(Order(g), QStringList({"ID", "Name", "Stare"}));
         }},
        {"an OldVisible that is no Boolean ends the read",
         {{key("Name"), "OldVisible", "maybe"}, {key("Stare"), "Titlu", "S"}},
         [](TTestKvxDBGrid *g) { EXPECT_TRUE(g->Column(2)->Titlu().isEmpty()); }},
        {"an empty stored text never clears a designed one",
         {{key("Name"), "Observatii", ""}},
         [](TTestKvxDBGrid *g) {
             EXPECT_EQ(g->Column(1)->Observatii(), QLatin1String("designed"));
         }},
        {"another grid's layout changes nothing",
         {{QStringLiteral("Grid@Other@Name"), "Width", "33"},
          {QStringLiteral("Grid@Other@Name"), "Index", "2"}},
         [](TTestKvxDBGrid *g) {
             EXPECT_EQ(Order(g), QStringList({"ID", "Name", "Stare"}));
             EXPECT_EQ(g->Column(1)->Width(), 120);
         }},
    };
    // Each case gets a removed file, a finalized persistence state and a new grid, so no row, sort
    // or width carries over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(file);
        TKvxPersistenceConfig::Finalize();
        WriteRows(file, c.Rows);
        TTestKvxDBGrid *grid = FreshGrid();
        grid->Column(1)->SetObservatii(QStringLiteral("designed"));
        for (int i = 0; i < 3; ++i)
            grid->Column(i)->Sortable = grid->Column(i)->Sortable || c.AllSortable;
        TKvxPersistenceConfig::SetPersistencePath(file);
        grid->ReadObj(TKvxPersistenceConfig::GetReader());
        TKvxPersistenceConfig::ReleaseReader();
        c.Check(grid);
    }
}

// The key prefix decides the rules. Under "View" the stored colours, 255 being red, are passed
// over, and the columns all become sortable, so the stored sort on ID holds although ID is not
// sortable as designed.
TEST_F(KvxDBGridLayoutTest, UnderViewKeysNoColoursAndEveryColumnSortable)
{
    WriteRows(LayoutFile(QStringLiteral("view")), {{"View@DBGrid1@Name", "Color", "255"},
                                                   {"View@DBGrid1@Name", "TitleColor", "255"},
                                                   {"View@DBGrid1@ID", "SortedWay", "2"}});
    TKvxPersistenceConfig::SetPersistencePath(LayoutFile(QStringLiteral("view")));
    Grid->ReadChildObj(QStringLiteral("View"), TKvxPersistenceConfig::GetReader());
    TKvxPersistenceConfig::ReleaseReader();
    EXPECT_EQ(Grid->Column(1)->Color(), clWhite);
    EXPECT_NE(Grid->Column(1)->Title()->Color(), clRed);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Grid->Column(i)->Sortable);
    EXPECT_EQ(Grid->SortedColumn(), Grid->Column(0));
    EXPECT_EQ(Grid->Column(0)->SortedWay(), 2);
}

// Keys hold the field name and not the column's position, so both Name columns write to the same
// row. The twin was added last and is written last, so its 40 overwrites the first column's width,
// and both take 40 when the layout is read back after saving.
TEST_F(KvxDBGridLayoutTest, TwoColumnsOnOneFieldShareTheirRows)
{
    TKvxDBColumn *twin = Grid->AddColumn(QStringLiteral("Name"));
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    Grid->BConfigClick(nullptr);
    twin->SetWidth(40);
    Grid->BConfigClick(nullptr);
    // The column written last decides what both read.
    const QString width = Row(LayoutFile(), QStringLiteral("Name"), "Width");
    EXPECT_EQ(width, QLatin1String("40"));
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        if (Grid->Column(i)->FieldName() == QLatin1String("Name")) {
            EXPECT_EQ(QString::number(Grid->Column(i)->InvisibleWidth), width) << i;
        }
    }
}

// On a grid that is not the framework's, "Visible" is read, and a bad one stops the read.
TEST_F(KvxDBGridLayoutTest, OnAnotherGridABadVisibleStopsTheLaterColumns)
{
    auto *other = new TPlainColumnsGrid(Form.get());
    other->SetParent(Form.get());
    for (const char *name : {"ID", "Name", "Stare"})
        static_cast<TKvxDBColumn *>(other->Columns()->Add())->SetFieldName(QLatin1String(name));
    WriteRows(LayoutFile(QStringLiteral("plain")), {{"Grid@G@ID", "Visible", "False"},
                                                    {"Grid@G@Name", "Visible", "perhaps"},
                                                    {"Grid@G@Stare", "Visible", "False"}});
    TKvxPersistenceConfig::SetPersistencePath(LayoutFile(QStringLiteral("plain")));
    IKvxReader *reader = TKvxPersistenceConfig::GetReader();
    const auto column = [other](int i) {
        return static_cast<TKvxDBColumn *>(other->Columns()->Items(i));
    };
    // The columns are read one by one without the grid's ReadObj, so the conversion error reaches
    // the caller. It comes from the second column: ID is hidden by then, and Stare stays visible
    // although False is stored for it.
    EXPECT_THROW(
        {
            for (int i = 0; i < 3; ++i)
                column(i)->ReadChildObj(QStringLiteral("Grid@G"), reader);
        },
        EConvertError);
    TKvxPersistenceConfig::ReleaseReader();
    EXPECT_FALSE(column(0)->Visible());
    EXPECT_TRUE(column(2)->Visible());
}

TEST_F(KvxDBGridLayoutTest, AutoTestModeTouchesNoFile)
{
    WriteRows(LayoutFile(), {{"Grid@DBGrid1@Name", "Width", "33"}});
    AutoTestMode = true;
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    EXPECT_EQ(Grid->Column(1)->Width(), 120);
    // Removed so that the final listing would show a file written by starting, stopping or saving.
    QFile::remove(LayoutFile());
    Grid->BConfigClick(nullptr);
    Grid->StopConfig();
    Grid->BConfigClick(nullptr);
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(KvxDBGridLayoutTest, ADamagedFileLeavesTheGridAsDesigned)
{
    QFile file(LayoutFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a settings table at all");
    file.close();
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    EXPECT_EQ(Order(Grid), QStringList({"ID", "Name", "Stare"}));
    // InvisibleWidth holds the width before fitting, so it can be compared with the designed 120;
    // Width may have been changed by the fitting.
    EXPECT_EQ(Grid->Column(1)->InvisibleWidth, 120);
    EXPECT_FALSE(QFile::exists(LayoutFile())); // the store sets a damaged file aside
}

// Goes through editing twice with mouse events: first without the right to configure, then with
// it, to see which popup menu the grid carries.
TEST_F(KvxDBGridLayoutTest, TheConfigurationButtonTogglesEditingByClicks)
{
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    TKvxTouchButton *button = Grid->BConfig;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), Form.get());
    // The button is the form's child, laid over the grid's corner, so its place is counted from
    // the grid's Left and Top.
    EXPECT_EQ(button->BoundsRect().topLeft(), QPoint(Grid->Left() + 1, Grid->Top() + 1));
    EXPECT_EQ(button->Width(), 10);
    EXPECT_EQ(button->Hint(), QLatin1String("START#Configurare grila"));
    // Resizing is switched off beforehand, so the checks can tell that editing turns it on and
    // that stopping puts the earlier setting back.
    Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgColumnResize));
    TKvxDBColumnTitleCtrlProps *props = Grid->Column(2)->Title()->ButtonProps();
    props->SetCaption(QStringLiteral("x"));
    // An active title button is suspended while editing and made active again afterwards.
    props->SetActive(true);
    int started = 0, stopped = 0;
    Grid->OnStartConfig = [&](QObject *) { ++started; };
    Grid->OnStopConfig = [&](QObject *) { ++stopped; };

    Click(button);
    EXPECT_TRUE(Grid->ConfigState);
    EXPECT_EQ(button->Hint(), QLatin1String("STOP#Configurare grila"));
    EXPECT_EQ(button->Color(), TColor(0x75D283));
    EXPECT_TRUE(Grid->Options() & dgColumnResize);
    EXPECT_FALSE(props->Active());
    EXPECT_EQ(Grid->PopupMenu(), nullptr); // no right to configure
    EXPECT_EQ(started, 1);

    // The second click writes the file; 66 is both the stored width and the InvisibleWidth kept
    // after saving.
    Grid->Column(1)->SetWidth(66);
    Click(button);
    EXPECT_FALSE(Grid->ConfigState);
    EXPECT_EQ(button->Hint(), QLatin1String("START#Configurare grila"));
    EXPECT_EQ(button->Color(), clWhite);
    EXPECT_FALSE(Grid->Options() & dgColumnResize);
    EXPECT_TRUE(props->Active());
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("Name"), "Width"), QLatin1String("66"));
    EXPECT_EQ(Grid->Column(1)->InvisibleWidth, 66);

    // With the right the menu is the configuration menu, and the one before comes back.
    SignInWithRights({{QStringLiteral("CONFIGGRILE"), 1}});
    // A local menu that the grid points to, so it is detached at the end, before it goes out of
    // scope and while the grid still lives.
    TPopupMenu own(nullptr);
    Grid->SetPopupMenu(&own);
    Click(button);
    ASSERT_NE(Grid->PopupConfig(), nullptr);
    EXPECT_EQ(Grid->PopupMenu(), Grid->PopupConfig());
    QStringList captions;
    for (int i = 0; i < Grid->PopupConfig()->Items()->Count(); ++i)
        captions << Grid->PopupConfig()->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, QStringList({"Configurare coloane", "-", "Bold title", "Unbold title",
                                     "Left title", "Center title"}));
    // The separator counts as an item, so index 2 is "Bold title" and index 4 is "Left title". The
    // bold command reaches the three columns, not just the selected one.
    Grid->PopupConfig()->Items()->Items(2)->Click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Grid->Column(i)->TitluBold(), 1);
    Grid->PopupConfig()->Items()->Items(4)->Click();
    EXPECT_EQ(Grid->Column(0)->TitluLeft(), 1);
    Click(button);
    EXPECT_EQ(Grid->PopupMenu(), &own);
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("ID"), "TitluBold"), QLatin1String("1"));
    Grid->SetPopupMenu(nullptr);
}

// StopConfig saves during editing but, unlike the button, leaves the editing on; outside editing
// it writes nothing.
TEST_F(KvxDBGridLayoutTest, StopConfigWritesOnlyWhileEditing)
{
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    Grid->StopConfig();
    EXPECT_FALSE(QFile::exists(LayoutFile()));
    Grid->BConfigClick(nullptr);
    Grid->Column(0)->SetWidth(50);
    Grid->StopConfig();
    EXPECT_TRUE(Grid->ConfigState);
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("ID"), "Width"), QLatin1String("50"));
}

TEST_F(KvxDBGridLayoutTest, DeleteAndImport)
{
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    Grid->BConfigClick(nullptr);
    // Deleting during editing also ends the editing, and does so without saving the layout.
    Grid->DelconfigurariClick(nullptr);
    EXPECT_FALSE(Grid->ConfigState);
    EXPECT_FALSE(QFile::exists(LayoutFile()));

    // Another user's copy, chosen in the open dialog, is read but not copied.
    QDir(Dir.path()).mkpath(QStringLiteral("other"));
    const QString copy = Dir.filePath(QStringLiteral("other/frm_DBGrid1_0"));
    WriteRows(copy, {{"Grid@DBGrid1@Name", "Width", "44"}});
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // The provider is handed over, so this pointer may be used until SetDialogProvider(nullptr);
    // the requests are checked before that.
    ScriptedFileDialogs *scripted = dialogs.get();
    SetDialogProvider(std::move(dialogs));
    scripted->Answers = {copy};
    Grid->ImportconfigurariClick(nullptr);
    ASSERT_EQ(scripted->Requests.size(), 1);
    // The filter names this layout's own file, so the dialog does not offer the layout of another
    // form or grid.
    EXPECT_EQ(scripted->Requests.front().Filter,
              QLatin1String("View (frm_DBGrid1_0)|frm_DBGrid1_0"));
    SetDialogProvider(nullptr);
    EXPECT_EQ(Grid->Column(1)->Width(), 44);
    EXPECT_FALSE(QFile::exists(LayoutFile()));
}

TEST_F(KvxDBGridLayoutTest, ResettingColoursTwiceRestoresTheSameAndSavesThem)
{
    // SetUp has already remembered the colours, so the change to yellow needs a second
    // InitForLoaded to count as designed.
    Grid->SetColor(clYellow);
    Grid->InitForLoaded(); // the designed colours, as loading remembers them
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    const TColor designedTitle = Grid->Column(0)->Title()->Color();
    // The second round would fail if the first reset had changed the remembered colours.
    for (int round = 0; round < 2; ++round) {
        Grid->Column(0)->SetColor(clRed);
        Grid->Column(0)->Title()->SetColor(clBlue);
        Grid->SetColor(clGreen);
        Grid->AllColorsClick(nullptr);
        EXPECT_EQ(Grid->Column(0)->Color(), clWhite) << round;
        EXPECT_EQ(Grid->Column(0)->Title()->Color(), designedTitle) << round;
        EXPECT_EQ(Grid->Color(), clYellow) << round;
    }
    Grid->BConfigClick(nullptr);
    Grid->BConfigClick(nullptr);
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("ID"), "Color"),
              QString::number(static_cast<int>(clWhite)));
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("ID"), "TitleColor"),
              QString::number(static_cast<int>(designedTitle)));
}

TEST_F(KvxDBGridLayoutTest, PickedColoursAndTheColumnEditor)
{
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    const TColor fixed = Grid->FixedColor();
    // A title with a colour of its own; it must stay aqua when the fixed colour changes, while the
    // title of column 0 follows to lime.
    Grid->Column(2)->Title()->SetColor(clAqua);
    {
        TPickerSession picker;
        // While a right click answers windows the picker stays shut and nothing changes.
        RightClickAnswers = true;
        Grid->FixedColorClick(nullptr);
        EXPECT_EQ(Grid->FixedColor(), fixed);
        picker.Pick(clLime);
        Grid->FixedColorClick(nullptr);
        EXPECT_EQ(Grid->FixedColor(), clLime);
        EXPECT_EQ(Grid->Column(0)->Title()->Color(), clLime);
        EXPECT_EQ(Grid->Column(2)->Title()->Color(), clAqua);
        picker.Pick(clLime);
        Grid->ColorClick(nullptr);
        EXPECT_EQ(Grid->Color(), clLime);
    }

    // The editor runs without shadows, which come back afterwards; Tag 999 (a browse form)
    // opens it in view mode, without the colours.
    TKvxUserOptions options;
    // The option starts on, so false seen inside the dialog and true afterwards proves both the
    // switching off and the restoring.
    options.Shadows = true;
    // A global pointer to a local object; it is set back to nullptr before the assert that could
    // leave the test early.
    g_UserOptions = &options;
    std::vector<std::pair<bool, bool>> calls; // (colours shown, shadows while it ran)
    {
        TKvxScriptedBoxes boxes;
        for (int i = 0; i < 2; ++i)
            boxes.Runner->Answer([&](TCustomForm &form) {
                auto &editor = static_cast<TFrmSelCol &>(form);
                EXPECT_EQ(editor.Grid, Grid);
                calls.emplace_back(editor.PColors->Visible(), options.Shadows);
                form.SetModalResult(mrCancel);
            });
        TComponent browse(nullptr);
        browse.SetTag(999);
        Grid->AratacoloaneClick(nullptr);
        Grid->AratacoloaneClick(&browse);
    }
    g_UserOptions = nullptr;
    EXPECT_TRUE(options.Shadows);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(true, false));
    EXPECT_EQ(calls[1], std::make_pair(false, false));
}

// From the configuration menu to the file: START, "Configurare coloane", a column hidden and
// OK, STOP; a new grid reads the layout back.
TEST_F(KvxDBGridLayoutTest, ColumnEditorFromTheMenuToTheLayoutFile)
{
    // The right comes before the first click on the button, since without it editing starts with
    // no configuration menu.
    SignInWithRights({{QStringLiteral("CONFIGGRILE"), 1}});
    Grid->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    // Set to true for the three columns, so the "False" found later in the file must come from the
    // editor.
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        Grid->Column(i)->OldVisible = true;
    Click(Grid->BConfig);
    ASSERT_TRUE(Grid->ConfigState);
    {
        TKvxScriptedBoxes boxes;
        boxes.Runner->Answer([&](TCustomForm &form) {
            auto &editor = static_cast<TFrmSelCol &>(form);
            ASSERT_EQ(editor.Baza->Count(), 3);
            EXPECT_EQ(editor.Baza->Items()->Strings(1), QStringLiteral("Name"));
            editor.Baza->SetChecked(1, false);
            editor.btOK->Click();
        });
        // Item 0 is "Configurare coloane". The dialog is answered inside this call, so the column
        // is already hidden when it returns; the file is written by the next click on the button.
        Grid->PopupConfig()->Items()->Items(0)->Click();
        EXPECT_EQ(boxes.Runner->Pending(), 0u);
    }
    EXPECT_FALSE(Grid->Column(1)->Visible());
    Click(Grid->BConfig);
    EXPECT_EQ(Row(LayoutFile(), QStringLiteral("Name"), "OldVisible"), QLatin1String("False"));

    TTestKvxDBGrid *fresh = FreshGrid();
    fresh->InitConfig(QStringLiteral("frm"), QStringLiteral("0"), QStringLiteral("?"));
    EXPECT_FALSE(fresh->Column(1)->OldVisible);
    EXPECT_FALSE(fresh->Column(1)->Visible());
    EXPECT_TRUE(fresh->Column(0)->Visible());
}

} // namespace
