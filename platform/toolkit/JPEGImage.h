#pragma once
// TJPEGImage: a JPEG picture that keeps its encoded data and decodes it at the chosen Scale, so
// that a large photograph can be shown at a fraction of its size without being decoded whole.
// TPicture reads JPEG files into it; the pixel and colour settings apply at each decode.
// Reading takes the header alone: the size is known at once, and the pixels are decoded when
// they are first asked for, at the scale then chosen, so that a viewer that picks its scale
// from the size decodes once, at the size it shows.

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
    // Keep the encoded data and read its header. Both raise EInOutError for data whose header
    // is no readable JPEG picture, or declares more than a picture may have (PictureBound.h),
    // and leave the picture as it was. Data damaged past its header decodes to what can be
    // read of it, or to an empty picture. (The graphic's LoadFromFile and LoadFromBytes
    // decode whole and keep the pixels, encoded again.)
    void ReadJPEGFile(const QString &fileName);
    void ReadJPEGData(const QByteArray &data);

    // The sizes at the scale, from the header; nothing is decoded for them.
    int Width() const override;
    int Height() const override;
    // Decodes at the scale the first time it is asked for after a change.
    QImage ToImage() const override;

    // The scale decoded at: the one chosen, or the smallest reduction whose pixels stay within
    // the image reader's allocation limit when the chosen one would not (a photograph of more
    // than about 33 megapixels is never decoded whole).
    TJPEGScale Scale() const;
    void SetScale(TJPEGScale value);
    // The smallest reduction of this picture that stays within that limit.
    TJPEGScale SmallestScale() const;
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
    QImage Decode() const;
    // The pixels are decoded again when next asked for; the image showing it is told.
    void Redecode();
    QSize SizeAt(TJPEGScale scale) const;

    QByteArray FData;
    QSize FFullSize;
    mutable QImage FPixels;
    mutable bool FDecoded = false;
    TJPEGScale FScale = jsFullSize;
    TPixelFormat FPixelFormat = pf24bit;
    bool FGrayscale = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FProgressiveDisplay = false;
    int FQuality = 90;
};
