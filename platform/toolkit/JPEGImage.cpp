#include "platform/toolkit/JPEGImage.h"

#include <algorithm>

TJPEGImage::TJPEGImage()
    : TScaledPicture(QStringLiteral("JPEG"), "JPEG")
{}

void TJPEGImage::CopySettings(const TScaledPicture &other)
{
    const auto &jpeg = static_cast<const TJPEGImage &>(other);
    FPixelFormat = jpeg.FPixelFormat;
    FGrayscale = jpeg.FGrayscale;
    FPerformance = jpeg.FPerformance;
    FProgressiveDisplay = jpeg.FProgressiveDisplay;
    FQuality = jpeg.FQuality;
}

void TJPEGImage::ReadJPEGFile(const QString &fileName)
{
    ReadJPEGData(FileContents(fileName), fileName);
}

void TJPEGImage::ReadJPEGData(const QByteArray &data, const QString &source)
{
    ReadData(data, "JPEG", {}, source);
}

QImage TJPEGImage::Converted(QImage image) const
{
    // Converted in place where the formats allow it, so that the decoded pixels are not held
    // twice.
    if (FGrayscale)
        return std::move(image).convertToFormat(QImage::Format_Grayscale8);
    if (FPixelFormat == pf24bit)
        return std::move(image).convertToFormat(QImage::Format_RGB888);
    return image;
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
    KeepPixels(image, "JPEG", FQuality);
}
