// The arithmetic typed into numeric cells and the calculator bar: evaluation, rounding and the
// written form of numbers, with the fixed format settings (decimal ",", thousands ".").

#include "framework/data/KvxDBFilterMath.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

using namespace KvxDBFilterMath;

namespace {

// Swaps the separators for one test and puts them back.
class TSeparators
{
public:
    // The old separators are saved by the member initialisers, which run before the body
    // overwrites the settings. Give the object a name: a temporary would put them back at the end
    // of its own statement.
    TSeparators(QChar decimal, QChar thousand)
        : FDecimal(FormatSettings.DecimalSeparator)
        , FThousand(FormatSettings.ThousandSeparator)
    {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
    }
    ~TSeparators()
    {
        FormatSettings.DecimalSeparator = FDecimal;
        FormatSettings.ThousandSeparator = FThousand;
    }

private:
    QChar FDecimal;
    QChar FThousand;
};

struct TEvaluated
{
    long double Value = 0;
    // Both flags start at true, so a row that expects false fails if the evaluation leaves its
    // output untouched.
    bool Error = true;
    bool HasMulDiv = true;
};

TEvaluated Evaluate(const QString &text)
{
    TEvaluated result;
    result.Value = EvaluateExpression(text, result.Error, result.HasMulDiv);
    return result;
}

} // namespace

// HasMulDiv tells that a '*' or '/' was met, even when the expression fails, as in "5*". An open
// end after '+' is forgiven, so "5+" is 5, and an empty text is 0, but a product without its
// second factor is an error.
TEST(EvaluateExpression, Table)
{
    const struct
    {
        const char *Text;
        long double Value;
        bool Error;
        bool HasMulDiv;
    } cases[] = {
        {"2+3*4", 14, false, true},
        {"(2+3)*4", 20, false, true},
        {"10-4*-2", 18, false, true},
        {"--5", 5, false, false},
        {"5+", 5, false, false},
        {"", 0, false, false},
        {"  12,5 * 4 ", 50, false, true},
        // Thousand separators go before anything is read.
        {"1.000,5+1", 1001.5L, false, false},
        {"3-(-2)", 5, false, false},
        {"5+-2", 3, false, false},
        {"5-+2", 3, false, false},
        {"-3*4", -12, false, true},
        {"2*3*4", 24, false, true},
        {"((1+2)*(3+4))/7", 3, false, true},
        {"10*3/4", 7.5L, false, true},
        {"10-(-3)", 13, false, false},
        {",5+1", 1.5L, false, false},
        // The quotient is written back with ten decimals before the product.
        {"1/3*3", 0.9999999999L, false, true},
        {"5/0", 0, true, true},
        {"5/(2-2)", 0, true, true},
        {"(5", 0, true, false},
        {"5)", 0, true, false},
        {"12+(3", 0, true, false},
        {"5**2", 0, true, true},
        {"5+*2", 0, true, true},
        {"/5", 0, true, true},
        // A leading "*" has no left operand, as a leading "/" has none.
        {"*5+3", 0, true, true},
        {"5*", 0, true, true},
        {"()", 0, true, false},
        {"abc", 0, true, false},
        {"5a", 0, true, false},
        {"1,2,3", 0, true, false},
        {"1e5", 0, true, false},
    };
    for (const auto &c : cases) {
        const TEvaluated got = Evaluate(QString::fromUtf8(c.Text));
        EXPECT_EQ(got.Error, c.Error) << c.Text;
        EXPECT_EQ(got.HasMulDiv, c.HasMulDiv) << c.Text;
        // The tolerance is well below the 1e-10 by which "1/3*3" falls short of 1: the quotient
        // becomes 0,3333333333, and three times that is 0,9999999999. Rows with an error must also
        // return 0.
        EXPECT_NEAR(double(got.Value), double(c.Value), 1e-12) << c.Text;
    }
}

TEST(EvaluateExpression, LongTextsKeepEveryTerm)
{
    // Products and parentheses are written back into the text; whatever follows them is kept
    // whole, however long.
    QString sum;
    // With the closing 1 this makes 1001 ones in 2001 characters, so the sum is 1001 plus what the
    // head adds: 1007 after "2*3+" or "(2+4)+".
    for (int i = 0; i < 1000; ++i)
        sum += QStringLiteral("1+");
    const QString tail = sum + QStringLiteral("1");
    for (const auto &[head, base] :
         {std::pair{QStringLiteral("2*3+"), 6}, std::pair{QStringLiteral("(2+4)+"), 6},
          std::pair{QString(), 0}}) {
        const QString text = head + tail;
        ASSERT_GT(text.size(), 2000);
        const TEvaluated got = Evaluate(text);
        EXPECT_FALSE(got.Error) << head.toStdString();
        EXPECT_EQ(double(got.Value), base + 1001.0) << head.toStdString();
    }
}

