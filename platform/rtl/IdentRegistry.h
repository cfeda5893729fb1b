#pragma once
// Identifier mappings of integer types. Some integer properties have names for their values
// (colours: "clBtnFace", "clWebNavy"; cursors: "crHourGlass"); each library registers a pair
// of functions that turn names into values and back, per type. A type may have several
// mappings: the one registered last is asked first, and when it does not know a name or a
// value the one before it is asked, so unregistering a mapping gives the earlier ones back
// their say. Properties read and write through these mappings (PropertyAccess.h); a value that
// no mapping names reads as its number.

#include <QString>
#include <span>

using TIdentToInt = bool (*)(const QString &ident, int &value);
using TIntToIdent = bool (*)(int value, QString &ident);

// One row of a name table.
struct TIdentMapEntry
{
    int Value;
    const char *Name;
};

// Table lookups for mapping functions: the first row whose name matches without regard to
// case, and the first row with the value.
bool IdentToIntFromMap(const QString &ident, int &value, std::span<const TIdentMapEntry> map);
bool IntToIdentFromMap(int value, QString &ident, std::span<const TIdentMapEntry> map);

void RegisterIntegerConsts(const QString &typeName, TIdentToInt identToInt, TIntToIdent intToIdent);
// Removes the latest registration of exactly this pair for the type; others stay.
void UnregisterIntegerConsts(const QString &typeName, TIdentToInt identToInt,
                             TIntToIdent intToIdent);

// False when no mapping of the type knows the name (or the value).
bool FindIdentToInt(const QString &typeName, const QString &ident, int &value);
bool FindIntToIdent(const QString &typeName, int value, QString &ident);

// The type names the toolkit's integer properties use.
inline constexpr char kColorType[] = "TColor";
inline constexpr char kCursorType[] = "TCursor";
