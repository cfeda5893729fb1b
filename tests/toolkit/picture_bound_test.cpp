// A picture's header is believed only up to a bound: a forged size is refused before any pixel
// is decoded, fast and without the memory it asks for.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/PictureCost.h"
#include "platform/toolkit/ScaledPicture.h"
#include "tests/support/GifPicture.h"
#include "tests/support/ResourceUse.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <zlib.h>

namespace {

QByteArray Encoded(const char *format, QSize size = QSize(16, 8))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// The JPEG with its frame header saying width x height.
QByteArray JpegDeclaring(int width, int height)
{
    QByteArray data = Encoded("JPEG");
    const qsizetype frame = data.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    qToBigEndian<quint16>(quint16(height), data.data() + frame + 5);
    qToBigEndian<quint16>(quint16(width), data.data() + frame + 7);
    return data;
}

// The BMP with its information header saying width x height.
QByteArray BmpDeclaring(int width, int height)
{
    QByteArray data = Encoded("BMP");
    qToLittleEndian<qint32>(width, data.data() + 18);
    qToLittleEndian<qint32>(height, data.data() + 22);
    return data;
}

// A GIF picture whose logical screen is screen over a frame of a single pixel at its corner.
QByteArray GifScreen(int width, int height)
{
    return GifPicture(QSize(width, height), QRect(0, 0, 1, 1), [](int, int) { return true; });
}

QByteArray SvgDeclaring(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

enum class Reader { Jpeg, Svg, Plain };

// Qt's reader, which decodes the first frame onto the whole canvas: how a GIF picture was read
// before, whole or at size.
QImage ReaderDecoded(const QByteArray &data, QSize size = {})
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    if (size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

QImage Shown(const QByteArray &data, TJPEGScale scale)
{
    TGIFImage gif;
    gif.ReadGIFData(data);
    gif.SetScale(scale);
    return gif.ToImage();
}

// How many pixels of two pictures of one size differ by more than tolerance in a channel
// (alpha too; pixels both transparent are alike); -1 when the sizes or formats differ.
qint64 PixelsApart(const QImage &a, const QImage &b, int tolerance = 0)
{
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    qint64 apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue; // the colour of what is not seen is no matter
            const int most =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            apart += most > tolerance;
        }
    return apart;
}

// 256 colours over the picture, as a photograph's palette, and a picture's worth of them.
QVector<QRgb> Palette()
{
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb((i * 37) % 256, (i * 91) % 256, (i * 53 + 17) % 256);
    return colours;
}

int Photo(int x, int y)
{
    return ((x / 7 + y / 5) ^ (x * y / 97) ^ (x * 3 + y)) & 0xFF;
}

// The bytes of a GIF picture with its first frame's descriptor made to say rect and flags: a
// few codes under a large frame.
QByteArray WithFrameDeclaring(QByteArray data, QSize screen, QRect rect, bool interlaced)
{
    const auto word = [&data](qsizetype at, int value) {
        data[at] = char(value & 0xFF);
        data[at + 1] = char(value >> 8);
    };
    word(6, screen.width());
    word(8, screen.height());
    const qsizetype descriptor = data.indexOf(',', 13);
    word(descriptor + 1, rect.x());
    word(descriptor + 3, rect.y());
    word(descriptor + 5, rect.width());
    word(descriptor + 7, rect.height());
    data[descriptor + 9] = char(interlaced ? 0x40 : 0);
    return data;
}

} // namespace

TEST(PictureBound, AForgedSizeIsRefusedBeforeDecoding)
{
    const QString anyPicture = QStringLiteral("mai mult decat poate avea o imagine (");
    const QString gif = QStringLiteral("mai mult decat poate avea o imagine GIF");
    const struct
    {
        const char *Name;
        QByteArray Data;
        Reader Read;
        QString Refusal; // empty where the picture is read
    } cases[] = {
        {"JPEG 65304 x 255", JpegDeclaring(65304, 255), Reader::Jpeg, anyPicture},
        {"JPEG 12000 x 12000", JpegDeclaring(12000, 12000), Reader::Jpeg, anyPicture},
        {"JPEG as a plain picture", JpegDeclaring(65304, 255), Reader::Plain, anyPicture},
        {"BMP 65304 x 255", BmpDeclaring(65304, 255), Reader::Plain, anyPicture},
        {"BMP 30000 x 2", BmpDeclaring(30000, 2), Reader::Plain, anyPicture},
        {"JPEG with a side at the bound",
         Encoded("JPEG", QSize(kMaxPictureSide, 16)),
         Reader::Jpeg,
         {}},
        {"BMP 16 x 8", Encoded("BMP"), Reader::Plain, {}},
        // The reader tells a large screen's frame size (1 x 1 here), yet decodes the screen.
        {"GIF screen 5700 x 5700", GifScreen(5700, 5700), Reader::Plain, gif},
        {"GIF screen 4097 x 4096", GifScreen(4097, 4096), Reader::Plain, gif},
        {"GIF screen 30000 x 2", GifScreen(30000, 2), Reader::Plain, anyPicture},
        {"GIF screen 0 x 0 and a frame reaching 5000 x 5000",
         GifPicture(QSize(0, 0), QRect(4999, 4999, 1, 1), [](int, int) { return true; }),
         Reader::Plain, gif},
        {"GIF screen 4096 x 4096", GifScreen(4096, 4096), Reader::Plain, {}},
        {"GIF 4000 x 3000",
         GifPicture(QSize(4000, 3000), QRect(0, 0, 4000, 3000), [](int x, int) { return x % 2; }),
         Reader::Plain,
         {}},
        {"SVG 30000 x 10", SvgDeclaring(30000, 10), Reader::Svg, anyPicture},
        {"SVG 11000 x 11000", SvgDeclaring(11000, 11000), Reader::Svg, anyPicture},
        {"SVG 5700 x 5700", SvgDeclaring(5700, 5700), Reader::Svg, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<TGraphic> picture;
        try {
            if (c.Read == Reader::Jpeg) {
                auto jpeg = std::make_unique<TJPEGImage>();
                jpeg->ReadJPEGData(c.Data);
                picture = std::move(jpeg);
            } else if (c.Read == Reader::Svg) {
                auto drawing = std::make_unique<TSVGImage>();
                drawing->ReadSVGData(c.Data);
                picture = std::move(drawing);
            } else {
                auto bitmap = std::make_unique<TBitmap>();
                bitmap->LoadFromBytes(c.Data);
                picture = std::move(bitmap);
            }
            EXPECT_TRUE(c.Refusal.isEmpty());
            EXPECT_FALSE(picture->Empty());
        } catch (const EInOutError &error) {
            EXPECT_FALSE(c.Refusal.isEmpty()) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(c.Refusal)) << error.Message().toStdString();
        }
        if (!c.Refusal.isEmpty()) {
            EXPECT_LT(clock.elapsed(), 1000);
        }
    }
}

// A GIF picture shows its first frame as Qt's reader decodes it onto the whole canvas, while
// only the rows its codes can reach are decoded: real pictures, whole or cut short, are the
// reader's pixels at full size and at the viewer's reductions.
TEST(PictureBound, GifPicturesShowAsTheReaderDecodesThem)
{
    const QVector<QRgb> palette = Palette();
    const QVector<QRgb> four = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                qRgb(250, 250, 0)};
    const auto quarters = [](int x, int y) { return (x / 8 + y / 8) % 4; };
    const QByteArray photo = GifFile(QSize(200, 150), palette, {{QRect(0, 0, 200, 150), Photo}});
    const QByteArray interlaced =
        GifFile(QSize(200, 150), palette, {{QRect(0, 0, 200, 150), Photo, true}});
    const struct
    {
        const char *Name;
        QByteArray Data;
        bool Covered; // the frame covers the canvas: the same pixels at every reduction
    } cases[] = {
        {"photograph", photo, true},
        {"interlaced", interlaced, true},
        {"cut short in its codes", photo.left(photo.size() * 3 / 5), true},
        {"interlaced, cut short in its first pass", interlaced.left(interlaced.size() / 10), true},
        {"interlaced, cut short in its last pass", interlaced.left(interlaced.size() * 4 / 5),
         true},
        {"animated, the first frame smaller and transparent",
         GifFile(QSize(120, 80), four,
                 {{QRect(20, 10, 60, 40), quarters, false, 3},
                  {QRect(0, 0, 120, 80), quarters},
                  {QRect(8, 8, 16, 16), quarters, false, -1, {qRgb(1, 2, 3), qRgb(4, 5, 6)}}}),
         false},
        {"a frame on the background colour",
         GifFile(QSize(90, 70), four, {{QRect(30, 20, 40, 30), quarters}}, 2), false},
        {"a frame wider than the screen",
         GifFile(QSize(64, 48), four, {{QRect(16, 0, 100, 48), quarters}}), false},
        {"interlaced on the background, cut short",
         GifFile(QSize(64, 200), four, {{QRect(0, 40, 64, 160), quarters, true}}, 1).left(120),
         false},
        {"a frame near the corner of a screen the reduction does not divide",
         GifFile(QSize(91, 71), four, {{QRect(60, 50, 25, 15), [](int, int) { return 1; }}}, 2),
         false},
        {"a frame beside the screen",
         GifFile(QSize(64, 48), four, {{QRect(70, 0, 8, 8), quarters}}), false},
        {"a colour table of its own",
         GifFile(QSize(64, 48), four, {{QRect(0, 0, 64, 48), quarters, false, -1, palette}}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage whole = ReaderDecoded(c.Data);
        ASSERT_FALSE(whole.isNull());
        EXPECT_EQ(PixelsApart(Shown(c.Data, jsFullSize), whole), 0);
        const QSize half((whole.width() + 1) / 2, (whole.height() + 1) / 2);
        const QImage shownHalf = Shown(c.Data, jsHalf);
        const QImage readerHalf = ReaderDecoded(c.Data, half);
        if (c.Covered) {
            EXPECT_EQ(PixelsApart(shownHalf, readerHalf), 0);
        } else {
            // A frame is reduced apart from the canvas: only its edges may blend otherwise.
            EXPECT_GE(PixelsApart(shownHalf, readerHalf, 8), 0);
            EXPECT_LT(PixelsApart(shownHalf, readerHalf, 8), half.width() + half.height());
        }
    }

    // A photograph-sized picture at the viewer's first reductions.
    const QByteArray large =
        GifFile(QSize(4000, 3000), palette, {{QRect(0, 0, 4000, 3000), Photo}});
    for (TJPEGScale scale : {jsQuarter, jsEighth}) {
        const int divisor = 1 << int(scale);
        const QImage shown = Shown(large, scale);
        EXPECT_EQ(shown.size(), QSize(4000 / divisor, 3000 / divisor));
        EXPECT_EQ(PixelsApart(shown, ReaderDecoded(large, shown.size())), 0) << divisor;
    }
}

// A header of a few bytes that declares a screen or a frame just under the bound costs what its
// codes reach: the reader, allowed 8 MB, decodes it (it would need 64 MB for the canvas),
// and the picture at the viewer's reduction is the reader's whole canvas, reduced.
TEST(PictureBound, AForgedGifUnderTheBoundDecodesOnlyWhatItsCodesReach)
{
    const QByteArray pixel = GifScreen(4096, 4096);
    const QByteArray fewCodes =
        GifPicture(QSize(3, 1), QRect(0, 0, 3, 1), [](int x, int) { return x != 1; });
    const struct
    {
        const char *Name;
        QByteArray Data;
    } cases[] = {
        {"a screen over a pixel", pixel},
        {"a frame of three codes",
         WithFrameDeclaring(fewCodes, QSize(4096, 4096), QRect(0, 0, 4096, 4096), false)},
        {"an interlaced frame of three codes",
         WithFrameDeclaring(fewCodes, QSize(4096, 4096), QRect(0, 0, 4096, 4096), true)},
        {"a frame at the screen's far corner",
         WithFrameDeclaring(fewCodes, QSize(4096, 4096), QRect(4000, 4000, 96, 96), false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_LT(c.Data.size(), 100);
        const QImage expected = ReaderDecoded(c.Data, QSize(1024, 1024));
        ASSERT_FALSE(expected.isNull());
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8);
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        EXPECT_TRUE(ReaderDecoded(c.Data).isNull()); // the reader alone cannot
        const QImage shown = Shown(c.Data, jsQuarter);
        ASSERT_EQ(shown.size(), QSize(1024, 1024));
        EXPECT_LT(PixelsApart(shown, expected, 8), 8);
    }
    // At full size, pixel for pixel.
    const QByteArray corner = cases[3].Data;
    EXPECT_EQ(PixelsApart(Shown(corner, jsFullSize), ReaderDecoded(corner)), 0);
}

namespace {

// A progressive JPEG of size, its frame header then made to say width x height: a few hundred
// bytes that ask the decoder for the coefficients of the whole declared picture.
QByteArray ProgressiveDeclaring(QSize size, int width, int height)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    QByteArray data = buffer.data();
    const qsizetype frame = data.indexOf(QByteArray("\xFF\xC2", 2));
    EXPECT_GT(frame, 0) << "no progressive frame";
    if (width > 0) {
        qToBigEndian<quint16>(quint16(height), data.data() + frame + 5);
        qToBigEndian<quint16>(quint16(width), data.data() + frame + 7);
    }
    return data;
}

// A PNG of width x height in one colour (8 bits, red, green and blue), written by hand so that
// a picture of tens of megapixels takes a few hundred kilobytes.
QByteArray FlatPng(quint32 width, quint32 height)
{
    const auto chunk = [](const char *type, const QByteArray &body) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), out.data());
        const QByteArray typed = QByteArray(type) + body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))),
            crc.data());
        return out + typed + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits
    header[9] = 2; // red, green and blue
    QByteArray row(1 + 3 * qsizetype(width), char(0x60));
    row[0] = 0; // no filter
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray packed;
    QByteArray out(256 * 1024, '\0');
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", {});
}

} // namespace

