// What decoding a JPEG picture costs is bounded before it is decoded: a frame behind bytes the
// decoder passes over is found as the decoder finds it, scans repeated over a large frame are
// counted against the decoding they ask for, every seed of the picture fuzzer is refused or
// decoded at the viewer's opening scales within a bound of time and memory, and real pictures of
// an allowed size still decode.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/PictureCost.h"
#include "tests/support/JpegPicture.h"
#include "tests/support/ResourceUse.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The picture with its frame header saying width x height.
QByteArray Declaring(QByteArray data, int width, int height)
{
    qsizetype frame = data.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0)
        frame = data.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    qToBigEndian<quint16>(quint16(height), data.data() + frame + 5);
    qToBigEndian<quint16>(quint16(width), data.data() + frame + 7);
    return data;
}

// The picture with bytes that are no marker between its first two segments, which the decoder
// passes over with a warning.
QByteArray WithExtraneousBytes(QByteArray data)
{
    const int app0 = 2 + 2 + qFromBigEndian<quint16>(data.constData() + 4);
    return data.insert(app0, QByteArray(64, '\0'));
}

// The picture with its last scan repeated times more before its end.
QByteArray WithLastScanRepeated(const QByteArray &data, int times)
{
    const qsizetype last = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = data.lastIndexOf(QByteArray("\xFF\xD9", 2));
    EXPECT_GT(end, last);
    return data.first(end) + data.sliced(last, end - last).repeated(times) + data.sliced(end);
}

QByteArray SmallProgressive()
{
    return JpegPicture(QSize(16, 16), {.Progressive = true});
}

// Read and decoded as the viewer opens a picture, at its smallest scales; the refusal, empty
// where it was read.
QString ReadAndShown(const QByteArray &data)
{
    try {
        TJPEGImage picture;
        picture.ReadJPEGData(data);
        for (TJPEGScale scale : {jsEighth, jsQuarter}) {
            picture.SetScale(scale);
            picture.ToImage();
        }
    } catch (const EInOutError &refusal) {
        return refusal.Message();
    }
    return {};
}

} // namespace

// A forged progressive frame is refused with its size named, fast and without its buffers, also
// where the decoder reaches it past bytes that are no marker or asks for a pass over it for each
// of a thousand repeated scans; under the bounds the same shapes decode.
TEST(JpegCost, ForgedShapesAreRefusedBeforeTheirCost)
{
    // Each block of 2048 x 2048 (98,304 in 4:2:0 colour) decoded once for each scan: 100 million
    // at 1,018 scans. A frame of 1024 x 1024 in 410 scans asks for 10 million.
    const QByteArray repeatedFrame = Declaring(SmallProgressive(), 2048, 2048);
    const struct
    {
        const char *Name;
        QByteArray Data;
        QString Refusal; // empty where the picture is read
    } cases[] = {
        {"10000 x 10000 behind extraneous bytes",
         WithExtraneousBytes(Declaring(SmallProgressive(), 10000, 10000)),
         QStringLiteral("declara 10000 x 10000 pixeli in numai")},
        {"scans repeated past the bound", WithLastScanRepeated(repeatedFrame, 1100),
         QStringLiteral("declara 2048 x 2048 pixeli in 1110 scanari, mai mult decat poate avea o "
                        "imagine JPEG (")},
        {"scans repeated under the bound",
         WithLastScanRepeated(Declaring(SmallProgressive(), 1024, 1024), 400),
         {}},
        {"extraneous bytes before a real frame", WithExtraneousBytes(SmallProgressive()), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const long peakBefore = PeakKilobytes();
        const long spentBefore = ProcessorMilliseconds();
        const QString refusal = ReadAndShown(c.Data);
        if (c.Refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(c.Refusal)) << refusal.toStdString();
        // Unbounded, the first took 14 s of a fuzzer's run and 300 MB of coefficients, the
        // second a few seconds a decode.
        EXPECT_LT(ProcessorMilliseconds() - spentBefore, 1500);
        EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);
    }
}

// The seeds of the picture fuzzer hold the shapes its runs found slow (a frame behind bytes
// that are no marker, scans repeated over a frame larger than the data) with the forged and
// real pictures before them: each is refused or decoded within the bound.
TEST(JpegCost, EveryFuzzSeedIsRefusedOrDecodedWithinTheBound)
{
    const QDir seeds(qEnvironmentVariable("KX_SOURCE_DIR") +
                     QStringLiteral("/fuzz/corpus/fuzz_jpeg_image"));
    const QStringList names = seeds.entryList(QDir::Files);
    ASSERT_GE(names.size(), 9);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const long peakBefore = PeakKilobytes();
        const long spentBefore = ProcessorMilliseconds();
        ReadAndShown(data);
        EXPECT_LT(ProcessorMilliseconds() - spentBefore, 1500);
        EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);
    }
}

// Photographs of an allowed size in the forms cameras and editors write read and show, with
// every scan the decoder reads counted.
TEST(JpegCost, RealPicturesOfAnAllowedSizeDecode)
{
    const struct
    {
        const char *Name;
        QSize Size;
        TJpegForm Form;
        int Scans;
    } cases[] = {
        {"baseline", QSize(6000, 4000), {}, 1},
        {"progressive", QSize(6000, 4000), {.Progressive = true}, 10},
        {"progressive CMYK", QSize(4000, 3000), {.Progressive = true, .Cmyk = true}, 18},
        {"baseline CMYK", QSize(4000, 3000), {.Cmyk = true}, 1},
        {"baseline, a restart every unit", QSize(4000, 3000), {.RestartInterval = 1}, 1},
        {"progressive, a restart every 4 units",
         QSize(4000, 3000),
         {.Progressive = true, .RestartInterval = 4},
         10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray data = JpegPicture(c.Size, c.Form);
        EXPECT_EQ(ReadJpegScans(data).Scans, c.Scans);
        TJPEGImage picture;
        picture.ReadJPEGData(data);
        picture.SetScale(jsQuarter);
        const QImage shown = picture.ToImage();
        ASSERT_EQ(shown.size(), c.Size / 4);
        const QRgb left = shown.pixel(shown.width() / 4, shown.height() / 2);
        const QRgb right = shown.pixel(shown.width() * 3 / 4, shown.height() / 2);
        EXPECT_TRUE(qRed(left) > 200 && qBlue(left) < 60) << std::hex << left;
        EXPECT_TRUE(qBlue(right) > 200 && qRed(right) < 60) << std::hex << right;
    }
}
