#include "platform/toolkit/JPEGImage.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/PictureBound.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

TJPEGImage::TJPEGImage()
    : TImageGraphic("JPEG")
{}

namespace {

// The reader over the data, or EInOutError when its header cannot be read.
struct THeaderReader
{
    explicit THeaderReader(const QByteArray &data)
        : Reader(&Buffer, "JPEG")
    {
        Buffer.setData(data);
        Buffer.open(QIODevice::ReadOnly);
        Size = Reader.size();
        if (!Size.isValid())
            throw EInOutError(
                QStringLiteral("Cannot read the JPEG picture: %1").arg(Reader.errorString()));
    }

    QBuffer Buffer;
    QImageReader Reader;
    QSize Size;
};

} // namespace

void TJPEGImage::Assign(TPersistent *source)
{
    if (auto *other = qobject_cast<TJPEGImage *>(source)) {
        FData = other->FData;
        FFullSize = other->FFullSize;
        FPixels = other->FPixels;
        FDecoded = other->FDecoded;
        FScale = other->FScale;
        FPixelFormat = other->FPixelFormat;
        FGrayscale = other->FGrayscale;
        FPerformance = other->FPerformance;
        FProgressiveDisplay = other->FProgressiveDisplay;
        FQuality = other->FQuality;
        SetTransparent(other->Transparent());
        Changed();
        return;
    }
    if (auto *graphic = qobject_cast<TGraphic *>(source)) {
        SetTransparent(graphic->Transparent());
        SetImage(graphic->ToImage());
        return;
    }
    TImageGraphic::Assign(source);
}

void TJPEGImage::ReadJPEGFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Cannot open the picture %1: %2").arg(fileName, file.errorString()));
    ReadJPEGData(file.readAll());
}

void TJPEGImage::ReadJPEGData(const QByteArray &data)
{
    THeaderReader header(data);
    // Bounded at its full size, whatever the scale: a smaller scale still reads every part
    // of the data.
    CheckDeclaredPictureSize(header.Reader, QStringLiteral("(JPEG)"));
    FData = data;
    FFullSize = header.Size;
    Redecode();
}

QSize TJPEGImage::SizeAt(TJPEGScale scale) const
{
    if (FData.isEmpty())
        return {};
    const int divisor = 1 << static_cast<int>(scale);
    return {std::max(1, (FFullSize.width() + divisor - 1) / divisor),
            std::max(1, (FFullSize.height() + divisor - 1) / divisor)};
}

TJPEGScale TJPEGImage::SmallestScale() const
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    for (TJPEGScale scale : {jsFullSize, jsHalf, jsQuarter}) {
        // Decoded as 32 bits a pixel, the reader's widest form.
        const QSize size = SizeAt(scale);
        if (limit <= 0 || qint64(size.width()) * 4 * size.height() <= limit)
            return scale;
    }
    return jsEighth;
}

TJPEGScale TJPEGImage::Scale() const
{
    return std::max(FScale, SmallestScale());
}

int TJPEGImage::Width() const
{
    return SizeAt(Scale()).width();
}

int TJPEGImage::Height() const
{
    return SizeAt(Scale()).height();
}

QImage TJPEGImage::ToImage() const
{
    if (!FDecoded) {
        FDecoded = true;
        FPixels = QImage();
        try {
            FPixels = Decode();
        } catch (const EInOutError &) {
            // Damaged past its header: nothing to show.
        }
    }
    return FPixels;
}

QImage TJPEGImage::Decode() const
{
    if (FData.isEmpty())
        return {};
    THeaderReader header(FData);
    // The decoder scales while it decodes (a power of two), so a reduced picture never needs
    // the memory of the whole one.
    const QSize size = SizeAt(Scale());
    if (size != header.Size)
        header.Reader.setScaledSize(size);
    QImage image = header.Reader.read();
    if (image.isNull())
        throw EInOutError(
            QStringLiteral("Cannot read the JPEG picture: %1").arg(header.Reader.errorString()));
    // Converted in place where the formats allow it, so that the decoded pixels are not held
    // twice.
    if (FGrayscale)
        return std::move(image).convertToFormat(QImage::Format_Grayscale8);
    if (FPixelFormat == pf24bit)
        return std::move(image).convertToFormat(QImage::Format_RGB888);
    return image;
}

void TJPEGImage::Redecode()
{
    FDecoded = false;
    FPixels = QImage();
    Changed();
}

void TJPEGImage::SetScale(TJPEGScale value)
{
    if (value == FScale)
        return;
    FScale = value;
    Redecode();
}

void TJPEGImage::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    FPixelFormat = value;
    Redecode();
}

void TJPEGImage::SetGrayscale(bool value)
{
    if (value == FGrayscale)
        return;
    FGrayscale = value;
    Redecode();
}

void TJPEGImage::SetCompressionQuality(int value)
{
    FQuality = std::clamp(value, 1, 100);
}

void TJPEGImage::SetImage(const QImage &image)
{
    QByteArray data;
    if (!image.isNull()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(FQuality);
        if (!writer.write(image))
            throw EInOutError(
                QStringLiteral("Cannot write the JPEG picture: %1").arg(writer.errorString()));
    }
    FData = data;
    FFullSize = image.size();
    Redecode();
}
