// A picture's header is believed only up to a bound: a forged size is refused before any pixel
// is decoded, fast and without the memory it asks for.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/ScaledPicture.h"
#include "tests/support/GifPicture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>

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

} // namespace

TEST(PictureBound, AForgedSizeIsRefusedBeforeDecoding)
{
    const QString anyPicture = QStringLiteral("more than a picture may have");
    const QString gif = QStringLiteral("more than a GIF picture may have");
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
