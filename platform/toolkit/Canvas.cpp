/*
 * Draws shapes, text and images on either a borrowed painter or a QImage, with one pen, brush,
 * font, origin and clip state. Painting goes through WithPainter, which picks the target, applies
 * origin and clips and hands a painter to a lambda; FloodFill and Pixels work on the image's
 * pixels directly instead. DrawText first turns its text into a list of lines, then measures or
 * paints them with the same TTextMeasure, so both agree. Thin lines are rasterised here pixel by
 * pixel, and colour-keyed copies are prepared by KeyedOut before they are drawn. Attach must come
 * before painting on a window's canvas, and Detach ends it.
 */
#include "platform/toolkit/Canvas.h"

#include "platform/toolkit/Bitmap.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Tab stops are this many average character widths apart unless DT_TABSTOP says otherwise.
constexpr int DefaultTabChars = 8;

// Text widths in a font. With TabWidth set, tabs stop at its multiples from the start of the
// line, as tabbed text is laid out; with 0 a tab is an ordinary character.
struct TTextMeasure
{
    // A reference, so the metrics must outlive the measure; in DrawText both are locals of the
    // same call.
    const QFontMetrics &Metrics;
    int TabWidth = 0;

    // Calls run(piece, x) for the pieces between tabs, x from the start of the line.
    template<class F>
    void ForEachRun(const QString &text, F &&run) const
    {
        // Needs TabWidth > 0, because the step to the next stop divides by it; Width and Draw
        // handle 0 before they come here. The loop runs one past the last character to hand out
        // the final piece, so even an empty text gives one empty run.
        int x = 0;
        int start = 0;
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\t')
                continue;
            const QString piece = text.mid(start, i - start);
            run(piece, x);
            x += Metrics.horizontalAdvance(piece);
            // A tab moves at least one pixel on: with TabWidth 40, x = 25 goes to 40, and x = 40
            // goes to 80 rather than staying put.
            if (i < text.size())
                x = (x / TabWidth + 1) * TabWidth;
            start = i + 1;
        }
    }

    // With tabs, each run overwrites the width and the last one stands, as x only grows. A
    // trailing tab counts too: it leaves an empty last piece that starts at the next stop.
    int Width(const QString &text) const
    {
        if (TabWidth <= 0)
            return Metrics.horizontalAdvance(text);
        int width = 0;
        ForEachRun(text, [&](const QString &piece, int x) {
            width = x + Metrics.horizontalAdvance(piece);
        });
        return width;
    }

    void Draw(QPainter &p, const QPoint &baseline, const QString &text) const
    {
        if (TabWidth <= 0) {
            p.drawText(baseline, text);
            return;
        }
        ForEachRun(text, [&](const QString &piece, int x) {
            if (!piece.isEmpty())
                p.drawText(baseline + QPoint(x, 0), piece);
        });
    }
};

// One laid-out line and the position of its underlined character in it (-1: none).
struct TextLine
{
    QString Text;
    // Counts from the start of this line's Text, not from the start of the whole caption.
    int AccelIndex = -1;
};

// Breaks a paragraph at blanks so that each line fits width; a word wider than width stays
// whole on a line of its own.
void WrapParagraph(const QString &paragraph, int accel, int width, const TTextMeasure &measure,
                   std::vector<TextLine> &lines)
{
    const int length = static_cast<int>(paragraph.size());
    const auto addLine = [&](int from, int to) {
        TextLine line{paragraph.mid(from, to - from), -1};
        // The index arrives relative to the paragraph and leaves relative to the line. A character
        // outside [from, to) leaves this line without an underline.
        if (accel >= from && accel < to)
            line.AccelIndex = accel - from;
        lines.push_back(line);
    };
    int lineStart = 0;
    int lineEnd = -1; // end of the last word on the line; -1 while the line is empty
    int pos = 0;
    while (pos < length) {
        int wordStart = pos;
        while (wordStart < length && paragraph[wordStart] == u' ')
            ++wordStart;
        // Only blanks are left. lineEnd still marks the last word, so they are dropped from the
        // final line and cannot force a new one.
        if (wordStart == length)
            break;
        int wordEnd = wordStart;
        while (wordEnd < length && paragraph[wordEnd] != u' ')
            ++wordEnd;
        // The measured part runs from the line's start through the new word, including the blanks
        // between. At 10 pixels a character and width 50, "ab cd" fits exactly, but "ab cd ef"
        // takes 80, so "ab cd" is closed and the next line starts at "ef". The lineEnd test lets a
        // first word pass however wide it is; without it an empty line would be emitted before it.
        if (lineEnd >= 0 && measure.Width(paragraph.mid(lineStart, wordEnd - lineStart)) > width) {
            addLine(lineStart, lineEnd);
            lineStart = wordStart;
        }
        lineEnd = wordEnd;
        pos = wordEnd;
    }
    // Runs for an empty paragraph as well, so a blank line in the text keeps its height. A
    // paragraph of blanks alone has no word end and is kept whole.
    addLine(lineStart, lineEnd < 0 ? length : lineEnd);
}

