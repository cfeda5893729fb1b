#pragma once
// TTextRun: a text measured and shaped once in a font, for text drawn again and again unchanged
// (a label's runs). Drawing it puts its glyphs on the canvas as they are, without measuring or
// shaping the text anew, and without setting a font up.

#include "platform/toolkit/Canvas.h"

#include <QGlyphRun>
#include <QList>
#include <QString>

class TTextRun
{
public:
    TTextRun() = default;
    TTextRun(const QString &text, const TFont &font);

    // As TCanvas::TextWidth measures it in the font.
    int Width() const { return FWidth; }
    // Of the font the run was shaped in, as TCanvas::GetTextMetrics gives them.
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    int Height() const { return FHeight; }

    // Draws the run as TCanvas::TextOut draws its text, top-left corner at (x, y): over the
    // brush's background, in the colour of the canvas's font; the pen moves past it.
    void Draw(TCanvas &canvas, int x, int y) const;

private:
    // Their positions are relative to the start of the baseline.
    QList<QGlyphRun> FGlyphs;
    int FWidth = 0;
    int FAscent = 0;
    int FDescent = 0;
    int FHeight = 0;
};
