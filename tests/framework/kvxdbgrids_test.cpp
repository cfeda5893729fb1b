// The framework grid: frozen columns, sorting by title, the search column, read-only while
// empty, the owner's record filter, and its drawing checked on the grabbed pixels of a shown
// grid over a memory table.

#include "KvxDBGridFixture.h"
#include "framework/grid/KvxGridHooks.h"

#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/MouseInput.h"

#include <QWidget>

TEST_F(KvxDBGridTest, ColumnsByFieldNameIgnoreCaseAndTheFirstWins)
{
    // A later column with the same field name in another case. The lookup for "name" must still
    // give column 1, which holds only if the search ignores case and stops at its first match.
    TKvxDBColumn *second = Grid->AddColumn(QStringLiteral("NAME"));
    Q_UNUSED(second);
    EXPECT_EQ(Grid->GetColumnByFieldName(QStringLiteral("name")), Grid->Column(1));
    EXPECT_EQ(Grid->GetColumnByFieldName(QStringLiteral("none")), nullptr);
    Grid->ZebraForAll(false);
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        EXPECT_FALSE(Grid->Column(i)->UseZebraColor());
}

TEST_F(KvxDBGridTest, FrozenColumnsClampAndLeaveTheTabOrder)
{
    // While the link is inactive the count is only kept.
    Grid->SetNewFixedCols(10);
    EXPECT_EQ(Grid->FixedCols(), 1);
    EXPECT_EQ(Grid->NewFixedCols(), 10);

    Open(5);
    // Applied with the layout: all but the last column, none of them reached by Tab.
    EXPECT_EQ(Grid->FixedCols(), 3);
    // The kept 10 is overwritten by what fits: of three data columns at most 2 can be frozen, and
    // with the leading column FixedCols is 2 + 1 = 3.
    EXPECT_EQ(Grid->NewFixedCols(), 2);
    EXPECT_FALSE(Grid->TabStops(1));
    EXPECT_FALSE(Grid->TabStops(2));
    EXPECT_TRUE(Grid->TabStops(3));

    Grid->SetNewFixedCols(1);
    // FixedCols and the tab stops are worked out in the layout pass, so the checks come after one:
    // FixedCols becomes 1 + 1 = 2, and grid column 2 is free again.
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->FixedCols(), 2);
    EXPECT_TRUE(Grid->TabStops(2)) << "the layout pass gives unfrozen columns their stop back";
    EXPECT_FALSE(Grid->TabStops(1));
    EXPECT_GE(Grid->Col(), 2) << "the current column is never a frozen one";
}

TEST_F(KvxDBGridTest, SortedColumnStepsItsDirectionAndAlwaysTells)
{
    Open(3);
    int told = 0;
    Grid->OnSortedOrderChanged = [&told](QObject *) { ++told; };
    TKvxDBColumn *name = Grid->Column(1);
    Grid->SetSortedColumn(name);
    EXPECT_EQ(told, 0) << "a column that is not sortable is ignored";

    name->Sortable = true;
    Grid->SetSortedColumn(name);
    // Begins with the direction left by the call above; the three calls in the loop add the rest.
    // The cycle is 1 up, 2 down, 0 off, then 1 again.
    std::vector<int> ways{name->SortedWay()};
    for (int i = 0; i < 3; ++i) {
        Grid->SetSortedColumn(name);
        ways.push_back(name->SortedWay());
    }
    EXPECT_EQ(ways, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(told, 4);

    // Another column takes over; the first loses its direction.
    TKvxDBColumn *id = Grid->Column(0);
    id->Sortable = true;
    Grid->SetSortedColumn(id);
    EXPECT_EQ(Grid->SortedColumn(), id);
    EXPECT_EQ(name->SortedWay(), 0);
    EXPECT_EQ(id->SortedWay(), 1);

    // A sort that fails still tells.
    const auto saved = KvxGridHooks::SortByField.Installed();
    // The hook is not part of the grid and would stay installed for later sorts, so the saved one
    // must go back once the failing cases are done.
    KvxGridHooks::SortByField.Install(
        [](TDataSet *, const QString &, bool) { throw Exception(QStringLiteral("no sort")); });
    EXPECT_THROW(Grid->SetSortedColumn(id), Exception);
    // Four calls on name, one on id and this one make 6: the event runs although the sort threw.
    EXPECT_EQ(told, 6);

    // A handler that raises reaches the caller; when the sort failed first, the sort's error
    // is the one the caller gets.
    Grid->OnSortedOrderChanged = [](QObject *) { throw Exception(QStringLiteral("handler")); };
    id->SetSortedWay(0); // the next step sorts up
    try {
        Grid->SetSortedColumn(id);
        ADD_FAILURE() << "the sort's error is lost";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("no sort"));
    }
    KvxGridHooks::SortByField.Install(saved);
    try {
        Grid->SetSortedColumn(id);
        ADD_FAILURE() << "the handler's error is lost";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("handler"));
    }
    // From 0 the failed sort had moved it to 1 and the call after that to 2, so neither error
    // takes the step back.
    EXPECT_EQ(id->SortedWay(), 2) << "the direction stepped before the handler ran";
}

