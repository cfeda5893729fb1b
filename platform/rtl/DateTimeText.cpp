/*
 * Turns date-time values into text and text back into values, both led by a TFormatSettings.
 * Formatting decodes the value once and walks the format letter by letter, entering the same walk
 * again where a letter stands for a settings format. Parsing moves a cursor forward through the
 * text; the date step, the time step and a final end-of-text check share it, so leftover
 * characters make the text invalid. The Try functions do that work, and the raising and default
 * forms wrap them.
 */
#include "platform/rtl/DateTimeText.h"

#include "platform/rtl/Exceptions.h"

namespace {

// Folds ASCII letters only, by their fixed distance of 32 ('a' 97 to 'A' 65), so format letters
// read the same in every locale.
QChar Upper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QString Padded(int value, int width)
{
    // Pads but never cuts: 7 at width 2 gives "07", while 123 at width 2 stays "123".
    return QString::number(value).rightJustified(width, u'0');
}

struct TDateParts
{
    // WeekDay counts from 1, as Month does, so the name tables are indexed with one less.
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0, WeekDay = 0;

    explicit TDateParts(TDateTime value)
    {
        DecodeDate(value, Year, Month, Day);
        DecodeTime(value, Hour, Min, Sec, MSec);
        WeekDay = DayOfWeek(value);
    }
};

class TDateFormatter
{
public:
    TDateFormatter(TDateTime value, const TFormatSettings &settings)
        : FParts(value)
        , FSettings(settings)
    {}

    QString Format(const QString &format, int depth = 0);

private:
    static bool StartsWithAt(const QString &format, qsizetype i, const char *word);
    static bool UsesTwelveHours(const QString &format);
    static int RunLength(const QString &format, qsizetype i);

