#pragma once
// TBcd: an exact decimal number (a 128-bit integer and a count of decimals), the value of
// BCD and FMTBcd fields. Money and quantities must not pass through binary floating point.

#include <QMetaType>
#include <QString>

class TBcd
{
public:
    TBcd() = default;
    static TBcd FromInt(qint64 value) { return TBcd(value, 0); }
    static TBcd FromDouble(double value, int scale = 15);
    // Parses "-123.45" with the given decimal separator; false when the text is no number.
    static bool TryParse(const QString &text, TBcd &result, QChar decimalSeparator = u'.');

    QString ToString(QChar decimalSeparator = u'.') const;
    double ToDouble() const;
    qint64 ToInt64() const; // truncates towards zero

    int Scale() const { return FScale; }
    int Precision() const; // significant digits, at least 1
    // The same value with exactly `scale` decimals (rounded half away from zero).
    TBcd Rescaled(int scale) const;

    friend int CompareBcd(const TBcd &a, const TBcd &b);
    friend bool operator==(const TBcd &a, const TBcd &b) { return CompareBcd(a, b) == 0; }

private:
    TBcd(__int128 digits, int scale)
        : FDigits(digits)
        , FScale(scale)
    {}
    __int128 FDigits = 0;
    int FScale = 0;
};

Q_DECLARE_METATYPE(TBcd)
