#include "framework/shell/ShellHelpers.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

void RGBToHSL(TColor Color, double &H, double &S, double &L)
{
    const TColor rgb = ColorToRGB(Color);
    const double r = GetRValue(rgb) / 255.0;
    const double g = GetGValue(rgb) / 255.0;
    const double b = GetBValue(rgb) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    L = (max + min) / 2;
    if (max == min) {
        H = S = 0;
        return;
    }
    const double d = max - min;
    S = L < 0.5 ? d / (max + min) : d / (2 - max - min);
    if (max == r)
        H = (g - b) / d;
    else if (max == g)
        H = (b - r) / d + 2;
    else
        H = (r - g) / d + 4;
    H /= 6;
    if (H < 0)
        H += 1;
}

TColor ContrastTextColor(TColor Color)
{
    double h = 0, s = 0, l = 0;
    RGBToHSL(Color, h, s, l);
    return l <= 0.5 ? clWhite : clBlack;
}

std::uint16_t DaysOfMonth(std::uint16_t Month, std::uint16_t Year)
{
    switch (Month) {
    case 2: {
        const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
        return leap ? 29 : 28;
    }
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

QString StripChar(QChar Ch, const QString &Text)
{
    QString result = Text;
    return result.remove(Ch);
}

QString PadNumberLeft(int Value, int Width, QChar PadChar)
{
    return QString::number(Value).rightJustified(Width, PadChar);
}

int IntMin(int A, int B)
{
    return std::min(A, B);
}

int IntMax(int A, int B)
{
    return std::max(A, B);
}

int TextToInteger(const QString &Text)
{
    return StrToInt(Text);
}
