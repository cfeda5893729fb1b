/*
 * Expands a format string with a list of typed arguments in one scan from left to right. Run
 * copies literal text, reads a specifier into a TSpec, fetches its argument through TakeArg, lets
 * Convert turn it into text and pads that to the width. Stars, plain specifiers and explicit
 * indexes all move the shared cursor FNextArg, so the order of reads decides which argument each
 * one gets. Floating-point types are laid out by the FloatText functions, and a mismatch raises
 * EConvertError instead of returning partial text.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <limits>

namespace {

// One "%..." specifier as written, with its parsed parts.
struct TSpec
{
    int Index = -1; // explicit argument index, or -1 for the next one
    bool LeftAlign = false;
    // In Width and Precision -1 means not given, which differs from 0: "%.0f" shows no decimals,
    // "%f" shows two.
    int Width = -1;
    int Precision = -1;
    QChar Type;
};

// Holds references only, so format, arguments and settings must outlive it. The cursor is never
// reset, so one object serves one Run.
class TFormatter
{
public:
    TFormatter(const QString &format, const std::vector<TVarRec> &args,
               const TFormatSettings &settings)
        : FFormat(format)
        , FArgs(args)
        , FSettings(settings)
    {}

    QString Run();

private:
    [[noreturn]] void RaiseInvalid() const;
    const TVarRec &TakeArg(int index);
    int ReadNumberOrStar(qsizetype &i);
    QString Convert(const TSpec &spec, const TVarRec &arg) const;

    const QString &FFormat;
    const std::vector<TVarRec> &FArgs;
    const TFormatSettings &FSettings;
    std::size_t FNextArg = 0;
};

void TFormatter::RaiseInvalid() const
{
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FFormat));
}

const TVarRec &TFormatter::TakeArg(int index)
{
    // An explicit index, counted from 0, moves the cursor for later specifiers too: after "%1:s" a
    // plain "%s" takes argument 2.
    if (index >= 0)
        FNextArg = std::size_t(index);
    if (FNextArg >= FArgs.size())
        throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FFormat));
    return FArgs[FNextArg++];
}

// Reads a decimal number, or "*" which takes the next argument; -1 when neither is there.
int ReadDigits(const QString &s, qsizetype &i)
{
    int value = -1;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        value = std::max(value, 0) * 10 + (s[i].unicode() - '0');
        // The cap keeps the multiplication from overflowing, while the remaining digits are still
        // consumed.
        if (value > 100000)
            value = 100000;
        ++i;
    }
    return value;
}

int TFormatter::ReadNumberOrStar(qsizetype &i)
{
    if (i < FFormat.size() && FFormat[i] == u'*') {
        ++i;
        const TVarRec &arg = TakeArg(-1);
        if (arg.VKind() != TVarRec::Kind::Integer)
            RaiseInvalid();
        // A negative argument becomes -1 and so counts as not given.
        return int(std::clamp<int64_t>(arg.AsInt64(), -1, 100000));
    }
    return ReadDigits(FFormat, i);
}

QString TFormatter::Run()
{
    QString out;
    qsizetype i = 0;
    while (i < FFormat.size()) {
        const QChar c = FFormat[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < FFormat.size() && FFormat[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        TSpec spec;
        // This number may be an index or a width; only a following ":" tells. "%1:-8.3f" reads 1
        // as the index, then left alignment, width 8 and precision 3.
        int number = ReadNumberOrStar(i);
        if (i < FFormat.size() && FFormat[i] == u':') {
            spec.Index = number;
            ++i;
            number = -1;
        }
        if (number < 0) {
            if (i < FFormat.size() && FFormat[i] == u'-') {
                spec.LeftAlign = true;
                ++i;
            }
            number = ReadNumberOrStar(i);
        }
        spec.Width = number;
        if (i < FFormat.size() && FFormat[i] == u'.') {
            ++i;
            spec.Precision = ReadNumberOrStar(i);
        }
        // A lone "%" at the end, as in "100%", raises here; a literal one must be doubled.
        if (i >= FFormat.size())
            RaiseInvalid();
        spec.Type = FFormat[i++].toLower();
        // The value is taken after any stars, so "%*d" with 5 and 42 pads 42 to width 5.
        QString text = Convert(spec, TakeArg(spec.Index));
        // Width is a minimum: longer text is never cut.
        if (spec.Width > text.size())
            text =
                spec.LeftAlign ? text.leftJustified(spec.Width) : text.rightJustified(spec.Width);
        out += text;
    }
    return out;
}

QString TFormatter::Convert(const TSpec &spec, const TVarRec &arg) const
{
    using Kind = TVarRec::Kind;
    const bool integral = arg.VKind() == Kind::Integer || arg.VKind() == Kind::Unsigned;
    const auto asDouble = [&arg] {
        return arg.VKind() == Kind::Float      ? arg.AsFloat()
               : arg.VKind() == Kind::Unsigned ? double(arg.AsUInt64())
                                               : double(arg.AsInt64());
    };
    // A negative value shown unsigned is its two's complement in 32 bits when it fits there,
    // as the platform's integers are 32 bits wide, else in 64 bits.
    const auto asUnsigned = [&arg]() -> uint64_t {
        if (arg.VKind() == Kind::Unsigned)
            return arg.AsUInt64();
        // -1 in "%x" gives FFFFFFFF, while -5000000000 does not fit in 32 bits and is shown with
        // 64.
        const int64_t v = arg.AsInt64();
        if (v < 0 && v >= std::numeric_limits<int32_t>::min())
            return uint32_t(int32_t(v));
        return uint64_t(v);
    };
    // Precision counts digits without the sign, so the minus is set aside during filling: -7 in
    // "%.4d" gives -0007.
    const auto withMinDigits = [&spec](QString digits) {
        const bool negative = digits.startsWith(u'-');
        if (negative)
            digits.remove(0, 1);
        if (spec.Precision > digits.size())
            digits = digits.rightJustified(spec.Precision, u'0');
        return negative ? u'-' + digits : digits;
    };

    switch (spec.Type.unicode()) {
    case 'd':
        if (!integral)
            RaiseInvalid();
        return withMinDigits(arg.VKind() == Kind::Unsigned ? QString::number(arg.AsUInt64())
                                                           : QString::number(arg.AsInt64()));
    case 'u':
        if (!integral)
            RaiseInvalid();
        return withMinDigits(QString::number(asUnsigned()));
    case 'x':
        if (!integral)
            RaiseInvalid();
        return withMinDigits(QString::number(asUnsigned(), 16).toUpper());
    case 's':
        if (arg.VKind() != Kind::String)
            RaiseInvalid();
        // For strings precision is a maximum length: "%.3s" keeps the first three characters.
        return spec.Precision >= 0 ? arg.AsString().left(spec.Precision) : arg.AsString();
    case 'f':
    case 'n':
        if (arg.VKind() == Kind::String)
            RaiseInvalid();
        // Integers are accepted as well: 3 in "%f" gives a 3 with two zero decimals.
        return FormatFixed(asDouble(), spec.Precision < 0 ? 2 : std::min(spec.Precision, 18),
                           spec.Type == u'n', FSettings);
    case 'g':
        if (arg.VKind() == Kind::String)
            RaiseInvalid();
        return FormatGeneral(asDouble(), spec.Precision < 0 ? 15 : spec.Precision, FSettings);
    case 'e':
        if (arg.VKind() == Kind::String)
            RaiseInvalid();
        // Here precision means significant digits, not decimals, and FormatScientific replaces
        // values outside 1 to 18 with 15.
        return FormatScientific(asDouble(), spec.Precision < 0 ? 15 : spec.Precision, FSettings);
    default:
        RaiseInvalid();
    }
}

} // namespace

QString Format(const QString &format, std::initializer_list<TVarRec> args,
               const TFormatSettings &settings)
{
    // The temporary vector lives until the call returns, long enough for the references TFormatter
    // keeps.
    return Format(format, std::vector<TVarRec>(args), settings);
}

QString Format(const QString &format, const std::vector<TVarRec> &args,
               const TFormatSettings &settings)
{
    return TFormatter(format, args, settings).Run();
}
