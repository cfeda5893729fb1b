// Feeds arbitrary text, split into a search text and a column name, to the find dialog's text
// rules. Upper-casing must keep the length; a pattern must never keep a leading "%", nor a
// trailing one it claims to have removed; a match must follow the pattern's own rules; an
// empty pattern or search text matches nothing. Anything else, or a crash, is a bug.

#include "framework/grid/FindTextRules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(QChar(u'\n'));
    const QString text = split < 0 ? input : input.left(split);
    const QString name = FindTextRules::UpperCase(split < 0 ? QString() : input.mid(split + 1));
    using namespace FindTextRules;

    if (UpperCase(text).size() != text.size())
        std::abort();
    const TNamePattern pattern = ParseNamePattern(text);
    if (pattern.AnyStart != text.startsWith(QChar(u'%')))
        std::abort();
    if (pattern.AnyEnd && pattern.Text.contains(QChar(u'%')))
        std::abort();
    const bool matches = NameMatches(pattern, name);
    if (matches && (pattern.Text.isEmpty() || !name.contains(pattern.Text)))
        std::abort();
    if (!pattern.AnyStart && !pattern.AnyEnd &&
        matches != (!pattern.Text.isEmpty() && name == pattern.Text))
        std::abort();
    if (!pattern.Text.isEmpty() && pattern.AnyStart && pattern.AnyEnd &&
        matches != name.contains(pattern.Text))
        std::abort();
    if (TextContains(name, QString()) ||
        TextContains(name, UpperCase(text)) != (!text.isEmpty() && name.contains(UpperCase(text))))
        std::abort();
    return 0;
}
