/*
 * Checks the date and time values, which are doubles counting days from 30.12.1899 with the time
 * of day as the fraction. The tests go from building and splitting such values, through conversion
 * to and from the Qt types, to formatting and parsing text. The text tests rely on the Romanian
 * defaults in the global FormatSettings, which the first test pins down.
 */
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSettings, RomanianDefaultsNotTheLocale)
{
    EXPECT_EQ(FormatSettings.DateSeparator, u'.');
    EXPECT_EQ(FormatSettings.TimeSeparator, u':');
    EXPECT_EQ(FormatSettings.ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(FormatSettings.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    EXPECT_EQ(FormatSettings.ThousandSeparator, u'.');
}

TEST(FormatSettings, DayCountFrom30December1899)
{
    struct Case
    {
        int y, m, d;
        double days;
    };
    // 30.12.1899 is day 0, so 1.1.1900 is day 2 and the day before the base is -1. Each case is
    // checked in both directions.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},    {1899, 12, 29, -1},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.days, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d));
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // Days of the week are counted from Sunday as 1, which makes a Tuesday 3.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // a Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
}

TEST(FormatSettings, FractionIsTheTimeOfDayAlsoBeforeTheBaseDate)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(EncodeTime(18, 30, 15, 250), h, n, s, ms);
    EXPECT_EQ(QTime(h, n, s, ms), QTime(18, 30, 15, 250));
    // -1.25 is 29.12.1899 at 06:00, not 18:00.
    EXPECT_EQ(DateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Before the base date the fraction still counts forward from midnight: the whole part -1 is
    // the day, and .25 is 06:00 on it.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // Just below midnight rounds to the next day, never to 24:00.
    const TDateTime nearMidnight = EncodeDate(2024, 1, 1) + 0.99999999999;
    // The value lies about a microsecond before midnight, far less than half a millisecond, so
    // rounding carries into the date as well.
    EXPECT_EQ(DateTimeToQDateTime(nearMidnight), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), nearMidnight),
              QStringLiteral("02.01.2024 00:00:00.000"));
}

TEST(FormatSettings, QtConversionsRoundTrip)
{
    const QDateTime stamp(QDate(2024, 3, 5), QTime(7, 8, 9, 10));
    EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(stamp)), stamp);
    EXPECT_EQ(DateToQDate(QDateToDate(QDate(1950, 6, 1))), QDate(1950, 6, 1));
    EXPECT_EQ(TimeToQTime(QTimeToTime(QTime(23, 59, 59, 999))), QTime(23, 59, 59, 999));
    EXPECT_EQ(Date(), QDateToDate(QDate::currentDate()));
    EXPECT_GE(Now(), Date());
    EXPECT_LT(Time(), 1.0);
    EXPECT_EQ(DateTimeToQDateTime(IncSecond(EncodeDate(2024, 1, 1), -1)),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    // The result crosses day 0. Simply subtracting two seconds would give about -0.0000116, which
    // reads as 00:00:01 on 30.12.1899; the right value is about -1.99999.
    EXPECT_EQ(DateTimeToQDateTime(IncSecond(EncodeDate(1899, 12, 30) + EncodeTime(0, 0, 1, 0), -2)),
              QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59)));
    EXPECT_EQ(IncDay(10, 2), 12);
}

