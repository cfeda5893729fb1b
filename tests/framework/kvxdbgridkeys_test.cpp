// The grid's keys and mouse, offscreen over the fixture's memory table: the moves off the first
// and last rows, the search-mode word keys, copying a cell, the find keys, the keys and clicks
// of the multi-selection, the drag scroll on the manual timer clock, the refresh and colour cells,
// and the recorder lines of the grid and its filter row.

#include "KvxDBGridFixture.h"
#include "SelColorPicker.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/forms/KvxForms.h"
#include "framework/grid/FindText.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/TreeView.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Drives the fixture's grid with Qt events. Keys go to the grid's own widget, mouse events to its
// viewport, and both are delivered synchronously, so a test can check the table right after a
// call.
class KvxDBGridKeysTest : public KvxDBGridTest
{
protected:
    // The clock switch is a free function, not fixture state, so it goes back here before the grid
    // is torn down; left on, it would reach the next test.
    void TearDown() override
    {
        SetManualTimerClock(false);
        KvxDBGridTest::TearDown();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Grid->Handle(), key, mods);
    }
    // One click per character with no modifier; the letter's case comes from the character itself,
    // so "AL" arrives in capitals without Shift.
    void Type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(Grid->Handle(), *c);
    }
    // A press (and release) of button with modifiers on a client point of the grid.
    void Click(const QPoint &client, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        Press(client, button, mods);
        Release(client, button, mods);
    }
    // Qt's button state is the one after the event, so the button is passed twice here, while
    // Release passes NoButton. The event does not move the real pointer; the drag test sets
    // QCursor itself.
    void Press(const QPoint &client, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(client),
                          QPointF(Viewport()->mapToGlobal(client)), button, button, mods);
        QCoreApplication::sendEvent(Viewport(), &press);
    }
    void Release(const QPoint &client, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(client),
                            QPointF(Viewport()->mapToGlobal(client)), button, Qt::NoButton, mods);
        QCoreApplication::sendEvent(Viewport(), &release);
    }
    // The IDs of the selected rows, in order.
    std::vector<qint64> Selected() const
    {
        // A missing collection counts as nothing selected. The IDs are sorted in a copy, so the
        // comparison does not depend on the order of selecting and the grid's own list stays
        // untouched.
        std::vector<qint64> ids =
            Grid->MultiSelectColl() ? *Grid->MultiSelectColl() : std::vector<qint64>();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The form owns the row, so nothing here deletes it. Its name matters: the recorder test
    // expects "FilterRow" in the line written when the row is left.
    void AttachFilterRow()
    {
        FilterRow = new TKvxStringGrid(Form.get());
        FilterRow->SetName(QStringLiteral("FilterRow"));
        FilterRow->SetParent(Form.get());
        FilterRow->SetBounds(0, 310, 600, 28);
        Grid->SetUseFilter(true);
        Grid->SetFilterGrid(FilterRow);
    }
    void SetName(int recNo, const QString &name)
    {
        Table->SetRecNo(recNo);
        Table->Edit();
        Table->FieldByName(QStringLiteral("Name"))->SetAsString(name);
        Table->Post();
    }
    TKvxStringGrid *FilterRow = nullptr;
};

} // namespace

TEST_F(KvxDBGridKeysTest, UpOnTheFirstRowGoesToTheFilterRowDownOnTheLastAppendsWhenAllowed)
{
    Open(3);
    AttachFilterRow();
    Key(Qt::Key_Up);
    EXPECT_EQ(Form->ActiveControl(), FilterRow);

    Grid->SetFocus();
    Table->Last();
    // The same key on the same last row, once with each setting: first the state stays dsBrowse
    // with 3 rows, then an insert starts and is left unposted.
    Grid->SetAutoAppendOnMove(false);
    Key(Qt::Key_Down);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 3);
    Grid->SetAutoAppendOnMove(true);
    Key(Qt::Key_Down);
    EXPECT_EQ(Table->State(), dsInsert);
}

