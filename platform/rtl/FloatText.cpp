/*
 * Turns doubles into text and back by working on strings of decimal digits instead of binary
 * arithmetic. Each formatter deals with NaN and infinity first, then takes the shortest round-trip
 * digits from FromDouble, rounds them and lays them out, so 2.675 to two places gives 2.68.
 * FormatFloat also splits its format into sections, measures one as a TPicture, rounds to what
 * that picture holds and walks the same text again to render it. For reading, TryStrToFloat
 * rewrites the text as plain ASCII for std::from_chars, and StrToFloat and StrToFloatDef differ
 * only in how they answer its failure.
 */
#include "platform/rtl/FloatText.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The platform's words for the values that have no digits.
QString SpecialValueText(double value)
{
    // NaN is tested first because it compares false with zero and would otherwise come out as INF.
    // Callers pass only non-finite values, so what remains is an infinity.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Puts a separator after each digit that has a multiple of three digits to its right: 1234567 gets
// them after the 1 and the 4. The input must be digits alone. A minus sign would count as a digit
// and turn -123 into "-,123", so FormatFixed adds the sign afterwards.
QString GroupThousands(const QString &digits, QChar separator)
{
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        result += digits[i];
        const qsizetype fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            result += separator;
    }
    return result;
}

// One section of a FormatFloat picture, measured before it is rendered.
struct TPicture
{
    QString Text;
    int IntCount = 0;      // digit placeholders before the decimal point
    int FirstIntZero = -1; // index of the first "0" among them
    int FracCount = 0;     // digit placeholders after the decimal point
    int FracRequired = 0;  // of those, up to and including the last "0"
    bool Thousands = false;
    bool Scientific = false;
    int ExpDigits = 0;

    explicit TPicture(const QString &text);
};

// First pass over a section. It must class characters the same way as RenderPicture, which relies
// on these counts to place digits. "#,##0.0#" gives IntCount 4, FirstIntZero 3, FracCount 2,
// FracRequired 1 and Thousands set.
TPicture::TPicture(const QString &text)
    : Text(text)
{
    bool inFraction = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quoted text is literal, so a "0", comma or "E" inside it must not be counted. A quote
        // left open makes the rest of the section literal.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (Scientific) {
            // After the exponent mark zeros set only the exponent's minimum width and no longer
            // count as places of the number.
            if (c == u'0')
                ++ExpDigits;
        } else if (c == u'0' || c == u'#') {
            if (inFraction) {
                ++FracCount;
                if (c == u'0')
                    FracRequired = FracCount;
            } else {
                if (c == u'0' && FirstIntZero < 0)
                    FirstIntZero = IntCount;
                ++IntCount;
            }
        } else if (c == u'.') {
            inFraction = true;
        } else if (c == u',') {
            Thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size() &&
                   (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            // Only an "E" with a sign right after it starts an exponent; any other "E" is printed
            // as it stands.
            Scientific = true;
        }
    }
}

// Cuts at each ";" outside quotes and leaves the quotes in, because the section is scanned for
// them again later. The result has at least one entry even for empty text, so sections[0] can be
// used unchecked.
QStringList SplitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Rounds the absolute value as the picture asks; for scientific pictures the digits are shifted
// so that the picture's integer places are filled, and the power of ten is returned.
TDecimalDigits RoundForPicture(double value, const TPicture &picture, int &exponent)
{
    TDecimalDigits digits = TDecimalDigits::FromDouble(std::fabs(value));
    exponent = 0;
    if (!picture.Scientific) {
        digits.RoundToDecimals(picture.FracCount);
        return digits;
    }
    // A picture such as ".00E+0" has no integer placeholder but still gets one digit before the
    // point.
    const int intPlaces = std::max(picture.IntCount, 1);
    digits.RoundToDigits(intPlaces + picture.FracCount);
    if (!digits.IsZero()) {
        // 12345 in "0.00E+00" rounds to digits 123 with Exponent 5, so the power is 4 and the text
        // 1.23E+04. Rounding has to come first because a carry moves the exponent: 9.996 becomes
        // 1.00E+01.
        exponent = digits.Exponent - intPlaces;
        digits.Exponent = intPlaces;
    }
    return digits;
}