// A progressive (or multi-scan) JPEG asks the decoder for the coefficients of its whole
// declared size at any scale: a forged header over a few hundred bytes is refused before
// anything is allocated, fast and without the memory, with its size named; a real progressive
// picture is decoded as before.
TEST(PictureBound, AForgedProgressiveJpegIsRefusedBeforeItsBuffers)
{
    const QByteArray forged = ProgressiveDeclaring(QSize(16, 16), 10000, 10000);
    EXPECT_LT(forged.size(), 2048);
    const long peakBefore = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain picture" : "JPEG picture");
        try {
            if (plain) {
                TBitmap bitmap;
                bitmap.LoadFromBytes(forged);
            } else {
                TJPEGImage jpeg;
                jpeg.ReadJPEGData(forged);
                jpeg.SetScale(jsEighth);
                jpeg.ToImage();
            }
            ADD_FAILURE() << "the forged progressive picture was read";
        } catch (const EInOutError &refusal) {
            EXPECT_TRUE(refusal.Message().contains(QStringLiteral("declara 10000 x 10000 pixeli")))
                << refusal.Message().toStdString();
            // Its few hundred bytes cannot hold the blocks of a scan of that size.
            EXPECT_TRUE(refusal.Message().endsWith(QStringLiteral("octeti: este deteriorata")));
        }
    }
    // Unbounded, it took 2.8 s and 620 MB.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);

    // A real progressive picture, and the bound of its coefficients.
    TJPEGImage real;
    real.ReadJPEGData(ProgressiveDeclaring(QSize(640, 480), 0, 0));
    EXPECT_EQ(real.ToImage().size(), QSize(640, 480));
    const TJpegScans scans = ReadJpegScans(ProgressiveDeclaring(QSize(640, 480), 0, 0));
    EXPECT_TRUE(scans.Found && scans.MultiScan);
    EXPECT_EQ(scans.Width, 640);
    const QByteArray wide = ProgressiveDeclaring(QSize(16, 16), 20000, 20000);
    EXPECT_TRUE(JpegCostRefusal(wide, QStringLiteral("x")).contains("MB de coeficienti"));
    // A baseline picture of one scan keeps no whole-picture buffer: its bound is the size's.
    EXPECT_FALSE(ReadJpegScans(JpegDeclaring(10000, 10000)).MultiScan);
}