    TDateParts FParts;
    const TFormatSettings &FSettings;
};

bool TDateFormatter::StartsWithAt(const QString &format, qsizetype i, const char *word)
{
    return QStringView(format).mid(i).startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Looks for a twelve-hour marker outside quotes before anything is written, because the hour
// usually comes first: in "h:nn am/pm" the h must already know of it.
bool TDateFormatter::UsesTwelveHours(const QString &format)
{
    // Null while outside quotes; otherwise the character that must come again to close the text,
    // so the other kind of quote can stand inside it.
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (StartsWithAt(format, i, "am/pm") || StartsWithAt(format, i, "a/p") ||
                   StartsWithAt(format, i, "ampm")) {
            return true;
        }
    }
    return false;
}

int TDateFormatter::RunLength(const QString &format, qsizetype i)
{
    const QChar letter = Upper(format[i]);
    int count = 0;
    while (i + count < format.size() && Upper(format[i + count]) == letter)
        ++count;
    return count;
}

QString TDateFormatter::Format(const QString &format, int depth)
{
    // Nested formats (c, ddddd, t) are expanded once; a settings format that names itself
    // cannot recurse for ever.
    if (depth > 2)
        return {};
    // Judged from this string alone, so a time format reached through t or c follows its own
    // marker, not one in the outer format.
    const bool twelveHours = UsesTwelveHours(format);
    QString out;
    QChar lastLetter;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        QChar token = Upper(c);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text; end + 1 then lies
            // past the size and ends the loop.
            const qsizetype end = close < 0 ? format.size() : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (token >= u'A' && token <= u'Z') {
            // Separators and quoted text leave lastLetter alone, so in "hh:mm:ss" the m still
            // follows H and becomes minutes. It is then remembered as N, and a later m means the
            // month again.
            if (token == u'M' && lastLetter == u'H')
                token = u'N';
            lastLetter = token;
        }
        const int run = RunLength(format, i);
        switch (token.unicode()) {
        case 'C':
            out += Format(FSettings.ShortDateFormat, depth + 1);
            if (FParts.Hour || FParts.Min || FParts.Sec || FParts.MSec)
                out += u' ' + Format(FSettings.LongTimeFormat, depth + 1);
            i += 1;
            continue;
        case 'Y':
            // The year 2005 gives "05" for y or yy and "2005" for longer runs. The break leads to
            // the step over the whole run, however long, where other letters take at most their
            // longest form.
            out += run <= 2 ? Padded(FParts.Year % 100, 2) : Padded(FParts.Year, 4);
            break;
        case 'M':
            out += run == 1   ? QString::number(FParts.Month)
                   : run == 2 ? Padded(FParts.Month, 2)
                   : run == 3 ? FSettings.ShortMonthNames[FParts.Month - 1]
                              : FSettings.LongMonthNames[FParts.Month - 1];
            // Takes at most four letters; what remains of a longer run is read as a new token, so
            // "mmmmm" gives the month's name and then its number.
            i += std::min(run, 4);
            continue;
        case 'D':
            out += run == 1   ? QString::number(FParts.Day)
                   : run == 2 ? Padded(FParts.Day, 2)
                   : run == 3 ? FSettings.ShortDayNames[FParts.WeekDay - 1]
                   : run == 4 ? FSettings.LongDayNames[FParts.WeekDay - 1]
                   : run == 5 ? Format(FSettings.ShortDateFormat, depth + 1)
                              : Format(FSettings.LongDateFormat, depth + 1);
            i += std::min(run, 6);
            continue;
        case 'H': {
            int hour = FParts.Hour;
            if (twelveHours) {
                // 13 becomes 1, while 0 and 12 both leave 0 and are shown as 12.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += run == 1 ? QString::number(hour) : Padded(hour, 2);
            i += std::min(run, 2);
            continue;
        }
        case 'N':
            out += run == 1 ? QString::number(FParts.Min) : Padded(FParts.Min, 2);
            i += std::min(run, 2);
            continue;
        case 'S':
            out += run == 1 ? QString::number(FParts.Sec) : Padded(FParts.Sec, 2);
            i += std::min(run, 2);
            continue;
        case 'Z':
            out += run < 3 ? QString::number(FParts.MSec) : Padded(FParts.MSec, 3);
            i += std::min(run, 3);
            continue;
        case 'T':
            out +=
                Format(run == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
            i += std::min(run, 2);
            continue;
        case 'A': {
            const bool pm = FParts.Hour >= 12;
            if (StartsWithAt(format, i, "am/pm")) {
                // The letters are copied from the format itself, which keeps their case: in
                // "AM/PM" offset 0 gives "AM" and offset 3 gives "PM".
                out += QStringView(format).mid(i + (pm ? 3 : 0), 2);
                i += 5;
            } else if (StartsWithAt(format, i, "a/p")) {
                out += format[i + (pm ? 2 : 0)];
                i += 3;
            } else if (StartsWithAt(format, i, "ampm")) {
                out += pm ? FSettings.TimePMString : FSettings.TimeAMString;
                i += 4;
            } else {
                out += c;
                i += 1;
            }
            continue;
        }
        case '/':
            out += FSettings.DateSeparator;
            i += 1;
            continue;
        case ':':
            out += FSettings.TimeSeparator;
            i += 1;
            continue;
        default:
            out += c;
            i += 1;
            continue;
        }
        i += run;
    }
    return out;
}

// A left-to-right reader of date and time texts.
class TScanner
{
public:
    TScanner(const QString &text, const TFormatSettings &settings)
        : FText(text)
        , FSettings(settings)
    {}

    bool AtEnd()
    {
        SkipBlanks();
        return FPos >= FText.size();
    }
    bool ScanDate(TDateTime &value);
    bool ScanTime(TDateTime &value);

private:
    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }
    bool ScanChar(QChar c)
    {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool ScanNumber(int &value, int &digits);
    bool ScanWord(const QString &word)
    {
        SkipBlanks();
        // An empty word would match everywhere and, as the AM text, turn each time into a morning
        // one.
        if (word.isEmpty() || !QStringView(FText).mid(FPos).startsWith(word, Qt::CaseInsensitive))
            return false;
        FPos += word.size();
        return true;
    }

    const QString &FText;
    const TFormatSettings &FSettings;
    // The next unread character. A failed scan does not put it back, so a second attempt at the
    // same text needs a new scanner.
    qsizetype FPos = 0;
};

bool TScanner::ScanNumber(int &value, int &digits)
{
    SkipBlanks();
    value = 0;
    digits = 0;
    // Nine digits at most, since 999999999 still fits an int; a tenth digit stays unread for the
    // next step.
    while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && digits < 9) {
        value = value * 10 + (FText[FPos].unicode() - '0');
        ++digits;
        ++FPos;
    }
    return digits > 0;
}

bool TScanner::ScanDate(TDateTime &value)
{
    // The order of day, month and year follows the first of them in the short date format.
    const QString order = [this] {
        for (const QChar c : FSettings.ShortDateFormat) {
            const QChar u = Upper(c);
            if (u == u'Y')
                return QStringLiteral("YMD");
            if (u == u'M')
                return QStringLiteral("MDY");
            if (u == u'D')
                return QStringLiteral("DMY");
        }
        return QStringLiteral("DMY");
    }();
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    if (!ScanNumber(n[0], digits[0]) || !ScanChar(FSettings.DateSeparator) ||
        !ScanNumber(n[1], digits[1]))
        return false;
    // A second separator commits the text to a third number: with "." as separator, "1.2." is
    // refused while "1.2" takes the current year.
    const bool full = ScanChar(FSettings.DateSeparator);
    if (full && !ScanNumber(n[2], digits[2]))
        return false;

    int year = QDate::currentDate().year();
    int month = 0;
    int day = 0;
    int yearDigits = 4;
    if (!full) {
        // With the year gone, YMD and MDY both become MD: "3/4" is 4 March there and 3 April under
        // DMY.
        const QString shortOrder = QString(order).remove(u'Y');
        month = shortOrder[0] == u'M' ? n[0] : n[1];
        day = shortOrder[0] == u'M' ? n[1] : n[0];
    } else {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == u'Y') {
                year = n[k];
                yearDigits = digits[k];
            } else if (order[k] == u'M') {
                month = n[k];
            } else {
                day = n[k];
            }
        }
    }
    // The digits typed decide, not the value alone: "24" is widened, "0024" stays the year 24.
    if (yearDigits <= 2 && year <= 99) {
        // Two-digit years land in the hundred years that end the window's years from now.
        const int windowStart = QDate::currentDate().year() - FSettings.TwoDigitYearCenturyWindow;
        // With a window of 50 in the year 2030 the start is 1980: 75 becomes 1975, lies before the
        // start and moves to 2075, while 85 stays 1985. A window of 0 keeps the current century.
        year += windowStart / 100 * 100;
        if (FSettings.TwoDigitYearCenturyWindow > 0 && year < windowStart)
            year += 100;
    }
    return TryEncodeDate(year, month, day, value);
}