TEST_F(KvxDBGridKeysTest, SearchModeWordKeys)
{
    Open(4);
    SetName(1, QStringLiteral("ALFA BETA"));
    Grid->Column(1)->Sortable = true;
    Grid->SetSelectedIndex(1);
    Type("AL");
    EXPECT_TRUE(Grid->SearchMode());
    EXPECT_EQ(Grid->SearchColumn(), 1);
    EXPECT_EQ(Grid->SortedColumn(), Grid->Column(1));
    // Both are asserts because the word keys extend the text from the current cell; on another row
    // the steps below would prove nothing.
    ASSERT_EQ(Grid->SearchText(), QStringLiteral("AL"));
    ASSERT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("ALFA BETA"));

    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("ALFA "));
    Grid->SetSearchText(QStringLiteral("ALFA BETA"));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("ALFA "));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QString());
    // An empty text takes the first character of the cell.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("A"));

    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid->SearchMode());
    EXPECT_TRUE(Grid->SearchText().isEmpty());
    EXPECT_EQ(Grid->FindedColumn(), -1);
}

TEST_F(KvxDBGridKeysTest, CtrlCCopiesTheShownTextAndTheMinus10000TagIsOneShot)
{
    Open(2);
    TKvxDBColumn *id = Grid->Column(0);
    // A pick list entry holds value==text. With translation on, ID 1 is copied as "Unu", not as
    // "1".
    id->PickList()->Add(QStringLiteral("1==Unu"));
    id->PickList()->Add(QStringLiteral("2==Doi"));
    id->SetTranslateValue(true);
    Grid->SetSelectedIndex(0);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Unu"));

    // The grid column itself as the data column, once.
    Grid->SetTag(-10000);
    // The grid has a leading column before the data columns, so data column 0 sits at grid column
    // 1. Taken as a data index, that 1 means Name, hence "Cris". The Tag drops back to 0 and the
    // next copy gives "Unu" again.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Cris"));
    EXPECT_EQ(Grid->Tag(), 0);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Unu"));
    EXPECT_EQ(Table->State(), dsBrowse) << "Ctrl+Insert inserts nothing";

    // Insert without the right to insert is refused.
    Grid->SetAllowedOps(TKvxDBAllowedOps(aoDelete));
    Key(Qt::Key_Insert);
    EXPECT_EQ(Table->State(), dsBrowse);

    // A capital C typed with Shift is no command: it opens the cell's editor with it.
    Grid->SetSelectedIndex(1);
    QTest::keyClick(Grid->Handle(), 'C', Qt::ShiftModifier);
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->EditorMode()) << "the C was swallowed";
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("C"));
}

