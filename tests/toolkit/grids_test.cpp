/*
 * Drives a string grid inside a visible form and checks cell geometry, hit testing, selection,
 * painting, editing, column changes and scrolling. The fixture builds a fresh form and grid for
 * each test; its helpers turn cells into pixel positions and send synthetic Qt mouse and key
 * events straight to the viewport, the grid or the editor's line edit. Delivery is synchronous, so
 * a test reads the grid's state right after the call. Blocks inside a test build on one another:
 * the current cell, options and handlers left by one are the starting point of the next.
 */
#include "WaitFor.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Grids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A shown form holding a 5 x 5 string grid with the default options: 64 x 24 cells, one fixed
// row and column, one-pixel lines.
class GridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 300);
        Grid = new TStringGrid(Form.get());
        Grid->SetParent(Form.get());
        // Without a border the client area is the full 400 x 200, so the literal pixel positions
        // in the tests count from the grid's own corner.
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, 400, 200);
        Form->Show();
        // The window may become visible later than the call to Show, so the setup waits. If it
        // never does, the failed ASSERT keeps the test body from running.
        ASSERT_TRUE(WaitFor([this] { return Grid->Handle()->isVisible(); }));
    }

    // Finds the viewport by the object name Qt gives it. Mouse events arrive there and the cells
    // are painted there, so its coordinates are those of CellRect. findChild returns null if the
    // handle has no such child.
    QWidget *Viewport() const
    {
        return Grid->Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *viewport = Viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        // Qt reports the buttons that are down after the event: a press includes its own button, a
        // release of the single button leaves none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(at), global, button, held, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, at, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, modifiers);
    }
    // Jumps from start to end in a single move with the left button held, so the cells in between
    // get no event of their own. Selecting a range, moving a column and sizing one all use this
    // gesture; the start point and the grid's options decide which it is.
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        // No button causes a move, hence NoButton, but the left button in the held set is what
        // makes it a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Viewport()->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &move);
        Mouse(QEvent::MouseButtonRelease, to);
    }
    // Sends press and release to the given widget, whichever one has the focus. The release goes
    // to the same widget even if the press closed the editor. The text is what an edit would
    // insert; navigation keys leave it empty.
    void Key(QWidget *target, int key, const QString &text = {},
             Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }
    // Needs a cell in view: CellRect is empty for a cell that is scrolled out, and its centre is
    // then no usable point.
    QPoint Center(int col, int row) const { return Grid->CellRect(col, row).center(); }
    // Grabbing renders the viewport at once, which runs the grid's painting, OnDrawCell included,
    // without waiting for the event loop.
    QImage Picture() const { return Viewport()->grab().toImage(); }

    std::unique_ptr<TForm> Form;
    TStringGrid *Grid = nullptr;
};

struct CellCase
{
    const char *name;
    QPoint point;
    // Column and row are both -1 for a point outside the cells.
    int col;
    int row;
};

} // namespace

TEST_F(GridTest, CellRectanglesFollowWidthsLinesAndScrolling)
{
    Grid->SetColWidths(2, 100);
    Grid->SetRowHeights(3, 40);
    EXPECT_EQ(Grid->CellRect(0, 0), QRect(0, 0, 64, 24));
    // Column 2 starts after two 64-pixel columns with their lines, 2 * 65 = 130, and row 1 after
    // 24 + 1 = 25.
    EXPECT_EQ(Grid->CellRect(2, 1), QRect(130, 25, 100, 24));
    // Left is 65 + 65 + 101 + 65 = 296, the wide column counting as 100 + 1. Top is three rows of
    // 25, and the height is the row's own 40.
    EXPECT_EQ(Grid->CellRect(4, 3), QRect(296, 75, 64, 40));

    Grid->SetOptions(Grid->Options() & ~TGridOptions(goVertLine));
    // The fixed column keeps its line when goVertLine goes; column 1 loses its own, so column 2
    // moves from 130 to 129.
    EXPECT_EQ(Grid->CellRect(2, 1).x(), 65 + 64) << "no line after a scrolling column";
    Grid->SetOptions(Grid->Options() | goVertLine);

    // Scrolling moves the scrolled part only; the fixed row and column stay.
    Grid->SetColCount(20);
    Grid->SetLeftCol(3);
    EXPECT_TRUE(Grid->CellRect(2, 1).isEmpty()) << "scrolled out of view";
    EXPECT_EQ(Grid->CellRect(0, 1), QRect(0, 25, 64, 24));
    // Column 3 now stands directly right of the fixed column and its line, at 64 + 1 = 65.
    EXPECT_EQ(Grid->CellRect(3, 0), QRect(65, 0, 64, 24));
    EXPECT_TRUE(Grid->CellRect(19, 1).isEmpty()) << "right of the client area";
    // With 20 columns the last valid index is 19, so 20 is the first one refused.
    EXPECT_THROW(Grid->SetColWidths(20, 10), EListError);
    EXPECT_THROW((void)Grid->RowHeights(-1), EListError);
}