// A PNG is decoded whole before it is scaled: one beyond Qt's allocation limit (a 40-megapixel
// photograph, 160 MB decoded) is refused with its size named, not with Qt's bare "Unable to
// read image data"; under the limit it reads. Another kind beyond the limit is named alike.
TEST(PictureBound, APictureBeyondTheAllocationLimitIsRefusedNamingItsSize)
{
    const QByteArray large = FlatPng(8000, 5000);
    EXPECT_LT(large.size(), 1024 * 1024);
    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(large);
        ADD_FAILURE() << "a 40-megapixel PNG read beyond the allocation limit";
    } catch (const EInOutError &refusal) {
        EXPECT_TRUE(refusal.Message().contains(QStringLiteral("declara 8000 x 5000 pixeli")))
            << refusal.Message().toStdString();
        EXPECT_FALSE(refusal.Message().contains(QStringLiteral("Unable to read image data")));
    }
    const QByteArray small = FlatPng(2000, 1500);
    bitmap.LoadFromBytes(small);
    EXPECT_EQ(bitmap.Width(), 2000);
    EXPECT_EQ(PngDecodedBytes(large), qint64(8000) * 5000 * 4);
    // Sides of 32 bits, whose product at eight bytes a pixel no count holds, are beyond the limit.
    QByteArray widest = FlatPng(1, 1);
    widest.replace(16, 8, QByteArray(8, char(0xFF)));
    widest[24] = 16;
    EXPECT_EQ(PngDecodedBytes(widest), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(PngCostRefusal(widest, QStringLiteral("x")).contains("4294967295 x 4294967295"));

    // Any other picture Qt's reader refuses for the limit alone is named by its size too, not
    // called damaged.
    try {
        bitmap.LoadFromBytes(BmpDeclaring(8000, 5000));
        ADD_FAILURE() << "a 40-megapixel BMP read beyond the allocation limit";
    } catch (const EInOutError &refusal) {
        EXPECT_EQ(refusal.Message().toStdString(),
                  "Imaginea din memorie nu a fost incarcata: declara 8000 x 5000 pixeli, mai mult "
                  "decat poate fi decodat deodata (152 MB decodata, cel mult 128 MB)");
    }
}
