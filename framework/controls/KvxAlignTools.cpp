/*
 * Turns an alignment tag into a line on a reference rectangle, then into the coordinate that puts
 * another rectangle on that line. With tag 2, a reference at 10 and 40 wide gives 50, and a
 * control 20 wide goes to 30.
 */
#include "framework/controls/KvxAlignTools.h"

std::optional<int> AlignLine(const QRect &r, long long tag)
{
    switch (tag) {
    case 1:
        return r.left();
    case 2:
        // Not QRect::right(), which is one less than left plus width.
        return r.left() + r.width();
    case 3:
        return r.left() + r.width() / 2;
    case 11:
        return r.top();
    case 12:
        return r.top() + r.height();
    case 13:
        return r.top() + r.height() / 2;
    default:
        return std::nullopt;
    }
}

bool AlignsAcross(long long tag)
{
    return tag < 10;
}

int AlignedCoordinate(const QRect &r, int line, long long tag)
{
    switch (tag) {
    case 1:
    case 11:
        return line;
    case 2:
        return line - r.width();
    case 3:
        return line - r.width() / 2;
    case 12:
        return line - r.height();
    // Takes 13 and also unknown tags, so AlignLine has to be asked first.
    default:
        return line - r.height() / 2;
    }
}
