#pragma once
// Free routines that the framework's desktop pieces share: colour contrast, marker files beside
// the program, opening documents by the kind of their name, finding and activating another
// program's window, telling a picture's class from its first bytes, and small text and number
// helpers. The unit keeps no state.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <cstdint>

// Hue, saturation and lightness of Color, each 0 to 1. A system colour is resolved to its RGB
// value first, so that it is measured by what it shows.
void RGBToHSL(TColor Color, double &H, double &S, double &L);
// $FFFFFF when the lightness of Color is at most 0.5, else 0: the text colour readable on Color.
TColor ContrastTextColor(TColor Color);

// Days of Month in Year; 0 for month 0 and months above 12.
std::uint16_t DaysOfMonth(std::uint16_t Month, std::uint16_t Year);
// Text without any occurrence of Ch.
QString StripChar(QChar Ch, const QString &Text);
// Value in decimal, PadChar prepended until the length reaches Width.
QString PadNumberLeft(int Value, int Width, QChar PadChar);
int IntMin(int A, int B);
int IntMax(int A, int B);
// Strict conversion; malformed text raises EConvertError.
int TextToInteger(const QString &Text);