// Second pass over the section: placeholders consume digits and other characters are copied. The
// digits must already be rounded to this picture, since fraction digits beyond its placeholders
// would be dropped. The sign goes before everything, literals included, so -5 in "'$'0" gives -$5.
QString RenderPicture(const TPicture &picture, const TDecimalDigits &digits, int exponent,
                      const QString &sign, const TFormatSettings &settings)
{
    QString intDigits = digits.IntegerPart();
    // Zeros fill the places from the first "0" down to the units: "#00" has IntCount 3 and
    // FirstIntZero 1, so 7 becomes 07. With no "0" nothing is filled, and 0.5 in "#.0" starts
    // directly with the separator.
    if (picture.FirstIntZero >= 0)
        intDigits = intDigits.rightJustified(picture.IntCount - picture.FirstIntZero, u'0');
    QString fraction = digits.FractionPart().leftJustified(picture.FracCount, u'0');
    // Trailing zeros are dropped only back to the last "0" placeholder: 1.5 in "0.0##" is padded
    // to 500 and then cut to 5.
    while (fraction.size() > picture.FracRequired && fraction.endsWith(u'0'))
        fraction.chop(1);

    const int intLength = int(intDigits.size());
    QString out = sign;
    // fromRight is 0 for the units digit. Grouping follows this position alone, so where the comma
    // stands in the picture does not matter.
    const auto emitDigit = [&](int fromRight) {
        out += intDigits[intLength - 1 - fromRight];
        if (picture.Thousands && fromRight > 0 && fromRight % 3 == 0)
            out += settings.ThousandSeparator;
    };
    const auto emitIntegerFrom = [&](int highest, int lowest) {
        for (int p = highest; p >= lowest; --p)
            emitDigit(p);
    };

    int intPos = 0;
    int fracPos = 0;
    bool inFraction = false;
    bool afterExponent = false;
    QChar quote;
    const QString &text = picture.Text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (afterExponent)
                continue;
            if (inFraction) {
                if (fracPos < fraction.size())
                    out += fraction[fracPos];
                ++fracPos;
                continue;
            }
            // The first placeholder takes every digit the picture has no place for.
            if (intPos == 0)
                emitIntegerFrom(intLength - 1, picture.IntCount);
            // The place this placeholder stands for, counted from the units. For 1234 in "0" the
            // line above emits 123 and this one the 4; for 5 in "##0" the first two placeholders
            // stay silent.
            const int fromRight = picture.IntCount - 1 - intPos;
            if (fromRight < intLength)
                emitDigit(fromRight);
            ++intPos;
        } else if (c == u'.') {
            if (inFraction || afterExponent)
                continue;
            inFraction = true;
            // With no placeholder before the point the integer digits have not been printed yet,
            // so they go out here: 12.5 in ".00" gives 12.50.
            if (picture.IntCount == 0)
                emitIntegerFrom(intLength - 1, 0);
            // No fraction left means no separator either: 3 in "0.##" is shown as 3.
            if (!fraction.isEmpty())
                out += settings.DecimalSeparator;
        } else if (c == u',') {
            continue;
        } else if (picture.Scientific && !afterExponent && (c == u'E' || c == u'e') &&
                   i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            afterExponent = true;
            // "E+" shows the exponent's sign in both directions, "E-" only when it is negative.
            // ExpDigits is a minimum, so a longer exponent is shown whole.
            const QString sign = exponent < 0          ? QStringLiteral("-")
                                 : text[i + 1] == u'+' ? QStringLiteral("+")
                                                       : QString();
            out += c + sign +
                   QString::number(std::abs(exponent)).rightJustified(picture.ExpDigits, u'0');
            // Steps over the sign in the picture, which would otherwise be copied as a literal.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Anything outside 1 to 18 becomes 15, not the nearest limit: both 0 and 25 give 15.
int ClampPrecision(int precision)
{
    return (precision <= 0 || precision > 18) ? 15 : precision;
}

TDecimalDigits RoundedToDigits(double value, int precision)
{
    TDecimalDigits digits = TDecimalDigits::FromDouble(value);
    digits.RoundToDigits(precision);
    return digits;
}

QString IntegerOrZero(const TDecimalDigits &digits)
{
    const QString intPart = digits.IntegerPart();
    return intPart.isEmpty() ? QStringLiteral("0") : intPart;
}

} // namespace

