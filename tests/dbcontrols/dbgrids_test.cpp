/*
 * Drives a live TDBGrid over an in-memory table with simulated keys, clicks and focus changes,
 * then checks the table's state and record, the grid's cells and what was painted. The fixture
 * builds the grid and its columns; a test then calls Open to add records, attach the source, show
 * the form and paint, so settings that must precede the data go before that call. Painting is
 * observed through a draw handler that fills Drawn and Paints, or through grabbed pixels. Grid
 * coordinates count the indicator column and the title row, so column index 1 is grid column 2,
 * and the first record shown is in grid row 1.
 */
#include "DBControlsFixture.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/StdEdits.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

// A grid over the people table with columns defined by field name, as forms define them.
class DBGridTest : public DBControlsFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the grid is created on Form, which the base fixture
        // provides.
        DBControlsFixture::SetUp();
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 300);
        Grid->SetBorderStyle(bsNone);
        for (const char *name : {"ID", "Name", "Stare"})
            Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
        // The text is filed under the column's field name in paint order, so a list's first entry
        // is the topmost row. A column without a field counts as a paint but leaves no text.
        Grid->OnDrawColumnCell = [this](QObject *, const QRect &, int, TColumn *column,
                                        TGridDrawState) {
            ++Paints;
            if (column->Field())
                Drawn[column->FieldName()] << column->Field()->DisplayText();
        };
    }
    // Records are added before the source is attached, so the grid meets a filled table. Focus
    // goes to the grid once the form is shown, since later keys are sent to the focused widget.
    void Open(int rows)
    {
        AddPeople(rows);
        Grid->SetDataSource(Source);
        ShowForm();
        Grid->SetFocus();
        Repaint();
    }
    // Paints now and keeps what the cells showed.
    void Repaint()
    {
        // Both are reset first, so they describe this one paint. Callers read them straight after
        // the call, which relies on Grid->Repaint() painting at once rather than scheduling it.
        Drawn.clear();
        Paints = 0;
        Grid->Repaint();
    }
    // The scroll area's inner widget, found by the object name Qt gives it. Clicks and pixel reads
    // use cell coordinates, which are relative to it and not to the outer handle.
    QWidget *Viewport() const
    {
        return Grid->Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    }
    // Grabbing renders the viewport again, which can run the draw handler too, so entries in Drawn
    // are counted before a picture is taken.
    QImage Picture() const { return Viewport()->grab().toImage(); }
    // Worked out afresh at each call, because the focus can pass from the viewport to the cell
    // editor between two keys.
    QWidget *Target() const { return Focused(Viewport()); }
    QPoint CellCenter(int col, int row) const { return Grid->CellRect(col, row).center(); }
    // Null while the grid has no in-place editor. The cast relies on that editor's handle being a
    // QLineEdit.
    QLineEdit *Editor() const
    {
        return Grid->InplaceEditor() ? static_cast<QLineEdit *>(Grid->InplaceEditor()->Handle())
                                     : nullptr;
    }
    // Makes the Name cell of the current record current.
    void GoToName() { Grid->SetSelectedIndex(1); }
    // The IDs of the selected records, in table order; the table stays where it is.
    QString SelectedIds() const
    {
        // CurrentRowSelected() answers for the record the table stands on, so the whole table is
        // walked. Controls are disabled so that the grid does not follow the walk, and the record
        // number is put back before they are enabled again.
        const int recNo = Table->RecNo();
        QStringList ids;
        Table->DisableControls();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            if (Grid->SelectedRows()->CurrentRowSelected())
                ids << Table->FieldByName(QStringLiteral("ID"))->AsString();
        }
        Table->SetRecNo(recNo);
        Table->EnableControls();
        return ids.join(QLatin1Char(' '));
    }
    // Another control of the form that can take the focus from the grid.
    TEdit *OtherControl()
    {
        // Made on first use and returned again by later calls. It sits at y 320, below the grid's
        // 300 pixels, and the form owns it.
        if (!FOther) {
            FOther = new TEdit(Form.get());
            FOther->SetParent(Form.get());
            FOther->SetBounds(0, 320, 100, 24);
        }
        return FOther;
    }
    // Reports the errors that reach the application, instead of showing them.
    void CatchErrors()
    {
        Application->OnException = [this](QObject *, const Exception &e) { Errors << e.Message(); };
    }
    void TearDown() override
    {
        // The handler captures this fixture while Application outlives it, so it is removed before
        // the base takes the rest down.
        Application->OnException = nullptr;
        DBControlsFixture::TearDown();
    }

    TDBGrid *Grid = nullptr;
    // Display texts by field name, in the order painted. Reading a missing name with [] adds an
    // empty list, so lookups need no check first.
    std::map<QString, QStringList> Drawn;
    // Counts cells, not whole repaints: one full paint of three columns and ten rows adds 30.
    int Paints = 0;
    // Stays empty unless CatchErrors() has been called.
    QStringList Errors;

