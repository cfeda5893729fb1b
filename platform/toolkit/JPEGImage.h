#pragma once
// TJPEGImage: a JPEG picture that keeps its encoded data and decodes it at the chosen Scale, so
// that a large photograph can be shown at a fraction of its size without being decoded whole.
// TPicture reads JPEG files into it; the pixel and colour settings apply at each decode.

#include "platform/toolkit/Bitmap.h"

namespace JPEGTypes {
Q_NAMESPACE

// The size the picture is decoded at: full, 1/2, 1/4 or 1/8 of each side.
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
Q_ENUM_NS(TJPEGScale)
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
Q_ENUM_NS(TJPEGPerformance)
} // namespace JPEGTypes

using JPEGTypes::TJPEGPerformance;
using enum JPEGTypes::TJPEGPerformance;
using JPEGTypes::TJPEGScale;
using enum JPEGTypes::TJPEGScale;

class TJPEGImage : public TImageGraphic
{
    Q_OBJECT
    Q_PROPERTY(TJPEGScale Scale READ Scale WRITE SetScale)
    Q_PROPERTY(TPixelFormat PixelFormat READ PixelFormat WRITE SetPixelFormat)
    Q_PROPERTY(bool Grayscale READ Grayscale WRITE SetGrayscale)
    Q_PROPERTY(TJPEGPerformance Performance READ Performance WRITE SetPerformance)
    Q_PROPERTY(bool ProgressiveDisplay READ ProgressiveDisplay WRITE SetProgressiveDisplay)
    Q_PROPERTY(int CompressionQuality READ CompressionQuality WRITE SetCompressionQuality)
public:
    TJPEGImage();

    void Assign(TPersistent *source) override;
    // Keep the encoded data and decode it at the current scale. Both raise EInOutError for
    // data that is no readable JPEG picture (also one too large to decode at this scale) and
    // leave the picture as it was. (The graphic's LoadFromFile and LoadFromBytes decode whole
    // and keep the pixels, encoded again.)
    void ReadJPEGFile(const QString &fileName);
    void ReadJPEGData(const QByteArray &data);

    // A new scale decodes the data again; a picture too large at that scale shows empty.
    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale value);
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

private:
    // The data decoded at the scale and in the colour settings; raises EInOutError.
    QImage Decode(const QByteArray &data) const;
    void Redecode();

    QByteArray FData;
    TJPEGScale FScale = jsFullSize;
    TPixelFormat FPixelFormat = pf24bit;
    bool FGrayscale = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FProgressiveDisplay = false;
    int FQuality = 90;
};