TEST_F(KvxDBGridTest, ClicksOnASortableTitleSortUpDownAndOff)
{
    Open(4);
    Grid->Column(1)->Sortable = true;
    std::vector<int> ways;
    QStringList firstNames;
    for (int click = 0; click < 3; ++click) {
        // Row 0 is the title row, and grid column 2 shows Column(1), because a column without data
        // stands before the data columns.
        ClickAt(CellCenter(2, 0));
        ways.push_back(Grid->Column(1)->SortedWay());
        Table->First();
        firstNames << Table->FieldByName(QStringLiteral("Name"))->AsString();
    }
    EXPECT_EQ(ways, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(firstNames.at(0), QStringLiteral("Ana"));
    EXPECT_EQ(firstNames.at(1), QStringLiteral("Dan"));
}

TEST_F(KvxDBGridTest, SearchKeysTakeOnlyWhatTheFieldAccepts)
{
    Open(4);
    Grid->SetSearchMode(true);
    Grid->SetSearchColumn(0); // ID, a number
    const int recNo = Table->RecNo();
    // A letter cannot be part of a number: the key must neither enter the text nor move the
    // current row.
    Grid->SearchKey(QLatin1Char('a'));
    EXPECT_TRUE(Grid->SearchText().isEmpty());
    EXPECT_EQ(Table->RecNo(), recNo);

    Grid->SetSearchColumn(1);
    for (QChar c : QStringLiteral("d"))
        Grid->SearchKey(c);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("D")) << "the first letter is upper-cased";
    // Character 8 is Backspace, which takes the only letter off again.
    Grid->SearchKey(QChar(8));
    EXPECT_TRUE(Grid->SearchText().isEmpty());

    // Choosing another column ends the search.
    Grid->SetSearchText(QStringLiteral("X"));
    Grid->SetSelectedIndex(2);
    EXPECT_FALSE(Grid->SearchMode());
    EXPECT_TRUE(Grid->SearchText().isEmpty());
}

TEST_F(KvxDBGridTest, ReadOnlyWhileEmptyGivesBackWhatWasSetBefore)
{
    for (const bool before : {false, true}) {
        Table->EmptyDataSet();
        Grid->SetReadOnly(before);
        Grid->SetGridWorkingMods(gwmROOnEmptyDS);
        Grid->SetDataSource(Source);
        Table->Refresh();
        EXPECT_TRUE(Grid->ReadOnly());
        Table->AppendRecord({1, QStringLiteral("Ana"), QStringLiteral("x"), 1});
        // The round with false shows that the lock is lifted by the first record; the round with
        // true shows that lifting it restores the earlier value and does not simply clear it.
        EXPECT_EQ(Grid->ReadOnly(), before);
        // Unlinked, so that the next round empties the table and sets ReadOnly before the grid
        // follows the data again.
        Grid->SetDataSource(nullptr);
    }
}

TEST_F(KvxDBGridTest, TheOwnersRecordFilterOutlivesTheGrid)
{
    int filtered = 0;
    Table->SetOnFilterRecord([&filtered](TDataSet *, bool &accept) {
        ++filtered;
        accept = true;
    });
    Grid->SetDataSource(Source);
    delete Grid;
    Grid = nullptr;
    EXPECT_TRUE(static_cast<bool>(Table->OnFilterRecord()));

    auto *grid = new TKvxDBGrid(Form.get());
    grid->SetDataSource(Source);
    // From here the table carries the grid's filter. Deleting the grid leaves OnFilterRecord empty
    // and does not bring the owner's one back.
    grid->SetLocalFilter([](TDataSet *, bool &accept) { accept = true; });
    delete grid;
    EXPECT_FALSE(static_cast<bool>(Table->OnFilterRecord())) << "the grid's own filter goes";
}

