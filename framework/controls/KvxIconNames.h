#pragma once
// Which icon of the icon theme each picture shows. Pictures are looked up by their name without
// a trailing number ("Retry3" shows what "Retry" shows) and without regard to case; each row
// lists icon names in order of preference. The badge icon strips take their cells from the
// pictures listed in KvxIconStripCells.

#include <QString>
#include <QStringList>
#include <array>

// The theme the pictures are rendered from (a Debian package of the same name holds it).
inline constexpr const char *KvxIconThemeName = "Adwaita";

// The icon names for picture (its name as in the picture holders); empty when the picture is
// not drawn from the theme.
QStringList KvxIconNamesFor(const QString &picture);

// The picture whose icon each cell of the badge icon strips shows, cell 0 first; the cells
// are those the touch buttons index by kind.
inline constexpr int KvxIconStripCellCount = 44;
extern const std::array<const char *, KvxIconStripCellCount> KvxIconStripCells;
