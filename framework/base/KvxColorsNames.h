#pragma once
// Small helpers that every folder's windows share: how light a colour is, the text colour that
// reads on it, and a free global name for a new form or data module.

#include "platform/toolkit/Graphics.h"

#include <QString>

// Hue, saturation and lightness of Color, each 0 to 1. A system colour is resolved to its RGB
// value first, so that it is measured by what it shows.
void RGBToHSL(TColor Color, double &H, double &S, double &L);
// $FFFFFF when the lightness of Color is at most 0.5, else 0: the text colour readable on Color.
TColor ContrastTextColor(TColor Color);
// Base, else Base_1, Base_2 ... the first name that no form or data module bears.
QString UniqueGlobalName(const QString &Base);