private:
    TEdit *FOther = nullptr;
};

TEST_F(DBGridTest, ShowsTitlesAndTheRowsThatFit)
{
    Open(50);
    EXPECT_EQ(Grid->ColCount(), 4) << "indicator and three columns";
    EXPECT_EQ(Grid->Columns()->Items(1)->Title()->Caption(), QStringLiteral("Name"));
    const int visible = Grid->VisibleDataRowCount();
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 50);
    EXPECT_EQ(Grid->RowCount(), visible + 1) << "only the rows that fit are grid rows";
    // One text per visible row: a cell painted twice would make the list longer, a skipped one
    // shorter.
    ASSERT_EQ(Drawn[QStringLiteral("Name")].size(), visible);
    EXPECT_EQ(Drawn[QStringLiteral("Name")].first(), QStringLiteral("Name 1"));
    EXPECT_EQ(Drawn[QStringLiteral("Name")].last(), QStringLiteral("Name %1").arg(visible));

    const QImage picture = Picture();
    const QRect title = Grid->CellRect(2, 0);
    // One pixel in from the corner is inside the cell and clear of the caption, so it shows the
    // plain title background.
    EXPECT_EQ(QColor(picture.pixel(title.left() + 1, title.top() + 1)),
              ColorToQColor(Grid->FixedColor()));
    const QRect cell = Grid->CellRect(2, 2);
    // Scans the cell until one dark pixel, with lightness below 100 of 255, is found. Row 2 is not
    // the current row, so selection colours do not enter into it.
    bool ink = false;
    for (int x = cell.left(); x < cell.right() && !ink; ++x)
        for (int y = cell.top(); y < cell.bottom() && !ink; ++y)
            ink = QColor(picture.pixel(x, y)).lightness() < 100;
    EXPECT_TRUE(ink) << "the cell's text is drawn";
}

// An empty data set shows the titles and nothing below them: no blank row with its lines and
// indicator cell. The first record brings its row.
// A number wider than its cell shows "#" marks across it, never some of its digits: two
// different numbers too wide, a negative one among them, draw the same cell; one that fits draws
// its own; a text is cut with an ellipsis, whatever follows the part that shows.
TEST_F(DBGridTest, ANumberTooWideShowsMarksAndATextAnEllipsis)
{
    Open(0);
    // The records land in grid rows 1 to 5 in this order: rows 2 to 4 hold the three ten-digit
    // numbers and row 5 holds 12. Row 1 takes no part in the comparisons, as it is the current one
    // after First().
    for (const int id : {5, 2147483647, 1999999999, -2147483647, 12})
        Table->AppendRecord({id,
                             id % 2 ? QStringLiteral("Gama Logistic SRL Nord")
                                    : QStringLiteral("Gama Logistic SRL Sud"),
                             QStringLiteral("x"), true, QString()});
    Table->First();
    // Forty pixels have room for 12 but not for ten digits. The widths are set before the repaint
    // so that the picture shows them.
    Grid->Columns()->Items(0)->SetWidth(40);
    Grid->Columns()->Items(1)->SetWidth(60);
    Repaint();
    const QImage image = Picture();
    // Copies one cell out of the picture without its last pixel column and row, so that two cells
    // can be compared as whole images.
    const auto cell = [&](int col, int row) {
        return image.copy(Grid->CellRect(col, row).adjusted(0, 0, -1, -1));
    };
    EXPECT_EQ(cell(1, 2), cell(1, 3)) << "a cut number shows some of its digits";
    EXPECT_EQ(cell(1, 2), cell(1, 4)) << "a cut negative number shows some of its digits";
    EXPECT_NE(cell(1, 2), cell(1, 5)) << "a number that fits shows marks";
    EXPECT_EQ(cell(2, 2), cell(2, 3)) << "the names differ only past the ellipsis";

    // The bitmap is there for its canvas, which measures text; its size of 10 by 10 puts no limit
    // on the widths passed below.
    TBitmap bitmap(10, 10);
    const TCanvas &canvas = *bitmap.Canvas();
    EXPECT_EQ(CellTextThatFits(canvas, QStringLiteral("4294967401"), 1000, true),
              QStringLiteral("4294967401"));
    const QString marks = CellTextThatFits(canvas, QStringLiteral("-4294967401"), 30, true);
    // Needed beside the next check, since an empty string would equal a run of zero marks.
    EXPECT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks, QString(marks.size(), u'#'));
    EXPECT_LE(canvas.TextWidth(marks), 30);
    // With the last argument false the text comes back whole even for 5 pixels, so shortening it
    // is left to the drawing.
    EXPECT_EQ(CellTextThatFits(canvas, QStringLiteral("Gama"), 5, false), QStringLiteral("Gama"));
}