TEST_F(KvxDBGridKeysTest, FindKeysOpenTheFindDialogAndStepTheFoundColumn)
{
    StartModule(QStringLiteral("FindText"));
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Ownership of the runner moves to SetModalRunner, so this plain pointer must not be used once
    // the runner is replaced by nullptr.
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    Open(4); // "Dan" in row 3, "Bogdan" in row 4
    // Runs when F4 shows the dialog: fills in the text and presses Find. A modal form stays open
    // while its result is mrNone, so in that case the answer cancels it.
    answers->Answer([](TCustomForm &form) {
        auto &dialog = static_cast<TFrmFindText &>(form);
        dialog.Combo->SetText(QStringLiteral("Dan"));
        dialog.bFind->Click();
        if (form.ModalResult() == mrNone)
            form.SetModalResult(mrCancel);
    });
    Key(Qt::Key_F4);
    EXPECT_EQ(answers->Pending(), 0U);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Dan"));

    EXPECT_EQ(Table->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);

    // F5 repeats the search from the next column on, without the dialog.
    Key(Qt::Key_F5);
    // From row 3 the search goes on to "Bogdan" in row 4: the match is found inside the text and
    // ignores case.
    EXPECT_EQ(Table->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_EQ(Grid->FindedColumn(), 1);
    EXPECT_TRUE(answers->Unanswered().isEmpty());
    TFrmFindText::FreeInstance();
    SetModalRunner(nullptr);
    StopModule(QStringLiteral("FindText"));
}

// Shift with End or Home toggles the rows it passes, both ends included, rather than just adding
// them. Row n has ID n here, so the expected lists can be read as row numbers.
TEST_F(KvxDBGridKeysTest, MultiSelectionKeys)
{
    Grid->SetMultiSelectField(0); // ID
    Open(6);
    Table->SetRecNo(3);
    Grid->AddRowSelected(Source);
    Table->SetRecNo(2);
    // Rows 2 to 6 are flipped: 3 was on and goes off, the others come on.
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{2, 4, 5, 6})) << "row 3 was selected before";
    EXPECT_EQ(Table->RecNo(), 6);

    // From row 6 up to row 1 the flip runs again: 6, 5, 4 and 2 go off, 3 and 1 come on.
    Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{1, 3})) << "back up from the last row";

    Table->SetRecNo(5);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{1, 3, 5}));
    Key(Qt::Key_Up, Qt::ShiftModifier); // leaves row 6 unselected, it was not selected
    EXPECT_EQ(Selected(), (std::vector<qint64>{1, 3, 5}));
    ASSERT_EQ(Table->RecNo(), 5);
    // Ctrl+Enter flips the current row, here 5; outside search mode Ctrl+Left empties the
    // selection.
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{1, 3}));

    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(KvxDBGridKeysTest, MultiSelectionClicks)
{
    Grid->SetMultiSelectField(0);
    Open(6);
    Table->SetRecNo(2);
    // Row 0 of the grid holds the titles, so grid row 5 is record 5. The range runs from the
    // current record, 2, to the clicked one.
    Click(CellCenter(1, 5), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{2, 3, 4, 5}));
    EXPECT_EQ(Table->RecNo(), 5) << "the clicked row stays current";

    Click(CellCenter(1, 3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{2, 4, 5}));
    Click(CellCenter(1, 1));
    EXPECT_EQ(Selected(), (std::vector<qint64>{2, 4, 5})) << "a plain click changes nothing";

    Click(CellCenter(2, 2), Qt::RightButton);
    EXPECT_TRUE(Selected().empty());
}

// One tick is 50 ms on the manual clock. No move events are sent: a tick looks at where QCursor
// is, so setting the pointer is enough to choose the speed.
TEST_F(KvxDBGridKeysTest, DragScrollMovesRowsWhileTheButtonIsHeld)
{
    SetManualTimerClock(true);
    Grid->SetOptions(Grid->Options() | dgRowSelect);
    Open(40);
    const int visible = Grid->VisibleRowCount();
    const QRect lastRow = Grid->CellRect(1, visible);
    ASSERT_FALSE(lastRow.isEmpty());
    Press(CellCenter(1, 2));
    const int start = Table->RecNo();
    // Just below the cells: one row a tick.
    QCursor::setPos(Viewport()->mapToGlobal(QPoint(lastRow.center().x(), lastRow.bottom() + 3)));
    AdvanceTimerClock(50);
    EXPECT_EQ(Table->RecNo(), start + 1);
    // 100 ms is two ticks, so two more rows: start + 1 + 2.
    AdvanceTimerClock(100);
    EXPECT_EQ(Table->RecNo(), start + 3);
    // Below the grid: a page a tick.
    QCursor::setPos(Viewport()->mapToGlobal(QPoint(lastRow.center().x(), Grid->Height() + 20)));
    AdvanceTimerClock(50);
    EXPECT_EQ(Table->RecNo(), start + 3 + visible);

    Release(CellCenter(1, 2));
    const int stopped = Table->RecNo();
    AdvanceTimerClock(200);
    EXPECT_EQ(Table->RecNo(), stopped);

    // A release the grid never saw: the next tick finds the button up and stops.
    Table->First();
    // Record 2 is pressed while the pointer still lies below the grid from the step before, so a
    // tick that kept scrolling would leave record 2.
    Press(CellCenter(1, 2));
    Grid->SetMouseCapture(false);
    AdvanceTimerClock(200);
    EXPECT_EQ(Table->RecNo(), 2);
}