TEST_F(GridTest, MouseToCellFindsTheCellUnderAPoint)
{
    Grid->SetColWidths(2, 100);
    // Lines included, the columns cover x 0-64, 65-129, 130-230, 231-295 and 296-360, and the five
    // rows end at y 124. So 229 is still in column 2, while x 390 and y 150 are past the cells.
    const CellCase cases[] = {
        {"fixed corner", {10, 10}, 0, 0},
        {"line belongs to the cell before it", {64, 10}, 0, 0},
        {"first pixel of the next cell", {65, 10}, 1, 0},
        {"wide column's last pixel", {229, 30}, 2, 1},
        {"last row", {300, 110}, 4, 4},
        {"below the last row", {10, 150}, -1, -1},
        {"right of the last column", {390, 10}, -1, -1},
        {"negative", {-1, 5}, -1, -1},
    };
    for (const CellCase &c : cases) {
        // 99 is neither an index of this grid nor the no-cell value -1, so a call that left its
        // results unwritten would show up.
        int col = 99;
        int row = 99;
        Grid->MouseToCell(c.point.x(), c.point.y(), col, row);
        EXPECT_EQ(col, c.col) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
}

TEST_F(GridTest, SelectionHonoursTheVetoAndNeverLandsOnFixedCells)
{
    QList<QPoint> asked;
    // The handler answers through the canSelect reference. It stays installed to the end of the
    // test, so column 3 is refused to clicks and arrow keys alike in the steps below.
    Grid->OnSelectCell = [&](QObject *, int col, int row, bool &canSelect) {
        asked << QPoint(col, row);
        canSelect = col != 3;
    };
    Click(Center(3, 2));
    EXPECT_EQ(Grid->Col(), 1) << "vetoed click leaves the current cell";
    EXPECT_EQ(asked.value(0), QPoint(3, 2));

    Click(Center(2, 2));
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    Key(Grid->Handle(), Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 2) << "arrow into a vetoed column";

    Click(Center(0, 3));
    Click(Center(2, 0));
    EXPECT_EQ(Grid->Col(), 2) << "fixed cells are not selected";
    EXPECT_EQ(Grid->Row(), 2);
    Key(Grid->Handle(), Qt::Key_Home);
    EXPECT_EQ(Grid->Col(), 1) << "Home stops at the first scrolling column";

    // Shift extends the range from the anchor.
    Click(Center(1, 1));
    Click(Center(2, 3), Qt::ShiftModifier);
    // The rectangle lists left, top, right, bottom: anchor (1, 1) and clicked cell (2, 3) give {1,
    // 1, 2, 3}.
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 3}));
    // Ends on column 4 because column 3 is still vetoed; the single move event jumps over it.
    Drag(Center(1, 1), Center(4, 2));
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 4, 2})) << "dragging selects a range";

    Grid->SetOptions(Grid->Options() | goRowSelect);
    // A row selection runs over the scrolling columns 1 to 4 and leaves the fixed column 0 out.
    EXPECT_EQ(Grid->Selection().Left, 1);
    EXPECT_EQ(Grid->Selection().Right, 4);
}

