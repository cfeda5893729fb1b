/*
 * Exercises grid columns on a real grid bound to the fixture's table: fonts set by layout
 * switches, sorting, cell locking, lookup caches, tree icons and defaults. The fixture builds
 * three columns, the last on a field the dataset lacks, and the tests read results back from the
 * column, its title or counters kept by the test grid. Sorting is watched through substitutes
 * installed in KvxGridHooks, which outlive a test just as UnattendedMode does, so TearDown resets
 * both. EdgeCases holds independent scenarios in a table and rebuilds the whole fixture before
 * each row, so that no row inherits columns or hooks from the one before.
 */
#include "KvxColumnsGrid.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class KvxDBColumns : public KvxTableFixture
{
protected:
    void SetUp() override
    {
        // Form and Source are inherited, so the base fixture has to be set up before the grid is
        // built on them.
        KvxTableFixture::SetUp();
        // The form is passed as the grid's owner, which is why the fixture keeps plain pointers
        // and deletes nothing in TearDown.
        Grid = new TestColumnsGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetDataSource(Source);
        Id = Grid->AddColumn(QStringLiteral("ID"));
        Name = Grid->AddColumn(QStringLiteral("Name"));
        Missing = Grid->AddColumn(QStringLiteral("Gone"));
    }
    void TearDown() override
    {
        // The installed lambdas capture a test's locals by reference, so the hooks must be put
        // back before anything can sort through them again.
        KvxGridHooks::EnsureSortIndex.Restore();
        KvxGridHooks::SortByField.Restore();
        // Reset here as well as in the tests that set it, because a failed ASSERT returns early
        // and would otherwise leave the flag on for the next test.
        UnattendedMode = false;
        KvxTableFixture::TearDown();
    }
    static bool Bold(const TFont *font) { return font->Style().testFlag(fsBold); }

public:
    // These are public because the table rows in EdgeCases reach them through a KvxDBColumns
    // reference; C++ refuses a derived test class access to protected data members through a
    // reference to its base.
    TestColumnsGrid *Grid = nullptr;
    TKvxDBColumn *Id = nullptr;
    TKvxDBColumn *Name = nullptr;
    TKvxDBColumn *Missing = nullptr;
};