TEST_F(DBGridTest, AnEmptyDataSetShowsNoRowBelowTheTitles)
{
    // A white background lets the test count a pixel of another colour as a mark.
    Grid->SetColor(clWhite);
    Open(0);
    const auto marksBelowTitles = [&] {
        const QImage picture = Picture();
        // The first pixel line below the titles: the bottom of the title row, plus one, plus the
        // grid line under it, which still belongs to the titles.
        const int top = Grid->CellRect(1, 0).bottom() + 1 + Grid->GridLineWidth();
        int marks = 0;
        for (int y = top; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                marks += QColor(picture.pixel(x, y)) != Qt::white;
        return marks;
    };
    EXPECT_EQ(marksBelowTitles(), 0);
    // The table is attached already, so the appended record reaches the grid through it and no
    // second Open is needed.
    Table->AppendRecord({1, QStringLiteral("Ana"), QStringLiteral("Pornit"), true, QString()});
    Repaint();
    EXPECT_EQ(Grid->RowHeights(1), Grid->DefaultRowHeight());
    EXPECT_GT(marksBelowTitles(), 0) << "the record's row shows";
}

TEST_F(DBGridTest, ColumnsComeFromTheFieldsUntilOneIsDefined)
{
    // Drops the fixture's three columns and returns to the state in which the grid makes its
    // columns from the fields, before the table is attached.
    Grid->Columns()->Clear();
    Grid->Columns()->SetState(csDefault);
    Open(3);
    EXPECT_EQ(Grid->Columns()->Count(), Table->FieldCount());
    EXPECT_EQ(Grid->Columns()->State(), csDefault);
    // Visibility belongs to the field, yet the column list follows at once, without reopening the
    // table.
    Table->FieldByName(QStringLiteral("Note"))->SetVisible(false);
    EXPECT_EQ(Grid->Columns()->Count(), Table->FieldCount() - 1) << "hidden fields leave";

    TColumn *column = Grid->Columns()->Add();
    column->SetFieldName(QStringLiteral("Stare"));
    EXPECT_EQ(Grid->Columns()->State(), csCustomized);
    EXPECT_EQ(Grid->Columns()->Count(), 1) << "a defined column replaces the made ones";
    // The indicator and the one defined column.
    EXPECT_EQ(Grid->ColCount(), 2);
}

TEST_F(DBGridTest, ColumnValuesFollowTheirDefaultsUntilSet)
{
    Open(3);
    // The lookup ignores case: "name" finds the column whose field is "Name".
    TColumn *name = Grid->Columns()->ColumnByFieldName(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    TField *field = Table->FieldByName(QStringLiteral("Name"));
    // The column has no caption or alignment of its own yet, so changes made on the field show
    // through it.
    field->SetDisplayLabel(QStringLiteral("Nume"));
    field->SetAlignment(taCenter);
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Nume"));
    EXPECT_EQ(name->Alignment(), taCenter);
    EXPECT_EQ(name->Color(), Grid->Color());

    name->Title()->SetCaption(QStringLiteral("Cine"));
    name->SetAlignment(taRightJustify);
    name->SetColor(clRed);
    name->SetWidth(33);
    EXPECT_EQ(Grid->ColWidths(2), 33) << "a column's width reaches the grid";
    // Drops the four values set above together. The caption and alignment then come from the field
    // again, the colour from the grid and the width from the column's default.
    name->RestoreDefaults();
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Nume"));
    EXPECT_EQ(name->Alignment(), taCenter);
    EXPECT_EQ(name->Color(), Grid->Color());
    EXPECT_EQ(Grid->ColWidths(2), name->DefaultWidth());

    // A hidden column stays in the list with zero width, so the indexes do not shift and Stare is
    // still index 2.
    name->SetVisible(false);
    EXPECT_EQ(Grid->ColWidths(2), 0);
    Grid->SetSelectedIndex(0);
    Key(Target(), Qt::Key_Right);
    EXPECT_EQ(Grid->SelectedIndex(), 2) << "a hidden column is stepped over";
}

TEST_F(DBGridTest, CurrentRowFollowsTheDatasetAndTheDatasetFollowsClicks)
{
    Open(100);
    // Record 4 is already among the rows shown, so just the current row changes. Record 80 lies
    // beyond them, so the window of records shifts until 80 is in its last row.
    Table->SetRecNo(4);
    EXPECT_EQ(Grid->Row(), 4);
    Table->SetRecNo(80);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1) << "the buffer moved, the row is its last";

    // Back at the top, grid rows and record numbers agree again, so a click in row 3 means record
    // 3.
    Table->First();
    Click(Viewport(), CellCenter(2, 3));
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 1);

    Key(Target(), Qt::Key_PageDown);
    // A page is the number of visible data rows: with ten of them showing, record 3 leads to
    // record 13.
    EXPECT_EQ(Table->RecNo(), 3 + Grid->VisibleDataRowCount());
    Key(Target(), Qt::Key_End, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecNo(), 100);
    QScrollBar *bar = static_cast<QAbstractScrollArea *>(Grid->Handle())->verticalScrollBar();
    // The bar counts from 0 and RecNo from 1, so 100 records give a maximum of 99, and a value of
    // 9 means record 10.
    EXPECT_EQ(bar->maximum(), 99);
    EXPECT_EQ(bar->value(), 99);
    bar->setValue(9);
    EXPECT_EQ(Table->RecNo(), 10) << "the bar moves the dataset";
}