TEST_F(GridTest, OwnerDrawingSeesEveryShownCellWithItsState)
{
    Grid->SetDefaultDrawing(false);
    Grid->SetRow(2);
    Grid->SetCol(3);
    // Keyed by cell, so 25 entries mean that all 5 x 5 cells were reported, the fixed ones
    // included.
    std::map<std::pair<int, int>, TGridDrawState> states;
    Grid->OnDrawCell = [&](QObject *, int col, int row, const QRect &rect, TGridDrawState state) {
        states[{col, row}] = state;
        TCanvas *canvas = Grid->Canvas();
        // Fixed is tested before selected, so a cell carrying both flags would come out blue.
        canvas->Brush()->SetColor(state & gdFixed ? clBlue : state & gdSelected ? clRed : clLime);
        canvas->FillRect(rect);
    };
    const QImage image = Picture();
    EXPECT_EQ(states.size(), 25u) << "each shown cell drawn once";
    EXPECT_TRUE(states[std::make_pair(0, 3)] & gdFixed);
    EXPECT_TRUE(states[std::make_pair(3, 2)] & gdSelected);
    EXPECT_FALSE(states[std::make_pair(2, 2)] & gdSelected);

    const auto colorAt = [&](int col, int row) {
        return image.pixelColor(Grid->CellRect(col, row).center());
    };
    EXPECT_EQ(colorAt(0, 0), QColor(Qt::blue));
    EXPECT_EQ(colorAt(3, 0), QColor(Qt::blue));
    EXPECT_EQ(colorAt(3, 2), QColor(Qt::red));
    // clLime is the full green that Qt calls Qt::green; clGreen is a darker one.
    EXPECT_EQ(colorAt(1, 1), QColor(Qt::green));
    // The line right of a scrolling cell is the grid's, not the owner's.
    const QRect cell = Grid->CellRect(1, 1);
    // QRect::right() is the last pixel inside the cell, 128 here, so the line is at 129.
    EXPECT_EQ(image.pixelColor(cell.right() + 1, cell.center().y()), QColor(0xC0, 0xC0, 0xC0));
    // Past the last column: the grid's colour, no cell.
    EXPECT_NE(image.pixelColor(390, 50), QColor(Qt::green));
}

TEST_F(GridTest, StringGridDrawsItsTexts)
{
    Grid->SetCells(2, 2, QStringLiteral("WWW"));
    const QImage image = Picture();
    // Counts pixels darker than 100 on Qt's 0 to 255 lightness scale, which tells text from
    // background without depending on the exact shapes of a font.
    const auto darkPixels = [&](const QRect &r) {
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += image.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    EXPECT_GT(darkPixels(Grid->CellRect(2, 2)), 10);
    // The neighbour holds no text, so a dark pixel here would mean that something was drawn beyond
    // the cell it belongs to.
    EXPECT_EQ(darkPixels(Grid->CellRect(3, 2)), 0);
}

TEST_F(GridTest, CellsAndObjectsKeepTheirPlaceAndRefuseBadIndexes)
{
    Grid->SetCells(1, 1, QStringLiteral("a"));
    Grid->SetCells(3, 1, QStringLiteral("c"));
    auto object = std::make_unique<QObject>();
    Grid->SetObjects(3, 4, object.get());
    EXPECT_EQ(Grid->Objects(3, 4), object.get());
    // The test owns the object, not the grid. Destroying it has to clear the entry, or the grid
    // would hand out a dangling pointer.
    object.reset();
    EXPECT_EQ(Grid->Objects(3, 4), nullptr) << "a destroyed object is forgotten";

    EXPECT_THROW((void)Grid->Cells(5, 0), EListError);
    EXPECT_THROW(Grid->SetCells(0, -1, QStringLiteral("x")), EListError);
    // Five fixed columns out of five would leave none to scroll.
    EXPECT_THROW(Grid->SetFixedCols(5), EInvalidGridOperation);

    // Moving a column by its title carries its cells and reports the move.
    Grid->SetOptions(Grid->Options() | goColMoving);
    QPoint moved;
    Grid->OnColumnMoved = [&](QObject *, int from, int to) { moved = QPoint(from, to); };
    // Row 1 holds a, empty, c in columns 1 to 3. Column 1 goes to position 3 while 2 and 3 each
    // step left, which gives empty, c, a.
    Drag(Center(1, 0), Center(3, 0));
    EXPECT_EQ(moved, QPoint(1, 3));
    EXPECT_EQ(Grid->Cells(1, 1), QString()) << "the columns between shift left";
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("c"));
    EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("a"));

    // Shrinking keeps what still fits and the current cell inside.
    Grid->SetRow(4);
    // Rows 0 and 1 remain, so the current row is pulled back from 4 to 1.
    Grid->SetRowCount(2);
    EXPECT_EQ(Grid->Row(), 1);
    // A single column cannot be fixed and still leave one to scroll, so the fixed count drops to
    // 0.
    Grid->SetColCount(1);
    EXPECT_EQ(Grid->FixedCols(), 0);
    EXPECT_EQ(Grid->Cells(0, 1), QString());
    (void)Picture(); // an all-fixed corner and a single column still paint
}

