// The framework grid's drawing, checked on the grabbed pixels of a shown grid: zebra rows by
// screen position, selection and found-cell colours, the current row's bar, title marks, owner
// drawing, indicator images, value lists and the logo.

#include "KvxDBGridFixture.h"

#include "platform/rtl/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Whether any pixel of the rectangle (shrunk by inset) is not color.
bool AnyOther(const QImage &image, const QRect &rect, const QColor &color, int inset = 2)
{
    // QRect's right() and bottom() are the last pixels inside, so both loops include them: a
    // rectangle 80 pixels wide starting at x 0, with inset 2, is checked from x 2 to x 77. A
    // rectangle that the inset leaves empty gives false.
    const QRect inner = rect.adjusted(inset, inset, -inset, -inset);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (image.pixelColor(x, y) != color)
                return true;
    return false;
}

} // namespace

TEST_F(KvxDBGridTest, ZebraRowsGoByScreenRowSoScrollingSwapsThem)
{
    // The table must hold more records than the grid can show, or the move further down would
    // scroll nothing.
    Open(60);
    const QColor plain = Pixel(clWhite);
    const QColor zebra = Pixel(DarkenColor(clWhite, 15));
    // The ID each screen row shows.
    std::map<int, QString> ids;
    // The draw event runs only while the grid paints, so ids is filled by Picture() and must be
    // read after it. Each paint overwrites the entry for a row's top, and a row that was not
    // painted reads as an empty string.
    Grid->OnDrawColumnCell = [&ids](QObject *, const QRect &rect, int dataCol, TColumn *column,
                                    TGridDrawState) {
        if (dataCol == 0)
            ids[rect.top()] = column->Field()->AsString();
    };
    const auto idAt = [&](int row) { return ids[Grid->CellRect(1, row).top()]; };
    QImage image = Picture();
    // With titles the first data row sits on screen row 1, an odd one.
    EXPECT_EQ(Background(image, 2, 2), plain);
    // Row 1 holds the current record and carries its bar, so the colours are read from row 2 down:
    // 2 and 4 are even and plain, 3 is odd and darkened.
    EXPECT_EQ(Background(image, 2, 3), zebra);
    EXPECT_EQ(Background(image, 2, 4), plain);
    EXPECT_EQ(idAt(3), QStringLiteral("3"));

    // The window moves down by one record: record 3 goes from row 3 to row 2 and changes
    // colour with it.
    Table->MoveBy(Grid->VisibleDataRowCount());
    // With 10 visible rows, moving by 10 from record 1 reaches record 11, one past the last shown.
    // The window then holds records 2 to 11, which puts record 3 on row 2.
    image = Picture();
    EXPECT_EQ(idAt(2), QStringLiteral("3"));
    EXPECT_EQ(Background(image, 2, 2), plain);
    EXPECT_EQ(Background(image, 2, 3), zebra);
}

TEST_F(KvxDBGridTest, FoundColumnColoursOnlyTheSelectedCell)
{
    Open(5);
    // With this option the selected cell is drawn as selected even when the grid has no focus, so
    // the colours do not depend on the active window.
    Grid->SetOptions(Grid->Options() | dgAlwaysShowSelection);
    // SelectedIndex and the found column count data columns from 0, while CellRect and Background
    // count the indicator as column 0. Index 1 is therefore screen column 2.
    Grid->SetSelectedIndex(1);
    Grid->SetFindedColumn(1);
    const QImage image = Picture();
    EXPECT_EQ(Background(image, 2, 1), Pixel(0x6060FB));
    // The found colour needs both the column and the selection. Row 3 is in the found column but
    // not selected, and column 3 is on the selected row but not the found one. Row 3 is odd like
    // row 1, so zebra shading does not explain the difference.
    EXPECT_NE(Background(image, 2, 3), Pixel(0x6060FB));
    EXPECT_NE(Background(image, 3, 1), Pixel(0x6060FB));
}