TEST_F(DBGridTest, AClickThatSavesARecordOfASortedTableGoesToTheRecordClicked)
{
    Open(4);
    Table->SetIndexFieldNames(QStringLiteral("Name"));
    Table->First();
    GoToName();
    // "Name 1" becomes "Zoe" and moves last once saved, which the click does first.
    Type(Target(), QStringLiteral("Zoe"));
    ASSERT_EQ(Table->State(), dsEdit);
    // Row 3 shows Name 3 when it is clicked. Saving reorders the table to Name 2, Name 3, Name 4,
    // Zoe, so the clicked record is then second; going by the row number after the save would land
    // on Name 4.
    Click(Viewport(), CellCenter(2, 3));
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString().toStdString(), "Name 3");
    EXPECT_EQ(Grid->Row(), 2) << "the row the record now stands in";
    Table->Last();
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString().toStdString(), "Zoe");
}

TEST_F(DBGridTest, TypingEditsAndEnterPostsThroughTheSetTextHandler)
{
    Open(3);
    // Changes the text on its way into the field, so upper case in the record proves that it went
    // through this handler.
    Table->FieldByName(QStringLiteral("Name"))->OnSetText = [](TField *sender, const QString &t) {
        sender->SetAsString(t.toUpper());
    };
    GoToName();
    Type(Target(), QStringLiteral("ana"));
    EXPECT_EQ(Table->State(), dsEdit) << "the first key put the record into edit state";
    ASSERT_NE(Editor(), nullptr);
    // Still lower case: the handler runs when the editor hands its text to the field, not while
    // the keys arrive.
    EXPECT_EQ(Editor()->text(), QStringLiteral("ana"));
    Key(Target(), Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("ANA"));
}

TEST_F(DBGridTest, EscDropsTheTypedTextThenCancelsTheRecord)
{
    Open(3);
    GoToName();
    Type(Target(), QStringLiteral("xyz"));
    // This Esc takes back the editor's text but leaves the record in edit state. The next one
    // finds nothing typed and so acts on the record.
    Key(Target(), Qt::Key_Escape);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Name 1"));
    EXPECT_EQ(Table->State(), dsEdit);
    Key(Target(), Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Name 1"));
}

TEST_F(DBGridTest, MovingPastTheLastRowAppendsAndAnUntouchedNewRowIsDropped)
{
    Open(3);
    Table->Last();
    // Going down from the last record starts a new one in insert state, shown as grid row 4.
    // Leaving it without typing discards it, so the count is back at 3.
    Key(Target(), Qt::Key_Down);
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Grid->Row(), 4);
    Key(Target(), Qt::Key_Up);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 3);

    Key(Target(), Qt::Key_Down);
    GoToName();
    Type(Target(), QStringLiteral("nou"));
    Key(Target(), Qt::Key_Down);
    EXPECT_EQ(Table->RecordCount(), 4) << "the typed row was posted";
    EXPECT_EQ(Table->State(), dsInsert) << "and the next one appended";
    // Drops the second new row, which is still empty, so that Last() lands on the saved one.
    Table->Cancel();
    Table->Last();
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("nou"));
}

TEST_F(DBGridTest, ReadOnlyStatesRefuseTyping)
{
    Open(3);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"read-only column", [this] { Grid->Columns()->Items(1)->SetReadOnly(true); }},
        {"read-only field", [this] { Table->FieldByName("Name")->SetReadOnly(true); }},
        {"read-only grid", [this] { Grid->SetReadOnly(true); }},
        {"no auto edit", [this] { Source->SetAutoEdit(false); }},
    };
    // Each case switches on one block and tries to type; then all four are lifted, so a refusal
    // comes from the case's own setting and not from one left over.
    for (const Case &c : cases) {
        c.arrange();
        GoToName();
        Type(Target(), QStringLiteral("zz"));
        EXPECT_EQ(Table->State(), dsBrowse) << c.name;
        EXPECT_EQ(Table->FieldByName("Name")->AsString(), QStringLiteral("Name 1")) << c.name;
        // Clears the column's own read-only flag together with its other set values.
        Grid->Columns()->Items(1)->RestoreDefaults();
        Table->FieldByName("Name")->SetReadOnly(false);
        Grid->SetReadOnly(false);
        Source->SetAutoEdit(true);
    }
}

