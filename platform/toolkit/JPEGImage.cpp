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

void TJPEGImage::Assign(TPersistent *source)
{
    if (auto *other = qobject_cast<TJPEGImage *>(source)) {
        FData = other->FData;
        FScale = other->FScale;
        FPixelFormat = other->FPixelFormat;
        FGrayscale = other->FGrayscale;
        FPerformance = other->FPerformance;
        FProgressiveDisplay = other->FProgressiveDisplay;
        FQuality = other->FQuality;
        SetTransparent(other->Transparent());
        TImageGraphic::SetImage(other->ToImage());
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
    const QImage image = Decode(data);
    FData = data;
    TImageGraphic::SetImage(image);
}

QImage TJPEGImage::Decode(const QByteArray &data) const
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPEG");
    const QSize full = reader.size();
    if (!full.isValid())
        throw EInOutError(
            QStringLiteral("Cannot read the JPEG picture: %1").arg(reader.errorString()));
    // Bounded at its full size, whatever the scale: a smaller scale still reads every part
    // of the data.
    CheckDeclaredPictureSize(reader, QStringLiteral("(JPEG)"));
    // The decoder scales while it decodes (a power of two), so a reduced picture never needs
    // the memory of the whole one.
    const int divisor = 1 << static_cast<int>(FScale);
    if (divisor > 1)
        reader.setScaledSize(QSize(std::max(1, (full.width() + divisor - 1) / divisor),
                                   std::max(1, (full.height() + divisor - 1) / divisor)));
    QImage image = reader.read();
    if (image.isNull())
        throw EInOutError(
            QStringLiteral("Cannot read the JPEG picture: %1").arg(reader.errorString()));
    if (FGrayscale)
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (FPixelFormat == pf24bit)
        return image.convertToFormat(QImage::Format_RGB888);
    return image;
}

void TJPEGImage::Redecode()
{
    if (FData.isEmpty())
        return;
    QImage image;
    try {
        image = Decode(FData);
    } catch (const EInOutError &) {
        // Too large at this scale: nothing to show until a smaller scale is chosen.
    }
    TImageGraphic::SetImage(image);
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
    if (FData.isEmpty())
        TImageGraphic::SetImage(QImage());
    else
        Redecode();
}