// Cuts line to width with "..." at its end; the underline goes with a cut-off character.
void Ellipsize(TextLine &line, int width, const TTextMeasure &measure)
{
    if (measure.Width(line.Text) <= width)
        return;
    const QString dots = QStringLiteral("...");
    QString cut = line.Text;
    // Text and dots are measured together, since the width left for the text depends on both. If
    // even the dots are too wide, the loop ends with an empty cut and the line becomes just "...".
    while (!cut.isEmpty() && measure.Width(cut + dots) > width)
        cut.chop(1);
    if (line.AccelIndex >= cut.size())
        line.AccelIndex = -1;
    line.Text = cut + dots;
}

// The pixels a one-pixel line covers from `from` towards `to`, stepping one pixel at a time
// along the longer axis; `to` itself is left out, so that the next line of a path starts there
// and no pixel is painted twice.
void AppendLinePixels(QPoint from, QPoint to, QPolygon &pixels)
{
    // Bresenham's algorithm, with dy kept negative so that one error term serves both axes. From
    // (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1);
    // (3,1) ends the loop unpainted. Equal end points give no pixel at all.
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint at = from;
    while (at != to) {
        pixels << at;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += sx;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += sy;
        }
    }
}

// Keeps the pixels the pen's dashes cover, counted from the path's first pixel.
QPolygon DashedPixels(const QPolygon &pixels, const QPen &pen)
{
    // A solid pen gets an empty pattern, so the period stays 0 and the pixels come back unchanged.
    // Qt gives dash lengths in units of the pen width; PaintPath calls this only for pens at most
    // one pixel wide, so an entry can be counted in pixels.
    const QList<qreal> pattern = pen.style() == Qt::SolidLine ? QList<qreal>() : pen.dashPattern();
    qreal period = 0;
    for (qreal length : pattern)
        period += length;
    if (period <= 0)
        return pixels;
    QPolygon kept;
    for (int i = 0; i < pixels.size(); ++i) {
        // The pattern alternates between dash and gap, starting with a dash. With lengths 4 and 2
        // the period is 6: pixels 0 to 3 are kept, 4 and 5 fall in the gap, and pixel 6 starts
        // over.
        qreal at = std::fmod(qreal(i), period);
        bool on = true;
        for (qreal length : pattern) {
            if (at < length)
                break;
            at -= length;
            on = !on;
        }
        if (on)
            kept << pixels[i];
    }
    return kept;
}

// The lines from each point to the next with the pen. Every line leaves its end point out, in
// whichever direction it runs, so that the lines of a path meet without painting a corner twice
// (which the xor modes would undo); the painter's own rasterising of a thin line leaves out its
// right or lower end instead.
void PaintPath(QPainter &p, const QPolygon &points, const TPen &pen)
{
    const QPen qpen = pen.ToQPen();
    if (points.size() < 2 || qpen.style() == Qt::NoPen)
        return;
    if (pen.Width() > 1) {
        // A wide line is a band from the first point to the last, ending flat there.
        p.setPen(qpen);
        p.drawPolyline(points);
        return;
    }
    // All segments are collected before the dashes are applied, so the pattern runs on around the
    // corners instead of restarting at each point.
    QPolygon pixels;
    for (int i = 1; i < points.size(); ++i)
        AppendLinePixels(points[i - 1], points[i], pixels);
    // A fresh solid pen takes over only the colour: the dashes have already been applied by
    // choosing the pixels.
    QPen dot(qpen.color());
    dot.setWidth(1);
    p.setPen(dot);
    p.drawPoints(DashedPixels(pixels, qpen));
}

} // namespace