TEST_F(DBGridTest, CtrlDeleteAsksFirst)
{
    Open(3);
    // The answers are used in order: the first refuses and the record stays, the second confirms
    // and the count drops to 2.
    Dialogs->Answers = {mrCancel, mrOk};
    Key(Target(), Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecordCount(), 3);
    Key(Target(), Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Dialogs->Questions, QStringList({"Delete record?", "Delete record?"}));
    Key(Target(), Qt::Key_Insert);
    EXPECT_EQ(Table->State(), dsInsert);
}

TEST_F(DBGridTest, DrawColumnCellPaintsOverTheCell)
{
    Open(3);
    // Replaces the fixture's handler, so Drawn and Paints are not updated in this test. Field()
    // gives the value of the row being painted, not of the current record: record 1 is current,
    // yet row 2 is the one filled.
    Grid->OnDrawColumnCell = [this](QObject *, const QRect &rect, int, TColumn *column,
                                    TGridDrawState) {
        if (column->FieldName() == QStringLiteral("Stare") &&
            column->Field()->AsString() == QStringLiteral("Oprit")) {
            Grid->Canvas()->Brush()->SetColor(clRed);
            Grid->Canvas()->FillRect(rect);
        }
    };
    Grid->Repaint();
    const QImage picture = Picture();
    // Reads a pixel two in from the cell's corner, near its edge, where a fill of the whole cell
    // shows.
    const auto colour = [&](int row) {
        const QRect cell = Grid->CellRect(3, row);
        return QColor(picture.pixel(cell.left() + 2, cell.top() + 2));
    };
    EXPECT_EQ(colour(2), QColor(Qt::red)) << "record 2 is stopped";
    EXPECT_NE(colour(1), QColor(Qt::red));
    EXPECT_NE(colour(3), QColor(Qt::red));
}

TEST_F(DBGridTest, APostThroughACloneRepaintsWithoutMovingTheGrid)
{
    Open(60);
    // The clone has a cursor of its own over the same records, so it can edit record 38 while the
    // grid's table stays on 40.
    auto *clone = new TMemTable(Form.get());
    clone->CloneCursor(Table);
    Table->SetRecNo(40);
    const int row = Grid->Row();
    // Paints the grid at its new position, so that what is counted afterwards comes from the post.
    Repaint();

    clone->SetRecNo(38);
    clone->Edit();
    clone->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("schimbat"));
    // Reset right before the post, so that a paint made inside Post() would show in the count.
    Paints = 0;
    clone->Post();
    EXPECT_EQ(Paints, 0) << "a change only schedules a repaint";
    EXPECT_EQ(Table->RecNo(), 40);
    EXPECT_EQ(Grid->Row(), row);
    Drawn.clear();
    // Lets events run until the scheduled repaint has drawn Name cells. Drawn was cleared after
    // the post, so the new text found in it comes from that repaint.
    ASSERT_TRUE(WaitFor([this] { return !Drawn[QStringLiteral("Name")].isEmpty(); }));
    EXPECT_TRUE(Drawn[QStringLiteral("Name")].contains(QStringLiteral("schimbat")));
}

TEST_F(DBGridTest, PickListAndEllipsisButtons)
{
    Open(3);
    TColumn *stare = Grid->Columns()->Items(2);
    // One choice per line. Filling the list is enough to give this column the list editor, while
    // the button on Name needs its style set.
    stare->PickList()->SetText(QStringLiteral("Pornit\nOprit\nNecunoscut"));
    TColumn *name = Grid->Columns()->Items(1);
    name->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    int ellipsis = 0;
    Grid->OnEditButtonClick = [&](QObject *) { ++ellipsis; };

    GoToName();
    // F2 opens the editor without typing anything; Ctrl+Enter then acts as a press of the editor's
    // button.
    Key(Target(), Qt::Key_F2);
    Key(Target(), Qt::Key_Return, {}, Qt::ControlModifier);
    EXPECT_EQ(ellipsis, 1);

    Grid->SetSelectedIndex(2);
    Key(Target(), Qt::Key_F2);
    auto *editor = static_cast<TInplaceEditList *>(Grid->InplaceEditor());
    EXPECT_EQ(editor->EditStyle(), esPickList);
    Key(Target(), Qt::Key_Down, {}, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    // The open list is a popup, so it is reached through QApplication and gets its keys directly
    // rather than through Target().
    QListWidget *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2);
    // Return in the list closes it and puts the choice into the editor. It takes a second Return,
    // sent to the editor, to bring the choice into the record.
    Key(list, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(Editor()->text(), QStringLiteral("Necunoscut"));
    Key(Target(), Qt::Key_Return);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(),
              QStringLiteral("Necunoscut"));
}