TEST_F(KvxDBGridTest, SameColourTextDisappearsAndSelColourWithoutTheBar)
{
    Open(5);
    TKvxDBColumn *stare = Grid->Column(2);
    stare->SetColor(clYellow);
    stare->Font()->SetColor(clYellow);
    // Zebra shading would darken the background of odd rows while the font stayed clYellow, and
    // the text would show there.
    stare->SetUseZebraColor(false);
    QImage image = Picture();
    // The default inset of 2 matters on row 1, the current one: the bar draws grey lines on the
    // first and last pixel rows of its cells.
    for (int row = 1; row <= 3; ++row)
        EXPECT_FALSE(AnyOther(image, Grid->CellRect(3, row), Pixel(clYellow))) << "row " << row;

    Grid->SetOptions(Grid->Options() | dgAlwaysShowSelection);
    Grid->SetSelectedIndex(1);
    // Without the bar the selected cell is filled with SelColor instead. The cell below it, in the
    // same column, must stay unselected.
    Grid->BarSelect = false;
    image = Picture();
    EXPECT_EQ(Background(image, 2, 1), Pixel(Grid->SelColor));
    EXPECT_NE(Background(image, 2, 2), Pixel(Grid->SelColor));
}

TEST_F(KvxDBGridTest, BarSelectDrawsLinesAroundTheCurrentRow)
{
    Open(5);
    Table->Next(); // record 2, data row 1
    const QImage image = Picture();
    const QRect current = Grid->CellRect(2, 2);
    const int x = current.center().x();
    // The first pixel row below the cell, where the grid line runs. For a cell with top 20 and
    // height 18, the grey lines are at y 20 and 37 and the black one at y 38.
    const int line = current.top() + current.height();
    EXPECT_EQ(image.pixelColor(x, current.top()), Pixel(0x808080));
    EXPECT_EQ(image.pixelColor(x, line - 1), Pixel(0x808080));
    EXPECT_EQ(image.pixelColor(x, line), Pixel(clBlack));
    const QRect other = Grid->CellRect(2, 3);
    EXPECT_EQ(image.pixelColor(x, other.top() + other.height()), Pixel(Grid->LinesColor));
    // RectRight is the x just past the cell, so this reads the vertical line and not the cell's
    // last pixel.
    EXPECT_EQ(image.pixelColor(RectRight(other), other.center().y()), Pixel(Grid->LinesColor));
}

TEST_F(KvxDBGridTest, SearchTitleShowsTheTypedTextOnBlueOrRed)
{
    Open(3);
    Grid->SetSearchMode(true);
    Grid->SetSearchColumn(1);
    const QRect title = Grid->CellRect(2, 0);
    // Three pixels in from the bottom-right corner, to read the title's fill and not the typed
    // letters.
    const QPoint probe(title.right() - 3, title.bottom() - 3);
    Grid->SetSearchText(QStringLiteral("cRIS")); // the current record's name, other case
    EXPECT_EQ(Picture().pixelColor(probe), Pixel(0xFF0000));
    // The start of the name is not enough: "Cr" turns the title red although "cRIS" matched in
    // another case. TColor keeps blue in the high byte, so 0xFF0000 above is blue and 0x0000FF is
    // red.
    Grid->SetSearchText(QStringLiteral("Cr"));
    EXPECT_EQ(Picture().pixelColor(probe), Pixel(0x0000FF));
}

TEST_F(KvxDBGridTest, RemarkTriangleOnlyOnColumnsWithARemark)
{
    Open(2);
    const QRect title = Grid->CellRect(2, 0);
    const QPoint corner(RectRight(title) - 3, RectBottom(title) - 3);
    // Without a remark this pixel must not be white, or the check after the remark is set would
    // prove nothing.
    EXPECT_NE(Picture().pixelColor(corner), Pixel(clWhite));
    Grid->Column(1)->SetObservatii(QStringLiteral("De completat"));
    const QImage image = Picture();
    EXPECT_EQ(image.pixelColor(corner), Pixel(clWhite));
    // On the diagonal from the corner, a triangle with legs of 10 covers the point 3 in from both
    // sides (3 + 3 = 6) but not the one 7 in (7 + 7 = 14). A 10-pixel square would cover both.
    EXPECT_NE(image.pixelColor(RectRight(title) - 7, RectBottom(title) - 7), Pixel(clWhite))
        << "a triangle, not a square";
}

