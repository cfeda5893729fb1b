#include "framework/grid/FindTextRules.h"

namespace FindTextRules {

QString UpperCase(const QString &text)
{
    // Letter by letter, so that a position in the copy is the same position in the original
    // (a full case mapping would turn one letter into two).
    QString result = text;
    for (QChar &ch : result)
        ch = ch.toUpper();
    return result;
}

TNamePattern ParseNamePattern(const QString &text)
{
    TNamePattern pattern;
    pattern.Text = FindTextRules::UpperCase(text);
    if (pattern.Text.startsWith(QLatin1Char('%'))) {
        pattern.AnyStart = true;
        pattern.Text.remove(0, 1);
    }
    const qsizetype first = pattern.Text.indexOf(QLatin1Char('%'));
    if (first >= 0 && first == pattern.Text.size() - 1) {
        pattern.AnyEnd = true;
        pattern.Text.chop(1);
    }
    return pattern;
}

bool NameMatches(const TNamePattern &pattern, const QString &name)
{
    if (pattern.Text.isEmpty())
        return false;
    if (pattern.AnyStart && pattern.AnyEnd)
        return name.contains(pattern.Text);
    if (pattern.AnyStart)
        return name.endsWith(pattern.Text);
    if (pattern.AnyEnd)
        return name.startsWith(pattern.Text);
    return name == pattern.Text;
}

bool TextContains(const QString &text, const QString &what)
{
    return !what.isEmpty() && text.contains(what);
}

} // namespace FindTextRules
