#pragma once
// The most a picture may declare, each side and in all: a header is only a few bytes, and a
// forged one would have the decoder spend seconds and hundreds of megabytes on pixels that are
// not there. A photograph of a 100-megapixel camera still passes.

#include <QString>
#include <QtGlobal>

class QImageReader;

inline constexpr int kMaxPictureSide = 20000;
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Raises EInOutError naming what the picture is when the size its header declares is beyond
// the bounds above; a size the reader cannot tell before decoding passes (Qt's own allocation
// limit then still holds).
void CheckDeclaredPictureSize(QImageReader &reader, const QString &what);
