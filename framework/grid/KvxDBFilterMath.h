#pragma once
// The procedure module of the grid's filter language and of the arithmetic typed into numeric
// cells. It keeps no state between calls.

#include <QString>
#include <QStringView>

namespace KvxDBFilterMath {

// ---------------------------------------------------------------------------------------------
// Arithmetic

// Value rounded to decimals places, halves away from zero. A value within 1e-10 of zero is 0;
// any other is nudged 1e-10 away from zero first, so that a value stored a hair below a half
// (2.675 is 2.67499...) still rounds up. The rounding step itself runs in double precision.
long double RoundTo(int decimals, long double value);

// The value with at most ten decimals and the format settings' decimal separator, no thousand
// separators; "0" for a whole value (and for anything that rounds to zero).
QString FormatNumber(long double value);

// Reads a number written with digits and at most one decimal separator of the format settings
// (no sign, no blanks, no exponent); false for anything else, the empty text included.
bool TryReadNumber(QStringView text, long double &value);

// Evaluates a typed sum such as "12,5*4" or "(2+3)*-4". Blanks and thousand separators are
// ignored; products and quotients bind first and parentheses nest. Intermediate results go
// through FormatNumber, so they keep at most ten decimals ("1/3*3" is 0,9999999999). A text that
// cannot be evaluated sets error and gives 0; an empty text gives 0. hasMulDiv tells whether a
// "*" or "/" was met. Both flags start false. Never throws.
long double EvaluateExpression(const QString &text, bool &error, bool &hasMulDiv);

} // namespace KvxDBFilterMath