TEST_F(GridTest, ColumnSizingByMouse)
{
    Grid->SetOptions(Grid->Options() | goColSizing);
    // Column 1 covers x 65 to 128, so the edge is its line at 129. Dragging that by 30 makes the
    // width 64 + 30 = 94, and column 2 then starts at 65 + 94 + 1 = 160.
    const int edge = Grid->CellRect(1, 0).right() + 1;
    Drag(QPoint(edge, 10), QPoint(edge + 30, 10));
    EXPECT_EQ(Grid->ColWidths(1), 94);
    EXPECT_EQ(Grid->CellRect(2, 0).x(), 65 + 95);
}

TEST_F(GridTest, EditorModeEditsTheCurrentCell)
{
    Grid->SetCells(2, 2, QStringLiteral("old"));
    Grid->SetRow(2);
    Grid->SetCol(2);
    Grid->SetEditorMode(true);
    EXPECT_FALSE(Grid->EditorMode()) << "no editor without goEditing";

    Grid->SetOptions(Grid->Options() | goEditing);
    QList<QString> written;
    Grid->OnSetEditText = [&](QObject *, int, int, const QString &value) { written << value; };
    Grid->SetEditorMode(true);
    TInplaceEdit *editor = Grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->Text(), QStringLiteral("old"));
    EXPECT_EQ(editor->BoundsRect(), Grid->CellRect(2, 2));

    // Keys go to the real line edit. Both editor pointers are used again after closing and
    // reopening, so the test relies on the grid keeping one editor instead of making a new one
    // each time.
    auto *line = qobject_cast<QLineEdit *>(editor->Handle());
    ASSERT_NE(line, nullptr);
    // With the old text selected the first letter replaces it, so the result is "ne" and not
    // "oldne".
    line->selectAll();
    Key(line, Qt::Key_N, QStringLiteral("n"));
    Key(line, Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("ne")) << "typed text reaches the cell";
    EXPECT_EQ(written.last(), QStringLiteral("ne"));

    Key(line, Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("old")) << "Escape gives the text back";
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_FALSE(editor->Visible());

    // A typed character opens the editor with it; moving away keeps the text.
    Key(Grid->Handle(), Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("x"));
    // Down goes to the line edit but has to reach the grid, which moves from row 2 to row 3 and
    // closes the editor.
    Key(line, Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("x"));

    // Enter toggles the editor; the always-shown editor follows the current cell.
    Key(Grid->Handle(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(editor->Visible());
    Key(line, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(editor->Visible());
    Grid->SetOptions(Grid->Options() | goAlwaysShowEditor);
    // Row 3 is left over from the Down key above, so the editor must appear at (3, 3).
    Grid->SetCol(3);
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->BoundsRect(), Grid->CellRect(3, 3));
}

// One typing run: where the caret starts, which keys follow, and the text the editor must then
// show.
struct MaskedTyping
{
    const char *name;
    int caret;
    const char *keys; // "\b" is Backspace
    const char *editText;
};

TEST_F(GridTest, MaskedCellTakesOnlyWhatItsMaskAllows)
{
    Grid->SetOptions(Grid->Options() | goEditing);
    // Leaving value untouched means no mask, which is how column 3 stays free at the end of the
    // test.
    Grid->OnGetEditMask = [](QObject *, int col, int, QString &value) {
        if (col == 2)
            value = QStringLiteral("99.99.9999");
    };
    Grid->SetRow(2);
    Grid->SetCol(2);
    // Traced from 01.02.2024: 1503 fills positions 0 and 1, steps over the dot at 2 and fills 3
    // and 4. In 3.4 the 3 makes 31, the dot moves the caret from 1 to 3 and the 4 makes 42, which
    // stands because the mask checks digits, not dates. Backspace at caret 3 passes the dot and
    // blanks position 1. Caret 10 is the end of the ten characters.
    const MaskedTyping cases[] = {
        {"letters and signs are refused", 0, "ab-", "01.02.2024"},
        {"digits overwrite and step over the dot", 0, "1503", "15.03.2024"},
        {"a typed dot moves on to the next field", 0, "3.4", "31.42.2024"},
        {"backspace blanks a digit, never the dot", 3, "\b", "0_.02.2024"},
        {"nothing past the end", 10, "5", "01.02.2024"},
    };
    for (const MaskedTyping &c : cases) {
        SCOPED_TRACE(c.name);
        // Closing before the cell is reset and opening afterwards makes the editor load the cell's
        // text afresh, so a case does not start from what the previous one typed.
        Grid->SetEditorMode(false);
        Grid->SetCells(2, 2, QStringLiteral("01.02.2024"));
        Grid->SetEditorMode(true);
        TInplaceEdit *editor = Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->IsMasked());
        auto *line = qobject_cast<QLineEdit *>(editor->Handle());
        ASSERT_NE(line, nullptr);
        line->setCursorPosition(c.caret);
        // Ordinary characters are sent with an unknown key code, so the event's text alone says
        // what was typed; Backspace is known by its key code and has no text.
        for (const char *k = c.keys; *k; ++k) {
            if (*k == '\b')
                Key(line, Qt::Key_Backspace);
            else
                Key(line, Qt::Key_unknown, QString(QLatin1Char(*k)));
        }
        EXPECT_EQ(line->text(), QLatin1String(c.editText));
        // The editor shows a blank position as an underscore and the cell stores a space:
        // 0_.02.2024 is kept as "0 .02.2024".
        const QString cell = QString::fromLatin1(c.editText).replace(u'_', u' ');
        EXPECT_EQ(Grid->Cells(2, 2), cell) << "the cell gets the mask's text";
    }

    // A character typed on the grid opens the editor through the mask as well; a refused one
    // leaves the cell as it was.
    Grid->SetEditorMode(false);
    Grid->SetCells(2, 2, QStringLiteral("01.02.2024"));
    Key(Grid->Handle(), Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("01.02.2024"));
    // Leaves edit mode, so the 3 is again a first character typed on the grid itself.
    Grid->SetEditorMode(false);
    Key(Grid->Handle(), Qt::Key_3, QStringLiteral("3"));
    // The 3 replaces the whole old date: it takes the first position, the other seven digits are
    // blank and the two dots stay.
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("3 .  .    "));

    // An unmasked cell next to it takes anything.
    Grid->SetEditorMode(false);
    Grid->SetCol(3);
    Key(Grid->Handle(), Qt::Key_X, QStringLiteral("x"));
    EXPECT_FALSE(Grid->InplaceEditor()->IsMasked());
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("x"));
}