QImage KeyedOut(const QImage &image, const QRect &source, TColor keyColor,
                const std::optional<QColor> &replacement)
{
    // The copy leaves the caller's image alone and starts at (0, 0), which is why callers then
    // draw from a rectangle at the origin with source's size. ARGB32 is not premultiplied, so a
    // half-transparent pixel still compares by its full colour.
    QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQColor(ColorToRGB(keyColor)).rgb() & 0xFFFFFF;
    const QRgb with = replacement ? replacement->rgba() : qRgba(0, 0, 0, 0);
    for (int y = 0; y < part.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            // Alpha is left out of the colour comparison, but fully transparent pixels are
            // skipped. Otherwise a transparent pixel stored as 0 would match a black key and turn
            // into the replacement colour.
            if ((row[x] & 0xFFFFFF) == key && qAlpha(row[x]) != 0)
                row[x] = with;
        }
    }
    return part;
}

// Walks the caption once, copying characters and consuming markers. "Save &As" gives "Save As"
// with index 5, and "A&&B" gives "A&B" with no index.
TAccelText StripAccelerator(const QString &caption)
{
    TAccelText result;
    result.Text.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c != u'&') {
            result.Text += c;
            continue;
        }
        if (i + 1 >= caption.size())
            break; // a trailing "&" shows nothing
        ++i;
        // The first marked character wins; later single "&" signs are still removed but mark
        // nothing. The index is taken before the character is appended, so it is the character's
        // position in the stripped text.
        if (caption[i] != u'&' && result.AccelIndex < 0)
            result.AccelIndex = static_cast<int>(result.Text.size());
        result.Text += caption[i];
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>())
    , FBrush(std::make_unique<TBrush>())
    , FFont(std::make_unique<TFont>())
{}

TCanvas::TCanvas(QImage *image)
    : TCanvas()
{
    FImage = image;
}

TCanvas::~TCanvas() = default;

void TCanvas::Attach(QPainter *painter, const QRect &clip)
{
    FPainter = painter;
    FPaintClip = clip;
}

void TCanvas::Detach()
{
    // The clips and the origin end with the paint event, so the next Attach starts without them.
    // The pen position, pen, brush and font are kept.
    FPainter = nullptr;
    FPaintClip = QRect();
    FClip.reset();
    FClipRegion.reset();
    FOrigin = QPoint();
}

QRect TCanvas::ClipRect() const
{
    // The answer is in canvas coordinates, so the image's bounds are shifted back by the origin:
    // with origin (10, 5) a 100 by 50 image spans from (-10, -5) to (90, 45).
    QRect area = FImage ? FImage->rect().translated(-FOrigin) : FPaintClip;
    if (FClip)
        area &= *FClip;
    // Only the region's bounding box counts here, so the result can be larger than the area that
    // really takes paint.
    if (FClipRegion)
        area &= FClipRegion->boundingRect();
    return area;
}

void TCanvas::SetClipRect(const std::optional<QRect> &rect)
{
    FClip = rect;
}

void TCanvas::SetClipRegion(const std::optional<QRegion> &region)
{
    FClipRegion = region;
}