bool TScanner::ScanTime(TDateTime &value)
{
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    if (!ScanNumber(hour, digits))
        return false;
    // Minutes, seconds and fraction are optional, but come in that order, and a separator must be
    // followed by a number: "8" is 08:00 and "8:" is refused.
    if (ScanChar(FSettings.TimeSeparator)) {
        if (!ScanNumber(min, digits))
            return false;
        if (ScanChar(FSettings.TimeSeparator)) {
            if (!ScanNumber(sec, digits))
                return false;
            if (ScanChar(u'.') || ScanChar(FSettings.DecimalSeparator)) {
                if (!ScanNumber(msec, digits))
                    return false;
            }
        }
    }
    const bool am = ScanWord(FSettings.TimeAMString) || ScanWord(QStringLiteral("AM"));
    const bool pm = !am && (ScanWord(FSettings.TimePMString) || ScanWord(QStringLiteral("PM")));
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; the check above refuses 0 and 13
        // beside a marker.
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, min, sec, msec, value);
}

[[noreturn]] void RaiseConvert(const char *what, const QString &s)
{
    // Both arguments go in at once, so a "%2" inside the user's text is not taken for a
    // placeholder.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(s, QLatin1String(what)));
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings)
{
    return TDateFormatter(value, settings).Format(format.isEmpty() ? QStringLiteral("c") : format);
}

QString DateToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &settings)
{
    TScanner scanner(s, settings);
    // Scanned into a local, so the caller's value stays unchanged when the text is refused.
    TDateTime date = 0;
    if (!scanner.ScanDate(date) || !scanner.AtEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToTime(const QString &s, TDateTime &value, const TFormatSettings &settings)
{
    TScanner scanner(s, settings);
    TDateTime time = 0;
    if (!scanner.ScanTime(time) || !scanner.AtEnd())
        return false;
    value = time;
    return true;
}

bool TryStrToDateTime(const QString &s, TDateTime &value, const TFormatSettings &settings)
{
    TScanner scanner(s, settings);
    TDateTime date = 0;
    TDateTime time = 0;
    // No date at the start: the whole text is tried as a time by a fresh scanner, since this one
    // may already have moved.
    if (!scanner.ScanDate(date))
        return TryStrToTime(s, value, settings);
    if (!scanner.AtEnd() && (!scanner.ScanTime(time) || !scanner.AtEnd()))
        return false;
    // The fraction counts forward within the day even for negative dates: day -2 at 06:00 is
    // -2.25, so the time is subtracted.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const QString &s, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDate(s, value, settings))
        RaiseConvert("date", s);
    return value;
}

TDateTime StrToTime(const QString &s, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToTime(s, value, settings))
        RaiseConvert("time", s);
    return value;
}

TDateTime StrToDateTime(const QString &s, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(s, value, settings))
        RaiseConvert("date and time", s);
    return value;
}

TDateTime StrToDateDef(const QString &s, TDateTime defaultValue, const TFormatSettings &settings)
{
    TDateTime value = 0;
    // The default covers every refused text, an empty one included.
    return TryStrToDate(s, value, settings) ? value : defaultValue;
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime defaultValue,
                           const TFormatSettings &settings)
{
    TDateTime value = 0;
    return TryStrToDateTime(s, value, settings) ? value : defaultValue;
}
