#pragma once
// Conversions between floating-point numbers and text with the settings' decimal separator,
// and the decimal digit form they share with Format.

#include "platform/rtl/FormatSettings.h"

#include <QString>

// Floats: the decimal separator comes from the settings; no thousand separators.
QString FloatToStr(double value, const TFormatSettings &settings = FormatSettings);
double StrToFloat(const QString &s, const TFormatSettings &settings = FormatSettings);
double StrToFloatDef(const QString &s, double defaultValue,
                     const TFormatSettings &settings = FormatSettings);
bool TryStrToFloat(const QString &s, double &value,
                   const TFormatSettings &settings = FormatSettings);
// Picture format: "0" digit, "#" optional digit, "." decimal point, "," thousands, "E+00"
// exponent, quoted literals, up to three sections (positive;negative;zero) split by ";".
QString FormatFloat(const QString &format, double value,
                    const TFormatSettings &settings = FormatSettings);

// A number as decimal digits: value = 0.D1D2D3... x 10^Exponent, digits without trailing zeros
// (empty for zero).
struct TDecimalDigits
{
    bool Negative = false;
    QString Digits;
    int Exponent = 0;

    // The shortest digits that read back as the same double.
    static TDecimalDigits FromDouble(double value);
    // Rounds half away from zero to at most this many significant digits.
    void RoundToDigits(int precision);
    // Rounds half away from zero to this many places after the decimal point.
    void RoundToDecimals(int decimals);
    bool IsZero() const { return Digits.isEmpty(); }
    // The digits before the decimal point ("" when below one) and after it (all of them).
    QString IntegerPart() const;
    QString FractionPart() const;
};

// Fixed notation with exactly this many decimals; thousands grouped when requested.
QString FormatFixed(double value, int decimals, bool thousands, const TFormatSettings &settings);
// General notation: fixed unless the exponent is at or above precision or below -4.
QString FormatGeneral(double value, int precision, const TFormatSettings &settings);
// Scientific notation d.ddd...E+ddd with precision significant digits.
QString FormatScientific(double value, int precision, const TFormatSettings &settings);
