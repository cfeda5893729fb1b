#pragma once
// The procedure module of the grid's filter language and of the arithmetic typed into numeric
// cells. It keeps no state between calls.

namespace KvxDBFilterMath {

// Value rounded to decimals places, halves away from zero. A value within 1e-10 of zero is 0;
// any other is nudged 1e-10 away from zero first, so that a value stored a hair below a half
// (2.675 is 2.67499...) still rounds up.
long double RoundTo(int decimals, long double value);

} // namespace KvxDBFilterMath
