// Feeds arbitrary text to the arithmetic of numeric cells, and arbitrary numbers to its
// rounding and writing. An evaluation either fails with 0 or gives a finite value whose written
// form evaluates back to it; rounding stays within half a unit of the last kept decimal; a
// crash, a hang or anything else is a bug.

#include "framework/data/KvxDBFilterMath.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace KvxDBFilterMath;

namespace {

void CheckWrittenForm(long double value)
{
    bool error = false;
    bool hasMulDiv = false;
    const long double back = EvaluateExpression(FormatNumber(value), error, hasMulDiv);
    // Ten decimals are kept; the digits before them are exact below 2^64, and from there on
    // they are the shortest that read back to the same double.
    const long double digits = std::fabs(value) < 0x1p64L ? 1e-18L : 2.3e-16L;
    if (error || hasMulDiv || std::fabs(back - value) > 5.1e-11L + std::fabs(value) * digits)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bool error = true;
    bool hasMulDiv = true;
    const long double value = EvaluateExpression(text, error, hasMulDiv);
    if (error ? value != 0 : !std::isfinite(value))
        std::abort();
    if (!error)
        CheckWrittenForm(value);

    // The first bytes as decimals and a number.
    if (size >= 1 + sizeof(double)) {
        const int decimals = static_cast<int8_t>(data[0]);
        double number = 0;
        std::memcpy(&number, data + 1, sizeof number);
        const long double rounded = RoundTo(decimals, number);
        if (std::isfinite(number)) {
            if (!std::isfinite(rounded))
                std::abort();
            if (decimals >= 0 && decimals <= 10 && std::fabs(number) < 1e12) {
                const long double unit = std::pow(10.0L, -decimals);
                if (std::fabs(rounded - number) > unit / 2 + 1e-9L)
                    std::abort();
            }
            CheckWrittenForm(number);
        }
    }
    return 0;
}
