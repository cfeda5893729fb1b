#pragma once
// TJPEGImage: a JPEG picture that keeps its encoded data and decodes it at the chosen Scale
// (TScaledPicture), so that a large photograph can be shown at a fraction of its size without
// being decoded whole. TPicture reads JPEG files into it; the pixel and colour settings apply at
// each decode.

#include "platform/toolkit/ScaledPicture.h"

class TJPEGImage : public TScaledPicture
{
    Q_OBJECT
    Q_PROPERTY(TPixelFormat PixelFormat READ PixelFormat WRITE SetPixelFormat)
    Q_PROPERTY(bool Grayscale READ Grayscale WRITE SetGrayscale)
    Q_PROPERTY(TJPEGPerformance Performance READ Performance WRITE SetPerformance)
    Q_PROPERTY(bool ProgressiveDisplay READ ProgressiveDisplay WRITE SetProgressiveDisplay)
    Q_PROPERTY(int CompressionQuality READ CompressionQuality WRITE SetCompressionQuality)
public:
    TJPEGImage();

    // Keep the encoded data and read its header. Both raise EInOutError for data whose header
    // is no readable JPEG picture, or declares more than a picture may have (PictureBound.h),
    // and leave the picture as it was. Data damaged past its header decodes to what can be
    // read of it, or to an empty picture. (The graphic's LoadFromFile and LoadFromBytes
    // decode whole and keep the pixels, encoded again.) source names the file the data came
    // from in a refusal.
    void ReadJPEGFile(const QString &fileName);
    void ReadJPEGData(const QByteArray &data, const QString &source = {});

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool value);
    // Kept for the callers that set them; decoding here is always whole and at best quality.
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance value) { FPerformance = value; }
    bool ProgressiveDisplay() const { return FProgressiveDisplay; }
    void SetProgressiveDisplay(bool value) { FProgressiveDisplay = value; }
    // The quality (1 to 100) the picture is encoded with when it takes other pixels.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int value);

protected:
    void SetImage(const QImage &image) override;
    QImage Converted(QImage image) const override;
    void CopySettings(const TScaledPicture &other) override;

private:
    TPixelFormat FPixelFormat = pf24bit;
    bool FGrayscale = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FProgressiveDisplay = false;
    int FQuality = 90;
};