TEST_F(KvxDBGridKeysTest, WheelRefreshCellAndColourCell)
{
    Open(5);
    // A delta of -120 is one notch towards the user and moves one record down, from 1 to 2.
    QWheelEvent wheel(QPointF(CellCenter(1, 2)), QPointF(Viewport()->mapToGlobal(CellCenter(1, 2))),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(Table->RecNo(), 2);

    int refreshed = 0;
    Grid->OnRefreshButtonClick = [&](QObject *) { ++refreshed; };
    // The corner cell has two uses: a left click refreshes, a right click picks the grid's colour.
    Click(CellCenter(0, 0));
    EXPECT_EQ(refreshed, 1);
    Press(CellCenter(0, 0));
    Release(CellCenter(2, 2)); // released elsewhere: no refresh
    EXPECT_EQ(refreshed, 1);

    TPickerSession picker;
    picker.Pick(0x123456);
    Click(CellCenter(0, 0), Qt::RightButton);
    EXPECT_EQ(Grid->Color(), TColor(0x123456));
}

TEST_F(KvxDBGridKeysTest, RecorderLinesOfTheGridAndItsFilterRow)
{
    Form->SetName(QStringLiteral("Form1"));
    Grid->SetName(QStringLiteral("Grid1"));
    // The recorded line drops the & and the #, giving "Listapersoane". The filter row's line ends
    // with this same hint, though the row itself is given none.
    Grid->SetHint(QStringLiteral("&Lista#persoane"));
    Grid->SetReadOnly(true); // typed keys stay with the grid, no cell editor opens
    Open(4);
    AttachFilterRow();
    RecorderLines recorder;
    const QString grid = RecorderExecuteFormLine(Grid) + QStringLiteral("Grid1', '");
    const QString hint = QStringLiteral("', 'Listapersoane');");
    Grid->Column(1)->Sortable = true;
    Grid->SeparatorMode = smsNone;

    struct Case
    {
        const char *Name;
        std::function<void()> Action;
        QStringList Lines;
    };
    // The cases share one grid and run in order. The third relies on the second: Enter has already
    // written "d[Enter]", so leaving the grid has nothing more to record.
    const Case cases[] = {
        {"typing, then leaving the grid",
         [&] {
             Grid->SetSelectedIndex(0);
             Type("12");
             Grid->DoExit();
         },
         {grid + QStringLiteral("12") + hint}},
        {"Enter in search mode",
         [&] {
             Grid->SetSelectedIndex(1);
             Type("d");
             Key(Qt::Key_Return);
         },
         {grid + QStringLiteral("d[Enter]") + hint}},
        {"leaving with nothing typed", [&] { Grid->DoExit(); }, {}},
        {"leaving the filter row",
         [&] {
             QTest::keyClick(FilterRow->Handle(), 'x');
             FilterRow->DoExit();
         },
         {RecorderExecuteFormLine(FilterRow) + QStringLiteral("FilterRow', 'x") + hint}},
    };
    for (const Case &c : cases) {
        recorder.Clear();
        c.Action();
        EXPECT_EQ(recorder.Lines(), c.Lines) << c.Name;
    }

    // With the recorder off the typed keys are dropped, not kept for later.
    ScriptRecorderOn = false;
    // Stands for keys typed earlier. If leaving with the recorder off kept them, the second exit,
    // with it on, would write a line.
    Grid->KeysBuffer = QStringLiteral("old");
    Grid->DoExit();
    EXPECT_TRUE(Grid->KeysBuffer.isEmpty());
    ScriptRecorderOn = true;
    recorder.Clear();
    Grid->DoExit();
    EXPECT_TRUE(recorder.Lines().isEmpty());
}