// The Part's edge cases, one row each.
TEST_F(KvxDBColumns, EdgeCases)
{
    // What names the row in failure output. Check receives the fixture as a parameter, so the
    // lambdas need no capture and always work on the columns built last.
    struct Case
    {
        const char *What;
        std::function<void(KvxDBColumns &)> Check;
    };
    const Case cases[] = {
        {"a stored ColBold of 1 before any layout leaves the font normal",
         [](KvxDBColumns &t) {
             // Values arriving by property name before the layout is read are not kept: the
             // getters still answer LayoutNotRead, and neither font turns bold.
             t.Id->setProperty("ColBold", 1);
             t.Id->setProperty("TitluBold", 1);
             t.Id->setProperty("TitluLeft", 1);
             EXPECT_EQ(t.Id->ColBold(), TKvxDBColumn::LayoutNotRead);
             EXPECT_EQ(t.Id->TitluBold(), TKvxDBColumn::LayoutNotRead);
             EXPECT_EQ(t.Id->TitluLeft(), TKvxDBColumn::LayoutNotRead);
             EXPECT_FALSE(Bold(t.Id->Font()));
             EXPECT_FALSE(Bold(t.Id->Title()->Font()));
         }},
        {"after a layout, ColBold -1 restores the designed bold; TitluBold -1 changes no font",
         [](KvxDBColumns &t) {
             t.Id->DesignedColBold = 1;
             // Without this call the switches would still count as not read, and the setters below
             // would have no effect on the fonts. DesignedColBold is set first so that -1 has a
             // designed value to return to.
             t.Id->ResetLayoutSwitches();
             t.Id->SetColBold(0);
             EXPECT_FALSE(Bold(t.Id->Font()));
             t.Id->SetColBold(-1);
             EXPECT_TRUE(Bold(t.Id->Font()));
             // The two switches treat -1 differently. ColBold resolves it to the designed value
             // and reads back 1, while TitluBold stores -1 as given and leaves the font as the
             // last call made it, here bold from 1.
             EXPECT_EQ(t.Id->ColBold(), 1);
             t.Id->SetTitluBold(1);
             EXPECT_TRUE(Bold(t.Id->Title()->Font()));
             t.Id->SetTitluBold(-1);
             EXPECT_TRUE(Bold(t.Id->Title()->Font()));
             EXPECT_EQ(t.Id->TitluBold(), -1);
             // 0 centres the title, and the following -1 leaves that alignment alone, the same
             // rule as for TitluBold.
             t.Id->SetTitluLeft(0);
             EXPECT_EQ(t.Id->Title()->Alignment(), taCenter);
             t.Id->SetTitluLeft(-1);
             EXPECT_EQ(t.Id->Title()->Alignment(), taCenter);
         }},
        {"CanSelect cannot be cleared on the selected column, only on another",
         [](KvxDBColumns &t) {
             // The selection must sit on Name before the flag is cleared, since the refusal
             // depends on which column is selected at that moment. The refused call is silent and
             // the flag stays true.
             t.Grid->SetSelectedIndex(t.Name->Index());
             ASSERT_EQ(t.Grid->SelectedColumn(), t.Name);
             t.Name->SetCanSelect(false);
             EXPECT_TRUE(t.Name->CanSelect());
             t.Id->SetCanSelect(false);
             EXPECT_FALSE(t.Id->CanSelect());
         }},
        {"SortedWay 2 on a field the dataset lacks stores 2 and sorts nothing; again, nothing",
         [](KvxDBColumns &t) {
             int ensured = 0;
             KvxGridHooks::EnsureSortIndex.Install([&](TDataSet *, const QString &, bool, bool) {
                 ++ensured;
                 return true;
             });
             // The value is stored even though the field is missing, but the index routine is not
             // reached, so the counter stays at 0. Repeating the same value must not lengthen
             // SearchColumns either.
             t.Missing->SetSortedWay(2);
             EXPECT_EQ(t.Missing->SortedWay(), 2);
             EXPECT_EQ(ensured, 0);
             EXPECT_EQ(t.Grid->SearchColumns, std::vector<int>{-1});
             t.Missing->SetSortedWay(2);
             EXPECT_EQ(t.Grid->SearchColumns.size(), 1u);
         }},
        {"without OnCheckColumnIsHidden the stored flag answers; with one the handler",
         [](KvxDBColumns &t) {
             t.Id->SetHidden(true);
             EXPECT_TRUE(t.Id->Hidden());
             // The stored flag is still true here, so the false answer can only come from the
             // handler. Name shows the opposite case: its flag was not set, yet the second handler
             // makes it hidden.
             t.Grid->HiddenHandler = [](TKvxDBColumn *) { return false; };
             EXPECT_FALSE(t.Id->Hidden());
             EXPECT_FALSE(t.Name->Hidden());
             t.Grid->HiddenHandler = [](TKvxDBColumn *) { return true; };
             EXPECT_TRUE(t.Name->Hidden());
         }},
        {"unattended, cbsLookupEdit becomes cbsNone and cbsLookupOnly stays",
         [](KvxDBColumns &t) {
             UnattendedMode = true;
             // The mode is applied when the style is set: the same cbsLookupEdit gives cbsNone
             // here and is kept below once the mode is off.
             t.Id->SetButtonStyle(cbsLookupEdit);
             EXPECT_EQ(t.Id->ButtonStyle(), cbsNone);
             t.Id->SetButtonStyle(cbsLookupOnly);
             EXPECT_EQ(t.Id->ButtonStyle(), cbsLookupOnly);
             UnattendedMode = false;
             t.Id->SetButtonStyle(cbsLookupEdit);
             EXPECT_EQ(t.Id->ButtonStyle(), cbsLookupEdit);
         }},
        {"a copy keeps its lookup cache, 64-bit keys included, after its source is freed",
         [](KvxDBColumns &t) {
             // 1 << 40 is 1099511627776, whose low 32 bits are all zero, so a key squeezed through
             // a 32-bit integer would come back as 0. The cast comes first because shifting a
             // plain int by 40 is undefined.
             const qint64 big = qint64(1) << 40;
             auto *source = t.Grid->AddColumn(QStringLiteral("Name"));
             source->SetKeyValue(big);
             source->AddCachedKey({big, QStringLiteral("Unu"), clRed});
             auto *copy = t.Grid->AddColumn(QStringLiteral("ID"));
             // Gives the copy an entry of its own, so the size of 1 checked below proves that
             // Assign replaces the cache and does not append to it.
             copy->AddCachedKey({7, QStringLiteral("old"), 0});
             copy->Assign(source);
             // From here on the copy must not depend on entries held by the source; reading them
             // afterwards would otherwise touch freed memory.
             delete source;
             EXPECT_EQ(copy->KeyValue(), big);
             ASSERT_EQ(copy->LookupCache().size(), 1u);
             EXPECT_EQ(copy->LookupCache()[0]->KeyValue, big);
             EXPECT_EQ(copy->LookupCache()[0]->Value, QStringLiteral("Unu"));
             EXPECT_EQ(copy->FieldName(), QStringLiteral("Name"));
         }},
        {"an icon set to nothing is not stored and reads back as an empty icon",
         [](KvxDBColumns &t) {
             TBitmap node(4, 4);
             t.Id->SetTreeIconNode(&node);
             // A transparent point is set first so that clearing the icon can be seen to reset it
             // to QPoint() too.
             t.Id->SetTreeIconLeafTransp(QPoint(2, 3));
             t.Id->SetTreeIconLeaf(nullptr);
             EXPECT_EQ(t.Id->TreeIconLeafTransp(), QPoint());
             // While the grid is writing, the getter returns null for an unset icon, which keeps
             // it out of the stored form. Outside writing the same getter returns an empty icon,
             // so callers there get an object to work with.
             t.Grid->SetWriting(true);
             EXPECT_EQ(t.Id->TreeIconLeaf(), nullptr);
             ASSERT_NE(t.Id->TreeIconNode(), nullptr);
             EXPECT_EQ(t.Id->TreeIconNode()->Width(), 4);
             t.Grid->SetWriting(false);
             ASSERT_NE(t.Id->TreeIconLeaf(), nullptr);
             EXPECT_TRUE(t.Id->TreeIconLeaf()->Empty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // gtest has already run SetUp once before the test body, so each row first tears that
        // state down and then builds its own. The last row's state is left for gtest's own
        // TearDown, which keeps the calls paired.
        TearDown();
        SetUp();
        c.Check(*this);
    }
}

TEST_F(KvxDBColumns, NewColumnDefaults)
{
    // Column and title fonts start at the same height, where a negative value means character
    // height without internal leading.
    EXPECT_EQ(Id->Font()->Height(), -11);
    EXPECT_EQ(Id->Title()->Font()->Height(), -11);
    EXPECT_EQ(Id->Alignment(), taLeftJustify);
    EXPECT_TRUE(Id->UseZebraColor());
    EXPECT_TRUE(Id->IsFiltered);
    EXPECT_TRUE(Id->CanSelect());
    EXPECT_TRUE(Id->WithDrawFocusRect);
    EXPECT_EQ(Id->Separator, QStringLiteral(";"));
    EXPECT_EQ(Id->OddColor, -1);
    EXPECT_FALSE(Id->IsLookupBtn());
    // The grid's columns are in their places: building one did not disturb the others.
    EXPECT_EQ(Grid->Columns()->Count(), 3);
    EXPECT_EQ(Grid->Column(1), Name);
}

// A descendant's defaults count although the constructor ran before its overrides existed.
TEST_F(KvxDBColumns, DescendantDefaults)
{
    // The overrides differ from the base defaults, so a value fixed during base construction, when
    // virtual calls still reach the base versions, would show up as a failure.
    class TMaskedColumn : public TKvxDBColumn
    {
    public:
        using TKvxDBColumn::TKvxDBColumn;

    protected:
        bool DefaultHidden() const override { return true; }
        bool DefaultTranslateValue() const override { return true; }
        TKvxDBColumnButtonStyle DefaultButtonStyle() const override { return cbsComboOnly; }
    };
    TMaskedColumn column(nullptr);
    EXPECT_TRUE(column.Hidden());
    EXPECT_TRUE(column.GetTranslateValue());
    EXPECT_EQ(column.ButtonStyle(), cbsComboOnly);
    // An explicit false must win over the descendant's default of true, so the column has to tell
    // "not set" from "set to false".
    column.SetHidden(false);
    EXPECT_FALSE(column.Hidden());
}

TEST_F(KvxDBColumns, SortingStepsThroughTheRoutines)
{
    struct Call
    {
        QString Field;
        bool Descending;
    };
    std::vector<Call> ensured;
    std::vector<Call> sorted;
    // Captured by reference, so changing it later alters what the installed hook answers without
    // installing it again.
    bool indexExists = true;
    KvxGridHooks::EnsureSortIndex.Install(
        [&](TDataSet *dataSet, const QString &field, bool create, bool desc) {
            EXPECT_EQ(dataSet, Table);
            EXPECT_TRUE(create);
            ensured.push_back({field, desc});
            return indexExists;
        });
    KvxGridHooks::SortByField.Install([&](TDataSet *, const QString &field, bool desc) {
        sorted.push_back({field, desc});
    });
    Grid->Sorted = Name;
    Name->SetSortedWay(2);
    ASSERT_EQ(sorted.size(), 1u);
    EXPECT_EQ(sorted[0].Field, QStringLiteral("Name"));
    EXPECT_TRUE(sorted[0].Descending);
    // Name is the second column, so the expected list is {-1, 1}.
    EXPECT_EQ(Grid->SearchColumns, (std::vector<int>{-1, Name->Index()}));

    Name->SetSortedWay(1);
    EXPECT_FALSE(sorted.back().Descending);

    // Without an index nothing more happens; 0 stops before the routines.
    indexExists = false;
    // The index routine is asked a third time but reports failure, so the sort count stays at 2.
    // The later 0 leaves both counts alone and is still stored.
    Id->SetSortedWay(1);
    EXPECT_EQ(ensured.size(), 3u);
    EXPECT_EQ(sorted.size(), 2u);
    Id->SetSortedWay(0);
    EXPECT_EQ(ensured.size(), 3u);
    EXPECT_EQ(Id->SortedWay(), 0);
}

TEST_F(KvxDBColumns, LockedCells)
{
    std::vector<std::pair<int, int>> asked;
    Id->LockCheck = [&](QObject *sender, int aCol, int aRow, bool &lock) {
        EXPECT_EQ(sender, Id);
        EXPECT_TRUE(lock);
        asked.emplace_back(aCol, aRow);
        // The event receives lock already true and may clear it: row 3 gives 3 % 2 = 1 and is
        // unlocked, row 4 gives 0 and stays locked.
        lock = aRow % 2 == 0;
    };
    EXPECT_FALSE(Id->IsCellLocked(1, 1));
    Id->Lockable = true;
    // Row 1 is odd, so the handler would have unlocked it; the true answer comes from Lockable
    // alone.
    EXPECT_TRUE(Id->IsCellLocked(1, 1)); // without LockableCheck the event is not asked
    EXPECT_TRUE(asked.empty());
    Id->LockableCheck = true;
    EXPECT_FALSE(Id->IsCellLocked(1, 3));
    EXPECT_TRUE(Id->IsCellLocked(2, 4));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}));
}

