#pragma once
// The alignment commands the designer's inspector and the action board's inspector share, by
// their buttons' tags: 1 left sides, 2 right sides, 3 centres across, 11 tops, 12 bottoms,
// 13 centres down. The reference control gives the line; every aligned control is placed on it.

#include <QRect>
#include <optional>

// The line of the reference rectangle the command aligns on; none for an unknown tag.
std::optional<int> AlignLine(const QRect &reference, long long tag);
// Whether the command moves controls across (Left) rather than down (Top).
bool AlignsAcross(long long tag);
// The Left (across) or Top (down) that puts a control of the rectangle on the line.
int AlignedCoordinate(const QRect &control, int line, long long tag);