TEST_F(DBGridTest, EventsOfColumnsTitlesAndCells)
{
    Open(3);
    QStringList events;
    // The handlers note SelectedIndex() as it stands during the call, which pins down the timing:
    // exit comes with the old index, enter with the new one.
    Grid->OnColEnter = [&](QObject *) {
        events << QStringLiteral("enter %1").arg(Grid->SelectedIndex());
    };
    Grid->OnColExit = [&](QObject *) {
        events << QStringLiteral("exit %1").arg(Grid->SelectedIndex());
    };
    Grid->OnTitleClick = [&](TColumn *c) { events << "title " + c->FieldName(); };
    Grid->OnCellClick = [&](TColumn *c) { events << "cell " + c->FieldName(); };
    Grid->OnColumnMoved = [&](QObject *, int from, int to) {
        events << QStringLiteral("moved %1 %2").arg(from).arg(to);
    };
    Grid->SetSelectedIndex(0);
    // Setting the index can report events itself, so the log is emptied after it.
    events.clear();
    Key(Target(), Qt::Key_Tab);
    // A click on a title leaves the selected column alone, so no exit or enter goes with it. The
    // click in a cell changes the column first and reports the cell last.
    Click(Viewport(), CellCenter(3, 0));
    Click(Viewport(), CellCenter(3, 2));
    EXPECT_EQ(events,
              QStringList({"exit 0", "enter 1", "title Stare", "exit 1", "enter 2", "cell Stare"}));

    events.clear();
    const QPointF from = CellCenter(1, 0);
    const QPointF to = CellCenter(3, 0);
    // Press and release are sent by hand because they fall on different titles, ID and Stare. The
    // move is reported in grid columns, 1 to 3, with the indicator as 0, so ID ends up at column
    // index 2. The drag reports no title click.
    QMouseEvent press(QEvent::MouseButtonPress, from, Viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Viewport()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(Viewport(), &release);
    EXPECT_EQ(events, QStringList({"moved 1 3"}));
    EXPECT_EQ(Grid->Columns()->Items(2)->FieldName(), QStringLiteral("ID"));
}

TEST_F(DBGridTest, ScreenshotOverAMemoryTable)
{
    Grid->SetOptions(Grid->Options() | dgAlwaysShowSelection);
    Open(40);
    Table->SetRecNo(3);
    Table->Edit();
    Grid->Repaint();
    const QImage shot = Grid->Handle()->grab().toImage();
    // The picture goes to KX_BIN_DIR, or to the working directory when that is not set. The test
    // checks that it could be written, not how it looks.
    const QString dir = qEnvironmentVariable("KX_BIN_DIR", QDir::currentPath());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("dbgrid.png"))));
    Table->Cancel();
}

TEST_F(DBGridTest, MultiSelectRangesFollowShiftAndCtrl)
{
    Grid->SetOptions(Grid->Options() | dgMultiSelect);
    Open(60);
    // Takes a record number for a grid row, which holds while the first record is in row 1. The
    // steps below stay within the first seven records.
    const auto row = [this](int recNo) { return CellCenter(2, recNo); };
    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *selected;
    };
    const Step steps[] = {
        {"a click selects its row", [&] { Click(Viewport(), row(3)); }, "3"},
        {"Shift+Down extends",
         [&] {
             Key(Target(), Qt::Key_Down, {}, Qt::ShiftModifier);
             Key(Target(), Qt::Key_Down, {}, Qt::ShiftModifier);
         },
         "3 4 5"},
        {"Shift+Up back over the range unselects",
         [&] { Key(Target(), Qt::Key_Up, {}, Qt::ShiftModifier); }, "3 4"},
        {"past the anchor the range grows the other way",
         [&] {
             // From 3 4, the first key shrinks the range to the anchor alone and the second takes
             // it to 2 3.
             Key(Target(), Qt::Key_Up, {}, Qt::ShiftModifier);
             Key(Target(), Qt::Key_Up, {}, Qt::ShiftModifier);
         },
         "2 3"},
        {"Shift+click selects from the anchor",
         [&] { Click(Viewport(), row(6), Qt::ShiftModifier); }, "3 4 5 6"},
        {"a second Shift+click keeps the anchor",
         [&] { Click(Viewport(), row(1), Qt::ShiftModifier); }, "1 2 3"},
        {"Ctrl+click adds one row", [&] { Click(Viewport(), row(7), Qt::ControlModifier); },
         "1 2 3 7"},
        {"Ctrl+click again takes it out", [&] { Click(Viewport(), row(7), Qt::ControlModifier); },
         "1 2 3"},
        {"Shift+arrow after a click starts at that row",
         [&] {
             // Ctrl+click makes row 5 the new anchor and leaves 1 2 3 selected, so the arrow
             // extends a second range to 6.
             Click(Viewport(), row(5), Qt::ControlModifier);
             Key(Target(), Qt::Key_Down, {}, Qt::ShiftModifier);
         },
         "1 2 3 5 6"},
        {"a plain arrow clears", [&] { Key(Target(), Qt::Key_Down); }, ""},
    };
    // The steps build on one another's selection and anchor, so their order matters. The first
    // click anchors at 3, and the Shift steps up to the click on row 1 keep that anchor, which is
    // why the selection goes from 3 4 5 6 to 1 2 3 and not to 1 to 6.
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(SelectedIds(), QString::fromLatin1(step.selected)) << step.what;
    }
    // The last Shift+Down ended on record 6, and the plain Down moved on to 7.
    EXPECT_EQ(Table->RecNo(), 7) << "the dataset follows the clicks and keys";

    // A range over rows that do not show is read without moving the dataset.
    Click(Viewport(), row(1));
    // Ctrl+End moves to the last record but leaves the anchor at 1, so the Shift+click there spans
    // all 60 records.
    Key(Target(), Qt::Key_End, {}, Qt::ControlModifier);
    ASSERT_EQ(Table->RecNo(), 60);
    Click(Viewport(), CellCenter(2, Grid->Row()), Qt::ShiftModifier);
    EXPECT_EQ(Grid->SelectedRows()->Count(), 60);
    // One row up the range becomes 1 to 59, so record 60 leaves the selection.
    Click(Viewport(), CellCenter(2, Grid->Row() - 1), Qt::ShiftModifier);
    EXPECT_EQ(Grid->SelectedRows()->Count(), 59);
    EXPECT_TRUE(Grid->SelectedRows()->CurrentRowSelected());
    EXPECT_EQ(Table->RecNo(), 59);
}

