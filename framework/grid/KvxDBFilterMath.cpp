#include "framework/grid/KvxDBFilterMath.h"

#include <cmath>

namespace KvxDBFilterMath {

long double RoundTo(int decimals, long double value)
{
    if (std::fabs(value) < 1e-10L)
        return 0;
    const long double v = value > 0 ? value + 1e-10L : value - 1e-10L;
    const long double whole = std::trunc(v);
    const long double factor = std::pow(10.0L, decimals);
    // The fraction is rounded in double precision, as the values it serves are stored.
    const double scaled = static_cast<double>((v - whole) * factor);
    return whole + static_cast<long double>(std::round(scaled)) / factor;
}

} // namespace KvxDBFilterMath
