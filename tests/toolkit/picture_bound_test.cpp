// A picture's header is believed only up to a bound: a forged size is refused before any pixel
// is decoded, fast and without the memory it asks for.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/PictureBound.h"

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

} // namespace

TEST(PictureBound, AForgedSizeIsRefusedBeforeDecoding)
{
    const struct
    {
        const char *Name;
        QByteArray Data;
        bool Jpeg;
        bool Refused;
    } cases[] = {
        {"JPEG 65304 x 255", JpegDeclaring(65304, 255), true, true},
        {"JPEG 12000 x 12000", JpegDeclaring(12000, 12000), true, true},
        {"JPEG as a plain picture", JpegDeclaring(65304, 255), false, true},
        {"BMP 65304 x 255", BmpDeclaring(65304, 255), false, true},
        {"BMP 30000 x 2", BmpDeclaring(30000, 2), false, true},
        {"JPEG with a side at the bound", Encoded("JPEG", QSize(kMaxPictureSide, 16)), true, false},
        {"BMP 16 x 8", Encoded("BMP"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<TGraphic> picture;
        try {
            if (c.Jpeg) {
                auto jpeg = std::make_unique<TJPEGImage>();
                jpeg->ReadJPEGData(c.Data);
                picture = std::move(jpeg);
            } else {
                auto bitmap = std::make_unique<TBitmap>();
                bitmap->LoadFromBytes(c.Data);
                picture = std::move(bitmap);
            }
            EXPECT_FALSE(c.Refused);
            EXPECT_FALSE(picture->Empty());
        } catch (const EInOutError &error) {
            EXPECT_TRUE(c.Refused) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QStringLiteral("more than a picture may have")))
                << error.Message().toStdString();
        }
        if (c.Refused) {
            EXPECT_LT(clock.elapsed(), 1000);
        }
    }
}
