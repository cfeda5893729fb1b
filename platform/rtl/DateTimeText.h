#pragma once
// Date-time values as text: formatting with the platform's format letters and parsing in the
// order of the short date format, both with the process-wide settings unless others are given.

#include "platform/rtl/FormatSettings.h"

#include <QString>

// Format letters, in any letter case: y yy yyyy, m mm mmm mmmm, d dd ddd dddd, ddddd (short
// date), dddddd (long date), h hh, n nn (m right after an hour also means minutes), s ss,
// z zzz, t (short time), tt (long time), c (short date, plus the long time unless midnight),
// am/pm, a/p, ampm, "/" and ":" for the separators, text in single or double quotes.
QString FormatDateTime(const QString &format, TDateTime value,
                       const TFormatSettings &settings = FormatSettings);
QString DateToStr(TDateTime value, const TFormatSettings &settings = FormatSettings);
QString TimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings);
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings);

// Parsing follows the order of the short date format (day, month, year here) with the date
// separator; the year may be left out (current year) or given with two digits. Times are
// h:n[:s[.z]] with an optional AM/PM. Strict forms raise EConvertError.
TDateTime StrToDate(const QString &s, const TFormatSettings &settings = FormatSettings);
TDateTime StrToTime(const QString &s, const TFormatSettings &settings = FormatSettings);
TDateTime StrToDateTime(const QString &s, const TFormatSettings &settings = FormatSettings);
bool TryStrToDate(const QString &s, TDateTime &value,
                  const TFormatSettings &settings = FormatSettings);
bool TryStrToTime(const QString &s, TDateTime &value,
                  const TFormatSettings &settings = FormatSettings);
bool TryStrToDateTime(const QString &s, TDateTime &value,
                      const TFormatSettings &settings = FormatSettings);
TDateTime StrToDateDef(const QString &s, TDateTime defaultValue,
                       const TFormatSettings &settings = FormatSettings);
TDateTime StrToDateTimeDef(const QString &s, TDateTime defaultValue,
                           const TFormatSettings &settings = FormatSettings);
