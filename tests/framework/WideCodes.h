#pragma once
// Document and row codes past the ranges a narrower integer holds: a code passed through an int
// or cut to 32 bits shows as a wrong row or a wrong number.

#include <QtGlobal>

// Past 31 bits: negative when read as an int.
inline constexpr qint64 Code31 = (qint64(1) << 31) + 5;
// Shares its low 32 bits with 7: a code cut to 32 bits picks code 7 instead.
inline constexpr qint64 Code32 = (qint64(1) << 32) + 7;
// Past 33 bits, with the low 32 bits of 5.
inline constexpr qint64 BigCode = (qint64(1) << 33) + 5;
