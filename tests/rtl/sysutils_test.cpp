/*
 * Checks the string, number-conversion and formatting routines of SysUtils.h against fixed
 * expected results. The tests keep no state between them, but the floating-point expectations rely
 * on the global FormatSettings using a comma for decimals and a dot for grouping. Larger tests
 * walk a table and put each row in a SCOPED_TRACE, so a failure names the row that caused it.
 * Conversions are checked in up to three forms that must agree on what is valid: the Try form
 * returns false, the Def form returns its fallback, and the plain form raises EConvertError.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of a string table. The name is used only in the failure trace. The expected text is also
// fed to the reverse routine, where input becomes the result to compare with.
struct TextCase
{
    const char *name;
    QString input;
    QString expected;
};

TEST(SysUtils, TrimDropsEveryCodeBelow33AtBothEnds)
{
    // Codes 1 and 31 sit among the ordinary blanks, so trimming has to go by code value and not by
    // a list of whitespace characters. The space between c and d is not at an end and must stay.
    const QString s = QStringLiteral("\t\r\n \x01 abc d \x1f\n");
    EXPECT_EQ(Trim(s), QStringLiteral("abc d"));
    EXPECT_EQ(TrimLeft(s), QStringLiteral("abc d \x1f\n"));
    EXPECT_EQ(TrimRight(s), QStringLiteral("\t\r\n \x01 abc d"));
    // Text made of blanks alone trims to nothing. QString treats null and empty strings as equal,
    // so either form of empty result passes.
    EXPECT_EQ(Trim(QStringLiteral(" \t ")), QString());
    // A non-breaking space (160) is a character, not a blank.
    EXPECT_EQ(Trim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
}

TEST(SysUtils, PlainCaseRoutinesChangeOnlyAsciiLetters)
{
    // The letters ă and Ş must come through unchanged here, while AnsiUpperCase below converts
    // such letters too.
    EXPECT_EQ(UpperCase(QStringLiteral("aăz-Ş")), QStringLiteral("AăZ-Ş"));
    EXPECT_EQ(LowerCase(QStringLiteral("AĂZ-ş")), QStringLiteral("aĂz-ş"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("aăşţ")), QStringLiteral("AĂŞŢ"));
    EXPECT_TRUE(SameText(QStringLiteral("KXQService"), QStringLiteral("kxqservice")));
    // SameText ignores case for ASCII letters only, so ă and Ă differ here and match under
    // AnsiSameText.
    EXPECT_FALSE(SameText(QStringLiteral("ă"), QStringLiteral("Ă")));
    EXPECT_TRUE(AnsiSameText(QStringLiteral("ă"), QStringLiteral("Ă")));
    // Case is ignored before the order is decided, so the third letters c and d settle this one.
    // When one text is the start of the other, as in the next check, the longer one is greater.
    EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_GT(CompareText(QStringLiteral("abcd"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("Stare"), QStringLiteral("STARE")), 0);
}

TEST(SysUtils, SearchIsOneBased)
{
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
    // The third argument is the one-based position to start from. The match at 2 is passed over,
    // and the result 4 still counts from the beginning of the whole text.
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
    // Zero means not found, a value that one-based positions leave free. An empty search text also
    // counts as not found.
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
    EXPECT_TRUE(
        ContainsText(QStringLiteral("Serviciul IN CURS de pornire"), QStringLiteral("in curs")));
    EXPECT_TRUE(StartsText(QStringLiteral("pornit"), QStringLiteral("PORNIT (1)")));
    EXPECT_TRUE(EndsText(QStringLiteral(".FDS"), QStringLiteral("x.fds")));
    EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
    // A count that runs past the end is cut to what is there, and a start past the end gives an
    // empty string, not an error.
    EXPECT_EQ(Copy(QStringLiteral("abc"), 3, 100), QStringLiteral("c"));
    EXPECT_EQ(Copy(QStringLiteral("abc"), 5, 1), QString());
}

TEST(SysUtils, StringReplaceFlags)
{
    const QString s = QStringLiteral("a-A-a");
    const QString dash = QStringLiteral("-");
    // Without flags only the first exact match is replaced. The two flags act independently: with
    // rfIgnoreCase alone, as further down, "A" matches the leading "a" and the search then stops.
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), dash), QStringLiteral("--A-a"));
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), dash, rfReplaceAll), QStringLiteral("--A--"));
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), dash, {rfReplaceAll, rfIgnoreCase}),
              QStringLiteral("-----"));
    EXPECT_EQ(StringReplace(s, QStringLiteral("A"), dash, rfIgnoreCase), QStringLiteral("--A-a"));
    // The replacement is not searched again.
    EXPECT_EQ(StringReplace(QStringLiteral("##"), QStringLiteral("#"), QStringLiteral("##"),
                            rfReplaceAll),
              QStringLiteral("####"));
    // An empty search text matches nothing, so the source comes back unchanged even with
    // rfReplaceAll.
    EXPECT_EQ(StringReplace(s, QString(), dash, rfReplaceAll), s);
}

TEST(SysUtils, QuotingRoundTrips)
{
    // Inner quotes are doubled and one more is added at each end, so a text of two quotes becomes
    // 2 * 2 + 2 = 6 quotes.
    const TextCase cases[] = {
        {"plain", QStringLiteral("abc"), QStringLiteral("'abc'")},
        {"inner quote", QStringLiteral("it's"), QStringLiteral("'it''s'")},
        {"empty", QString(), QStringLiteral("''")},
        {"only quotes", QStringLiteral("''"), QStringLiteral("''''''")},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedStr(c.input), c.expected);
        EXPECT_EQ(AnsiDequotedStr(c.expected, u'\''), c.input);
    }
    EXPECT_EQ(AnsiQuotedStr(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
    // Text that lacks the opening quote or the closing one does not count as quoted and is
    // returned whole, with any single quote still in place.
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("abc"), u'\''), QStringLiteral("abc"));
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'abc"), u'\''), QStringLiteral("'abc"));
}

TEST(SysUtils, SplitAtAnyDelimiterKeepsEmptyParts)
{
    // Each character of the second argument is a delimiter by itself; together they are not one
    // two-character separator. The adjacent commas leave an empty part between b and c.
    EXPECT_EQ(
        SplitString(QStringLiteral("a;b,,c"), QStringLiteral(";,")),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
    // Empty input yields one empty part, not an empty list.
    EXPECT_EQ(SplitString(QString(), QStringLiteral(";")), QStringList{QString()});
    EXPECT_EQ(JoinStrings({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(", ")),
              QStringLiteral("a, b"));
}

TEST(SysUtils, IntegerConversions)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    };
    // Leading blanks are accepted but trailing ones are not. Hexadecimal text may use all 32 bits,
    // so $FFFFFFFF wraps to -1, whereas decimal 2147483648 is one past the maximum and is refused.
    // A sign may stand before the $ prefix, and a sign or prefix without digits is invalid.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"  -17", true, -17},
        {"+5", true, 5},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"12 ", false, 0},
        {"1,5", false, 0},
        {"1e3", false, 0},
        {"$", false, 0},
        {"٣", false, 0}, // a non-ASCII digit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        int value = 12345;
        EXPECT_EQ(TryStrToInt(text, value), c.ok);
        // No row has the value -99, so the fallback cannot be mistaken for a parsed number.
        EXPECT_EQ(StrToIntDef(text, -99), c.ok ? c.value : -99);
        if (c.ok) {
            EXPECT_EQ(StrToInt(text), c.value);
        } else {
            try {
                StrToInt(text);
                // Reached only if StrToInt returned normally; without it, a bad text that was
                // accepted would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError &e) {
                // The message quotes the text exactly as given, including blanks: "12 " is
                // reported with its trailing space.
                EXPECT_EQ(e.Message(),
                          QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }
}

TEST(SysUtils, Int64ConversionsAndHexText)
{
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")),
              std::numeric_limits<int64_t>::min());
    // One more than the largest 64-bit value, so the fallback 7 is returned and nothing wraps
    // around.
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 7), 7);
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_THROW(StrToInt64(QStringLiteral("x")), EConvertError);
    EXPECT_EQ(IntToStr(int64_t(-5000000000)), QStringLiteral("-5000000000"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    // The second argument is a minimum number of digits: short results are padded with zeros, but
    // longer ones are never cut.
    EXPECT_EQ(IntToHex(0x12345, 2), QStringLiteral("12345"));
    // The argument is widened to 64 bits, which is why -1 gives sixteen digits here, while Format
    // with %x gives eight for an int.
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

TEST(SysUtils, FloatToStrUsesFifteenDigitsAndTheCommaSeparator)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    // Rounding to 15 significant digits hides binary noise, so 0.1 + 0.2 prints as 0,3. A whole
    // part of 15 digits is still written out, but 1e15 needs 16 and switches to an exponent. On
    // the small side 0.0001 stays fixed and 0.00001 becomes 1E-5.
    const Case cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-0.25, "-0,25"},
        {0.1 + 0.2, "0,3"},
        {100, "100"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1.5e20, "1,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-1.25e-7, "-1,25E-7"},
        {2.0 / 3.0, "0,666666666666667"},
    };
    // The read-back tolerance is relative to the value, so for the row with 0 it is zero and the
    // result must be exact.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected));
        // Fifteen digits read back to within rounding of the last one.
        EXPECT_NEAR(StrToFloat(QString::fromLatin1(c.expected)), c.value,
                    std::fabs(c.value) * 1e-14);
    }
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(FloatToStr(std::nan("")), QStringLiteral("NAN"));
}

TEST(SysUtils, StrToFloatFollowsTheDecimalSeparator)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    // Unlike the integer routines, these accept blanks on both sides. Digits may be absent on one
    // side of the separator, but a number needs at least one before any exponent. Grouping dots
    // are refused, and so is 1e999, which exceeds the range of a double.
    const Case cases[] = {
        {"1,5", true, 1.5},    {" -2,25 ", true, -2.25}, {"+3", true, 3},      {",5", true, 0.5},
        {"5,", true, 5},       {"1,5E3", true, 1500},    {"1e-2", true, 0.01}, {"1.5", false, 0},
        {"1.000,5", false, 0}, {"", false, 0},           {"abc", false, 0},    {"1,5x", false, 0},
        {"E5", false, 0},      {"1E", false, 0},         {"--1", false, 0},    {"1e999", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        double value = -1;
        EXPECT_EQ(TryStrToFloat(text, value), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
        // The fallback 9.5 matches no value in the table, so a refused text cannot look like a
        // parsed one.
        EXPECT_DOUBLE_EQ(StrToFloatDef(text, 9.5), c.ok ? c.value : 9.5);
    }
    EXPECT_THROW(StrToFloat(QStringLiteral("1.5")), EConvertError);
    try {
        StrToFloat(QStringLiteral("x"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid floating point value"));
    }
    // Works on a copy, so the global settings keep their comma for the other tests.
    TFormatSettings dot = FormatSettings;
    dot.DecimalSeparator = u'.';
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5"), dot), 1.5);
    EXPECT_EQ(FloatToStr(1.5, dot), QStringLiteral("1.5"));
}

TEST(SysUtils, FormatFloatPictures)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    // Rounding goes by the decimal digits, half away from zero: 1.005 gives 1,01 although its
    // binary value lies slightly below. The section is chosen after rounding, so 0.001 under 0.00
    // counts as zero and takes the third one. A negative section replaces the minus sign, and -0.4
    // rounded to 0 has none. Extra whole digits are kept, as 12345 under 00 shows, and an empty
    // picture falls back to general format.
    const Case cases[] = {
        {"0.00", 1.005, "1,01"},
        {"0.00", 2.5, "2,50"},
        {"0", 0.5, "1"},
        {"0", -0.4, "0"},
        {"#,##0.##", 1234567.891, "1.234.567,89"},
        {"#,##0.##", 1234, "1.234"},
        {"#,##0.##", 0, "0"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.##########", 0.125, "0,125"},
        {"0.##########", 3, "3"},
        {"###0", 42.4, "42"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"00", 12345, "12345"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00123, "1,2E-3"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"'Total: '0", 5, "Total: 5"},
        {"0 \"lei\"", 12, "12 lei"},
        {"000-000", 123456, "123-456"},
        {"", 1.5, "1,5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(SysUtils, FormatSpecifiers)
{
    struct Case
    {
        const char *name;
        QString result;
        const char *expected;
    };
    const QString f = QStringLiteral("%s");
    // Precision means something different for each type: least digits without the sign for %d,
    // longest length for %s, decimals for %f, significant digits for %e and %g. So %.3e of 1234.5
    // gives 1,23 with a three-digit exponent. An explicit index also moves the position for what
    // follows: after %0:s the plain %s takes argument 1, which is why the result ends in b.
    const Case cases[] = {
        {"string", Format(f, {QStringLiteral("abc")}), "abc"},
        {"integer", Format(QStringLiteral("%d items"), {42}), "42 items"},
        {"negative", Format(QStringLiteral("%d"), {-7}), "-7"},
        {"int64", Format(QStringLiteral("%d"), {int64_t(5000000000)}), "5000000000"},
        {"min digits", Format(QStringLiteral("%.3d"), {-7}), "-007"},
        {"width right", Format(QStringLiteral("[%5d]"), {42}), "[   42]"},
        {"width left", Format(QStringLiteral("[%-5s]"), {QStringLiteral("ab")}), "[ab   ]"},
        {"star width", Format(QStringLiteral("[%*d]"), {4, 7}), "[   7]"},
        {"hex", Format(QStringLiteral("%x"), {255}), "FF"},
        {"hex digits", Format(QStringLiteral("%.4x"), {255}), "00FF"},
        {"hex negative", Format(QStringLiteral("%x"), {-1}), "FFFFFFFF"},
        {"unsigned", Format(QStringLiteral("%u"), {-1}), "4294967295"},
        {"fixed default", Format(QStringLiteral("%f"), {1.0 / 3}), "0,33"},
        {"fixed precision", Format(QStringLiteral("%.1f"), {2.25}), "2,3"},
        {"fixed from int", Format(QStringLiteral("%.2f"), {3}), "3,00"},
        {"number", Format(QStringLiteral("%.2n"), {1234567.5}), "1.234.567,50"},
        {"general", Format(QStringLiteral("%g"), {0.5}), "0,5"},
        {"general precision", Format(QStringLiteral("%.3g"), {1234.5}), "1,23E3"},
        {"scientific", Format(QStringLiteral("%.3e"), {1234.5}), "1,23E+003"},
        {"precision cuts string", Format(QStringLiteral("%.2s"), {QStringLiteral("abc")}), "ab"},
        {"percent", Format(QStringLiteral("100%% %s"), {QStringLiteral("ok")}), "100% ok"},
        {"index",
         Format(QStringLiteral("%1:s %0:s %s"), {QStringLiteral("a"), QStringLiteral("b")}),
         "b a b"},
        {"char and utf-8", Format(QStringLiteral("%s%s"), {QChar(u'ă'), "ş"}), "ăş"},
        {"no specifiers", Format(QStringLiteral("plain"), {}), "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, QString::fromUtf8(c.expected));
    }
}

TEST(SysUtils, FormatRaisesOnMissingOrMismatchedArguments)
{
    // Returns the error text so that each check fits in one comparison. If Format does not raise,
    // the placeholder text comes back and the comparison fails.
    const auto message = [](const QString &format, std::initializer_list<TVarRec> args) {
        try {
            Format(format, args);
        } catch (const EConvertError &e) {
            return e.Message();
        }
        return QStringLiteral("no exception");
    };
    EXPECT_EQ(message(QStringLiteral("%s %s"), {QStringLiteral("a")}),
              QStringLiteral("No argument for format '%s %s'"));
    EXPECT_EQ(message(QStringLiteral("%d"), {QStringLiteral("a")}),
              QStringLiteral("Format '%d' invalid or incompatible with argument"));
    // Numbers are not turned into text for %s, nor is 1.5 cut to fit %d below. The one conversion
    // the tests expect is from an integer to a floating-point specifier, as with %.2f and 3.
    EXPECT_EQ(message(QStringLiteral("%s"), {5}),
              QStringLiteral("Format '%s' invalid or incompatible with argument"));
    EXPECT_EQ(message(QStringLiteral("%d"), {1.5}),
              QStringLiteral("Format '%d' invalid or incompatible with argument"));
    EXPECT_EQ(message(QStringLiteral("%q"), {1}),
              QStringLiteral("Format '%q' invalid or incompatible with argument"));
    // A percent sign at the very end has no type letter, so it is an error and is not copied as
    // plain text.
    EXPECT_EQ(message(QStringLiteral("abc %"), {1}),
              QStringLiteral("Format 'abc %' invalid or incompatible with argument"));
}

TEST(SysUtils, BooleanTexts)
{
    // True is written as -1 unless the second argument asks for words.
    EXPECT_EQ(BoolToStr(true), QStringLiteral("-1"));
    EXPECT_EQ(BoolToStr(false), QStringLiteral("0"));
    EXPECT_EQ(BoolToStr(true, true), QStringLiteral("True"));
    EXPECT_EQ(BoolToStr(false, true), QStringLiteral("False"));
    struct Case
    {
        const char *text;
        bool ok;
        bool value;
    };
    // Numeric text is read as a floating-point number with the comma separator, and any value but
    // zero is true; hence 2 is true and 0,0 is false. The words match regardless of case.
    const Case cases[] = {
        {"-1", true, true},   {"0", true, false},     {"2", true, true},     {"0,0", true, false},
        {"true", true, true}, {"FALSE", true, false}, {"yes", false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected value, so a conversion that reports success
        // without storing a result fails the check below.
        bool value = !c.value;
        EXPECT_EQ(TryStrToBool(QString::fromLatin1(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_THROW(StrToBool(QStringLiteral("da")), EConvertError);
    EXPECT_TRUE(StrToBoolDef(QStringLiteral("da"), true));
}

} // namespace
