// The framework grid's drawing: the area below the rows with the logo, every cell, the
// current row's bar, the floating text panel and the bottom-cell helper.

#include "framework/base/KvxColorsNames.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFile>
#include <QFontMetrics>
#include <algorithm>

namespace {

constexpr TColor RefreshTextColor = 0x0000FF;
constexpr TColor FoundCellColor = 0x6060FB;
constexpr TColor SearchMatchColor = 0xFF0000;
constexpr TColor SearchMissColor = 0x0000FF;
constexpr TColor TreeHighlightColor = 0xC0C0C0;
constexpr TColor BarInnerLineColor = 0x808080;

// Gives the canvas its font back at the end of a cell.
class TFontScope
{
public:
    // Keeps the canvas pointer for the destructor, so the canvas must outlive the scope.
    explicit TFontScope(TCanvas *canvas)
        : FCanvas(canvas)
    {
        // A full copy is taken, since the canvas's own font object is the one the cell code
        // changes afterwards.
        FSaved.Assign(canvas->Font());
    }
    ~TFontScope() { FCanvas->Font()->Assign(&FSaved); }
    // Copying is barred because a second scope would put the same font back a second time,
    // possibly in the middle of another cell's drawing.
    TFontScope(const TFontScope &) = delete;
    TFontScope &operator=(const TFontScope &) = delete;

private:
    TCanvas *FCanvas;
    TFont FSaved;
};

// Follows the chain from the global image source to the picture and gives null as soon as a link
// is missing. The pointer is borrowed: the caller must not delete it.
const TGraphic *TitleFacePicture()
{
    if (!GlobalImageSource)
        return nullptr;
    const TImage *face = GlobalImageSource->GrafSource()->TitleFace;
    return face && face->Picture() ? face->Picture()->Graphic() : nullptr;
}

// The widest line of text (lines split at separator) in font.
int WidestLine(const QString &text, QChar separator, const TFont *font)
{
    // Measures with the metrics of the given font and not the canvas's, so it can be used outside
    // painting. An empty text gives 0.
    const QFontMetrics metrics(font->ToQFont());
    int widest = 0;
    for (const QString &line : text.split(separator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid

void TKvxDBCustomGrid::Paint()
{
    // The toolkit's paint comes first because it draws the cells through DrawCell; the bar lines
    // and the logo go over its result and would be painted over if they came earlier.
    TDBGrid::Paint();
    DrawBarLines();
    const QRect client = ClientRect();
    const int lastRow = RowCount() - 1;
    const QRect lastCell = CellRect(std::max(0, ColCount() - 1), lastRow);
    // Finds where the cells end by taking the lowest edge in column 0 and the rightmost edge in
    // row 0. Cells with an empty rectangle are skipped, so they cannot pull the edges.
    int bottom = 0;
    int right = 0;
    for (int r = 0; r <= lastRow; ++r) {
        const QRect cell = CellRect(0, r);
        if (!cell.isEmpty())
            bottom = std::max(bottom, RectBottom(cell) + GridLineWidth());
    }
    for (int c = 0; c < ColCount(); ++c) {
        const QRect cell = CellRect(c, 0);
        if (!cell.isEmpty())
            right = std::max(right, RectRight(cell) + GridLineWidth());
    }
    Q_UNUSED(lastCell);
    // The logo area must not reach past the client area when the columns together are wider than
    // the grid.
    right = std::min(right, client.width());
    // With no room left below the rows, or no logo loaded, the toolkit's own filling stays.
    // BMPSiglaFirma is used unchecked, so it must always hold a bitmap, if only an empty one.
    if (bottom >= client.height() || BMPSiglaFirma->Empty())
        return;
    // The toolkit filled the area below the rows in the grid's colour already; the logo
    // goes on the parent's colour when the grid stands on a form or a panel.
    TCanvas *canvas = Canvas();
    TColor background = Color();
    if (TWinControl *parent = Parent();
        parent && (qobject_cast<TCustomForm *>(parent) || qobject_cast<TCustomPanel *>(parent)))
        background = parent->Color();
    const QRect area(0, bottom, right, client.height() - bottom);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(background);
    canvas->FillRect(area);
    const int logoWidth = BMPSiglaFirma->Width();
    const int logoHeight = BMPSiglaFirma->Height();
    // Centres a logo narrower than the area: width 100 in 300 gives x = 100. A logo 400 wide
    // starts at 0 and shows only its left 300 pixels.
    const int x = logoWidth < right ? (right - logoWidth) / 2 : 0;
    const int width = std::min(logoWidth, right);
    // The logo stands on the bottom edge if it fits. With a client height of 500 and rows ending
    // at 420, a logo 50 high goes to y = 450; one 120 high starts at 420 and loses its lower 40
    // pixels.
    const int y = logoHeight <= area.height() ? client.height() - logoHeight : bottom;
    const int height = std::min(logoHeight, client.height() - y);
    canvas->CopyRect(QRect(x, y, width, height), BMPSiglaFirma->Canvas(),
                     QRect(0, 0, width, height));
}

// Marks the current row with lines instead of a fill when BarSelect is on. Paint calls it after
// the cells, as each cell fills its own background and would erase the lines.
void TKvxDBCustomGrid::DrawBarLines()
{
    TGridDataLink *link = DataLink();
    if (!BarSelect || !link->Active() || Row() < FixedRows())
        return;
    const QRect first = CellRect(IndicatorOffset(), Row());
    // Starts as a null rectangle, which united() ignores, and grows to span the row's cells from
    // the first column after the indicator.
    QRect row;
    for (int c = IndicatorOffset(); c < ColCount(); ++c)
        row = row.united(CellRect(c, Row()));
    if (row.isEmpty() || first.isEmpty())
        return;
    TCanvas *canvas = Canvas();
    const int left = row.left();
    const int right = RectRight(row) + 1;
    const int top = row.top();
    const int bottom = RectBottom(row);
    // The two grey lines lie on the top edge and just above the bottom one; the black line closes
    // the bar below them.
    canvas->Pen()->SetColor(BarInnerLineColor);
    canvas->MoveTo(left, bottom - 1);
    canvas->LineTo(right, bottom - 1);
    canvas->MoveTo(left, top);
    canvas->LineTo(right, top);
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(left, bottom);
    canvas->LineTo(right, bottom);
}

// Reads the field from the link's active record, so the caller must first make the wanted row
// active, as DrawCell does with TActiveRecordScope. A missing list, a missing dataset or a field
// index out of range counts as not selected.
bool TKvxDBCustomGrid::RowMultiSelected() const
{
    if (FMultiSelectField < 0 || !FMultiSelectColl || !DataSet())
        return false;
    const TDataSet *dataSet = DataSet();
    if (FMultiSelectField >= dataSet->FieldCount())
        return false;
    const qint64 value = dataSet->Fields()[FMultiSelectField]->AsLargeInt();
    return std::find(FMultiSelectColl->begin(), FMultiSelectColl->end(), value) !=
           FMultiSelectColl->end();
}

// Sorts the cells into indicator, title, data and empty ones and hands titles and records to
// DrawTitleCellOf and DrawDataCellOf. It works out what both need, such as the data row, the data
// column and the inset, once for the cell.
void TKvxDBCustomGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    TCanvas *canvas = Canvas();
    // Nothing a cell's drawing raises may leave the paint: the cell keeps what was drawn.
    try {
        // While the form is still loading, the cell is only filled; columns and data link are not
        // touched.
        if (ComponentState() & csLoading) {
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(rect);
            return;
        }
        // Declared inside the try block, so the font is back on every early return and also when
        // an exception unwinds.
        const TFontScope font(canvas);
        const TDBGridOptions options = Options();
        // Title rows come out negative: with a title offset of 1, grid row 0 gives -1 and grid row
        // 3 gives data row 2.
        const int dataRow = aRow - TitleOffset();
        CurrentDrawingRow = dataRow;
        RowHeight = rect.height();
        const int dataCol = RawToDataColumn(aCol);
        const bool fixed = state & gdFixed;
        const int inset = fixed && (options & dgColLines) && (options & dgRowLines) ? 1 : 2;
        TGridDataLink *link = DataLink();
        // The grid can have more rows than the link has records, so the upper bound must be tested
        // before a record is made active.
        const bool rowExists = link->Active() && dataRow >= 0 && dataRow < link->RecordCount();

        bool multiSelected = false;
        if (rowExists && FMultiSelectField >= 0) {
            // The scope is closed before ActiveRecord() is compared further down; with this row
            // still active, every row would pass for the current one.
            const TActiveRecordScope active(link, dataRow);
            multiSelected = RowMultiSelected();
        }

        // The indicator column has no data column behind it, so it is finished here and never
        // reaches the column lookup.
        if (fixed && dataCol < 0) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(FixedColor());
            canvas->FillRect(rect);
            if (dataRow < 0 && FHasRefreshButton) {
                canvas->Font()->SetName(QStringLiteral("Arial"));
                canvas->Font()->SetSize(8);
                canvas->Font()->SetStyle({});
                canvas->Font()->SetColor(RefreshTextColor);
                KvxDBGridRoutines::DrawCellText(canvas, rect, 1, 2, QStringLiteral("R"),
                                                taLeftJustify, false);
            }
            // Only the current row and multi-selected rows get an indicator. Edit and insert state
            // take precedence; otherwise image 0 is the current row, 3 a selected row and 4 a row
            // that is both.
            if (rowExists && (dataRow == link->ActiveRecord() || multiSelected) && FIndicators) {
                const bool current = dataRow == link->ActiveRecord();
                int image = 0;
                switch (link->DataSet()->State()) {
                case dsEdit:
                    image = 1;
                    break;
                case dsInsert:
                    image = 2;
                    break;
                default:
                    image = multiSelected ? (current ? 4 : 3) : 0;
                    break;
                }
                // Sets the image against the right edge, less the inset, and centres it
                // vertically: top 20, bottom 40 and an image height of 10 give y = 25.
                const int x = RectRight(rect) - FIndicators->Width() - inset;
                const int y = (rect.top() + RectBottom(rect) - FIndicators->Height()) / 2;
                FIndicators->Draw(canvas, x, y, image);
            }
            return;
        }

        // Column() may only be asked for an index within Columns(), so cells outside that range
        // are filled and left.
        if (dataCol < 0 || dataCol >= Columns()->Count()) {
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(rect);
            return;
        }
        TKvxDBColumn *column = Column(dataCol);
        // True when the text has the colour of its background and so cannot be seen. The data cell
        // code then keeps font and brush equal, whatever background it chooses.
        const bool sameColor = ForceSameColor || column->Font()->Color() == column->Color();
        if (!column->Showing())
            return;
        if (!fixed) {
            canvas->Font()->Assign(column->Font());
            canvas->Brush()->SetColor(column->Color());
        }
        canvas->Brush()->SetStyle(bsSolid);
        // The order of the tests matters: a negative row is a title, an existing record is a data
        // cell, a row past the last record is filled in the grid's colour. What is left is a grid
        // whose link is not active.
        if (dataRow < 0) {
            DrawTitleCellOf(column, dataCol, aRow, rect, inset);
        } else if (rowExists) {
            DrawDataCellOf(column, aCol, dataCol, dataRow, rect, state, sameColor, multiSelected);
        } else if (link->Active() && dataRow >= link->RecordCount()) {
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(rect);
        } else {
            // Without an active link the columns keep their own colours, and the frozen ones keep
            // the colour of their titles.
            if (FFixedColsCount > 0 && dataCol < FFixedColsCount)
                canvas->Brush()->SetColor(column->Title()->Color());
            canvas->FillRect(rect);
        }
    } catch (const std::exception &) {
        // The cell stays as far as it was drawn.
    }
}

// Builds the text in stages, each able to replace the one before: lookup or field text, then
// number formatting, then the value list. A column without a field and without a lookup gives an
// empty text.
QString TKvxDBCustomGrid::DataCellText(TKvxDBColumn *column) const
{
    TField *field = column->Field();
    QString text;
    try {
        if (column->IsLookupBtn())
            text = column->CachedLookupText(field);
        else if (field)
            text = field->DisplayText();
        // An empty value stays empty: formatted, it would read as a zero.
        if (field && !field->IsNull() && field->DataType() == ftFMTBcd && !column->IsLookupBtn()) {
            // The column's format goes before the field's own; only the column's format rounds the
            // value first.
            const QString format = column->DisplayFormat();
            if (!format.isEmpty()) {
                // The number of decimals is the count of characters after the dot: "0.00" has its
                // dot at 1 and a size of 4, so 4 - 1 - 1 = 2. A format without a dot rounds to
                // whole numbers.
                const qsizetype dot = format.indexOf(QLatin1Char('.'));
                const int decimals = dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
                text = FormatFloat(format, static_cast<double>(KvxDBFilterMath::RoundTo(
                                               decimals, field->AsFloat())));
            } else if (!field->DisplayFormat().isEmpty()) {
                text = FormatFloat(field->DisplayFormat(), field->AsFloat());
            }
        }
    } catch (const std::exception &) {
        // A value that cannot be read or formatted shows this mark in its cell instead of stopping
        // the drawing; a value list below may still replace it.
        text = QStringLiteral("BCDErr");
    }
    if (column->GetTranslateValue() && field) {
        // A value the value list cannot read shows its own text.
        try {
            // The result goes to a local first, so that a failed lookup leaves the text as it was.
            QString shown;
            KvxDBGridRoutines::LookupDisplayText(field, shown, column->PickList());
            text = shown;
        } catch (const std::exception &) {
        }
    }
    return text;
}

// Chooses colours step by step on the canvas and draws with what stands there at the end, so the
// order of the lettered steps decides which colour wins. Tree columns take a path of their own;
// the others go through the OnDrawACell event or the default colours.
void TKvxDBCustomGrid::DrawDataCellOf(TKvxDBColumn *column, int aCol, int dataCol, int dataRow,
                                      const QRect &rect, TGridDrawState state, bool sameColor,
                                      bool multiSelected)
{
    TCanvas *canvas = Canvas();
    TGridDataLink *link = DataLink();
    // a.
    const bool highlight = HighlightCell(dataCol, dataRow, state);
    const bool frozen = FFixedColsCount > 0 && dataCol < FFixedColsCount;
    bool painted = false;
    {
        // b.
        const TActiveRecordScope active(link, dataRow);
        // From here to the end of the block the field gives the values of dataRow. The event
        // handlers and DrawRecordNumber depend on that, so they must stay inside the block.
        TField *field = column->Field();
        const QString text = DataCellText(column);
        // A number or a date shows whole or as marks; a text from a value list or a lookup is
        // a text, cut with an ellipsis.
        const KvxDBGridRoutines::TCellFit fit =
            ShowsWholeOrNothing(field) && !column->GetTranslateValue() && !column->IsLookupBtn()
                ? KvxDBGridRoutines::TCellFit::WholeOrMarks
                : KvxDBGridRoutines::TCellFit::Ellipsis;

        // c.
        if (!Enabled())
            canvas->Font()->SetColor(clGrayText);
        if (frozen)
            canvas->Brush()->SetColor(column->Title()->Color());

        // Zebra rows go by screen position: scrolling by one row swaps the records' colours.
        const bool oddRow = ((TopRow() + dataRow) % 2) != 0;
        // The tree path draws background, icon and text itself and skips the zebra, found-cell and
        // selection colours of the other path.
        if (column->TreeColumn()) {
            // d.
            if (highlight) {
                canvas->Font()->SetColor(clBlack);
                canvas->Brush()->SetColor(TreeHighlightColor);
            }
            // Without a handler for OnCheckNodeType every row is a leaf at level 0, with no
            // indent.
            bool isLeaf = true;
            int level = 0;
            if (OnCheckNodeType)
                OnCheckNodeType(this, column, aCol, TitleOffset() + dataRow, isLeaf, level);
            const TBitmap *icon = isLeaf ? column->TreeIconLeaf() : column->TreeIconNode();
            const QPoint transp =
                isLeaf ? column->TreeIconLeafTransp() : column->TreeIconNodeTransp();
            // A column without an icon of its own borrows the shared one, if the global image
            // source exists.
            if ((!icon || icon->Empty()) && GlobalImageSource)
                icon = GlobalImageSource->GlifeImg()->GlifeGetImage(isLeaf ? glInterzis : glPermis);
            // The scratch bitmap is kept from cell to cell. It must exist before OnDrawTreeIcon is
            // raised, since the handler receives it to draw on.
            if (!FTmpTreeIcon)
                FTmpTreeIcon = std::make_unique<TBitmap>(12, 12);
            bool iconPainted = false;
            if (OnDrawTreeIcon)
                OnDrawTreeIcon(this, canvas, FTmpTreeIcon.get(), column, aCol,
                               TitleOffset() + dataRow, isLeaf, level, iconPainted);
            const int iconWidth = icon ? icon->Width() : 0;
            if (!iconPainted && icon && !icon->Empty()) {
                FTmpTreeIcon->SetSize(icon->Width(), icon->Height());
                // The bitmap is first filled with the cell's background, which then shows through
                // where the icon is transparent.
                FTmpTreeIcon->Canvas()->Brush()->SetColor(canvas->Brush()->Color());
                FTmpTreeIcon->Canvas()->FillRect(QRect(0, 0, icon->Width(), icon->Height()));
                // The icon's transparent colour is the one found at the column's chosen pixel, not
                // a fixed value.
                const TColor key = icon->Canvas()->Pixels(transp.x(), transp.y());
                FTmpTreeIcon->Canvas()->DrawTransparent(
                    QRect(0, 0, icon->Width(), icon->Height()), icon->Image(),
                    QRect(0, 0, icon->Width(), icon->Height()), key);
            }
            canvas->FillRect(rect);
            QRect textRect = rect;
            // Each level indents by one icon width. With a left edge of 100, an icon 12 wide and
            // level 2, the icon starts at 100 + 24 + 2 = 126 and the text at 126 + 12 + 2 = 140.
            textRect.setLeft(rect.left() + iconWidth * level + 2);
            canvas->Draw(textRect.left(), rect.top() + (rect.height() - FTmpTreeIcon->Height()) / 2,
                         FTmpTreeIcon.get());
            textRect.setLeft(textRect.left() + iconWidth + 2);
            KvxDBGridRoutines::DrawCellText(canvas, textRect, 0, 2, text, column->Alignment(),
                                            column->Hidden(), fit);
        } else {
            if (OnDrawACell) {
                // e.
                const TColor fontColor = canvas->Font()->Color();
                // The handler may change font and brush and leave the text to the grid, or set
                // painted and draw the cell itself; in that case step h draws no text.
                OnDrawACell(this, canvas, rect, dataCol, column, state, painted);
                if (!sameColor) {
                    try {
                        // BarSelect paints no dark fill behind a selected row, so a white font set
                        // by the handler goes back to the column's font colour.
                        if (BarSelect && (highlight || multiSelected) &&
                            canvas->Font()->Color() == clWhite)
                            canvas->Font()->SetColor(column->Font()->Color());
                        if (oddRow && column->UseZebraColor()) {
                            // The zebra shade starts from the brush as the handler left it, so a
                            // background chosen there is darkened and not replaced.
                            column->OddColor = DarkenColor(canvas->Brush()->Color(), 15);
                            canvas->Brush()->SetColor(column->OddColor);
                        }
                    } catch (const std::exception &) {
                    }
                }
                // Only an unchanged font colour is replaced by one that contrasts with the final
                // brush; a colour the handler chose is kept.
                if (!painted && canvas->Font()->Color() == fontColor)
                    canvas->Font()->SetColor(sameColor
                                                 ? canvas->Brush()->Color()
                                                 : ContrastTextColor(canvas->Brush()->Color()));
            } else {
                // f.
                if (column->UseZebraColor()) {
                    try {
                        // Zero stands for "not worked out yet". The shade is computed once and
                        // then kept, so code that changes the column's colour must set ZebraColor
                        // to 0 to get a matching shade.
                        if (column->ZebraColor == 0)
                            column->ZebraColor = DarkenColor(column->Color(), 15);
                        canvas->Brush()->SetColor(oddRow ? column->ZebraColor : column->Color());
                    } catch (const std::exception &) {
                    }
                }
                canvas->Font()->SetColor(sameColor ? canvas->Brush()->Color()
                                                   : ContrastTextColor(canvas->Brush()->Color()));
            }
            // g.
            if ((state & gdSelected) && FFindedColumn >= 0 && FFindedColumn == dataCol)
                canvas->Brush()->SetColor(FoundCellColor);
            // These choices replace the brush set above: a frozen column takes the fixed colour
            // even when its row is selected, and SelColor covers the found-cell colour.
            if (frozen) {
                canvas->Brush()->SetColor(FixedColor());
            } else if (highlight || multiSelected) {
                if (sameColor) {
                    // The brush may have changed since the font was set, so the colour is copied
                    // again to keep the text unseen.
                    canvas->Font()->SetColor(canvas->Brush()->Color());
                } else if (!BarSelect) {
                    // Only without BarSelect is the selection a fill. With it, the cell keeps its
                    // colours and DrawBarLines marks the current row.
                    canvas->Brush()->SetColor(SelColor);
                    canvas->Font()->SetColor(clBlack);
                }
            } else if (Row() - FixedRows() == dataRow && column->UseZebraColor() && !sameColor) {
                // Zebra columns show the current row a little lighter when it is neither
                // highlighted nor multi-selected.
                canvas->Brush()->SetColor(LightenColor(canvas->Brush()->Color(), 10));
            }
            // h.
            if (!painted && DefaultDrawing())
                KvxDBGridRoutines::DrawCellText(canvas, rect, 2, 2, text, column->Alignment(),
                                                column->Hidden(), fit);
        }
        // i.
        if (Columns()->State() == csDefault)
            DrawDataCell(rect, field, state);
        // Comes after the normal text because DrawRecordNumber fills the cell again, and before
        // DrawColumnCell, so that call finds the number already drawn.
        if (column->IsAutonumbering() ||
            column->FieldName().compare(QLatin1String("AUTONUMBERING"), Qt::CaseInsensitive) == 0)
            DrawRecordNumber(column, rect);
        DrawColumnCell(rect, dataCol, column, state);
    }
    // j: the lines are the grid's own (in LinesColor); the current row's bar comes after
    // every cell. k: the focus rectangle.
    const bool current = Col() == aCol && Row() == TitleOffset() + dataRow;
    const TDBGridOptions options = Options();
    // Marks the cell while it lacks the focused state, provided the options ask for a lasting
    // selection. Row selection, design mode and the column's own switch each suppress it.
    if (DefaultDrawing() && ((state & gdSelected) || current) && !(state & gdFocused) &&
        (options & dgAlwaysShowSelection) && !(options & dgRowSelect) &&
        !(ComponentState() & csDesigning) && column->WithDrawFocusRect)
        canvas->DrawFocusRect(rect);
    // The panel floats over the cells, so it is raised again after each data cell drawn while it
    // is visible.
    if (WTXT && WTXT->Visible())
        WTXT->BringToFront();
}

// Takes the number from the dataset's RecNo, so the row's record must be active; DrawDataCellOf
// calls it inside its record scope.
void TKvxDBCustomGrid::DrawRecordNumber(TKvxDBColumn *column, const QRect &rect)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    TCanvas *canvas = Canvas();
    const int recNo = dataSet->RecNo();
    // A negative number means there is no position to show, and a blank stands in its place.
    const QString text = recNo < 0 ? QStringLiteral(" ") : QString::number(recNo);
    // Erases the cell text drawn before, using the brush that the colour steps left on the canvas.
    canvas->FillRect(rect);
    canvas->Font()->SetStyle({});
    QRect textRect = rect;
    canvas->DrawText(text, textRect, AlignmentFlags(column->Alignment()));
}

// Paints the title in layers: background, picture, text or search box, button, sort mark and note
// corner. Each layer covers the earlier ones, so moving a step changes what stays visible.
void TKvxDBCustomGrid::DrawTitleCellOf(TKvxDBColumn *column, int dataCol, int aRow,
                                       const QRect &rect, int inset)
{
    Q_UNUSED(aRow);
    TCanvas *canvas = Canvas();
    TKvxDBColumnTitle *title = column->Title();
    TitleHeight = rect.height();
    // 2.
    canvas->Font()->Assign(title->Font());
    const bool sorted = column->Sortable && column->SortedWay() != 0;
    const TColor editColor = ColorFromText(QStringLiteral("clEdit"));
    canvas->Brush()->SetColor(sorted ? editColor : title->Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    // The width test also guards the loop below, which would never end with a step of 0.
    if (const TGraphic *face = TitleFacePicture(); face && face->Width() > 0) {
        // The last tile may stick out of the cell: with a face 40 wide in a cell of 100, tiles
        // start at 0, 40 and 80, and the third is cut at 100.
        canvas->SetClipRect(rect);
        for (int x = rect.left(); x < RectRight(rect); x += face->Width())
            canvas->Draw(x, rect.top(), face);
        // The clip has to go before the next cell, or drawing there would stay confined to this
        // one.
        canvas->SetClipRect(std::nullopt);
    }
    // 3.
    const TGraphic *mark = nullptr;
    // An unsorted column shows the double arrow. A sorted one shows a direction only if it is
    // FSortedColumn; any other sorted column gets no mark.
    if (column->SortedWay() == 0)
        mark = FSortArrowUpDown;
    else if (column == FSortedColumn)
        mark = column->SortedWay() == 1 ? FSortArrowDown : FSortArrowUp;
    QRect textRect = rect.adjusted(0, 2, 0, 0);
    // The mark is drawn 2 pixels in from the left, so its width plus 4 leaves 2 pixels between it
    // and the text area.
    if (column->Sortable && mark)
        textRect.setLeft(textRect.left() + mark->Width() + 4);
    if (FSearchMode && FSearchColumn == dataCol) {
        // 4.
        canvas->Font()->SetColor(clWhite);
        // In search mode the typed text takes the caption's place, and its background tells
        // whether it equals the whole value in the dataset's current record, ignoring case. An
        // empty search text counts as a miss.
        QString value;
        if (const TField *field = column->Field(); field && DataSet())
            value = field->AsString();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(!FSearchText.isEmpty() &&
                                          FSearchText.compare(value, Qt::CaseInsensitive) == 0
                                      ? SearchMatchColor
                                      : SearchMissColor);
        KvxDBGridRoutines::DrawCellText(canvas, textRect, inset, inset, FSearchText, taLeftJustify,
                                        false);
    } else {
        // 5.
        const QRect captionRect = textRect.adjusted(inset, inset, -inset, -inset);
        // A clear brush lets the title colour and the tiled picture show behind the caption; it is
        // made solid again for the fills that follow.
        canvas->Brush()->SetStyle(bsClear);
        DrawAccelText(*canvas, title->PatchCaption(), captionRect,
                      static_cast<quint16>(DT_SINGLELINE | AlignmentFlags(title->Alignment())),
                      canvas->Font()->Color());
        canvas->Brush()->SetStyle(bsSolid);
    }
    // 6.
    if (TKvxDBColumnTitleCtrlProps *props = title->ButtonProps(); props && props->Active()) {
        canvas->Brush()->SetColor(title->Color());
        canvas->Brush()->SetStyle(bsSolid);
        if (TKvxDBColumnTitleCtrl *ctrl = title->Ctrl())
            ctrl->Draw(
                Rect(rect.left(), rect.top() + 1, RectRight(rect) - 1, RectBottom(rect) - 1));
    }
    // 7.
    if (column->Sortable && mark) {
        // Drawn after the button so that the button does not cover it.
        canvas->Brush()->SetColor(sorted ? editColor : title->Color());
        canvas->Draw(rect.left() + 2, rect.top() + 6, mark);
    }
    // 8.
    if (!column->Observatii().isEmpty()) {
        // A small white triangle in the lower right corner tells that the column has a note, which
        // ShowCellHint can display. With right = 100 and bottom = 20 its corners are (92, 18),
        // (98, 18) and (98, 12).
        const int right = RectRight(rect);
        const int bottom = RectBottom(rect);
        canvas->Pen()->SetColor(clWhite);
        canvas->Brush()->SetColor(clWhite);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Polygon(QPolygon({QPoint(right - 8, bottom - 2), QPoint(right - 2, bottom - 2),
                                  QPoint(right - 2, bottom - 8)}));
    }
}

// ---------------------------------------------------------------------------------------------
// The logo

void TKvxDBCustomGrid::SetSiglaName(const QString &value)
{
    // The name is stored even when no logo can be loaded for it. An empty name or a missing file
    // leaves the previous logo in place.
    FSiglaName = value;
    if (value.isEmpty())
        return;
    const QString fileName = ProgramFolder() + value + QStringLiteral(".png");
    if (!QFile::exists(fileName))
        return;
    try {
        TPicture picture;
        picture.LoadFromFile(fileName);
        if (!picture.Graphic() || picture.Graphic()->Empty())
            return;
        // Uses the same rule as Paint, so the logo's background matches the area around it. The
        // colour becomes part of the bitmap, so a later change of colour does not reach the logo
        // until it is loaded again.
        TColor background = Color();
        if (TWinControl *parent = Parent();
            parent && (qobject_cast<TCustomForm *>(parent) || qobject_cast<TCustomPanel *>(parent)))
            background = parent->Color();
        // The extra 20 pixels stay empty below the picture. Paint sets the bitmap on the bottom
        // edge, so the picture itself ends 20 pixels higher when there is room.
        auto logo = std::make_unique<TBitmap>(picture.Width(), picture.Height() + 20);
        logo->Canvas()->Brush()->SetColor(background);
        logo->Canvas()->FillRect(QRect(0, 0, logo->Width(), logo->Height()));
        logo->Canvas()->Draw(0, 0, picture.Graphic());
        // The new logo replaces the old one only when completely drawn; an exception before this
        // point leaves the old one untouched.
        BMPSiglaFirma = std::move(logo);
        Invalidate();
    } catch (const std::exception &) {
        // A file that cannot be read keeps the logo there was.
    }
}

// ---------------------------------------------------------------------------------------------
// The floating text panel

void TKvxDBCustomGrid::ShowTextPanel(int aCol, int aRow, const QRect &rect, const QString &text)
{
    // Both the panel and its label are needed, since the panel's size is taken from the label.
    if (!WTXT || !MsgLabel)
        return;
    // Moving to another row closes the panel first, which also turns word wrap off, so the new
    // caption is measured without it.
    if (WTXT->Visible() && aRow != WTXTRow)
        HideTextPanel(false, 0);
    MsgLabel->SetCaption(text);
    WTXTCol = aCol;
    WTXTRow = aRow;
    WTXT->SetParent(this);
    // The panel opens slightly to the right of the rectangle's left edge and 25 pixels below its
    // top, with a margin around the label.
    WTXT->SetLeft(rect.left() + 5);
    WTXT->SetTop(rect.top() + 25);
    WTXT->SetWidth(MsgLabel->Width() + 32);
    WTXT->SetHeight(MsgLabel->Height() + 31);
    // A panel too far right is moved left by its own width: in a grid 400 wide, left 300 and width
    // 150 reach 450, past 380, so left becomes 150.
    if (WTXT->Left() + WTXT->Width() > Width() - 20)
        WTXT->SetLeft(WTXT->Left() - WTXT->Width());
    if (WTXT->Left() < 0) {
        // There is no room on either side, so the text is wrapped to the grid's width less 50. The
        // panel is then sized again, because wrapping changes the label's height.
        WTXT->SetLeft(0);
        MsgLabel->SetWordWrap(true);
        MsgLabel->SetWidth(Width() - 50);
        WTXT->SetWidth(MsgLabel->Width() + 32);
        WTXT->SetHeight(MsgLabel->Height() + 31);
    }
    // The bottom is corrected before the top, so a panel higher than the grid still shows the
    // start of its text.
    if (WTXT->Top() + WTXT->Height() > Height())
        WTXT->SetTop(Height() - WTXT->Height());
    if (WTXT->Top() < 0)
        WTXT->SetTop(0);
    // Shown only once text, size and place are final, so it does not jump on the screen.
    WTXT->SetVisible(true);
    WTXT->BringToFront();
}

// With keepSameRow set, the panel stays open if it belongs to aRow; otherwise aRow is ignored,
// which is why callers then pass 0.
void TKvxDBCustomGrid::HideTextPanel(bool keepSameRow, int aRow)
{
    if (!WTXT || !WTXT->Visible() || (keepSameRow && aRow == WTXTRow))
        return;
    WTXT->SetVisible(false);
    // Undoes the wrapping ShowTextPanel may have set, so that the next text is measured on
    // unwrapped lines.
    if (MsgLabel)
        MsgLabel->SetWordWrap(false);
    // Pending messages are handled before the caller goes on. Other event handlers can therefore
    // run inside this call, and callers must not count on grid state staying unchanged across it.
    Application->ProcessMessages();
}

// Decides whether the cell has something to show in the floating panel: a title shows the column's
// note, a data cell shows its text when the column is too narrow for it. In the other cases
// handled here the panel is hidden.
void TKvxDBCustomGrid::ShowCellHint(bool isTitle, int x, int aCol, int aRow)
{
    const bool noIndicator = Tag() == -10000;
    // The two indexes differ by the indicator column. Normally aCol 3 means data column 2 and grid
    // cell 3; with noIndicator set, aCol 3 means data column 3 and grid cell 4.
    const int dataCol = noIndicator ? aCol : aCol - 1;
    const int cellCol = noIndicator ? aCol + 1 : aCol;
    if (dataCol < 0 || dataCol >= Columns()->Count()) {
        HideTextPanel(false, 0);
        return;
    }
    TKvxDBColumn *column = Column(dataCol);
    if (isTitle) {
        if (cellCol <= 0 || aRow != 0 || column->Observatii().isEmpty()) {
            HideTextPanel(false, 0);
            return;
        }
        QString text = column->Observatii();
        WidestLine(text, QLatin1Char('#'), column->Font());
        // In a note, '#' stands for a line break.
        text.replace(QLatin1Char('#'), QLatin1Char('\r'));
        if (text.isEmpty()) {
            HideTextPanel(false, 0);
            return;
        }
        QRect cell = CellRect(cellCol, aRow);
        // The panel opens at the caller's x, while its height in the grid still comes from the
        // cell.
        cell.moveLeft(x);
        ShowTextPanel(aCol, aRow, cell, text);
        return;
    }
    if (cellCol <= 0 || aRow <= 0) {
        HideTextPanel(false, 0);
        return;
    }
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    // The text comes from the dataset's current record; aRow only decides where the panel goes and
    // which row it belongs to.
    TField *field = dataSet->FindField(column->FieldName());
    if (!field)
        return;
    QString text = field->DisplayText();
    if (column->GetTranslateValue()) {
        try {
            KvxDBGridRoutines::LookupDisplayText(field, text, column->PickList());
        } catch (const std::exception &) {
            // The lookup writes straight into text, so after a failure the field's own text is
            // fetched again.
            text = field->DisplayText();
        }
    }
    const int widest = WidestLine(text, QLatin1Char('\r'), column->Font());
    const bool multiLine = text.contains(QLatin1String("\r\n"));
    // A text 120 wide in a column of 80 opens the panel; one that fits on a single line does not,
    // as the cell already shows it. The text of a hidden column is never shown here.
    if (!text.isEmpty() && (widest > column->Width() || multiLine) && !column->Hidden()) {
        QRect cell = CellRect(cellCol, aRow);
        cell.moveLeft(x);
        ShowTextPanel(aCol, aRow, cell, text);
    } else {
        HideTextPanel(false, 0);
    }
}

// Text and picture are independent: an empty text still gets its face, and a missing face leaves
// just the text. The canvas belongs to the caller, and its font style stays cleared after a text
// was drawn.
void TKvxDBCustomGrid::PaintBottomCell(TCanvas *aCanvas, const QRect &aRect,
                                       TKvxFacesKindType aFace, const QString &aText)
{
    if (!aText.isEmpty()) {
        aCanvas->Font()->SetStyle({});
        aCanvas->TextOut(aRect.left() + 2, RectBottom(aRect) - 14, aText);
    }
    if (!GlobalImageSource)
        return;
    const TBitmap *face = GlobalImageSource->FacesImg()->FacesGetImage(aFace);
    if (!face || face->Empty())
        return;
    const int right = RectRight(aRect);
    const int bottom = RectBottom(aRect);
    // Places the face in the lower right corner with a gap of 2 pixels: right 200, bottom 30 and a
    // face of 16 by 16 give a box from (182, 12) to (198, 28).
    const QRect dest =
        Rect(right - face->Width() - 2, bottom - face->Height() - 2, right - 2, bottom - 2);
    // The face's top left pixel sets its transparent colour, so that pixel must belong to the
    // background of the image.
    aCanvas->DrawTransparent(dest, face->Image(), QRect(0, 0, face->Width(), face->Height()),
                             face->Canvas()->Pixels(0, 0));
}
