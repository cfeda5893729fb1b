#pragma once
// The picture a control paints, for tests that look at its pixels: painted afresh first, so
// that a change made just before shows.

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Graphics.h"

#include <QImage>
#include <QWidget>

inline QImage Shot(TWinControl *control)
{
    control->Repaint();
    return control->Handle()->grab().toImage();
}

// A colour as the pixels that paint it read (system colours resolved, no alpha).
inline QRgb RgbOf(TColor color)
{
    return ColorToQColor(color).rgb() & 0xFFFFFF;
}
