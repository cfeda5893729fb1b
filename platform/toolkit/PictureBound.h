#pragma once
// The most a picture may declare, each side and in all: a header is only a few bytes, and a
// forged one would have the decoder spend seconds and hundreds of megabytes on pixels that are
// not there. A photograph of a 100-megapixel camera still passes. Qt's GIF reader decodes a
// frame whole, at 32 bits a pixel, whatever size it is shown at, and a GIF picture is shown
// whole on its logical screen: it is bounded closer, at 64 MB of pixels (a 4096 x 4096 square;
// a 4000 x 3000 picture passes).

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QImageReader;

inline constexpr int kMaxPictureSide = 20000;
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
inline constexpr qint64 kMaxGifPixels = 4096 * 4096;

// Raises EInOutError naming what the picture is when the size its header declares is beyond
// the bounds above; a size the reader cannot tell before decoding passes (Qt's own allocation
// limit then still holds). The reader's device is at the picture's first byte.
void CheckDeclaredPictureSize(QImageReader &reader, const QString &what);
// The same for a size read otherwise (a GIF picture's canvas from all of its data).
void CheckPictureSize(QSize size, bool gif, const QString &what);

// The size a GIF picture's first frame is decoded onto, from the bytes at its start: its logical
// screen, whatever its frame's size (which is what the reader tells of a large screen); a side
// the screen leaves at zero is the first frame's extent. Empty for bytes that are no GIF header;
// the screen alone when the first frame lies beyond the bytes given (GifFrame.h walks them).
QSize GifCanvasSize(const QByteArray &head);