TEST_F(KvxDBGridTest, OwnerDrawnCellHasNoGridTextButKeepsLinesAndColumnEvent)
{
    Open(4);
    int columnEvents = 0;
    Grid->OnDrawACell = [](QObject *, TCanvas *canvas, const QRect &rect, int dataCol, TColumn *,
                           TGridDrawState, bool &painted) {
        // Leaving painted untouched lets the grid draw the other columns itself.
        if (dataCol != 1)
            return;
        canvas->Brush()->SetColor(clLime);
        canvas->FillRect(rect);
        // Setting painted suppresses only the grid's own text. The lines and OnDrawColumnCell
        // still follow, as the checks below show.
        painted = true;
    };
    Grid->OnDrawColumnCell = [&columnEvents](QObject *, const QRect &, int dataCol, TColumn *,
                                             TGridDrawState) {
        if (dataCol == 1)
            ++columnEvents;
    };
    Table->Last(); // keep the bar off the rows looked at
    const QImage image = Picture();
    // One event for each of the four rows in this column. The count is exact, so a further paint
    // between setting the handler and taking the picture would break it.
    EXPECT_EQ(columnEvents, 4);
    for (int row = 1; row <= 2; ++row) {
        const QRect cell = Grid->CellRect(2, row);
        EXPECT_FALSE(AnyOther(image, cell, Pixel(clLime), 0)) << "row " << row;
        EXPECT_EQ(image.pixelColor(cell.center().x(), cell.top() + cell.height()),
                  Pixel(Grid->LinesColor));
    }
}

TEST_F(KvxDBGridTest, IndicatorShowsTheRecordState)
{
    Open(3);
    const auto indicator = [this](const QImage &image, int row) {
        return image.copy(Grid->CellRect(0, row));
    };
    // Compares the cell with its own top-left pixel, so no background colour has to be known; a
    // cell with no image is one flat colour.
    const auto uniform = [](const QImage &cell) {
        return !AnyOther(cell, cell.rect(), cell.pixelColor(0, 0), 0);
    };
    QImage image = Picture();
    const QImage browse = indicator(image, 1);
    EXPECT_FALSE(uniform(browse));
    EXPECT_TRUE(uniform(indicator(image, 2))) << "only the current row has an image";
    // The same record is shown first browsed, then edited, so only the state can change the image.
    // Cancel ends the edit before Append starts a new record.
    Table->Edit();
    const QImage edit = indicator(Picture(), 1);
    Table->Cancel();
    Table->Append();
    const QImage insert = indicator(Picture(), Grid->Row());
    Table->Cancel();
    EXPECT_NE(browse, edit);
    EXPECT_NE(browse, insert);
    EXPECT_NE(edit, insert);
}

TEST_F(KvxDBGridTest, TranslatedValueThatIsNoNumberPaintsItsOwnText)
{
    Open(0);
    Table->AppendRecord({1, QStringLiteral("x"), QStringLiteral("x"), 1});
    Table->AppendRecord({2, QStringLiteral("Z"), QStringLiteral("Z"), 2});
    TKvxDBColumn *plain = Grid->Column(1);
    TKvxDBColumn *translated = Grid->Column(2);
    translated->SetFieldName(QStringLiteral("Name"));
    translated->SetTranslateValue(true);
    // The list holds a number as its value, while the field holds "x". LookupDisplayText raises
    // EConvertError for such text, and the column must then fall back to the field's own text.
    translated->PickList()->Add(QStringLiteral("1==Unu"));
    // Moves the bar to row 2, so that row 1 is compared without it.
    Table->Last();
    const QImage image = Picture();
    const QRect left = Grid->CellRect(2, 1);
    const QRect right = Grid->CellRect(3, 1);
    // Both columns now show the Name field, one plain and one translated. QImage equality also
    // compares sizes, so the two columns must be equally wide.
    EXPECT_EQ(image.copy(left.adjusted(0, 0, -1, 0)), image.copy(right.adjusted(0, 0, -1, 0)));
    Q_UNUSED(plain);

    Table->First();
    Grid->SetSelectedIndex(2);
    // The editor of the translated column must also open with the raw text, on the first record.
    Grid->SetEditorMode(true);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("x"));
}

