/*
 * Builds the process-wide Romanian format settings and converts between TDateTime numbers,
 * calendar parts and Qt's date and time types. Decoding, day-of-week and millisecond stepping go
 * through SplitDateTime, so they share one rounding and one reading of negative values. In the
 * other direction, whole days are counted from BaseJulianDay, and the time is added to the day
 * number, or subtracted from it when the day is negative.
 */
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

TFormatSettings TFormatSettings::Create()
{
    TFormatSettings s;
    s.ShortMonthNames = {QStringLiteral("ian"), QStringLiteral("feb"), QStringLiteral("mar"),
                         QStringLiteral("apr"), QStringLiteral("mai"), QStringLiteral("iun"),
                         QStringLiteral("iul"), QStringLiteral("aug"), QStringLiteral("sep"),
                         QStringLiteral("oct"), QStringLiteral("noi"), QStringLiteral("dec")};
    s.LongMonthNames = {
        QStringLiteral("ianuarie"),  QStringLiteral("februarie"), QStringLiteral("martie"),
        QStringLiteral("aprilie"),   QStringLiteral("mai"),       QStringLiteral("iunie"),
        QStringLiteral("iulie"),     QStringLiteral("august"),    QStringLiteral("septembrie"),
        QStringLiteral("octombrie"), QStringLiteral("noiembrie"), QStringLiteral("decembrie")};
    s.ShortDayNames = {QStringLiteral("dum"), QStringLiteral("lun"), QStringLiteral("mar"),
                       QStringLiteral("mie"), QStringLiteral("joi"), QStringLiteral("vin"),
                       QStringLiteral("sam")};
    s.LongDayNames = {QStringLiteral("duminica"), QStringLiteral("luni"), QStringLiteral("marti"),
                      QStringLiteral("miercuri"), QStringLiteral("joi"),  QStringLiteral("vineri"),
                      QStringLiteral("sambata")};
    return s;
}

TFormatSettings FormatSettings = TFormatSettings::Create();

namespace {

const int64_t MSecsPerDayInt = 86400000;

int64_t BaseJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

// Splits a date-time into whole days and milliseconds of the day. Rounding to the millisecond
// happens on the whole value first, so 23:59:59.9999 becomes the next day's midnight.
void SplitDateTime(TDateTime value, int64_t &days, int64_t &msOfDay)
{
    // llround has no defined result for NaN or infinity, so such values are read as 0, which is
    // 30.12.1899 00:00.
    if (!std::isfinite(value))
        value = 0;
    const int64_t total = std::llround(value * MSecsPerDay);
    days = total / MSecsPerDayInt;
    // Division truncates towards zero, and the remainder is taken without its sign because the
    // time counts forward from midnight. For -1.25 the total is -108000000, giving day -1 and
    // 21600000 ms, or 06:00.
    msOfDay = std::abs(total) % MSecsPerDayInt;
}

// Inverse of SplitDateTime: day -1 with 21600000 ms gives -1 - 0.25 = -1.25. Adding the time would
// give -0.75, which reads as day 0 at 18:00.
TDateTime JoinDateTime(int64_t days, int64_t msOfDay)
{
    const double time = double(msOfDay) / MSecsPerDay;
    return days >= 0 ? double(days) + time : double(days) - time;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // QDate itself accepts years outside 1 to 9999, so the range is checked separately. On false,
    // result keeps its old value; 1.1.1900 encodes as 2.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - BaseJulianDay());
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    QDate::fromJulianDay(BaseJulianDay() + days).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    // ms is below 86400000, so the hour needs no modulo: 45296789 splits into 12:34:56.789.
    msec = int(ms % 1000);
    sec = int(ms / 1000 % 60);
    min = int(ms / 60000 % 60);
    hour = int(ms / 3600000);
}

// The remainder of a negative day can be negative. Day -7 gives -1, which the added 7 turns into
// 6, hence 7 for Saturday; without it the result would be 0.
int DayOfWeek(TDateTime value)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    // 30.12.1899 was a Saturday (7).
    return int(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime Now()
{
    // A single clock reading, so date and time belong together; Date() + Time() could read the
    // clock on either side of midnight.
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return QDateToDate(QDate::currentDate());
}

TDateTime Time()
{
    return QTimeToTime(QTime::currentTime());
}

TDateTime IncDay(TDateTime value, double days)
{
    return value + days;
}

TDateTime IncMilliSecond(TDateTime value, int64_t milliseconds)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    // Step on the real time line (day start + time of day), where midnight and 30.12.1899,
    // at which the encoding changes sign, are ordinary points.
    const int64_t line = days * MSecsPerDayInt + ms + milliseconds;
    // Truncating division is corrected to rounding down, so the time of day stays between 0 and
    // 86399999. From value 0, a step of -1 ms gives newDays 0, then -1, and a time of 86399999 ms:
    // 29.12.1899 23:59:59.999.
    int64_t newDays = line / MSecsPerDayInt;
    if (line % MSecsPerDayInt < 0)
        --newDays;
    return JoinDateTime(newDays, line - newDays * MSecsPerDayInt);
}

TDateTime IncSecond(TDateTime value, int64_t seconds)
{
    return IncMilliSecond(value, seconds * 1000);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    // Both halves repeat the same rounding, so a time rounded up to midnight moves the date too.
    return QDateTime(DateToQDate(value), TimeToQTime(value));
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    const TDateTime date = QDateToDate(local.date());
    const TDateTime time = QTimeToTime(local.time());
    return date >= 0 ? date + time : date - time;
}

QDate DateToQDate(TDateTime value)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    return QDate::fromJulianDay(BaseJulianDay() + days);
}

TDateTime QDateToDate(const QDate &value)
{
    return double(value.toJulianDay() - BaseJulianDay());
}

QTime TimeToQTime(TDateTime value)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

TDateTime QTimeToTime(const QTime &value)
{
    return double(value.msecsSinceStartOfDay()) / MSecsPerDay;
}
