#pragma once
// The text rules of the find dialog: upper-casing that keeps positions, containment, and the
// "%" pattern of column-name searches.

#include <QString>

namespace FindTextRules {

// Upper case letter by letter: a position in the result is the same position in text.
QString UpperCase(const QString &text);

// A column-name pattern: the upper-cased text without its "%" marks. A leading "%" lets the
// name begin anywhere; a trailing one, when it is the text's first "%" after the leading one
// went, lets it end anywhere.
struct TNamePattern
{
    QString Text;
    bool AnyStart = false;
    bool AnyEnd = false;
};
TNamePattern ParseNamePattern(const QString &text);
// Whether the upper-cased name matches; an empty pattern ("%" alone, an empty box) matches no
// name.
bool NameMatches(const TNamePattern &pattern, const QString &name);
// Whether the upper-cased text contains what (already upper-cased); an empty what is no match.
bool TextContains(const QString &text, const QString &what);

} // namespace FindTextRules