TEST_F(KvxDBGridTest, TitleControlIsPlacedAfterThePaint)
{
    Open(2);
    TKvxDBColumnTitleCtrlProps *props = Grid->Column(1)->Title()->ButtonProps();
    props->SetAlign(alRight);
    props->SetWidth(10);
    props->SetActive(true);
    Grid->Repaint();
    QCoreApplication::processEvents();
    TKvxDBColumnTitleCtrl *ctrl = Grid->Column(1)->Title()->Ctrl();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(ctrl->Control(), nullptr);
    const QRect title = Grid->CellRect(2, 0);
    // The cell loses one pixel at the top, right and bottom but none at the left: a title with
    // left 100, top 0, RectRight 180 and RectBottom 20 gives Rect(100, 1, 179, 19).
    EXPECT_EQ(ctrl->ParentRect(),
              Rect(title.left(), title.top() + 1, RectRight(title) - 1, RectBottom(title) - 1));
    // The paint itself ran inside the events just processed; the move it queued runs next.
    QCoreApplication::processEvents();
    const QRect bounds = ctrl->Control()->BoundsRect();
    EXPECT_EQ(bounds.width(), 10);
    EXPECT_EQ(bounds.right(), ctrl->ParentRect().right()) << "at the right of its cell";
    EXPECT_EQ(bounds.top(), ctrl->ParentRect().top());
    // A later paint places it again from the same cell.
    Grid->Repaint();
    QCoreApplication::processEvents();
    // The rectangle is worked out afresh from the title cell. Shrinking the previous one would
    // move its edges in by a pixel with every paint.
    EXPECT_EQ(ctrl->ParentRect(),
              Rect(title.left(), title.top() + 1, RectRight(title) - 1, RectBottom(title) - 1));
}

TEST_F(KvxDBGridTest, LogoSitsUnderTheRowsAndSurvivesABadFile)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path() + QLatin1Char('/'));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("Sigla.png"))));
    QFile bad(folder.filePath(QStringLiteral("Stricat.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    Open(2);
    Grid->SetSiglaName(QStringLiteral("Sigla"));
    ASSERT_EQ(Grid->Logo()->Width(), 40);
    EXPECT_EQ(Grid->Logo()->Height(), 50) << "20 pixels taller than the picture";
    // The first name has a file that is no picture and the second has no file. A failed load must
    // leave the loaded logo in place, so the width stays 40.
    for (const char *name : {"Stricat", "Lipsa", ""}) {
        Grid->SetSiglaName(QString::fromLatin1(name));
        EXPECT_EQ(Grid->Logo()->Width(), 40) << name;
    }
    const QImage image = Picture();
    // The program folder is set outside this test's own objects, so it is put back before the
    // temporary folder goes away.
    SetProgramFolder(QString());
    // Centred under the columns, 20 pixels above the bottom edge.
    int right = 0;
    for (int c = 0; c < Grid->ColCount(); ++c)
        right = std::max(right, RectRight(Grid->CellRect(c, 0)) + 1);
    const int x = (right - 40) / 2;
    const int bottom = Viewport()->height();
    // The picture is 30 high and ends 20 above the bottom, so it covers bottom - 50 to bottom -
    // 21. The first probe hits its middle, the second the gap below.
    EXPECT_EQ(image.pixelColor(x + 20, bottom - 35), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(x + 20, bottom - 10), QColor(Qt::red));
}

// A number wider than its cell shows marks across the cell, never some of its digits (which
// would read as another number): two different numbers too wide, a negative one among them,
// draw the same cell, one that fits draws its own; widened, the column shows the digits.
TEST_F(KvxDBGridTest, ANumberTooWideForItsCellShowsMarksNeverSomeOfItsDigits)
{
    Open(0);
    for (const int id : {5, 2147483647, 1999999999, -2147483647, 12})
        Table->AppendRecord({id, QStringLiteral("x"), QStringLiteral("x"), id});
    Table->First();
    TKvxDBColumn *ids = Grid->Column(0);
    // The compared cells lie on both odd and even rows, so zebra shading alone would make them
    // differ.
    ids->SetUseZebraColor(false);
    ids->SetWidth(40);
    const auto cells = [&] {
        const QImage image = Picture();
        std::vector<QImage> shown;
        for (int row = 1; row <= 5; ++row)
            shown.push_back(image.copy(Grid->CellRect(1, row).adjusted(0, 0, -1, -1)));
        return shown;
    };
    std::vector<QImage> narrow = cells();
    // narrow[i] is screen row i + 1. narrow[0], the current row with its bar, is left out of the
    // comparisons.
    EXPECT_EQ(narrow[1], narrow[2]) << "a cut number shows some of its digits";
    EXPECT_EQ(narrow[1], narrow[3]) << "a cut negative number shows some of its digits";
    // Guards against a grid that draws marks for every number: 12 fits in 40 pixels.
    EXPECT_NE(narrow[1], narrow[4]) << "a number that fits shows marks";

    ids->SetWidth(150);
    const std::vector<QImage> wide = cells();
    EXPECT_NE(wide[1], wide[2]) << "the widened column still shows marks";
    EXPECT_NE(wide[1], wide[3]);
}
