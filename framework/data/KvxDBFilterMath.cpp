#include "framework/data/KvxDBFilterMath.h"

#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace KvxDBFilterMath {

long double RoundTo(int decimals, long double value)
{
    if (std::fabs(value) < 1e-10L)
        return 0;
    const long double v = value > 0 ? value + 1e-10L : value - 1e-10L;
    const long double whole = std::trunc(v);
    const long double factor = std::pow(10.0L, decimals);
    if (!(factor > 0))
        return whole;
    const long double scaledExact = (v - whole) * factor;
    // Past 2^62 the double holds no fraction to round, and the narrowing below would overflow.
    if (!(std::fabs(scaledExact) < 0x1p62L))
        return v;
    // The fraction is rounded in double precision, as the values it serves are stored.
    const double scaled = static_cast<double>(scaledExact);
    return whole + static_cast<long double>(std::round(scaled)) / factor;
}

namespace {

// A whole value from 2^64 on (every long double there is whole): its shortest exact digits,
// padded with zeros. Written out in full it would take thousands of digits of long arithmetic.
QString FormatLargeWhole(long double value)
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return QStringLiteral("0");
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t mark = text.find('e');
    // The exponent is read within the written characters: the buffer is not terminated.
    int exponent = 0;
    const char *const expFirst = text.data() + mark + (text[mark + 1] == '+' ? 2 : 1);
    std::from_chars(expFirst, text.data() + text.size(), exponent);
    QString result;
    result.reserve(exponent + 2);
    for (const char c : text.substr(0, mark))
        if (c != '.')
            result.append(QLatin1Char(c));
    const qsizetype digits = result.size() - (result.startsWith(u'-') ? 1 : 0);
    if (exponent + 1 > digits)
        result.append(QString(exponent + 1 - digits, u'0'));
    return result;
}

} // namespace

QString FormatNumber(long double value)
{
    if (std::isfinite(value) && std::fabs(value) >= 0x1p64L)
        return FormatLargeWhole(value);
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    if (ec != std::errc())
        return QStringLiteral("0");
    std::string_view text(buffer, size_t(end - buffer));
    if (const size_t point = text.find('.'); point != std::string_view::npos) {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    if (text == "-0")
        return QStringLiteral("0");
    QString result = QString::fromLatin1(text.data(), qsizetype(text.size()));
    result.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
    return result;
}

bool TryReadNumber(QStringView text, long double &value)
{
    std::string plain;
    plain.reserve(size_t(text.size()));
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
            plain.push_back(char(c.unicode()));
        } else if (c == FormatSettings.DecimalSeparator && !point) {
            point = true;
            plain.push_back('.');
        } else {
            return false;
        }
    }
    if (!digit)
        return false;
    long double read = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), read);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

namespace {

bool IsOperator(QChar c)
{
    return c == u'*' || c == u'/' || c == u'+' || c == u'-';
}

bool IsNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == FormatSettings.DecimalSeparator;
}

// One evaluation. The text is rewritten step by step, as a person would on paper: every
// parenthesis, product and quotient is replaced by its value written with FormatNumber.
class TEvaluator
{
public:
    bool HasMulDiv = false;

    // Returns false when the text cannot be evaluated.
    bool Evaluate(QString text, long double &value)
    {
        // Innermost parentheses first: the first ")" closes the last "(" before it.
        for (;;) {
            const qsizetype close = text.indexOf(u')');
            if (close < 0) {
                if (text.contains(u'('))
                    return false;
                break;
            }
            const qsizetype open = close > 0 ? text.lastIndexOf(u'(', close - 1) : -1;
            if (open < 0)
                return false;
            long double inner = 0;
            if (!Reduce(text.mid(open + 1, close - open - 1), inner))
                return false;
            text.replace(open, close + 1 - open, FormatNumber(inner));
        }
        return Reduce(std::move(text), value);
    }

private:
    // A text without parentheses: products and quotients, then the sum.
    bool Reduce(QString text, long double &value)
    {
        qsizetype from = 0;
        for (;;) {
            qsizetype op = from;
            while (op < text.size() && text[op] != u'*' && text[op] != u'/')
                ++op;
            if (op >= text.size())
                break;
            HasMulDiv = true;
            const qsizetype size = text.size();
            // A leading operator has no left operand: "/5" and "*5" alike are errors.
            if (op == size - 1 || op == 0 || IsOperator(text[op - 1]))
                return false;
            qsizetype leftStart = op;
            while (leftStart > 0 && IsNumberChar(text[leftStart - 1]))
                --leftStart;
            qsizetype rightStart = op + 1;
            bool negative = false;
            if (text[rightStart] == u'+' || text[rightStart] == u'-') {
                negative = text[rightStart] == u'-';
                ++rightStart;
            } else if (text[rightStart] == u'*' || text[rightStart] == u'/') {
                return false;
            }
            qsizetype rightEnd = rightStart;
            while (rightEnd < size && IsNumberChar(text[rightEnd]))
                ++rightEnd;
            long double left = 0;
            long double right = 0;
            const QStringView view(text);
            if (!TryReadNumber(view.mid(leftStart, op - leftStart), left) ||
                !TryReadNumber(view.mid(rightStart, rightEnd - rightStart), right))
                return false;
            if (negative)
                right = -right;
            long double result = 0;
            if (text[op] == u'*') {
                result = left * right;
            } else {
                if (right == 0)
                    return false;
                result = left / right;
            }
            if (!std::isfinite(result))
                return false;
            const QString written = FormatNumber(result);
            text.replace(leftStart, rightEnd - leftStart, written);
            // Everything before the product has no "*" or "/" left.
            from = leftStart;
        }
        return Sum(text, value);
    }

    // Signed numbers added left to right; runs without recursion, so a long sum cannot
    // exhaust the stack.
    static bool Sum(QStringView text, long double &value)
    {
        long double total = 0;
        qsizetype pos = 0;
        qsizetype end = text.size();
        for (;;) {
            // Each remaining part drops one trailing operator, as "5+" means 5.
            if (end > pos && IsOperator(text[end - 1]))
                --end;
            const QStringView rest = text.mid(pos, end - pos);
            bool negative = false;
            if (rest.startsWith(u"--") || rest.startsWith(u"++")) {
                pos += 2;
            } else if (rest.startsWith(u"-+") || rest.startsWith(u"+-")) {
                negative = true;
                pos += 2;
            } else if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
                negative = rest.front() == u'-';
                pos += 1;
            }
            qsizetype numberEnd = pos;
            while (numberEnd < end && IsNumberChar(text[numberEnd]))
                ++numberEnd;
            long double number = 0;
            if (!TryReadNumber(text.mid(pos, numberEnd - pos), number))
                return false;
            total += negative ? -number : number;
            if (!std::isfinite(total))
                return false;
            pos = numberEnd;
            if (pos >= end)
                break;
        }
        value = total;
        return true;
    }
};

} // namespace

long double EvaluateExpression(const QString &text, bool &error, bool &hasMulDiv)
{
    error = false;
    hasMulDiv = false;
    try {
        QString plain;
        plain.reserve(text.size());
        for (const QChar c : text)
            if (c != u' ' && c != FormatSettings.ThousandSeparator)
                plain.append(c);
        if (plain.isEmpty())
            return 0;
        TEvaluator evaluator;
        long double value = 0;
        const bool ok = evaluator.Evaluate(std::move(plain), value);
        hasMulDiv = evaluator.HasMulDiv;
        if (ok)
            return value;
    } catch (...) {
        // Out of memory on a monstrous text: it simply cannot be evaluated.
    }
    error = true;
    return 0;
}

} // namespace KvxDBFilterMath
