#pragma once
// Process-wide format settings and date-time routines. The settings are fixed to the Romanian
// defaults the framework assumes and are never read from the Linux locale, so that texts and
// files come out the same on every machine.
//
// TDateTime is a day count from 30.12.1899 00:00; the fraction is the time of day. For a
// negative value the fraction still counts forward from midnight (-1.25 is 29.12.1899 06:00).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>

struct TFormatSettings
{
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    // Two-digit years fall into the hundred years ending this many years from now.
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    // Sunday first, as the day-of-week numbers count.
    std::array<QString, 7> ShortDayNames;
    std::array<QString, 7> LongDayNames;
    QStringList TrueBoolStrs = {QStringLiteral("True")};
    QStringList FalseBoolStrs = {QStringLiteral("False")};

    // The fixed defaults described above.
    static TFormatSettings Create();
};

// The one process-wide instance, initialised with TFormatSettings::Create().
extern TFormatSettings FormatSettings;

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;

// Encoding raises EConvertError on an invalid date or time; the Try forms answer false.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
// 1 for Sunday .. 7 for Saturday.
int DayOfWeek(TDateTime value);

TDateTime Now();
TDateTime Date();
TDateTime Time();

TDateTime IncDay(TDateTime value, double days = 1);
TDateTime IncSecond(TDateTime value, int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime value, int64_t milliseconds = 1);

// Conversions to and from Qt's types; local time, millisecond resolution.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime &value);
QDate DateToQDate(TDateTime value);
TDateTime QDateToDate(const QDate &value);
QTime TimeToQTime(TDateTime value);
TDateTime QTimeToTime(const QTime &value);