TEST(FormatSettings, FormatDateTimeLetters)
{
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    const TDateTime morning = EncodeDate(2024, 3, 5) + EncodeTime(0, 5, 0, 0);
    struct Case
    {
        const char *format;
        TDateTime value;
        const char *expected;
    };
    // The meaning of a letter can depend on its surroundings: "mm" is the month, but right after
    // hours it is minutes, so "hh:mm" gives 14:07. An am/pm mark changes the hours before it to
    // the 12-hour clock, where 00:05 becomes 12:05 AM. "/" prints the date separator, here a dot,
    // and "c" leaves the time out when it is midnight.
    const Case cases[] = {
        {"dd.mm.yyyy", t, "05.03.2024"},
        {"d.m.yy", t, "5.3.24"},
        {"DD.MM.YYYY", t, "05.03.2024"},
        {"hh:nn:ss", t, "14:07:09"},
        {"h:n:s", t, "14:7:9"},
        {"hh:mm", t, "14:07"},
        {"zzz", t, "045"},
        {"z", t, "45"},
        {"yyyy-mm-dd hh:nn:ss.zzz", t, "2024-03-05 14:07:09.045"},
        {"dd/mm/yyyy hh:nn", t, "05.03.2024 14:07"},
        {"h:nn am/pm", t, "2:07 pm"},
        {"hh:nn AM/PM", morning, "12:05 AM"},
        {"h a/p", t, "2 p"},
        {"hh ampm", t, "02 PM"},
        {"'hh' \"dd\" hh", t, "hh dd 14"},
        {"c", t, "05.03.2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05.03.2024"},
        {"ddddd t", t, "05.03.2024 14:07"},
        {"dddd, d mmmm", t, "marti, 5 martie"},
        {"ddd mmm", t, "mar mar"},
        {"yyyymmdd_hhnnss", t, "20240305_140709"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), c.value),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(DateToStr(t), QStringLiteral("05.03.2024"));
    EXPECT_EQ(TimeToStr(t), QStringLiteral("14:07:09"));
    EXPECT_EQ(DateTimeToStr(t), QStringLiteral("05.03.2024 14:07:09"));
}

TEST(FormatSettings, ParsingDatesAndTimes)
{
    const int thisYear = QDate::currentDate().year();
    struct Case
    {
        const char *text;
        bool ok;
        QDateTime expected;
    };
    // Blanks around the parts are accepted and a missing year means the current one. Another
    // separator, a trailing letter, an impossible day or an hour of 25 makes the whole text fail.
    const Case cases[] = {
        {"05.03.2024", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5.3.2024", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {" 5 . 3 . 2024 ", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5.3", true, QDateTime(QDate(thisYear, 3, 5), QTime(0, 0))},
        {"05.03.2024 14:07:09", true, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {"05.03.2024 14:07", true, QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"05.03.2024 2:07 PM", true, QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"05.03.2024 14:07:09.250", true, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250))},
        {"31.02.2024", false, {}},
        {"2024-03-05", false, {}},
        {"05/03/2024", false, {}},
        {"05.03.2024x", false, {}},
        {"05.03.2024 25:00", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime value = -7;
        EXPECT_EQ(TryStrToDateTime(QString::fromLatin1(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(DateTimeToQDateTime(value), c.expected);
        }
    }
    // Two-digit years fall within fifty years of today.
    TDateTime twoDigit = 0;
    // The year is padded to two digits, so a year such as 2005 is written "05" and not "5".
    ASSERT_TRUE(
        TryStrToDate(QStringLiteral("01.01.%1").arg(thisYear % 100, 2, 10, QChar(u'0')), twoDigit));
    EXPECT_EQ(DateToQDate(twoDigit).year(), thisYear);
    // StrToDate takes a date alone; a time after it is an error, although TryStrToDateTime accepts
    // such text.
    EXPECT_THROW(StrToDate(QStringLiteral("05.03.2024 10:00")), EConvertError);
    EXPECT_EQ(TimeToQTime(StrToTime(QStringLiteral("10:00"))), QTime(10, 0));
    EXPECT_EQ(StrToDateDef(QStringLiteral("nu"), 42), 42);
    try {
        StrToDate(QStringLiteral("x"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid date"));
    }
}

TEST(FormatSettings, FormattedTextReadsBack)
{
    // The values have no milliseconds, because the text shows only whole seconds and would lose
    // them. The second has no time at all and so is written as a date alone.
    const TDateTime values[] = {EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0),
                                EncodeDate(2024, 2, 29), EncodeDate(1900, 1, 1) + 0.5};
    for (const TDateTime value : values) {
        // The doubles are compared exactly, so parsing must arrive at the very same value that
        // encoding gave.
        EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
    }
}

} // namespace