TEST(EvaluateExpression, OverflowIsAnErrorAndDeepNestingEvaluates)
{
    // 10^3000 itself fits an extended long double, whose limit is near 10^4932, but the product of
    // two does not; 6000 nines are too large already as a single number.
    const QString huge = QStringLiteral("1") + QString(3000, u'0');
    EXPECT_TRUE(Evaluate(huge + QStringLiteral("*") + huge).Error);
    EXPECT_TRUE(Evaluate(QString(6000, u'9')).Error);

    const QString nested = QString(3000, u'(') + QStringLiteral("7") + QString(3000, u')');
    const TEvaluated got = Evaluate(nested + QStringLiteral("*2"));
    EXPECT_FALSE(got.Error);
    EXPECT_EQ(double(got.Value), 14.0);
}

TEST(EvaluateExpression, FollowsTheFormatSettings)
{
    // The comma now groups thousands and the dot is decimal, so "1,000.5*2" is 1000.5*2. In
    // "1/4+0.5" the quotient goes back into the text and has to be written with the separator it
    // is then read with.
    const TSeparators separators(u'.', u',');
    const TEvaluated got = Evaluate(QStringLiteral("1,000.5*2"));
    EXPECT_FALSE(got.Error);
    EXPECT_EQ(double(got.Value), 2001.0);
    EXPECT_NEAR(double(Evaluate(QStringLiteral("1/4+0.5")).Value), 0.75, 1e-15);
}

// The Part's own cases (2.675, -2.675, 5e-11) stand with the grid routines' tests.
TEST(FilterMath, RoundToHalvesBiasAndExtremes)
{
    // A half goes away from zero, so -2.5 gives -3, and 1.005 gives 1.01 although binary cannot
    // hold it exactly. With 400 decimals 1.25 stays as it is.
    const std::pair<int, long double> cases[] = {
        {0, -2.5L}, {2, 1.005L},  {4, 0.00005L}, {2, 123456.789L},
        {-1, 7.6L}, {400, 1.25L}, {2, 1e30L},
    };
    // Matched to the cases by position; the loop counts the cases, so a case added without its
    // result would read past the end.
    const long double expected[] = {-3, 1.01L, 0.0001L, 123456.79L, 7, 1.25L, 1e30L};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto [decimals, value] = cases[i];
        EXPECT_NEAR(double(RoundTo(decimals, value)), double(expected[i]),
                    1e-9 * std::max(1.0, std::fabs(double(expected[i]))))
            << decimals << " " << double(value);
    }
}

TEST(FilterMath, FormatNumberTable)
{
    // At most ten decimals are written and trailing zeros go, so 1/3 ends after ten threes and
    // eleven nines round up to 1. A negative value that rounds to nothing loses its sign.
    const struct
    {
        long double Value;
        const char *Text;
    } cases[] = {
        {12, "12"},
        {1.5L, "1,5"},
        {-0.25L, "-0,25"},
        {1.0L / 3, "0,3333333333"},
        {2.0L / 3, "0,6666666667"},
        {0.99999999999L, "1"},
        {-1e-12L, "0"},
        {1e20L, "100000000000000000000"},
        {-3e25L, "-30000000000000000000000000"},
        // Past 2^64 the shortest digits that read back to the same value.
        {0x1p70L, "1180591620717411303400"},
        {-7, "-7"},
        {2.675L, "2,675"},
        {-5e76L, "-50000000000000000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumber(c.Value), QString::fromUtf8(c.Text)) << c.Text;

    long double back = 0;
    ASSERT_TRUE(TryReadNumber(FormatNumber(0x1p70L), back));
    // 2^70 is 1180591620717411303424; the written form ends in 400, yet must read back to exactly
    // the same value, hence no tolerance.
    EXPECT_EQ(back, 0x1p70L);

    const TSeparators separators(u'.', u',');
    EXPECT_EQ(FormatNumber(1.5L), QStringLiteral("1.5"));
    EXPECT_EQ(FormatNumber(1234567.5L), QStringLiteral("1234567.5"));
}

TEST(FilterMath, TryReadNumberTable)
{
    // Only ASCII digits with at most one decimal comma are read; a sign, an exponent, a blank or
    // the thousands dot is refused, and so is a digit of another script.
    const struct
    {
        const char *Text;
        bool Ok;
        long double Value;
    } cases[] = {
        {"12,5", true, 12.5L}, {",5", true, 0.5L}, {"5,", true, 5},     {"007", true, 7},
        {"", false, 0},        {",", false, 0},    {"1,2,3", false, 0}, {"-5", false, 0},
        {"1e5", false, 0},     {" 5", false, 0},   {"1.5", false, 0},   {"٣", false, 0},
    };
    for (const auto &c : cases) {
        // No row expects -1, so a reading that claims success without storing a number is caught.
        // After a refusal the value is not checked.
        long double value = -1;
        EXPECT_EQ(TryReadNumber(QString::fromUtf8(c.Text), value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(double(value), double(c.Value)) << c.Text;
        }
    }
}
