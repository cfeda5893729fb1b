#include "platform/db/Bcd.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxDigits = 38;

__int128 PowerOfTen(int exponent)
{
    __int128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

__int128 Magnitude(__int128 value)
{
    return value < 0 ? -value : value;
}

} // namespace

TBcd TBcd::FromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        return {};
    scale = std::clamp(scale, 0, 18);
    // Go through the shortest decimal text so that 0.1 stays 0.1, not 0.1000000000000000055.
    TBcd result;
    if (!TryParse(QString::number(value, 'g', 15), result))
        return {};
    return result.FScale > scale ? result.Rescaled(scale) : result;
}

bool TBcd::TryParse(const QString &text, TBcd &result, QChar decimalSeparator)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) {
        negative = trimmed[i] == u'-';
        ++i;
    }
    __int128 digits = 0;
    int scale = 0;
    int digitCount = 0;
    bool seenSeparator = false;
    int exponent = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (digitCount >= MaxDigits)
                return false;
            digits = digits * 10 + (c.unicode() - u'0');
            if (digits != 0)
                ++digitCount;
            if (seenSeparator)
                ++scale;
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else if ((c == u'e' || c == u'E') && i > 0) {
            bool ok = false;
            exponent = trimmed.mid(i + 1).toInt(&ok);
            if (!ok || std::abs(exponent) > MaxDigits)
                return false;
            break;
        } else {
            return false;
        }
    }
    const bool hasDigit =
        std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (!hasDigit)
        return false;
    scale -= exponent;
    if (scale < 0) {
        if (digitCount - scale > MaxDigits)
            return false;
        digits *= PowerOfTen(-scale);
        scale = 0;
    }
    if (scale > MaxDigits)
        return false;
    result = TBcd(negative ? -digits : digits, scale);
    return true;
}

QString TBcd::ToString(QChar decimalSeparator) const
{
    __int128 rest = Magnitude(FDigits);
    QString text;
    do {
        text.prepend(QChar(u'0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    if (FScale > 0) {
        while (text.size() <= FScale)
            text.prepend(u'0');
        text.insert(text.size() - FScale, decimalSeparator);
    }
    if (FDigits < 0)
        text.prepend(u'-');
    return text;
}

double TBcd::ToDouble() const
{
    return ToString().toDouble();
}

qint64 TBcd::ToInt64() const
{
    return static_cast<qint64>(FDigits / PowerOfTen(FScale));
}

int TBcd::Precision() const
{
    __int128 rest = Magnitude(FDigits);
    int count = 0;
    do {
        ++count;
        rest /= 10;
    } while (rest != 0);
    return std::max(count, FScale);
}

TBcd TBcd::Rescaled(int scale) const
{
    scale = std::clamp(scale, 0, MaxDigits);
    if (scale >= FScale)
        return TBcd(FDigits * PowerOfTen(scale - FScale), scale);
    const __int128 divisor = PowerOfTen(FScale - scale);
    __int128 quotient = FDigits / divisor;
    const __int128 remainder = Magnitude(FDigits % divisor);
    if (remainder * 2 >= divisor)
        quotient += FDigits < 0 ? -1 : 1;
    return TBcd(quotient, scale);
}

int CompareBcd(const TBcd &a, const TBcd &b)
{
    const int scale = std::max(a.FScale, b.FScale);
    const __int128 left = a.FDigits * PowerOfTen(scale - a.FScale);
    const __int128 right = b.FDigits * PowerOfTen(scale - b.FScale);
    return left < right ? -1 : (left > right ? 1 : 0);
}