TEST_F(GridTest, ScrollingByBarKeysAndWheel)
{
    Grid->SetRowCount(1000);
    int topLeftChanges = 0;
    Grid->OnTopLeftChanged = [&](QObject *) { ++topLeftChanges; };
    // Read from the grid so that the expectations follow the real page size. It must exceed 1, or
    // a page could not be told from a single line.
    const int page = Grid->VisibleRowCount();
    ASSERT_GT(page, 1);

    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Grid->TopRow(), 1 + page);
    EXPECT_EQ(topLeftChanges, 1);
    auto *area = qobject_cast<QAbstractScrollArea *>(Grid->Handle());
    ASSERT_NE(area, nullptr);
    // The bar counts from the first scrolling row, so its value is TopRow - 1 with one fixed row:
    // 1 + page gives page, and 500 set below gives row 501.
    EXPECT_EQ(area->verticalScrollBar()->value(), page);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());

    area->verticalScrollBar()->setValue(500);
    EXPECT_EQ(Grid->TopRow(), 501) << "the bar scrolls the grid";

    Grid->Perform(WM_VSCROLL, SB_BOTTOM);
    const QRect last = Grid->CellRect(1, 999);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), Grid->ClientHeight()) << "the last row shows whole";
    // VisibleRowCount counts from TopRow, so this sum is the index of the last visible row, here
    // the final one of 1000.
    EXPECT_EQ(Grid->TopRow() + Grid->VisibleRowCount() - 1, 999);

    // Keys move the current row and bring it into view.
    Grid->SetRow(2);
    // Row 2 lay above the view and becomes the top row; scrolling stops there and does not go on
    // to row 1.
    EXPECT_EQ(Grid->TopRow(), 2) << "scrolled back just enough";
    Key(Grid->Handle(), Qt::Key_PageDown);
    EXPECT_EQ(Grid->Row(), 2 + page);
    Key(Grid->Handle(), Qt::Key_End, {}, Qt::ControlModifier);
    EXPECT_EQ(Grid->Row(), 999);
    EXPECT_FALSE(Grid->CellRect(1, 999).isEmpty());

    // An angle delta of 120 is one wheel notch, positive for up. It moves the current row from 999
    // to 998, not merely the view.
    QWheelEvent wheel(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(Grid->Row(), 998) << "wheel up moves one row up";

    // Everything fits: no bar and no scrolling.
    Grid->SetRowCount(3);
    // Rows 1 and 2 fit below the fixed row, so the scroll position returns to the first scrolling
    // row.
    EXPECT_EQ(Grid->TopRow(), 1);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}