// draw must not call another drawing method of an image canvas: that would open a second painter
// on the same image, which Qt does not allow.
template<class F>
void TCanvas::WithPainter(F &&draw)
{
    auto run = [&](QPainter &p) {
        // The origin goes first, so that the clips below, and the coordinates draw uses, are
        // canvas coordinates.
        p.translate(FOrigin);
        // A clip already on the painter, such as the paint event's, is narrowed and never widened.
        // The region below is combined with the result in the same way.
        if (FClip)
            p.setClipRect(*FClip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        if (FClipRegion)
            p.setClipRegion(*FClipRegion, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::NoBrush);
        draw(p);
    };
    // An attached painter takes precedence over the image. Saving and restoring keeps the
    // translation, clips, pen and composition mode from leaking into the next operation.
    if (FPainter) {
        FPainter->save();
        run(*FPainter);
        FPainter->restore();
        return;
    }
    if (!FImage || FImage->isNull())
        return;
    // Opened for this one call; its destructor ends the painting before the pixels are read or
    // changed directly.
    QPainter p(FImage);
    run(p);
}

void TCanvas::ApplyPenMode(QPainter &p) const
{
    // The mode applies to whatever is painted afterwards, fills as well as outlines, so callers
    // set it before their first drawing call. Modes not listed keep the painter's current
    // composition mode.
    switch (FPen->Mode()) {
    case pmNotXor:
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    case pmXor:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case pmNot:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        break;
    }
}

void TCanvas::Paint(const std::function<void(QPainter &)> &draw)
{
    // The template is defined only in this source file; this wrapper offers the same service to
    // other code through a std::function.
    WithPainter([&](QPainter &p) { draw(p); });
}

void TCanvas::FillRect(const QRect &rect)
{
    WithPainter([&](QPainter &p) { p.fillRect(rect, FBrush->ToQBrush()); });
}

void TCanvas::FrameRect(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    // The frame is one pixel wide and takes the brush; the pen plays no part.
    WithPainter([&](QPainter &p) {
        const QBrush brush = FBrush->ToQBrush();
        p.fillRect(QRect(rect.x(), rect.y(), rect.width(), 1), brush);
        // RectBottom is exclusive, so the last row is one less: y = 10 with height 5 gives bottom
        // 15 and row 14.
        p.fillRect(QRect(rect.x(), RectBottom(rect) - 1, rect.width(), 1), brush);
        p.fillRect(QRect(rect.x(), rect.y(), 1, rect.height()), brush);
        p.fillRect(QRect(RectRight(rect) - 1, rect.y(), 1, rect.height()), brush);
    });
}

void TCanvas::Rectangle(const QRect &rect)
{
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        p.fillRect(rect, FBrush->ToQBrush());
        // A clear pen still leaves the filled area, which is painted by then.
        if (FPen->Style() == psClear)
            return;
        p.setPen(FPen->ToQPen());
        // QPainter centres a pen on its path and drawRect reaches one pixel beyond its width, so
        // the path moves inward to keep the outline within rect. For a 10 by 10 rect, width 1
        // draws a 9 by 9 path over pixels 0 to 9; width 3 gives inset 1 and a 7 by 7 path at (1,
        // 1), whose band again ends at pixel 9.
        const int inset = FPen->Width() / 2;
        p.drawRect(rect.adjusted(inset, inset, -1 - inset, -1 - inset));
    });
}

void TCanvas::RoundRect(const QRect &rect, int cornerWidth, int cornerHeight)
{
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        p.setPen(FPen->ToQPen());
        p.setBrush(FBrush->ToQBrush());
        // The corner sizes are full diameters, while Qt takes radii, hence the halves. The
        // rectangle is one pixel smaller because the outline adds one at the right and bottom.
        p.drawRoundedRect(rect.adjusted(0, 0, -1, -1), cornerWidth / 2.0, cornerHeight / 2.0);
    });
}

void TCanvas::Ellipse(const QRect &rect)
{
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        p.setPen(FPen->ToQPen());
        p.setBrush(FBrush->ToQBrush());
        p.drawEllipse(rect.adjusted(0, 0, -1, -1));
    });
}

void TCanvas::Polygon(const QPolygon &points)
{
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        p.setPen(FPen->ToQPen());
        p.setBrush(FBrush->ToQBrush());
        // Qt closes the shape from the last point to the first. Unlike Polyline, this leaves the
        // pen position alone.
        p.drawPolygon(points);
    });
}

// Lines from each point to the next; the last point itself is not drawn.
void TCanvas::Polyline(const QPolygon &points)
{
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        PaintPath(p, points, *FPen);
    });
    // The path starts at its own first point, not at the pen position, but the pen moves to its
    // end, even when there was nothing to paint on.
    if (!points.isEmpty())
        FPenPos = points.last();
}

// A line from the pen position to (x, y), which is left out; the pen moves there.
void TCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    WithPainter([&](QPainter &p) {
        ApplyPenMode(p);
        // Because the end is left out, the next LineTo paints that pixel as its first. Dashes are
        // counted anew in each call; a dashed path that should run on around its corners needs
        // Polyline.
        PaintPath(p, QPolygon({FPenPos, to}), *FPen);
    });
    FPenPos = to;
}