TEST_F(DBGridTest, CancelOnExitAlsoWhenTheEditorHasTheFocus)
{
    Open(3);
    // Creates the other control now, so that this does not happen in the middle of a case.
    OtherControl();
    struct Case
    {
        const char *name;
        QString typed;
        bool fromEditor;
        TDataSetState after;
        int records;
    };
    const Case cases[] = {
        {"from the grid", {}, false, dsBrowse, 3},
        {"from the editor", {}, true, dsBrowse, 3},
        {"typed text keeps the row", QStringLiteral("nou"), true, dsInsert, 3},
    };
    for (const Case &c : cases) {
        Grid->SetFocus();
        Table->Last();
        Key(Target(), Qt::Key_Insert);
        ASSERT_EQ(Table->State(), dsInsert) << c.name;
        GoToName();
        if (c.fromEditor) {
            Key(Target(), Qt::Key_F2);
            ASSERT_TRUE(Grid->InplaceEditor()->Focused()) << c.name;
            EXPECT_EQ(Table->State(), dsInsert) << c.name << ": going into the editor is no exit";
        }
        // Typed text makes the new row worth keeping: it stays in insert state, and as it is not
        // posted yet the count remains 3.
        if (!c.typed.isEmpty())
            Type(Target(), c.typed);
        OtherControl()->SetFocus();
        ASSERT_TRUE(OtherControl()->Focused()) << c.name;
        EXPECT_EQ(Table->State(), c.after) << c.name;
        EXPECT_EQ(Table->RecordCount(), c.records) << c.name;
        // Brings the table back to browsing and closes the editor for the next case. Where the
        // exit has already dropped the row, there is nothing left to cancel.
        Table->Cancel();
        Grid->SetEditorMode(false);
    }
}

// Text typed into a cell reaches its field when the focus goes to another control of the
// form, so that a control showing the same record (a memo on the same source) does not lose it.
TEST_F(DBGridTest, TypedTextReachesItsFieldWhenTheFocusLeaves)
{
    Open(3);
    GoToName();
    Type(Target(), QStringLiteral("ana"));
    ASSERT_EQ(Table->State(), dsEdit);
    OtherControl()->SetFocus();
    ASSERT_TRUE(OtherControl()->Focused());
    // Losing the focus writes the text to the field but does not post the record.
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("ana"));
    Table->Cancel();
}