TEST_F(KvxDBColumns, TitluFallsBackToTheDesignedCaption)
{
    Id->DesignedCaption = QStringLiteral("Cod");
    Id->SetTitlu(QStringLiteral("Numar"));
    EXPECT_EQ(Id->Title()->Caption(), QStringLiteral("Numar"));
    // An empty title means "go back to the designed caption", not "show nothing".
    Id->SetTitlu(QString());
    EXPECT_EQ(Id->Title()->Caption(), QStringLiteral("Cod"));
}

TEST_F(KvxDBColumns, WholeCollectionChangeFitsTheGridWidth)
{
    const int before = Grid->GridWidthUpdates;
    // The empty update pair reports a change of the whole collection and costs exactly one width
    // update. A change to a single column, as with the display format below, must not add another.
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->EndUpdate();
    EXPECT_EQ(Grid->GridWidthUpdates, before + 1);
    Id->SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(Grid->GridWidthUpdates, before + 1);
}

TEST_F(KvxDBColumns, PublishedPropertiesByName)
{
    // setProperty returns true only for a declared property whose value converts, so this also
    // proves that the enum can be set by its key name.
    EXPECT_TRUE(Id->setProperty("ButtonStyle", QStringLiteral("cbsComboEdit")));
    EXPECT_EQ(Id->ButtonStyle(), cbsComboEdit);
    EXPECT_TRUE(Id->setProperty("LookupStyle", QStringLiteral("lcsDialog")));
    EXPECT_EQ(Id->LookupStyle, lcsDialog);
    EXPECT_TRUE(Id->setProperty("IsSecondary", true));
    EXPECT_TRUE(Id->IsSecondary());
    Id->SetLookupField(QStringLiteral("cod"));
    // Lookup names are normalised when stored or read: upper case, with the outer spaces gone and
    // the semicolon list kept.
    Id->SetLookupDisplay(QStringLiteral(" nume;prenume "));
    EXPECT_EQ(Id->LookupField(), QStringLiteral("COD"));
    EXPECT_EQ(Id->LookupDisplay(), QStringLiteral("NUME;PRENUME"));
}

} // namespace
