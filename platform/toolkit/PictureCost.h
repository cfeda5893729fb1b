#pragma once
// What decoding a picture costs before any pixel is decoded, read from its bytes: the JPEG
// decoder keeps a coefficient buffer of the whole picture for a progressive or multi-scan file
// at any scale and passes over it once for every scan, and Qt's PNG reader decodes whole before
// it scales. Pure, so the fuzz target of the pictures reaches it too.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The most a JPEG's coefficient buffers may take: a 100-megapixel photograph of 4:2:0 colour
// (300 MB) and a 40-megapixel one of full colour (240 MB) pass.
inline constexpr qint64 kMaxJpegCoefficientBytes = 400LL * 1024 * 1024;
// The most blocks a multi-scan JPEG's scans may pass over in all, each scan counted over every
// block of the frame: an encoder writes about ten scans, so a 100-megapixel photograph of 4:2:0
// colour (2.3 million blocks) passes with 40 of them. A forged file repeats a scan's few bytes
// hundreds of times over a frame of millions of blocks, and each repeat costs a pass.
inline constexpr qint64 kMaxJpegScanBlocks = 100'000'000;

struct TJpegScans
{
    bool Found = false;     // a frame header and the start of a scan were read
    bool MultiScan = false; // progressive, or the first scan holds fewer colours than the frame
    int Width = 0;
    int Height = 0;
    qint64 Blocks = 0; // the 8 x 8 blocks of every colour, padded as the decoder pads them
    int Scans = 0;     // no fewer than the scans the decoder can read
};

// The frame and scans of the JPEG bytes, read as the decoder reads them: bytes where a marker
// should stand are passed over as it passes over them, and every start of a scan it could find
// after the first is counted.
TJpegScans ReadJpegScans(QByteArrayView data);

// Why the JPEG data may not be decoded, in the framework's sentence naming its size; empty when
// it may. A multi-scan file needs its coefficient buffers whole and passes over them once a
// scan: refused beyond kMaxJpegCoefficientBytes, beyond kMaxJpegScanBlocks, and when its data
// is too short for the blocks it declares (every block takes at least a bit of the first scan
// of its colour, so a forged header of a few bytes cannot ask for hundreds of megabytes).
QString JpegCostRefusal(QByteArrayView data, const QString &what);

// The bytes a picture of Qt's PNG reader takes decoded, from its header (IHDR): its size and
// the pixel form its depth and colour type give (the largest count for sides whose product it
// cannot hold); 0 for bytes that are no PNG header.
qint64 PngDecodedBytes(QByteArrayView head);
// Why a PNG may not be decoded: more decoded bytes than Qt's allocation limit, with its size
// named; empty when it may.
QString PngCostRefusal(QByteArrayView head, const QString &what);

// Raises EInOutError with the refusal above for a JPEG or PNG picture (format as the reader
// names it) of data: all of a JPEG's (its scans run to its end), a PNG's header at least. Other
// kinds pass.
void CheckPictureCost(QByteArrayView data, const QByteArray &format, const QString &what);
