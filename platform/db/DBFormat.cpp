#include "platform/db/DBFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace DBFormat {

namespace {

const QDateTime &DayZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return zero;
}

constexpr double MillisecondsPerDay = 86400000.0;

// Turns the platform's mask letters into Qt's: "nn" (minutes) becomes "mm", and "mm" after
// an hour means minutes as well.
QString QtFormatOf(const QString &mask)
{
    QString result;
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i].toLower();
        if (c == u'h') {
            afterHour = true;
            result += u'h';
        } else if (c == u'n') {
            result += u'm';
        } else if (c == u'm') {
            result += afterHour ? u'm' : u'M';
        } else if (c == u'd' || c == u'y' || c == u's') {
            afterHour = afterHour && c == u's';
            result += c;
        } else if (c == u'z') {
            result += u'z';
        } else {
            result += u'\'' + QString(mask[i]) + u'\'';
        }
    }
    return result;
}

QString DefaultMask(TFieldType type, double value)
{
    switch (type) {
    case ftDate:
        return QStringLiteral("dd.mm.yyyy");
    case ftTime:
        return QStringLiteral("hh:nn:ss");
    default:
        // A date-time without a time of day is shown as a date alone.
        return value == std::floor(value) ? QStringLiteral("dd.mm.yyyy")
                                          : QStringLiteral("dd.mm.yyyy hh:nn:ss");
    }
}

} // namespace

QChar DecimalSeparator()
{
    return u',';
}

QChar ThousandSeparator()
{
    return u'.';
}

QString FloatToText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e'))
        text = text.toUpper();
    return text.replace(u'.', DecimalSeparator());
}

bool TextToFloat(const QString &text, double &value)
{
    QString normal = text.trimmed();
    if (normal.contains(u'.') && DecimalSeparator() != u'.')
        return false;
    normal.replace(DecimalSeparator(), u'.');
    bool ok = false;
    const double parsed = normal.toDouble(&ok);
    if (ok)
        value = parsed;
    return ok;
}

QString FormatNumber(const QString &mask, double value)
{
    const qsizetype point = mask.indexOf(u'.');
    const QString decimalsPart = point < 0 ? QString() : mask.mid(point + 1);
    const int decimals = static_cast<int>(decimalsPart.count(u'0') + decimalsPart.count(u'#'));
    const int minimumDecimals = static_cast<int>(decimalsPart.count(u'0'));
    const bool thousands = mask.left(point < 0 ? mask.size() : point).contains(u',');
    QString text = QString::number(std::fabs(value), 'f', decimals);
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1);
    while (fraction.size() > minimumDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (thousands) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ThousandSeparator());
    }
    const bool negative =
        value < 0 && (whole.contains(QRegularExpression(QStringLiteral("[1-9]"))) ||
                      fraction.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    return (negative ? QStringLiteral("-") : QString()) + whole +
           (fraction.isEmpty() ? QString() : DecimalSeparator() + fraction);
}

double ToDateTime(const QDateTime &value)
{
    const QDateTime utc(value.date(), value.time(), Qt::UTC);
    return static_cast<double>(DayZero().msecsTo(utc)) / MillisecondsPerDay;
}

QDateTime FromDateTime(double value)
{
    const qint64 milliseconds = std::llround(value * MillisecondsPerDay);
    const QDateTime utc = DayZero().addMSecs(milliseconds);
    return QDateTime(utc.date(), utc.time());
}

QString DateTimeToText(double value, TFieldType type, const QString &format)
{
    const QString mask = format.isEmpty() ? DefaultMask(type, value) : format;
    return FromDateTime(value).toString(QtFormatOf(mask));
}

bool TextToDateTime(const QString &text, TFieldType type, double &value)
{
    const QString trimmed = text.trimmed();
    const QStringList masks =
        type == ftTime
            ? QStringList{QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn")}
            : QStringList{QStringLiteral("dd.mm.yyyy hh:nn:ss"), QStringLiteral("dd.mm.yyyy hh:nn"),
                          QStringLiteral("dd.mm.yyyy")};
    for (const QString &mask : masks) {
        const QString qtFormat = QtFormatOf(mask);
        if (type == ftTime) {
            const QTime time = QTime::fromString(trimmed, qtFormat);
            if (time.isValid()) {
                value = time.msecsSinceStartOfDay() / MillisecondsPerDay;
                return true;
            }
            continue;
        }
        const QDateTime parsed = QDateTime::fromString(trimmed, qtFormat);
        if (parsed.isValid()) {
            value = ToDateTime(parsed);
            if (type == ftDate)
                value = std::floor(value);
            return true;
        }
    }
    return false;
}

} // namespace DBFormat