TDecimalDigits TDecimalDigits::FromDouble(double value)
{
    TDecimalDigits result;
    result.Negative = std::signbit(value);
    // Zero and non-finite values both come back without digits, so callers must sort out NaN and
    // infinity beforehand or they would print as zero.
    if (value == 0 || !std::isfinite(value))
        return result;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific);
    const std::string text(buffer, ec == std::errc() ? end : buffer);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            result.Digits += QChar(text[i]);
    }
    // The text has one digit before the point while Digits is read as 0.D1D2..., hence the added
    // one: 123.45 is written 1.2345e+02 and gives Digits 12345 with Exponent 3.
    result.Exponent = std::stoi(text.substr(e + 1)) + 1;
    while (result.Digits.endsWith(u'0'))
        result.Digits.chop(1);
    return result;
}

void TDecimalDigits::RoundToDigits(int precision)
{
    if (precision < 0 || Digits.size() <= precision)
        return;
    const bool up = Digits[precision] >= u'5';
    Digits.truncate(precision);
    if (up) {
        int i = precision - 1;
        // The carry runs left through the nines. 999.96 to four digits is cut to 9999, turns into
        // 0000 and gets a 1 in front with Exponent raised from 3 to 4, which reads as 1000 once
        // the zeros are stripped.
        while (i >= 0 && Digits[i] == u'9') {
            Digits[i] = u'0';
            --i;
        }
        if (i >= 0) {
            Digits[i] = QChar(Digits[i].unicode() + 1);
        } else {
            Digits.prepend(u'1');
            ++Exponent;
        }
    }
    while (Digits.endsWith(u'0'))
        Digits.chop(1);
    if (Digits.isEmpty())
        Exponent = 0;
}

void TDecimalDigits::RoundToDecimals(int decimals)
{
    // The number of leading digits to keep: 12.345 has Exponent 2, so two decimals keep four
    // digits and give 12.35.
    const int keep = Exponent + decimals;
    if (IsZero() || keep > 0) {
        RoundToDigits(keep);
        return;
    }
    // Every digit lies beyond the last kept place: only a first digit of 5 or more survives.
    const bool up = keep == 0 && Digits[0] >= u'5';
    // 0.005 to two decimals has Exponent -2 and keep 0; its 5 rounds up to a single 1 with
    // Exponent -1, which is 0.01. 0.004 becomes zero.
    Digits = up ? QStringLiteral("1") : QString();
    Exponent = up ? Exponent + 1 : 0;
}

QString TDecimalDigits::IntegerPart() const
{
    if (Exponent <= 0)
        return {};
    // Puts back the zeros that Digits does not store: 1200 is held as 12 with Exponent 4.
    return Digits.left(Exponent).leftJustified(Exponent, u'0');
}

QString TDecimalDigits::FractionPart() const
{
    if (Exponent >= Digits.size())
        return {};
    if (Exponent >= 0)
        return Digits.mid(Exponent);
    // Restores the zeros between the point and the first digit: 0.05 is held as 5 with Exponent -1
    // and gives "05".
    return QString(-Exponent, u'0') + Digits;
}

QString FormatFixed(double value, int decimals, bool thousands, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    TDecimalDigits digits = TDecimalDigits::FromDouble(value);
    digits.RoundToDecimals(decimals);
    QString intPart = IntegerOrZero(digits);
    if (thousands)
        intPart = GroupThousands(intPart, settings.ThousandSeparator);
    // The sign is decided after rounding, so -0.001 with two decimals shows 0.00 without a minus.
    QString result = (digits.Negative && !digits.IsZero()) ? QStringLiteral("-") : QString();
    result += intPart;
    if (decimals > 0)
        result += settings.DecimalSeparator + digits.FractionPart().leftJustified(decimals, u'0');
    return result;
}