void TCanvas::DrawFocusRect(const QRect &rect)
{
    WithPainter([&](QPainter &p) {
        // Xor with white inverts what lies beneath, so drawing the same rectangle a second time
        // removes it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        QPen pen(Qt::white);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    });
}

QRect TCanvas::DrawEdge(const QRect &rect, unsigned edge, unsigned flags)
{
    // Shrinks with each ring, so the inner ring lands just inside the outer one. EDGE_RAISED with
    // BF_RECT on a 20 by 20 rect at (0, 0) leaves 16 by 16 at (2, 2).
    QRect r = rect;
    const auto ring = [&](TColor topLeft, TColor bottomRight) {
        if (flags & BF_FLAT)
            topLeft = bottomRight = clBtnShadow;
        WithPainter([&](QPainter &p) {
            const QColor tl = ColorToQColor(topLeft);
            const QColor br = ColorToQColor(bottomRight);
            if (flags & BF_LEFT)
                p.fillRect(QRect(r.x(), r.y(), 1, r.height()), tl);
            if (flags & BF_TOP)
                p.fillRect(QRect(r.x(), r.y(), r.width(), 1), tl);
            // Right and bottom come after left and top and so take the corners they share.
            if (flags & BF_RIGHT)
                p.fillRect(QRect(RectRight(r) - 1, r.y(), 1, r.height()), br);
            if (flags & BF_BOTTOM)
                p.fillRect(QRect(r.x(), RectBottom(r) - 1, r.width(), 1), br);
        });
        // Only the sides that were asked for move in, so an undrawn side keeps its full extent for
        // the next ring and the middle.
        r.adjust(flags & BF_LEFT ? 1 : 0, flags & BF_TOP ? 1 : 0, flags & BF_RIGHT ? -1 : 0,
                 flags & BF_BOTTOM ? -1 : 0);
    };
    // If both bits of a pair are set, raised wins over sunken.
    if (edge & BDR_RAISEDOUTER)
        ring(cl3DLight, cl3DDkShadow);
    else if (edge & BDR_SUNKENOUTER)
        ring(clBtnShadow, clBtnHighlight);
    if (edge & BDR_RAISEDINNER)
        ring(clBtnHighlight, clBtnShadow);
    else if (edge & BDR_SUNKENINNER)
        ring(cl3DDkShadow, cl3DLight);
    // Fills what the rings left over, so it has to follow them.
    if (flags & BF_MIDDLE)
        WithPainter([&](QPainter &p) { p.fillRect(r, ColorToQColor(clBtnFace)); });
    return (flags & BF_ADJUST) ? r : rect;
}

void TCanvas::Frame3D(QRect &rect, TColor topColor, TColor bottomColor, int width)
{
    // Stops once nothing is left, so rect may shrink by less than width asks: a 5 by 5 rect with
    // width 4 gets three rings.
    for (int i = 0; i < width && !rect.isEmpty(); ++i) {
        WithPainter([&](QPainter &p) {
            const QColor top = ColorToQColor(topColor);
            const QColor bottom = ColorToQColor(bottomColor);
            // Top and left stop one pixel short, leaving the top right and bottom left corners to
            // the bottom colour.
            p.fillRect(QRect(rect.x(), rect.y(), rect.width() - 1, 1), top);
            p.fillRect(QRect(rect.x(), rect.y(), 1, rect.height() - 1), top);
            p.fillRect(QRect(RectRight(rect) - 1, rect.y(), 1, rect.height()), bottom);
            p.fillRect(QRect(rect.x(), RectBottom(rect) - 1, rect.width(), 1), bottom);
        });
        rect.adjust(1, 1, -1, -1);
    }
}

void TCanvas::FillTextBackground(QPainter &p, const QRect &rect)
{
    // With a clear brush the text goes straight over what is already there.
    if (FBrush->Style() != bsClear)
        p.fillRect(rect, FBrush->ToQBrush());
}

void TCanvas::TextOut(int x, int y, const QString &rawText)
{
    const QString text = TextForFont(FFont->Name(), rawText);
    const QFont font = FFont->ToQFont();
    const QFontMetrics fm(font);
    // Measuring shapes the text: once, for the background and the pen position alike.
    const int width = fm.horizontalAdvance(text);
    WithPainter([&](QPainter &p) {
        FillTextBackground(p, QRect(x, y, width, fm.height()));
        p.setFont(font);
        p.setPen(ColorToQColor(FFont->Color()));
        // y is the top of the text, while Qt places text by its baseline, hence the ascent.
        p.drawText(QPoint(x, y + fm.ascent()), text);
    });
    // The pen ends at the right of the text at the same top, so a following TextOut at PenPos
    // continues the line.
    FPenPos = QPoint(x + width, y);
}

void TCanvas::TextRect(const QRect &rect, int x, int y, const QString &rawText)
{
    const QString text = TextForFont(FFont->Name(), rawText);
    const QFont font = FFont->ToQFont();
    const QFontMetrics fm(font);
    WithPainter([&](QPainter &p) {
        // Narrows the clips set by WithPainter for this call only. The background below fills the
        // whole rect, not just the area behind the text, and the pen position stays.
        p.setClipRect(rect, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        FillTextBackground(p, rect);
        p.setFont(font);
        p.setPen(ColorToQColor(FFont->Color()));
        p.drawText(QPoint(x, y + fm.ascent()), text);
    });
}

// With DT_WORDBREAK or DT_END_ELLIPSIS, rect must come in with the width to fit, even when
// DT_CALCRECT then overwrites it with the measured one.
int TCanvas::DrawText(const QString &rawText, QRect &rect, unsigned flags)
{
    const QString text = TextForFont(FFont->Name(), rawText);
    const QFont font = FFont->ToQFont();
    const QFontMetrics fm(font);
    const bool singleLine = flags & DT_SINGLELINE;
    int tabChars = DefaultTabChars;
    if (flags & DT_TABSTOP) {
        // The second byte of the flags is the tab size then, not flags of its own.
        if (const int size = static_cast<int>((flags >> 8) & 0xFF); size > 0)
            tabChars = size;
        // Clearing the byte keeps the tab size from being read as flags below: a size of 4 is
        // stored as 0x400, the very bit of DT_CALCRECT, and would turn drawing into measuring. A
        // size of 0 leaves the default in place.
        flags &= ~0xFF00u;
    }
    // The font's average character width costs more to find than a long text's whole width:
    // only a text with tabs to expand asks for it.
    const bool expandTabs = (flags & DT_EXPANDTABS) && text.contains(u'\t');
    // The lower bound of 1 keeps the tab width above 0, which ForEachRun needs for its division.
    const TTextMeasure measure{fm, expandTabs ? tabChars * std::max(1, fm.averageCharWidth()) : 0};

    TAccelText shown{text, -1};
    if (!(flags & DT_NOPREFIX))
        shown = StripAccelerator(text);
    // DT_HIDEPREFIX still strips the "&" but draws no underline; DT_NOPREFIX shows the "&" as
    // ordinary text.
    const bool underline = !(flags & (DT_NOPREFIX | DT_HIDEPREFIX)) && shown.AccelIndex >= 0;

    std::vector<TextLine> lines;
    if (singleLine) {
        QString flat = shown.Text;
        // One character replaces one, so the accelerator index stays valid; a CR LF pair becomes
        // two blanks.
        flat.replace(u'\r', u' ').replace(u'\n', u' ');
        lines.push_back({flat, shown.AccelIndex});
    } else {
        // Paragraphs end at CR LF, LF or CR; the accelerator index follows the text.
        int start = 0;
        const QString &t = shown.Text;
        // The extra step at the end closes the last paragraph. An empty text therefore has one
        // line, and a text ending in a line break has an empty last one.
        for (int i = 0; i <= t.size(); ++i) {
            if (i < t.size() && t[i] != u'\r' && t[i] != u'\n')
                continue;
            const QString paragraph = t.mid(start, i - start);
            // "One\nT&wo" is stripped to "One\nTwo" with index 5. The first paragraph has 3
            // characters and gets -1; the second starts at 4 and gets 1, its "w".
            const int accel = shown.AccelIndex - start;
            const int accelInParagraph = accel >= 0 && accel < paragraph.size() ? accel : -1;
            if (flags & DT_WORDBREAK) {
                WrapParagraph(paragraph, accelInParagraph, rect.width(), measure, lines);
            } else {
                lines.push_back({paragraph, accelInParagraph});
            }
            // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty
            // paragraph.
            if (i < t.size() && t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (flags & DT_END_ELLIPSIS) {
        for (auto &line : lines)
            Ellipsize(line, rect.width(), measure);
    }

    const int lineHeight = fm.height() + ((flags & DT_EXTERNALLEADING) ? fm.leading() : 0);
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Returns before any painting, so measuring works on a canvas with nothing attached. The
    // position of rect stays; only its size changes.
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const auto &line : lines)
            widest = std::max(widest, measure.Width(line.Text));
        rect.setWidth(widest);
        rect.setHeight(textHeight);
        return textHeight;
    }

    int top = rect.y();
    if (singleLine && (flags & DT_VCENTER))
        top = rect.y() + (rect.height() - lineHeight) / 2;
    else if (singleLine && (flags & DT_BOTTOM))
        top = RectBottom(rect) - lineHeight;

    const QColor color = ColorToQColor(FFont->Color());
    WithPainter([&](QPainter &p) {
        // DT_NOCLIP lifts only the limit to rect; the canvas's own clips still hold.
        if (!(flags & DT_NOCLIP))
            p.setClipRect(rect, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p.setFont(font);
        int y = top;
        for (const auto &line : lines) {
            // Each line is measured and aligned on its own, and the background is filled behind
            // that line only.
            const int width = measure.Width(line.Text);
            int x = rect.x();
            if (flags & DT_CENTER)
                x = rect.x() + (rect.width() - width) / 2;
            else if (flags & DT_RIGHT)
                x = RectRight(rect) - width;
            FillTextBackground(p, QRect(x, y, width, lineHeight));
            p.setPen(color);
            measure.Draw(p, QPoint(x, y + fm.ascent()), line.Text);
            if (underline && line.AccelIndex >= 0) {
                // The underline is a filled bar placed by the width of the text before the
                // character, tabs included. The minimum of 1 keeps it visible when the metrics
                // round to 0.
                const int ux = x + measure.Width(line.Text.left(line.AccelIndex));
                const int uw = fm.horizontalAdvance(line.Text.at(line.AccelIndex));
                const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
                p.fillRect(QRect(ux, uy, std::max(1, uw), std::max(1, fm.lineWidth())), color);
            }
            y += lineHeight;
        }
    });
    return textHeight;
}

int TCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(FFont->ToQFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString &text) const
{
    // The height is the font's alone; line breaks in text do not add to it.
    Q_UNUSED(text);
    return QFontMetrics(FFont->ToQFont()).height();
}

QSize TCanvas::TextExtent(const QString &text) const
{
    return {TextWidth(text), TextHeight(text)};
}

TTextMetric TCanvas::GetTextMetrics() const
{
    const QFont font = FFont->ToQFont();
    const QFontMetrics fm(font);
    TTextMetric tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = fm.height();
    // Qt reports a pixel size of -1 for a font sized in points, so this value relies on ToQFont
    // setting the size in pixels.
    tm.tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

void TCanvas::DrawImagePart(const QRect &dest, const QImage &image, const QRect &source,
                            bool smooth)
{
    if (image.isNull() || dest.isEmpty())
        return;
    WithPainter([&](QPainter &p) {
        // source counts in image pixels; when dest has another size the image is scaled, and this
        // hint decides whether the scaling interpolates.
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        p.drawImage(dest, image, source);
    });
}

void TCanvas::Draw(int x, int y, const TGraphic *graphic)
{
    if (!graphic || graphic->Empty())
        return;
    // The graphic paints itself through this canvas, so each kind of graphic decides how it is
    // drawn.
    graphic->Draw(*this, QRect(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::Draw(int x, int y, const TGraphic *graphic, int opacity)
{
    // Clamping comes first, so a negative opacity becomes 0 and is caught by the test below.
    opacity = std::clamp(opacity, 0, 255);
    if (!graphic || graphic->Empty() || opacity == 0)
        return;
    QImage image = graphic->ToImage();
    // A transparent bitmap leaves its key colour out, as the plain Draw does.
    if (auto *bitmap = qobject_cast<const TBitmap *>(graphic); bitmap && bitmap->Transparent())
        image = KeyedOut(image, image.rect(), bitmap->TransparentColor());
    Paint([&](QPainter &p) {
        p.setOpacity(opacity / 255.0);
        p.drawImage(QPoint(x, y), image);
    });
}

void TCanvas::StretchDraw(const QRect &rect, const TGraphic *graphic)
{
    if (!graphic || graphic->Empty())
        return;
    graphic->Draw(*this, rect);
}

void TCanvas::CopyRect(const QRect &dest, const TCanvas *source, const QRect &sourceRect)
{
    // Only an image canvas can be a source: a window's canvas has no image to read, and nothing is
    // copied.
    if (!source || !source->Image())
        return;
    // The source rectangle is in that canvas's coordinates; adding its origin turns it into image
    // pixels.
    DrawImagePart(dest, *source->Image(), sourceRect.translated(source->Origin()), false);
}

void TCanvas::DrawTransparent(const QRect &dest, const QImage &image, const QRect &source,
                              TColor keyColor)
{
    if (image.isNull())
        return;
    DrawImagePart(dest, KeyedOut(image, source, keyColor, std::nullopt),
                  QRect(QPoint(0, 0), source.size()), false);
}

void TCanvas::BrushCopy(const QRect &dest, const TBitmap *bitmap, const QRect &source, TColor color)
{
    if (!bitmap || bitmap->Empty())
        return;
    // Left empty for a clear brush, which makes KeyedOut turn the key pixels transparent instead
    // of recolouring them.
    std::optional<QColor> replacement;
    if (FBrush->Style() != bsClear)
        replacement = ColorToQColor(FBrush->Color());
    DrawImagePart(dest, KeyedOut(bitmap->Image(), source, color, replacement),
                  QRect(QPoint(0, 0), source.size()), false);
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    if (!FImage || FImage->isNull())
        return;
    // From here on the coordinates are image pixels, so the clip rectangle is shifted by the
    // origin as well.
    const QPoint start = QPoint(x, y) + FOrigin;
    QImage &image = *FImage;
    if (!image.rect().contains(start))
        return;
    const QRgb key = ColorToQColor(color).rgb() & 0xFFFFFF;
    const QRgb fill = ColorToQColor(FBrush->Color()).rgb();
    const QRect limit = FClip ? (*FClip).translated(FOrigin) & image.rect() : image.rect();
    // fsSurface spreads over pixels equal to the colour, fsBorder over pixels that differ from it.
    // Alpha is ignored in both.
    const auto inside = [&](QPoint p) {
        const QRgb here = image.pixel(p) & 0xFFFFFF;
        return style == fsSurface ? here == key : here != key;
    };
    // Nothing is done when the start pixel fails the test or already shows the fill colour.
    if (!inside(start) || (image.pixel(start) | 0xFF000000) == fill)
        return;
    // A fill whose colour passes the test would revisit its own pixels: mark visited apart.
    std::vector<bool> seen(static_cast<size_t>(image.width()) * image.height(), false);
    // An explicit stack keeps a large area from exhausting the call stack. A pixel may be pushed
    // several times; the checks after popping let it be painted once.
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!limit.contains(p))
            continue;
        const size_t index = static_cast<size_t>(p.y()) * image.width() + p.x();
        if (seen[index] || !inside(p))
            continue;
        seen[index] = true;
        image.setPixel(p, fill);
        // Only the four direct neighbours are followed, so a border whose pixels touch diagonally
        // still holds the fill.
        stack.push_back(p + QPoint(1, 0));
        stack.push_back(p - QPoint(1, 0));
        stack.push_back(p + QPoint(0, 1));
        stack.push_back(p - QPoint(0, 1));
    }
}

TColor TCanvas::Pixels(int x, int y) const
{
    // A missing image and a point outside it both give clNone, so callers cannot tell the two
    // apart.
    if (!FImage)
        return clNone;
    const QPoint p = QPoint(x, y) + FOrigin;
    if (!FImage->rect().contains(p))
        return clNone;
    return QColorToColor(QColor(FImage->pixel(p)));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    // Unlike Pixels, this also works on an attached painter and obeys the clips. On an image it
    // opens a painter for each pixel, which is costly in a loop.
    WithPainter([&](QPainter &p) { p.fillRect(QRect(x, y, 1, 1), ColorToQColor(color)); });
}
