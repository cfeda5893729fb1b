#pragma once
// Document and row codes past the ranges a narrower integer holds: a code passed through an int
// or cut to 32 bits shows as a wrong row or a wrong number.

#include <QString>
#include <QtGlobal>

// Past 31 bits: negative when read as an int.
inline constexpr qint64 Code31 = (qint64(1) << 31) + 5;
// Shares its low 32 bits with 7: a code cut to 32 bits picks code 7 instead.
inline constexpr qint64 Code32 = (qint64(1) << 32) + 7;
// Past 33 bits, with the low 32 bits of 5.
inline constexpr qint64 BigCode = (qint64(1) << 33) + 5;

// The first code the fixture's PKG_NVIEW64 gives a new record: 2^33 + 1.
inline constexpr qint64 FirstNewNView64Code = (qint64(1) << 33) + 1;

// The fixture's view of wide codes, filtered and by key.
inline const QString NView64SQL =
    QStringLiteral("SELECT cod, denumire, grupa FROM <owner>.nview64 <where_filter> ORDER BY cod");
inline const QString NView64ByKeySQL =
    QStringLiteral("SELECT cod, denumire, grupa FROM <OWNER>.nview64 WHERE cod = <pk_code>");