QString FormatGeneral(double value, int precision, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    precision = ClampPrecision(precision);
    const TDecimalDigits digits = RoundedToDigits(value, precision);
    if (digits.IsZero())
        return QStringLiteral("0");
    const QString sign = digits.Negative ? QStringLiteral("-") : QString();
    // Tested on the rounded digits. With precision 15, 1e14 has Exponent 15 and stays fixed while
    // 1e15 becomes 1E15; 0.0001 has Exponent -3 and stays fixed while 0.00001 becomes 1E-5.
    if (digits.Exponent > precision || digits.Exponent < -3) {
        const int exponent = digits.Exponent - 1;
        QString mantissa = digits.Digits.left(1);
        if (digits.Digits.size() > 1)
            mantissa += settings.DecimalSeparator + digits.Digits.mid(1);
        return sign + mantissa + u'E' + QString::number(exponent);
    }
    const QString fraction = digits.FractionPart();
    return sign + IntegerOrZero(digits) +
           (fraction.isEmpty() ? QString() : settings.DecimalSeparator + fraction);
}

QString FormatScientific(double value, int precision, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    precision = ClampPrecision(precision);
    const TDecimalDigits digits = RoundedToDigits(value, precision);
    // precision counts all mantissa digits, including the one before the separator: 1234.5 with 3
    // gives 1.23E+003. Zero has no digits, so the padding supplies them all.
    const QString padded = digits.Digits.leftJustified(precision, u'0');
    const int exponent = digits.IsZero() ? 0 : digits.Exponent - 1;
    QString result = (digits.Negative && !digits.IsZero()) ? QStringLiteral("-") : QString();
    result += padded.left(1);
    if (precision > 1)
        result += settings.DecimalSeparator + padded.mid(1);
    result += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return result + QString::number(std::abs(exponent)).rightJustified(3, u'0');
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    return FormatGeneral(value, 15, settings);
}

bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &settings)
{
    const QString text = Trim(s);
    std::string ascii;
    bool digitSeen = false;
    bool exponentSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ascii += char(c.unicode());
            // Only mantissa digits count, so an exponent without a number before it is refused.
            digitSeen = digitSeen || !exponentSeen;
        } else if (c == settings.DecimalSeparator && !exponentSeen) {
            ascii += '.';
        } else if ((c == u'E' || c == u'e') && digitSeen && !exponentSeen) {
            ascii += 'e';
            exponentSeen = true;
        } else if ((c == u'+' || c == u'-') &&
                   (i == 0 || text[i - 1] == u'E' || text[i - 1] == u'e')) {
            // from_chars takes no plus sign; a minus it does.
            if (c == u'-')
                ascii += '-';
        } else {
            // Letters other than an exponent mark end here, so the words written for NaN and
            // infinity do not read back.
            return false;
        }
    }
    if (!digitSeen)
        return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // The whole text must be consumed: "1.2.3" and "1E" pass the loop, but from_chars stops early
    // on them. A number too large for a double, such as 1E400, fails too, and value keeps its old
    // content.
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return false;
    value = parsed;
    return true;
}

double StrToFloat(const QString &s, const TFormatSettings &settings)
{
    double value = 0;
    if (!TryStrToFloat(s, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return value;
}

double StrToFloatDef(const QString &s, double defaultValue, const TFormatSettings &settings)
{
    double value = 0;
    return TryStrToFloat(s, value, settings) ? value : defaultValue;
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    if (format.isEmpty())
        return FloatToStr(value, settings);
    const QStringList sections = SplitSections(format);
    // The negative section brings its own marking: -1.5 in "0.00;(0.00)" gives (1.50). When that
    // section is empty the first one serves, with a minus sign.
    const bool useNegativeSection = value < 0 && sections.size() >= 2 && !sections[1].isEmpty();
    TPicture picture(useNegativeSection ? sections[1] : sections[0]);
    int exponent = 0;
    TDecimalDigits digits = RoundForPicture(value, picture, exponent);
    if (digits.IsZero()) {
        // Zero is judged after rounding with the section chosen above, so 0.001 in "0.00;;'none'"
        // gives none. The new picture has its own places, hence the second RoundForPicture, which
        // also resets exponent.
        if (sections.size() >= 3 && !sections[2].isEmpty()) {
            picture = TPicture(sections[2]);
            digits = RoundForPicture(0, picture, exponent);
        }
        // A value that rounds to nothing shows no minus sign.
        return RenderPicture(picture, digits, exponent, QString(), settings);
    }
    const QString sign = (value < 0 && !useNegativeSection) ? QStringLiteral("-") : QString();
    return RenderPicture(picture, digits, exponent, sign, settings);
}