TEST_F(DBGridTest, LookupFieldsArePickedFromTheLookupDataset)
{
    auto *states = new TMemTable(Form.get());
    states->FieldDefs().Add("Cod", ftString, 20);
    states->FieldDefs().Add("Descriere", ftString, 40);
    states->CreateDataSet();
    for (const char *code : {"Pornit", "Oprit", "Blocat"})
        states->AppendRecord({QString::fromLatin1(code), QStringLiteral("Serviciu %1").arg(code)});
    // Puts the lookup table on a record other than its first, so that a lookup which moved it
    // would be noticed at the end.
    states->SetRecNo(2);

    // The table is closed while the lookup field is added, and opened again with the field in
    // place.
    Table->Close();
    auto *shown = new TStringField(Table);
    shown->SetFieldName(QStringLiteral("StareText"));
    shown->SetSize(40);
    shown->SetFieldKind(fkLookup);
    shown->LookupDataSet = states;
    // The value of Stare is searched for in Cod and the Descriere of the match is shown: Pornit
    // gives Serviciu Pornit.
    shown->KeyFields = QStringLiteral("Stare");
    shown->LookupKeyFields = QStringLiteral("Cod");
    shown->LookupResultField = QStringLiteral("Descriere");
    shown->SetDataSet(Table);
    Table->Open();
    for (const char *state : {"Pornit", "Oprit"}) {
        Table->Append();
        Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Serviciu"));
        Table->FieldByName(QStringLiteral("Stare"))->SetAsString(QString::fromLatin1(state));
        Table->Post();
    }
    Grid->Columns()->Add()->SetFieldName(QStringLiteral("StareText"));
    // Adds no people: the two records above are the data, and the first of them is expected to be
    // current.
    Open(0);
    ASSERT_EQ(shown->AsString(), QStringLiteral("Serviciu Pornit"));

    // Index 3 is the column just added after the fixture's three.
    Grid->SetSelectedIndex(3);
    Key(Target(), Qt::Key_F2);
    auto *editor = static_cast<TInplaceEditList *>(Grid->InplaceEditor());
    EXPECT_EQ(editor->EditStyle(), esPickList);
    Type(Target(), QStringLiteral("x"));
    EXPECT_EQ(Table->State(), dsBrowse) << "a lookup value is chosen, never typed";
    EXPECT_EQ(Editor()->text(), QStringLiteral("Serviciu Pornit"));

    Key(Target(), Qt::Key_Down, {}, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    auto *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    // The list offers the result of each lookup record in table order, including the one for
    // Blocat, which no record uses yet.
    EXPECT_EQ(items, QStringList({"Serviciu Pornit", "Serviciu Oprit", "Serviciu Blocat"}));
    list->setCurrentRow(2);
    Key(list, Qt::Key_Return);
    // Choosing from the list is what starts the edit, and the key field already holds the new
    // value before Return posts it.
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(), QStringLiteral("Blocat"))
        << "the choice wrote the key field";
    EXPECT_EQ(Editor()->text(), QStringLiteral("Serviciu Blocat"));
    Key(Target(), Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(), QStringLiteral("Blocat"));
    EXPECT_EQ(shown->AsString(), QStringLiteral("Serviciu Blocat"));
    EXPECT_EQ(states->RecNo(), 2) << "the lookup dataset did not move";

    // A key that may not change leaves the lookup without its list.
    Table->FieldByName(QStringLiteral("Stare"))->SetReadOnly(true);
    // Leaves the column and comes back, so that the editor is set up anew now that Stare is
    // read-only.
    Grid->SetSelectedIndex(2);
    Grid->SetSelectedIndex(3);
    Key(Target(), Qt::Key_F2);
    EXPECT_EQ(editor->EditStyle(), esSimple);
    Key(Target(), Qt::Key_Down, {}, Qt::AltModifier);
    EXPECT_FALSE(editor->ListVisible());
}

TEST_F(DBGridTest, LeavingAnIncompleteMaskedCellRaisesAndKeepsTheEditor)
{
    // The 1 in the mask keeps its literal characters in the stored value, so the record ends up
    // with 12-34, dash included. The underscore stands in for digits not typed yet.
    Table->FieldByName(QStringLiteral("Stare"))->SetEditMask(QStringLiteral("00-00;1;_"));
    Open(3);
    OtherControl();
    CatchErrors();
    Grid->SetSelectedIndex(2);
    Type(Target(), QStringLiteral("12"));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("12-__")) << "the editor types through the mask";

    struct Case
    {
        const char *name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"down a row", [&] { Key(Target(), Qt::Key_Down); }},
        {"to the next column", [&] { Key(Target(), Qt::Key_Tab); }},
        {"a click on another row", [&] { Click(Viewport(), CellCenter(1, 3)); }},
        {"Enter", [&] { Key(Target(), Qt::Key_Return); }},
        {"to another control", [&] { OtherControl()->Handle()->setFocus(Qt::MouseFocusReason); }},
    };
    // Nothing is reset between cases: a refused exit must leave the record, state, column, focus
    // and text as they were, and the next case starts from there. Exactly one error is expected,
    // so an exit that raised once for the key and again for the lost focus would fail.
    for (const Case &c : cases) {
        Errors.clear();
        c.leave();
        ASSERT_EQ(Errors.size(), 1) << c.name;
        EXPECT_TRUE(Errors.front().contains(QStringLiteral("12-__"))) << c.name;
        EXPECT_EQ(Table->RecNo(), 1) << c.name;
        EXPECT_EQ(Table->State(), dsEdit) << c.name;
        EXPECT_EQ(Grid->SelectedIndex(), 2) << c.name;
        EXPECT_TRUE(Grid->InplaceEditor()->Visible()) << c.name;
        EXPECT_TRUE(Grid->InplaceEditor()->Focused()) << c.name;
        EXPECT_EQ(Editor()->text(), QStringLiteral("12-__")) << c.name;
    }

    Errors.clear();
    // The editor has kept its text and position, so two more digits complete the mask and Return
    // can post.
    Type(Target(), QStringLiteral("34"));
    Key(Target(), Qt::Key_Return);
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(), QStringLiteral("12-34"));
}

} // namespace
