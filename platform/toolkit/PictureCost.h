#pragma once
// What decoding a picture costs before any pixel is decoded, read from its header bytes: the
// JPEG decoder keeps a coefficient buffer of the whole picture for a progressive or multi-scan
// file at any scale, and Qt's PNG reader decodes whole before it scales. Pure, so the fuzz
// target of the pictures reaches it too.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The most a JPEG's coefficient buffers may take: a 100-megapixel photograph of 4:2:0 colour
// (300 MB) and a 40-megapixel one of full colour (240 MB) pass.
inline constexpr qint64 kMaxJpegCoefficientBytes = 400LL * 1024 * 1024;

struct TJpegScans
{
    bool Found = false;     // a frame header and the start of a scan were read
    bool MultiScan = false; // progressive, or the first scan holds fewer colours than the frame
    int Width = 0;
    int Height = 0;
    qint64 Blocks = 0; // the 8 x 8 blocks of every colour, padded as the decoder pads them
};

// The frame and first scan of the JPEG bytes at head (its start, up to its first scan).
TJpegScans ReadJpegScans(QByteArrayView head);

// Why a JPEG of dataSize bytes whose head is given may not be decoded, in the framework's
// sentence naming its size; empty when it may. A multi-scan file needs its coefficient
// buffers whole: refused beyond kMaxJpegCoefficientBytes, and when its data is too short for
// the blocks it declares (every block takes at least a bit of the first scan of its colour,
// so a forged header of a few bytes cannot ask for hundreds of megabytes).
QString JpegCostRefusal(QByteArrayView head, qint64 dataSize, const QString &what);

// The bytes a picture of Qt's PNG reader takes decoded, from its header (IHDR): its size and
// the pixel form its depth and colour type give; 0 for bytes that are no PNG header.
qint64 PngDecodedBytes(QByteArrayView head);
// Why a PNG may not be decoded: more decoded bytes than Qt's allocation limit, with its size
// named; empty when it may.
QString PngCostRefusal(QByteArrayView head, const QString &what);

// How much of a picture's start the checks above read: a JPEG's tables, comments and camera
// data stand before its first scan.
inline constexpr qint64 kPictureHeadBytes = 1024 * 1024;
// Raises EInOutError with the refusal above for a JPEG or PNG picture (format as the reader
// names it) whose start is head and whose data is dataSize bytes; other kinds pass.
void CheckPictureCost(QByteArrayView head, qint64 dataSize, const QByteArray &format,
                      const QString &what);