TEST_F(KvxDBGridTest, TextPanelStaysInsideTheGrid)
{
    Open(2);
    Grid->ShowTextPanel(1, 1, QRect(10, 10, 50, 20), QStringLiteral("Salut"));
    TPanel *panel = Grid->TextPanel();
    ASSERT_TRUE(panel->Visible());
    // Five pixels off the cell's rectangle both ways: 10 + 5 = 15 across, 10 + 20 + 5 = 35 down.
    EXPECT_EQ(panel->Left(), 15);
    EXPECT_EQ(panel->Top(), 35);
    EXPECT_EQ(panel->Width(), Grid->TextPanelLabel()->Width() + 32);
    EXPECT_EQ(panel->Height(), Grid->TextPanelLabel()->Height() + 31);

    // Near the right edge it opens to the left; near the bottom it moves up.
    const QRect corner(Grid->Width() - 30, Grid->Height() - 10, 20, 20);
    Grid->ShowTextPanel(2, 1, corner, QStringLiteral("Salut"));
    // Opened to the left, the panel ends at the x where it would otherwise have begun, left + 5.
    EXPECT_EQ(panel->Left(), corner.left() + 5 - panel->Width());
    EXPECT_EQ(panel->Top() + panel->Height(), Grid->Height());

    Grid->HideTextPanel(true, 1);
    EXPECT_TRUE(panel->Visible()) << "kept for the same row";
    Grid->HideTextPanel(false, 0);
    EXPECT_FALSE(panel->Visible());
}

TEST_F(KvxDBGridTest, TitleRemarkOpensTheTextPanelInsteadOfSorting)
{
    Open(2);
    Grid->Column(1)->Sortable = true;
    Grid->Column(1)->SetObservatii(QStringLiteral("Prima#A doua"));
    const QRect title = Grid->CellRect(2, 0);
    // Three pixels inside the lower right corner, where a click on a title with a remark opens the
    // remark. The same click does not sort, though the column is sortable.
    ClickAt(QPoint(title.right() - 3, title.bottom() - 3));
    EXPECT_TRUE(Grid->TextPanel()->Visible());
    EXPECT_EQ(Grid->TextPanelLabel()->Caption(), QStringLiteral("Prima\rA doua"));
    EXPECT_EQ(Grid->Column(1)->SortedWay(), 0);
}

TEST_F(KvxDBGridTest, CellEditorFollowsTheColumn)
{
    Open(2);
    Grid->SetSelectedIndex(1);
    Grid->SetEditorMode(true);
    TKvxDBColumn *name = Grid->Column(1);
    EXPECT_TRUE(CanEditShow());
    name->SetReadOnly(true);
    EXPECT_FALSE(CanEditShow());
    name->SetReadOnly(false);
    name->SetHidden(true);
    EXPECT_FALSE(CanEditShow());
    // The column is still hidden; the lookup-only button style alone lets the editor show on it.
    name->SetButtonStyle(cbsLookupOnly);
    EXPECT_TRUE(CanEditShow());
    name->SetHidden(false);
    name->Lockable = true;
    EXPECT_FALSE(CanEditShow());
    name->Lockable = false;
    Grid->SetSearchMode(true);
    EXPECT_FALSE(CanEditShow());
}

TEST_F(KvxDBGridTest, TabPassesOverColumnsWithoutATabStop)
{
    Open(3);
    Grid->SetNewFixedCols(1);
    Grid->LayoutChanged();
    // Index 2 is the last data column, so Tab has to wrap: it goes to record 2 and to grid column
    // 2, the first one with a tab stop.
    Grid->SetSelectedIndex(2);
    WORD key = VK_TAB;
    Grid->KeyDown(key, {});
    EXPECT_EQ(Grid->Col(), 2) << "the frozen column is passed over";
    EXPECT_EQ(Table->RecNo(), 2);

    // The toolkit grid alone.
    TStringGrid strings(Form.get());
    strings.SetColCount(4);
    strings.SetOptions(strings.Options() | goTabs);
    strings.SetTabStops(2, false);
    strings.SetCol(1);
    key = VK_TAB;
    strings.KeyDown(key, {});
    EXPECT_EQ(strings.Col(), 3);
}
