/*
 * Converts text to numbers and Booleans and back, and trims, compares, searches, quotes and splits
 * strings. Integer reading goes through ParseInteger: the Try functions call it with 32 or 64
 * bits, the strict ones turn a false result into EConvertError, and the Def ones into the caller's
 * default. Boolean reading has the same layers over TryStrToBool. Pos and Copy work with 1-based
 * positions and shift them to Qt's 0-based ones at the call. Nothing is kept between calls.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"

#include <limits>

namespace {

bool IsTrimmed(QChar c)
{
    return c.unicode() < 33;
}

QChar AsciiUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QChar AsciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// The integer grammar of the platform: blanks, sign, then decimal digits or "$"/"0x"/"x" and
// hexadecimal digits, nothing after. Decimal values must fit the signed range of `bits`;
// hexadecimal ones may use the full unsigned range and wrap, as the platform's do.
bool ParseInteger(const QString &s, int bits, int64_t &value)
{
    int i = 0;
    const int n = s.size();
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Refuses an empty text, a lone sign and a bare prefix such as "$" or "0x": at least one digit
    // must follow.
    if (i >= n)
        return false;
    // Shifting a 64-bit value by 64 is undefined in C++, so the full width takes its maximum from
    // numeric_limits.
    const uint64_t unsignedMax =
        bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1;
    // A negative decimal may be one larger in magnitude: with 32 bits "-2147483648" passes and
    // "2147483648" fails.
    const uint64_t limit =
        base == 16 ? unsignedMax : (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const QChar c = AsciiUpper(s[i]);
        const int digit = (c >= u'0' && c <= u'9')                 ? c.unicode() - '0'
                          : (base == 16 && c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                                                                   : -1;
        if (digit < 0)
            return false;
        // Tested before multiplying, so magnitude cannot overflow. For "2147483648" in 32 bits the
        // last digit gives (2147483647 - 8) / 10 = 214748363, less than the 214748364 read so far,
        // and the text is refused.
        if (magnitude > (limit - uint64_t(digit)) / uint64_t(base))
            return false;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
    }
    // Hexadecimal wraps into the signed range of `bits`; decimal was range-checked above.
    if (base == 16 && bits < 64 && (magnitude >> (bits - 1)) != 0)
        magnitude |= ~unsignedMax;
    const int64_t signedValue = static_cast<int64_t>(magnitude);
    // Negation is done unsigned because negating the lowest int64_t would overflow. "$FFFFFFFF"
    // read with 32 bits arrives here already widened to -1.
    value = negative ? static_cast<int64_t>(0 - magnitude) : signedValue;
    return true;
}

[[noreturn]] void RaiseInvalidInteger(const QString &s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

} // namespace

QString Trim(const QString &s)
{
    return TrimRight(TrimLeft(s));
}

QString TrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && IsTrimmed(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsTrimmed(s[n - 1]))
        --n;
    return s.left(n);
}

QString UpperCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = AsciiUpper(c);
    return result;
}

QString LowerCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = AsciiLower(c);
    return result;
}

// The full Unicode mapping can change the length: "ß" becomes "SS", so positions in s need not fit
// the result.
QString AnsiUpperCase(const QString &s)
{
    return s.toUpper();
}

QString AnsiLowerCase(const QString &s)
{
    return s.toLower();
}

int CompareStr(const QString &s1, const QString &s2)
{
    return s1.compare(s2, Qt::CaseSensitive);
}

// Compares UTF-16 codes after folding to upper case, so "_" (95) sorts after the letters A to Z.
// When one text is the start of the other, the length decides: "ab" against "ABC" gives 2 - 3 =
// -1.
int CompareText(const QString &s1, const QString &s2)
{
    const qsizetype n = std::min(s1.size(), s2.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int diff = AsciiUpper(s1[i]).unicode() - AsciiUpper(s2[i]).unicode();
        if (diff != 0)
            return diff;
    }
    return int(s1.size() - s2.size());
}

bool SameText(const QString &s1, const QString &s2)
{
    return s1.size() == s2.size() && CompareText(s1, s2) == 0;
}

int AnsiCompareText(const QString &s1, const QString &s2)
{
    return s1.compare(s2, Qt::CaseInsensitive);
}

bool AnsiSameText(const QString &s1, const QString &s2)
{
    return AnsiCompareText(s1, s2) == 0;
}

// The + 1 that makes hits 1-based also turns indexOf's -1 into 0. The position counts from the
// start of s, not from offset: "b" in "abcb" from offset 3 gives 4.
int Pos(const QString &subStr, const QString &s, int offset)
{
    if (subStr.isEmpty() || offset < 1)
        return 0;
    return int(s.indexOf(subStr, offset - 1, Qt::CaseSensitive)) + 1;
}

bool ContainsText(const QString &text, const QString &subText)
{
    return text.contains(subText, Qt::CaseInsensitive);
}

bool StartsText(const QString &subText, const QString &text)
{
    return text.startsWith(subText, Qt::CaseInsensitive);
}

bool EndsText(const QString &subText, const QString &text)
{
    return text.endsWith(subText, Qt::CaseInsensitive);
}

QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags)
{
    // With rfReplaceAll an empty pattern would match without moving from forward, and the loop
    // would not end.
    if (oldPattern.isEmpty())
        return s;
    const Qt::CaseSensitivity cs =
        flags.testFlag(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    while (from <= s.size()) {
        const qsizetype at = s.indexOf(oldPattern, from, cs);
        if (at < 0)
            break;
        result += QStringView(s).mid(from, at - from);
        result += newPattern;
        // The search resumes behind the match in s, so inserted text is not searched again and
        // matches do not overlap: "aa" to "b" turns "aaa" into "ba".
        from = at + oldPattern.size();
        if (!flags.testFlag(rfReplaceAll))
            break;
    }
    result += QStringView(s).mid(from);
    return result;
}

// Raising a low index to 1 does not shorten count: Copy("abc", -1, 2) gives "ab".
QString Copy(const QString &s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return {};
    return s.mid(index - 1, count);
}

QString QuotedStr(const QString &s)
{
    return AnsiQuotedStr(s, u'\'');
}

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString doubled = s;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.isEmpty() || s[0] != quote)
        return s;
    QString result;
    qsizetype i = 1;
    while (i < s.size()) {
        // Two quotes in a row stand for one; a single one ends the text and whatever follows is
        // dropped, so 'ab'cd gives ab.
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                result += quote;
                i += 2;
                continue;
            }
            return result;
        }
        result += s[i++];
    }
    // No closing quote: the platform hands such a text back as it came.
    return s;
}

QStringList SplitString(const QString &s, const QString &delimiters)
{
    QStringList parts;
    QString current;
    for (const QChar c : s) {
        if (delimiters.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no delimiter behind it and is added here, so an empty s gives one empty
    // part and "a;" gives "a" and "".
    parts << current;
    return parts;
}

QString JoinStrings(const QStringList &parts, const QString &delimiter)
{
    return parts.join(delimiter);
}

QString IntToStr(int value)
{
    return QString::number(value);
}

QString IntToStr(int64_t value)
{
    return QString::number(value);
}

// Negative values print as 64-bit two's complement, so -1 gives sixteen F even with digits 8.
// digits is a minimum: 255 gives "00FF" with 4 and "FF" with 1.
QString IntToHex(int64_t value, int digits)
{
    return QString::number(static_cast<uint64_t>(value), 16)
        .toUpper()
        .rightJustified(std::max(digits, 0), u'0');
}

int StrToInt(const QString &s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        RaiseInvalidInteger(s);
    return value;
}

int StrToIntDef(const QString &s, int defaultValue)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : defaultValue;
}

// value is written on success alone; a failed call leaves the caller's variable as it was.
bool TryStrToInt(const QString &s, int &value)
{
    int64_t wide = 0;
    if (!ParseInteger(s, 32, wide))
        return false;
    value = static_cast<int>(wide);
    return true;
}

int64_t StrToInt64(const QString &s)
{
    int64_t value = 0;
    if (!TryStrToInt64(s, value))
        RaiseInvalidInteger(s);
    return value;
}

int64_t StrToInt64Def(const QString &s, int64_t defaultValue)
{
    int64_t value = 0;
    return TryStrToInt64(s, value) ? value : defaultValue;
}

bool TryStrToInt64(const QString &s, int64_t &value)
{
    return ParseInteger(s, 64, value);
}

QString BoolToStr(bool value, bool useBoolStrs)
{
    if (!useBoolStrs)
        return value ? QStringLiteral("-1") : QStringLiteral("0");
    const QStringList &words = value ? FormatSettings.TrueBoolStrs : FormatSettings.FalseBoolStrs;
    return words.isEmpty() ? (value ? QStringLiteral("True") : QStringLiteral("False"))
                           : words.first();
}

bool StrToBool(const QString &s)
{
    bool value = false;
    if (!TryStrToBool(s, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return value;
}

bool StrToBoolDef(const QString &s, bool defaultValue)
{
    bool value = false;
    return TryStrToBool(s, value) ? value : defaultValue;
}

// Numbers are tried first, so a word that also reads as a number is judged by its value. A word in
// both lists counts as true. On failure value is left alone.
bool TryStrToBool(const QString &s, bool &value)
{
    double number = 0;
    if (TryStrToFloat(s, number)) {
        value = number != 0;
        return true;
    }
    const auto matches = [&s](const QStringList &words) {
        for (const QString &word : words) {
            if (AnsiSameText(s, word))
                return true;
        }
        return false;
    };
    if (matches(FormatSettings.TrueBoolStrs)) {
        value = true;
        return true;
    }
    if (matches(FormatSettings.FalseBoolStrs)) {
        value = false;
        return true;
    }
    return false;
}
