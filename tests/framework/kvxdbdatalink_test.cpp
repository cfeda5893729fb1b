/*
 * Drives a table through its states and checks what three data links do to their controls: one
 * switches a button on or off, one switches a grid between row selection and editing, and one
 * carries a cell's edited text into the record. The first two are built by the test on the shared
 * data source and react to Enter(), which cancels, closes, opens, edits or inserts. The third
 * belongs to the columns grid itself, so the derived fixture builds that grid and the tests reach
 * the link through it.
 */
#include "KvxColumnsGrid.h"
#include "framework/grid/KvxDBDataLink.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class KvxDBDataLinks : public KvxTableFixture
{
protected:
    // Brings the table into a state: 0 inactive, 1 browse, 2 edit, 3 insert.
    void Enter(int state)
    {
        // A pending edit or insert is dropped first, so each target state is reached from a table
        // with no unsaved changes.
        if (Table->State() == dsEdit || Table->State() == dsInsert)
            Table->Cancel();
        if (state == 0) {
            Table->Close();
            return;
        }
        Table->Open();
        if (state == 2)
            Table->Edit();
        else if (state == 3)
            Table->Insert();
    }
};

TEST_F(KvxDBDataLinks, ButtonFollowsTheEditState)
{
    struct Case
    {
        int State;
        bool Inverted;
        bool Enabled;
    };
    // Plain links enable the button for edit and insert and disable it for browse; inverted links
    // give the opposite in the same three states.
    const Case cases[] = {
        {1, false, false}, {2, false, true}, {3, false, true},
        {1, true, true},   {2, true, false}, {3, true, false},
    };
    auto *button = new TButton(Form.get());
    TKvxDBButtonStateDataLink link(button);
    link.SetDataSource(Source);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.State << " inverted " << c.Inverted);
        link.SetInverted(c.Inverted);
        Enter(1);
        // The button is preset to the wrong value, so a pass proves that the link itself set it.
        // For {2, false, true} it starts disabled and Edit() has to enable it.
        button->SetEnabled(!c.Enabled);
        Enter(c.State);
        if (c.State == 1) {
            // Browsing after a close: the activation decides.
            Enter(0);
            Enter(1);
        }
        EXPECT_EQ(button->Enabled(), c.Enabled);
    }
}

TEST_F(KvxDBDataLinks, ButtonWithoutAnActiveDataset)
{
    auto *button = new TButton(Form.get());
    TKvxDBButtonStateDataLink link(button);
    link.SetDataSource(Source);
    // Browsing disables it; closing leaves it as it was.
    ASSERT_FALSE(button->Enabled());
    button->SetEnabled(true);
    Enter(0);
    EXPECT_TRUE(button->Enabled());

    // A data source that loses its dataset disables it.
    Enter(1);
    button->SetEnabled(true);
    Source->SetDataSet(nullptr);
    EXPECT_FALSE(button->Enabled());

    // The button may go first.
    Source->SetDataSet(Table);
    delete button;
    // With the button deleted, editing and cancelling still send state changes to the living link,
    // which must cope without its control.
    Enter(2);
    Enter(1);
}

TEST_F(KvxDBDataLinks, GridSelectsRowsWhileBrowsingAndEditsWhileEditing)
{
    struct Case
    {
        int State;
        bool Enabled;
        bool RowSelect;
    };
    // The rows run in order on one grid: the second browse row proves that row selection returns
    // after an insert, and the closed state disables the grid but expects the options of browsing.
    const Case cases[] = {
        {1, true, true}, {2, true, false}, {3, true, false}, {1, true, true}, {0, false, true},
    };
    auto *grid = new TDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetDataSource(Source);
    TKvxDBGridStateDataLink link(grid);
    link.SetDataSource(Source);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.State);
        Enter(c.State);
        EXPECT_EQ(grid->Enabled(), c.Enabled);
        const TDBGridOptions options = grid->Options();
        EXPECT_EQ(options.testFlag(dgRowSelect), c.RowSelect);
        EXPECT_EQ(options.testFlag(dgEditing), !c.RowSelect);
        EXPECT_EQ(options.testFlag(dgAlwaysShowEditor), !c.RowSelect);
    }
}

class KvxDBGridDataLinks : public KvxDBDataLinks
{
protected:
    void SetUp() override
    {
        KvxDBDataLinks::SetUp();
        Grid = new TestColumnsGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetDataSource(Source);
        Grid->AddColumn(QStringLiteral("ID"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the link
        // without checking it.
        ASSERT_NE(Grid->KvxLink(), nullptr);
    }
    TestColumnsGrid *Grid = nullptr;
};

// The edit-text path runs once per write, only for a modified cell, and keeps its errors.
TEST_F(KvxDBGridDataLinks, UpdateData)
{
    struct Case
    {
        const char *What;
        bool Modified;
        bool Raise;
        bool ErrorRaises;
        int Applies;
        int After;
        int Errors;
    };
    const Case cases[] = {
        {"unmodified: nothing", false, false, false, 0, 0, 0},
        {"modified: apply, write, after", true, false, false, 1, 1, 0},
        {"a failure goes to the grid", true, true, false, 1, 0, 1},
        {"the grid's own abort goes no further", true, true, true, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TKvxDBGridDataLink *link = Grid->KvxLink();
        int applies = 0;
        // The grid lives through all four cases, so its counters and error list start afresh in
        // each.
        Grid->AfterUpdates = 0;
        Grid->Errors.clear();
        Grid->ErrorRaises = c.ErrorRaises;
        Grid->OnApplyEditText = [&] {
            ++applies;
            // Re-entry does nothing.
            link->UpdateRecord();
            if (c.Raise)
                throw Exception(QStringLiteral("Valoare gresita"));
        };
        Table->Edit();
        if (c.Modified)
            link->SetModified();
        // A failed write must not throw here, whether the grid only records the error or raises
        // again from its own handler.
        EXPECT_NO_THROW(link->UpdateRecord());
        EXPECT_EQ(applies, c.Applies);
        EXPECT_EQ(Grid->AfterUpdates, c.After);
        ASSERT_EQ(static_cast<int>(Grid->Errors.size()), c.Errors);
        if (c.Errors) {
            EXPECT_EQ(Grid->Errors[0], QStringLiteral("Valoare gresita"));
        }
        // The mark and the in-progress flag are cleared after failure as well as success;
        // otherwise the next write would be skipped or repeated.
        EXPECT_FALSE(link->Modified());
        EXPECT_FALSE(link->InUpdateData());
        Table->Cancel();
    }
}

TEST_F(KvxDBGridDataLinks, RecordChangeClearsTheMark)
{
    TKvxDBGridDataLink *link = Grid->KvxLink();
    Table->Edit();
    link->SetModified();
    ASSERT_TRUE(link->Modified());
    // The value is written through the field, not the grid, so the mark can only be cleared by the
    // link hearing of the change.
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Doi"));
    EXPECT_FALSE(link->Modified());
    Table->Cancel();
}

} // namespace
