#include "platform/toolkit/TextRun.h"

#include <QFontMetrics>
#include <QTextLayout>

TTextRun::TTextRun(const QString &text, const TFont &font)
{
    const QFont qfont = font.ToQFont();
    const QFontMetrics fm(qfont);
    FAscent = fm.ascent();
    FDescent = fm.descent();
    FHeight = fm.height();
    QTextLayout layout(TextForFont(font.Name(), text), qfont);
    // Keeps the shaping the line's width was measured with for its glyphs, which the layout
    // would otherwise drop at the end of the layout and shape again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // Rounded as a measured width is, so that runs laid side by side meet where measured.
    FWidth = qRound(line.horizontalAdvance());
    FGlyphs = layout.glyphRuns();
    // Shaped with the line's top at 0: moved up to the baseline.
    for (QGlyphRun &glyphs : FGlyphs) {
        QList<QPointF> positions = glyphs.positions();
        for (QPointF &position : positions)
            position.ry() -= line.ascent();
        glyphs.setPositions(positions);
    }
}

void TTextRun::Draw(TCanvas &canvas, int x, int y) const
{
    const TBrush &brush = *canvas.Brush();
    const QColor color = ColorToQColor(canvas.Font()->Color());
    canvas.Paint([&](QPainter &p) {
        if (brush.Style() != bsClear)
            p.fillRect(QRect(x, y, FWidth, FHeight), brush.ToQBrush());
        p.setPen(color);
        const QPointF baseline(x, y + FAscent);
        for (const QGlyphRun &glyphs : FGlyphs)
            p.drawGlyphRun(baseline, glyphs);
    });
    canvas.SetPenPos(QPoint(x + FWidth, y));
}
