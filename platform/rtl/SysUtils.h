#pragma once
// Text and conversion routines of the run-time library, named and behaving as the framework's
// code expects them: trimming of characters below 33, ASCII and full case rules, strict
// conversions that raise EConvertError and lenient ones that take a default, Format with the
// platform's conversion letters, and Boolean texts. Numbers use the process-wide
// FormatSettings (decimal separator ","), never the Linux locale.

#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <cstdint>

// Trimming: characters with codes below 33 (blanks and control characters).
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

// Case: the plain forms change only the letters a..z / A..Z; the Ansi forms follow Unicode.
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);

// Comparison: negative, zero or positive as s1 sorts before, equal to or after s2.
int CompareStr(const QString &s1, const QString &s2);
int CompareText(const QString &s1, const QString &s2);
bool SameText(const QString &s1, const QString &s2);
int AnsiCompareText(const QString &s1, const QString &s2);
bool AnsiSameText(const QString &s1, const QString &s2);

// Search: positions are 1-based, 0 when not found.
int Pos(const QString &subStr, const QString &s, int offset = 1);
bool ContainsText(const QString &text, const QString &subText);
bool StartsText(const QString &subText, const QString &text);
bool EndsText(const QString &subText, const QString &text);

enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags = {});

// Copy of count characters from the 1-based index; out-of-range parts are cut, never raise.
QString Copy(const QString &s, int index, int count);

// Quoting: QuotedStr doubles the single quotes inside; AnsiQuotedStr does so for any quote.
QString QuotedStr(const QString &s);
QString AnsiQuotedStr(const QString &s, QChar quote);
// Removes the quotes and undoubles the inner ones; a text not starting with the quote is
// returned unchanged.
QString AnsiDequotedStr(const QString &s, QChar quote);

// Splitting at any of the delimiter characters, and joining; empty parts are kept.
QStringList SplitString(const QString &s, const QString &delimiters);
QString JoinStrings(const QStringList &parts, const QString &delimiter);

// Integers. Strict conversions accept blanks before the number, a sign, and "$" or "0x" for
// hexadecimal; anything else raises EConvertError.
QString IntToStr(int value);
QString IntToStr(int64_t value);
QString IntToHex(int64_t value, int digits);
int StrToInt(const QString &s);
int StrToIntDef(const QString &s, int defaultValue);
bool TryStrToInt(const QString &s, int &value);
int64_t StrToInt64(const QString &s);
int64_t StrToInt64Def(const QString &s, int64_t defaultValue);
bool TryStrToInt64(const QString &s, int64_t &value);

// Booleans: without the Boolean words true is "-1" and false "0"; StrToBool also takes
// numbers (non-zero is true) and the settings' words in any letter case.
QString BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(const QString &s);
bool StrToBoolDef(const QString &s, bool defaultValue);
bool TryStrToBool(const QString &s, bool &value);

// A letter, digit or underscore: what a word of a name or of program text is made of.
inline bool IsLetterDigitOrUnderscore(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
