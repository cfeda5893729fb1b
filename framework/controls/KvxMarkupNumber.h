#pragma once
// The decimal numbers that follow the codes of the labels' markup. A caption comes from forms,
// translations and the designer, so a number may be any run of digits: one too long to hold
// reads as no number at all, and the caller treats it like a code without digits.

#include <QString>

#include <algorithm>
#include <optional>

namespace KvxMarkupNumber {

// The largest number a code takes; longer runs of digits are ignored.
inline constexpr int MaxMarkupNumber = 999999;
// Font sizes the markup may ask for.
inline constexpr int MinMarkupFontSize = 1;
inline constexpr int MaxMarkupFontSize = 200;

// Reads the digits "0" to "9" from pos on and leaves pos on the first character after them.
// Empty when there is no digit or the number is larger than MaxMarkupNumber.
inline std::optional<int> Read(const QString &text, qsizetype &pos)
{
    int value = 0;
    bool fits = true;
    const qsizetype start = pos;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text.at(pos).unicode();
        if (c < u'0' || c > u'9')
            break;
        if (fits) {
            value = value * 10 + (c - u'0');
            fits = value <= MaxMarkupNumber;
        }
    }
    if (pos == start || !fits)
        return std::nullopt;
    return value;
}

inline int ClampFontSize(int size)
{
    return std::clamp(size, MinMarkupFontSize, MaxMarkupFontSize);
}

} // namespace KvxMarkupNumber
