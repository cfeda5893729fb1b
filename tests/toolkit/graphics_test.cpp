/*
 * Draws into small in-memory bitmaps and checks the toolkit's colours, fonts, text output, lines,
 * fills and pictures by reading the pixels back. The text and line tests mostly start from
 * WhiteBitmap, draw through its canvas and let InkIn, InkRows or InkedPoints find what is no
 * longer white, so the background must be filled before anything else is drawn, and a pixel that
 * ends up white counts as untouched. Where a result depends on the installed font, the limits come
 * from the canvas's own metrics. The tests share these helpers but no state, so they can run in
 * any order.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/TextRun.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels in rect that are not white.
int InkIn(const TBitmap &bitmap, const QRect &rect)
{
    int ink = 0;
    // Clipping to the image lets callers pass rectangles that reach past the edge. If nothing
    // overlaps, the result is an empty rectangle, the loops do not run and the count is 0. QRect's
    // right() and bottom() are the last column and row inside, hence the <= in both loops.
    const QRect r = rect & bitmap.Image().rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ink += bitmap.Image().pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    }
    return ink;
}

// The first and last rows that hold ink.
std::pair<int, int> InkRows(const TBitmap &bitmap)
{
    // -1 means no ink yet, so a blank bitmap gives {-1, -1}. The first inked row is recorded once,
    // while last moves on with each further one; gaps between rows do not matter.
    int first = -1, last = -1;
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (InkIn(bitmap, QRect(0, y, bitmap.Width(), 1)) > 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// The caller owns the bitmap, and the canvas pointer taken from it is good only as long as the
// bitmap lives. The brush is left white, and the black font is given by pixel height, so the fixed
// rectangles in the tests do not depend on a default font size.
std::unique_ptr<TBitmap> WhiteBitmap(int w, int h)
{
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(QRect(0, 0, w, h));
    bitmap->Canvas()->Font()->SetColor(clBlack);
    bitmap->Canvas()->Font()->SetHeight(-12);
    return bitmap;
}

} // namespace

TEST(Colors, SystemColoursResolveFromTheFixedTable)
{
    // The table mixes named system colours, raw system values and plain ones. 0x8000000F must give
    // the same grey as clBtnFace, and 0xFF000002 shows that a high byte of 0xFF marks a system
    // colour too. -1 has that high byte as well but must come out black, so the high byte alone
    // does not decide. 0x123456 is an ordinary colour and passes unchanged.
    struct Row
    {
        TColor color;
        TColor rgb;
    };
    for (const Row &row : {Row{clBtnFace, RGB(240, 240, 240)}, Row{clWindow, RGB(255, 255, 255)},
                           Row{clHighlight, RGB(0, 120, 215)}, Row{clInfoBk, RGB(255, 255, 225)},
                           Row{static_cast<TColor>(0x8000000F), RGB(240, 240, 240)},
                           Row{static_cast<TColor>(0xFF000002), RGB(153, 180, 209)},
                           Row{-1, clBlack}, Row{0x123456, 0x123456}})
        EXPECT_EQ(ColorToRGB(row.color), row.rgb) << std::hex << row.color;
    // A TColor keeps red in its lowest byte, while QColor takes red first. Passing the bytes on in
    // the same order would turn red into blue.
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0)) << "$00BBGGRR";
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
}

TEST(Fonts, AbsentFamiliesMapToInstalledOnesAndHeightsArePixels)
{
    // Family names are looked up without regard to case.
    EXPECT_EQ(FontFamilyFor(QStringLiteral("Tahoma")), FontFamilyFor(QStringLiteral("TAHOMA")));
    for (const char *name : {"Tahoma", "Segoe UI", "Consolas", "Symbol", "No Such Font"}) {
        const QFont font(FontFamilyFor(QString::fromLatin1(name)));
        // exactMatch holds when the mapped family is really installed; the DejaVu branch accepts
        // the substitute. Either way the name handed to Qt must not lead to some arbitrary
        // fallback.
        EXPECT_TRUE(QFontInfo(font).exactMatch() ||
                    QFontInfo(font).family().startsWith(QStringLiteral("DejaVu")))
            << name;
    }
    // A substitute for Consolas must keep the fixed pitch, or text laid out in columns would no
    // longer line up.
    EXPECT_TRUE(QFontInfo(QFont(FontFamilyFor(QStringLiteral("Consolas")))).fixedPitch());

    TFont font;
    font.SetSize(8);
    // Points become pixels at 96 per inch: 8 * 96 / 72 = 10.67, rounded to 11. The minus sign
    // marks a character height without the internal leading, and Qt gets the same number as a
    // positive pixel size.
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.ToQFont().pixelSize(), 11);
    font.SetHeight(-25);
    // The way back rounds as well: 25 * 72 / 96 = 18.75 gives 19.
    EXPECT_EQ(font.Size(), 19);
    int changes = 0;
    // The handler is attached after the size and height were set, so it counts the style changes
    // alone. Setting the same style a second time must not notify.
    font.OnChange = [&](QObject *) { ++changes; };
    font.SetStyle(fsBold);
    font.SetStyle(fsBold);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(font.ToQFont().bold());
}

TEST(DrawText, WordBreakWrapsAndCalcRectMeasures)
{
    auto bitmap = WhiteBitmap(200, 100);
    TCanvas *canvas = bitmap->Canvas();
    const QString text = QStringLiteral("alpha beta gamma delta");
    const int line = canvas->TextHeight(text);
    // With DT_CALCRECT the rectangle is both input and output: its width of 70 is the limit for
    // wrapping, and the height of 0 is replaced by the measured one.
    QRect measure(0, 0, 70, 0);
    const int height = canvas->DrawText(text, measure, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(height, 2 * line);
    EXPECT_EQ(measure.height(), height);
    EXPECT_LE(measure.width(), 70);
    // This check has to come before the next DrawText, which puts ink on the same bitmap.
    EXPECT_EQ(InkIn(*bitmap, bitmap->Image().rect()), 0) << "measuring draws nothing";

    // The box is 100 high, so further lines would have room to show; it is DT_SINGLELINE that
    // keeps the ink within the first line, not clipping.
    QRect single(0, 0, 70, 100);
    canvas->DrawText(text, single, DT_SINGLELINE);
    const auto [top, bottom] = InkRows(*bitmap);
    EXPECT_LT(bottom, line) << "one line without word break";

    auto wrapped = WhiteBitmap(200, 100);
    QRect box(0, 0, 70, 100);
    wrapped->Canvas()->DrawText(text, box, DT_WORDBREAK);
    EXPECT_GT(InkRows(*wrapped).second, line) << "word break makes more lines";
    EXPECT_EQ(InkIn(*wrapped, QRect(70, 0, 130, 100)), 0) << "clipped to the rectangle";
}

TEST(DrawText, AlignmentFlagsPlaceTheLine)
{
    struct Case
    {
        const char *name;
        unsigned flags;
        QRect expectInk;
        QRect expectEmpty;
    };
    // Each case names an area the text must touch and one it must leave blank. For the centred
    // case the ink area spans columns 60 to 139 and rows 35 to 64, around the middle of the 200 x
    // 100 box. The bottom case has no horizontal flag, so its text is expected at the left.
    const Case cases[] = {
        {"right", DT_SINGLELINE | DT_RIGHT, QRect(150, 0, 50, 20), QRect(0, 0, 100, 100)},
        {"center_vcenter", DT_SINGLELINE | DT_CENTER | DT_VCENTER, QRect(60, 35, 80, 30),
         QRect(0, 0, 200, 30)},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, QRect(0, 80, 60, 20), QRect(0, 0, 200, 70)},
    };
    for (const Case &c : cases) {
        // A fresh bitmap per case keeps the ink of one alignment out of the blank area of the
        // next.
        auto bitmap = WhiteBitmap(200, 100);
        QRect r(0, 0, 200, 100);
        bitmap->Canvas()->DrawText(QStringLiteral("Text"), r, c.flags);
        EXPECT_GT(InkIn(*bitmap, c.expectInk), 0) << c.name;
        EXPECT_EQ(InkIn(*bitmap, c.expectEmpty), 0) << c.name;
    }
}

TEST(DrawText, EllipsisCutsTheEndToFit)
{
    auto bitmap = WhiteBitmap(300, 30);
    TCanvas *canvas = bitmap->Canvas();
    const QString text = QStringLiteral("A rather long caption that does not fit");
    QRect r(0, 0, 80, 30);
    // DT_NOCLIP matters here: without it the blank area to the right could be the work of
    // clipping, and the test would not show that the text itself was shortened.
    canvas->DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_EQ(InkIn(*bitmap, QRect(81, 0, 219, 30)), 0) << "nothing drawn beyond the box";
    EXPECT_GT(InkIn(*bitmap, QRect(60, 0, 20, 30)), 0) << "the dots stand at the end";
}

TEST(DrawText, AcceleratorIsUnderlinedUnlessHiddenOrLiteral)
{
    EXPECT_EQ(StripAccelerator(QStringLiteral("Salve&z")).Text, QStringLiteral("Salvez"));
    // The index counts in the stripped text: S, a, l, v, e take 0 to 4, so the z after the
    // ampersand is 5. A doubled ampersand stands for one literal character and marks no
    // accelerator, which gives -1.
    EXPECT_EQ(StripAccelerator(QStringLiteral("Salve&z")).AccelIndex, 5);
    EXPECT_EQ(StripAccelerator(QStringLiteral("A&&B")).Text, QStringLiteral("A&B"));
    EXPECT_EQ(StripAccelerator(QStringLiteral("A&&B")).AccelIndex, -1);

    const auto inkBelowBaseline = [](unsigned flags, const QString &caption) {
        auto bitmap = WhiteBitmap(120, 30);
        TCanvas *canvas = bitmap->Canvas();
        QRect r(0, 0, 120, 30);
        canvas->DrawText(caption, r, DT_SINGLELINE | flags);
        // The text is drawn from row 0, so the ascent is also the baseline's row. With an ascent
        // of 12, for example, the area counted is rows 13 to 29, which is 30 - 12 - 1 = 17 rows.
        const int baseline = canvas->GetTextMetrics().tmAscent;
        // "mmm" has no descenders: ink below the baseline is the underline.
        return InkIn(*bitmap, QRect(0, baseline + 1, 120, 30 - baseline - 1));
    };
    EXPECT_GT(inkBelowBaseline(0, QStringLiteral("&mmm")), 0);
    EXPECT_EQ(inkBelowBaseline(DT_HIDEPREFIX, QStringLiteral("&mmm")), 0);
    // The control case: the letters alone leave nothing below the baseline, so the ink found in
    // the first case can only be the underline.
    EXPECT_EQ(inkBelowBaseline(0, QStringLiteral("mmm")), 0);

    auto literal = WhiteBitmap(120, 30);
    auto stripped = WhiteBitmap(120, 30);
    QRect r(0, 0, 120, 30);
    literal->Canvas()->DrawText(QStringLiteral("&mmm"), r, DT_SINGLELINE | DT_NOPREFIX);
    stripped->Canvas()->DrawText(QStringLiteral("&mmm"), r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_NE(literal->Image(), stripped->Image()) << "NOPREFIX shows the ampersand";
}

TEST(Canvas, ColourKeyAndBrushCopy)
{
    // Four pixels in a row: key, blue, key, black. The black one serves the later case where the
    // key is given as -1.
    TBitmap glyph(4, 1);
    glyph.Canvas()->SetPixels(0, 0, clFuchsia);
    glyph.Canvas()->SetPixels(1, 0, clBlue);
    glyph.Canvas()->SetPixels(2, 0, clFuchsia);
    glyph.Canvas()->SetPixels(3, 0, clBlack);

    TBitmap target(4, 1);
    target.Canvas()->Brush()->SetColor(clGreen);
    target.Canvas()->FillRect(QRect(0, 0, 4, 1));
    target.Canvas()->DrawTransparent(QRect(0, 0, 4, 1), glyph.Image(), QRect(0, 0, 4, 1),
                                     clFuchsia);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clGreen) << "key colour left out";
    EXPECT_EQ(target.Canvas()->Pixels(1, 0), clBlue);

    target.Canvas()->Brush()->SetColor(clYellow);
    target.Canvas()->BrushCopy(QRect(0, 0, 4, 1), &glyph, QRect(0, 0, 4, 1), clFuchsia);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clYellow) << "a solid brush fills the key";
    // The target is filled green again while the brush is still solid; bsClear follows so that
    // BrushCopy has no colour to put in place of the key pixels.
    target.Canvas()->Brush()->SetColor(clGreen);
    target.Canvas()->FillRect(QRect(0, 0, 4, 1));
    target.Canvas()->Brush()->SetStyle(bsClear);
    target.Canvas()->BrushCopy(QRect(0, 0, 4, 1), &glyph, QRect(0, 0, 4, 1), -1);
    EXPECT_EQ(target.Canvas()->Pixels(3, 0), clGreen) << "key -1 is black; a clear brush skips";
    // With black as the key, fuchsia is an ordinary colour and is copied.
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clFuchsia);

    // Draw takes no key argument, so the transparent colour has to come from the bitmap itself:
    // column 2 is fuchsia and lets the red through, column 1 is copied.
    glyph.SetTransparent(true);
    glyph.SetTransparentColor(clFuchsia);
    TBitmap over(4, 1);
    over.Canvas()->Brush()->SetColor(clRed);
    over.Canvas()->FillRect(QRect(0, 0, 4, 1));
    over.Canvas()->Draw(0, 0, &glyph);
    EXPECT_EQ(over.Canvas()->Pixels(2, 0), clRed);
    EXPECT_EQ(over.Canvas()->Pixels(1, 0), clBlue);
}

namespace {

// The points of a bitmap that are not white, in rows.
QList<QPoint> InkedPoints(const TBitmap &bitmap)
{
    // Points are collected row by row, left to right. The lists are compared in order, so expected
    // lists must be sorted the same way, whatever direction the line was drawn in.
    QList<QPoint> inked;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.Image().pixel(x, y) != qRgb(255, 255, 255))
                inked << QPoint(x, y);
        }
    }
    return inked;
}

// The points x0..x1 of row y, and y0..y1 of column x.
QList<QPoint> PixelRow(int y, int x0, int x1)
{
    // Both ends are included: PixelRow(5, 2, 7) gives six points. If the first bound is greater
    // than the last, the list is empty.
    QList<QPoint> points;
    for (int x = x0; x <= x1; ++x)
        points << QPoint(x, y);
    return points;
}
QList<QPoint> PixelColumn(int x, int y0, int y1)
{
    QList<QPoint> points;
    for (int y = y0; y <= y1; ++y)
        points << QPoint(x, y);
    return points;
}

} // namespace

TEST(Canvas, ALineLeavesOutOnlyItsEndPointInEveryDirection)
{
    // A line from x = 2 to 8 inks 2 to 7, and the reverse one inks 8 down to 3. The two shallow
    // lines share their inner pixels, so direction changes nothing but which end is missing. The
    // dotted pen inks one pixel and skips two: 0, 3, 6. A line two wide covers the named row and
    // the one above it. A line of no length inks nothing.
    const struct
    {
        const char *name;
        QPoint from;
        QPoint to;
        TPenStyle style;
        int width;
        QList<QPoint> inked; // in rows, top to bottom, left to right
    } cases[] = {
        {"right", {2, 5}, {8, 5}, psSolid, 1, PixelRow(5, 2, 7)},
        {"left", {8, 5}, {2, 5}, psSolid, 1, PixelRow(5, 3, 8)},
        {"down", {5, 2}, {5, 8}, psSolid, 1, PixelColumn(5, 2, 7)},
        {"up", {5, 8}, {5, 2}, psSolid, 1, PixelColumn(5, 3, 8)},
        {"down right", {2, 2}, {6, 6}, psSolid, 1, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"up left", {6, 6}, {2, 2}, psSolid, 1, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {"up right", {2, 6}, {6, 2}, psSolid, 1, {{5, 3}, {4, 4}, {3, 5}, {2, 6}}},
        {"down left", {6, 2}, {2, 6}, psSolid, 1, {{6, 2}, {5, 3}, {4, 4}, {3, 5}}},
        {"shallow", {0, 0}, {6, 2}, psSolid, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"shallow back",
         {6, 2},
         {0, 0},
         psSolid,
         1,
         {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"a point", {4, 4}, {4, 4}, psSolid, 1, {}},
        {"dotted", {0, 5}, {9, 5}, psDot, 1, {{0, 5}, {3, 5}, {6, 5}}},
        {"clear pen", {2, 5}, {8, 5}, psClear, 1, {}},
        {"two wide, right", {2, 5}, {8, 5}, psSolid, 2, PixelRow(4, 2, 7) + PixelRow(5, 2, 7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = WhiteBitmap(12, 12);
        TCanvas *canvas = bitmap->Canvas();
        canvas->Pen()->SetColor(clBlack);
        canvas->Pen()->SetStyle(c.style);
        canvas->Pen()->SetWidth(c.width);
        canvas->MoveTo(c.from.x(), c.from.y());
        canvas->LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(InkedPoints(*bitmap), c.inked);
        // The pen lands on the end point although that pixel is not painted, even with a clear
        // pen. The next LineTo starts there and paints it.
        EXPECT_EQ(canvas->PenPos(), c.to);
    }
}

TEST(Canvas, APathPaintsEachCornerOnceSoThatXorDrawsItWhole)
{
    auto bitmap = WhiteBitmap(10, 10);
    TCanvas *canvas = bitmap->Canvas();
    // White XOR white is black, so a pixel painted once shows as ink, while one painted twice
    // turns white again and would be missing from the list.
    canvas->Pen()->SetColor(clWhite);
    canvas->Pen()->SetMode(pmXor);
    canvas->Polyline(QPolygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}));
    const QList<QPoint> sides = {{2, 3}, {6, 3}, {2, 4}, {6, 4}, {2, 5}, {6, 5}};
    // The closed square has 16 pixels: 5 on top, 3 rows of 2 at the sides and 5 at the bottom.
    EXPECT_EQ(InkedPoints(*bitmap), PixelRow(2, 2, 6) + sides + PixelRow(6, 2, 6));
    // Joined lines meet the same way.
    auto joined = WhiteBitmap(10, 10);
    canvas = joined->Canvas();
    canvas->Pen()->SetColor(clWhite);
    canvas->Pen()->SetMode(pmXor);
    canvas->MoveTo(2, 2);
    // Four lines of 4 pixels each give the same 16. The last one leaves out (2, 2), which the
    // first one has already painted.
    for (const QPoint corner : {QPoint(6, 2), QPoint(6, 6), QPoint(2, 6), QPoint(2, 2)})
        canvas->LineTo(corner.x(), corner.y());
    EXPECT_EQ(InkedPoints(*joined), InkedPoints(*bitmap));
}

TEST(Canvas, XorPenModesCombineWithWhatIsThereAndUndoThemselves)
{
    struct Case
    {
        const char *name;
        TPenMode mode;
        TPixelFormat format;
        TColor expected; // over clTeal ($808000) with a $00FF00F0 pen
    };
    // Traced for XOR: 0x808000 ^ 0xFF00F0 = 0x7F80F0, and a second pass gives 0x808000 back. Its
    // inverse is 0x807F0F, the result for pmNotXor. The mask removes the top byte, which ~ would
    // otherwise set.
    const TColor background = clTeal;
    const TColor pen = 0x00FF00F0;
    const Case cases[] = {
        {"copy", pmCopy, pfDevice, pen},
        {"xor", pmXor, pfDevice, (background ^ pen) & 0xFFFFFF},
        {"not xor", pmNotXor, pfDevice, ~(background ^ pen) & 0xFFFFFF},
        {"not", pmNot, pfDevice, ~background & 0xFFFFFF},
        {"xor on 24 bits", pmXor, pf24bit, (background ^ pen) & 0xFFFFFF},
        {"not xor on 32 bits", pmNotXor, pf32bit, ~(background ^ pen) & 0xFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(20, 10);
        // The format is set before the canvas is fetched, so that all drawing happens on pixels of
        // that format.
        bitmap.SetPixelFormat(c.format);
        TCanvas *canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(background);
        canvas->FillRect(QRect(0, 0, 20, 10));
        canvas->Pen()->SetColor(pen);
        canvas->Pen()->SetMode(c.mode);
        canvas->MoveTo(0, 5);
        canvas->LineTo(20, 5);
        EXPECT_EQ(canvas->Pixels(10, 5), c.expected);
        EXPECT_EQ(canvas->Pixels(10, 2), background) << "only the line changes";
        // pmCopy is left out because a second pass would just paint the pen colour again.
        if (c.mode == pmXor || c.mode == pmNotXor || c.mode == pmNot) {
            canvas->MoveTo(0, 5);
            canvas->LineTo(20, 5);
            EXPECT_EQ(canvas->Pixels(10, 5), background) << "drawn twice, the line is gone";
        }
    }
}

TEST(DrawText, TabsStopAtAverageCharacterWidths)
{
    auto measuring = WhiteBitmap(400, 40);
    TCanvas *canvas = measuring->Canvas();
    const int average = canvas->GetTextMetrics().tmAveCharWidth;
    ASSERT_GT(average, 0);
    const int x = canvas->TextWidth(QStringLiteral("x"));
    const auto width = [&](const QString &text) {
        QRect r(0, 0, 400, 40);
        canvas->DrawText(text, r, DT_EXPANDTABS | DT_SINGLELINE | DT_CALCRECT);
        return r.width();
    };
    // Both "a" and "abc" end before the first stop at 8 average widths, so x starts at the same
    // place after either of them.
    EXPECT_EQ(width(QStringLiteral("a\tx")), 8 * average + x);
    EXPECT_EQ(width(QStringLiteral("abc\tx")), 8 * average + x)
        << "a tab stop, not a count of blanks";

    // With DT_TABSTOP the second byte is the tab size and no set of flags: 4 << 8 would
    // otherwise read as DT_CALCRECT and draw nothing.
    const auto firstInk = [&](const QString &text, unsigned tabChars) {
        auto bitmap = WhiteBitmap(400, 40);
        QRect r(0, 0, 400, 40);
        bitmap->Canvas()->DrawText(text, r, DT_EXPANDTABS | DT_TABSTOP | (tabChars << 8));
        // Looks for the leftmost inked column; -1 for a blank bitmap fails the lower limit below,
        // so drawing nothing cannot pass.
        for (int column = 0; column < bitmap->Width(); ++column) {
            if (InkIn(*bitmap, QRect(column, 0, 1, 40)) > 0)
                return column;
        }
        return -1;
    };
    const struct
    {
        const char *text;
        unsigned tabChars;
        // The expected stop in average character widths: two tabs of 3 lead to 6, and a tab size
        // of 0 falls back to the default of 8.
        int stop;
    } cases[] = {{"\tW", 4, 4}, {"\t\tW", 3, 6}, {"\tW", 0, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const int ink = firstInk(QString::fromLatin1(c.text), c.tabChars);
        // The glyph may start a little to the right of the stop, so the ink is allowed a range one
        // average width wide.
        EXPECT_GE(ink, c.stop * average);
        EXPECT_LT(ink, c.stop * average + average);
    }
}

TEST(Canvas, FloodFillStopsAtOtherColours)
{
    TBitmap bitmap(10, 10);
    TCanvas *c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(QRect(0, 0, 10, 10));
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    // The right and bottom bounds are exclusive, so the frame runs from 2 to 7. The clear brush
    // leaves its inside white for the fill that follows.
    c->Rectangle(2, 2, 8, 8);
    c->Brush()->SetColor(clRed);
    // fsSurface spreads over connected pixels of the given colour and stops at anything else.
    // fsBorder, used further down, does the reverse: it spreads over any colour until it meets the
    // given one, here the black frame.
    c->FloodFill(4, 4, clWhite, fsSurface);
    EXPECT_EQ(c->Pixels(4, 4), clRed);
    EXPECT_EQ(c->Pixels(2, 2), clBlack);
    EXPECT_EQ(c->Pixels(0, 0), clWhite) << "outside the frame stays";
    c->Brush()->SetColor(clBlue);
    c->FloodFill(0, 0, clBlack, fsBorder);
    EXPECT_EQ(c->Pixels(9, 9), clBlue);
    EXPECT_EQ(c->Pixels(4, 4), clRed) << "the border keeps the inside out";
}

TEST(Pictures, FormatsRoundTripAndBadFilesLeaveThePictureAlone)
{
    QTemporaryDir dir;
    TBitmap bitmap(3, 2);
    bitmap.Canvas()->SetPixels(1, 1, clRed);
    for (const char *ext : {"bmp", "png"}) {
        const QString path = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(ext));
        bitmap.SaveToFile(path);
        TPicture picture;
        picture.LoadFromFile(path);
        ASSERT_NE(picture.Graphic(), nullptr) << ext;
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(picture.Bitmap()->Canvas()->Pixels(1, 1), clRed) << ext;
    }
    QImage png(2, 2, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    png.save(dir.filePath(QStringLiteral("alpha.png")));
    TPicture picture;
    picture.LoadFromFile(dir.filePath(QStringLiteral("alpha.png")));
    // An assertion rather than an expectation, since the next line dereferences the result of the
    // same cast.
    ASSERT_NE(qobject_cast<TImageGraphic *>(picture.Graphic()), nullptr) << "a PNG stays a PNG";
    EXPECT_EQ(qobject_cast<TImageGraphic *>(picture.Graphic())->Format(), QByteArray("PNG"));

    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing writes the buffered bytes out, so the load reads the junk text and not an empty
    // file.
    junk.close();
    // The .png extension is not enough: content that cannot be decoded raises the same exception
    // as a missing file. Both loads go into the picture that already holds the 2 x 2 image.
    EXPECT_THROW(picture.LoadFromFile(junk.fileName()), EInOutError);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))), EInOutError);
    EXPECT_EQ(picture.Width(), 2) << "the old picture stays";
}

TEST(FontText, SymbolCharactersBecomeTheirUnicodeSigns)
{
    // Character 214 is the root sign in Symbol but stays as it is in Tahoma. Digits, blanks and
    // the equals sign are the same in both, and the font name matches in any case.
    const struct
    {
        const char *Font;
        QString Text;
        QString Shown;
    } cases[] = {
        {"Symbol", QString(QChar(214)), QString(QChar(0x221A))},
        {"symbol", QStringLiteral("abW"), QStringLiteral("\u03B1\u03B2\u03A9")},
        {"Symbol", QStringLiteral("1 = 2"), QStringLiteral("1 = 2")},
        {"Tahoma", QString(QChar(214)), QString(QChar(214))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextForFont(QLatin1String(c.Font), c.Text), c.Shown) << c.Font;
}

// A run shaped once draws the pixels TextOut draws for its text in its font, and measures and
// leaves the pen as TextOut does, whatever the style, background or font's own characters.
TEST(TextRun, DrawsWhatTextOutDrawsAndMeasuresAsTheCanvasDoes)
{
    // The cases cover blanks at both ends, which count towards the width, letters with diacritics
    // under two line styles, Symbol's replaced characters, and an empty text, which must leave the
    // pen at 7 and have width 0.
    const struct
    {
        const char *Font;
        QString Text;
        TFontStyles Style;
        TBrushStyle Brush;
    } cases[] = {
        {"Tahoma", QStringLiteral("Nume client nr. 17"), {}, bsClear},
        {"Tahoma", QStringLiteral(" client "), TFontStyles(fsBold), bsClear},
        {"Tahoma", QStringLiteral("Sublinia\u0163i \u0219i t\u0103ia\u021Bi"),
         TFontStyles(fsUnderline) | fsStrikeOut, bsSolid},
        {"Symbol", QStringLiteral("abW"), TFontStyles(fsItalic), bsSolid},
        {"Tahoma", QString(), {}, bsSolid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Gives both canvases the same font and brush, so any difference in the images comes from
        // the way the text is drawn. It must run before the run is built, because the run is
        // shaped with the canvas's font.
        const auto prepare = [&](TBitmap &bitmap) {
            TCanvas &canvas = *bitmap.Canvas();
            canvas.Font()->SetName(QLatin1String(c.Font));
            canvas.Font()->SetStyle(c.Style);
            canvas.Font()->SetColor(clNavy);
            canvas.Brush()->SetColor(clYellow);
            canvas.Brush()->SetStyle(c.Brush);
            return &canvas;
        };
        const auto expected = WhiteBitmap(200, 30);
        TCanvas *plain = prepare(*expected);
        plain->TextOut(7, 5, c.Text);
        const auto drawn = WhiteBitmap(200, 30);
        TCanvas *canvas = prepare(*drawn);
        const TTextRun run(c.Text, *canvas->Font());
        run.Draw(*canvas, 7, 5);

        EXPECT_EQ(drawn->Image(), expected->Image());
        EXPECT_EQ(canvas->PenPos(), plain->PenPos());
        // The width of what is drawn: in Symbol, of the signs that stand for the letters.
        EXPECT_EQ(run.Width(), plain->PenPos().x() - 7);
        const TTextMetric metrics = plain->GetTextMetrics();
        EXPECT_EQ(run.Ascent(), metrics.tmAscent);
        EXPECT_EQ(run.Descent(), metrics.tmDescent);
        EXPECT_EQ(run.Height(), metrics.tmHeight);
    }
}
