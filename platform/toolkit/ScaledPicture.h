#pragma once
// TScaledPicture: a picture that keeps its encoded data and decodes it at the chosen Scale, so
// that a large picture can be shown at a fraction of its size without being decoded whole.
// Reading takes the header alone: the size is known at once, and the pixels are decoded when
// they are first asked for, at the scale then chosen, so that a viewer that picks its scale
// from the size decodes once, at the size it shows. TJPEGImage (photographs, which the decoder
// scales while it decodes), TSVGImage (drawings, rendered at the size asked for) and TGIFImage
// (the first frame's own rows, composed at the size asked for) are its kinds.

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

class TScaledPicture : public TImageGraphic
{
    Q_OBJECT
    Q_PROPERTY(TJPEGScale Scale READ Scale WRITE SetScale)
public:
    // Another picture of the same kind is taken encoded, with its scale and settings; any other
    // graphic is taken as its pixels.
    void Assign(TPersistent *source) override;

    // The sizes at the scale, from the header; nothing is decoded for them.
    int Width() const override;
    int Height() const override;
    // Decodes at the scale the first time it is asked for after a change.
    QImage ToImage() const override;

    // The scale decoded at: the one chosen, or the smallest reduction whose pixels stay within
    // the image reader's allocation limit when the chosen one would not (a picture of more than
    // about 33 megapixels is never decoded whole).
    TJPEGScale Scale() const;
    void SetScale(TJPEGScale value);
    // The smallest reduction of this picture that stays within that limit.
    TJPEGScale SmallestScale() const;

protected:
    // kind names the picture in messages ("JPEG", "SVG"); format is the writer's.
    TScaledPicture(const QString &kind, const QByteArray &format);

    // Keeps data the reader of readerFormat takes and reads its header. Raises EInOutError for
    // data whose header that reader cannot read, or that declares more than a picture may have
    // (PictureBound.h), and leaves the picture as it was. fullSize, where given, is the size
    // the picture is shown at whole, in place of the size the reader tells; source, where given,
    // is the file the data came from, named in the refusal.
    void ReadData(const QByteArray &data, const QByteArray &readerFormat, QSize fullSize = {},
                  const QString &source = {});
    // The file's contents; raises EInOutError naming the file when it cannot be opened.
    QByteArray FileContents(const QString &fileName) const;
    // The picture as a refusal names it: the file it came from, else its kind.
    QString Named(const QString &source) const;
    // Takes the pixels, kept encoded in readerFormat (with the writer's quality, -1 for its
    // default).
    void KeepPixels(const QImage &image, const QByteArray &readerFormat, int quality = -1);
    // Takes the settings of a picture of the same kind (Assign has taken its data and scale).
    virtual void CopySettings(const TScaledPicture &other) { Q_UNUSED(other); }
    // The data, kept in format, decoded at size; by default by the reader of the format, which
    // is asked for that size. Raises EInOutError.
    virtual QImage Decoded(const QByteArray &data, const QByteArray &format, QSize size) const;
    // The decoded pixels in the picture's own settings; as decoded by default.
    virtual QImage Converted(QImage image) const { return image; }
    // The pixels are decoded again when next asked for; the image showing it is told.
    void Redecode();

private:
    // The data decoded at the scale, through Converted; raises EInOutError.
    QImage Decode() const;
    QSize SizeAt(TJPEGScale scale) const;

    QString FKind;
    QByteArray FData;
    QByteArray FReaderFormat;
    QSize FFullSize;
    mutable QImage FPixels;
    mutable bool FDecoded = false;
    TJPEGScale FScale = jsFullSize;
};

// TSVGImage: a drawing (SVG, also compressed) rendered at the chosen Scale of the size it
// declares, so that a drawing that declares a large size costs the pixels it is shown at alone.
// It takes pixels as well (Assign of another picture), kept in PNG, and is written as the pixels
// it shows, in PNG: there is no writer of drawings.
class TSVGImage : public TScaledPicture
{
    Q_OBJECT
public:
    TSVGImage();

    // Keep the drawing and read its size. Both raise EInOutError for data that is no readable
    // drawing, or that declares more than a picture may have, and leave the picture as it was.
    // source names the file the data came from in a refusal.
    void ReadSVGFile(const QString &fileName);
    void ReadSVGData(const QByteArray &data, const QString &source = {});

protected:
    void SetImage(const QImage &image) override;
};

// TGIFImage: a GIF picture, shown as its first frame, at the chosen Scale of its logical screen.
// Only the rows the frame's data can reach are decoded (GifFrame.h) and composed onto the
// background at the size of the scale, so that a header that declares a large screen or frame
// over a few bytes costs the pixels it is shown at alone. It takes pixels as well (Assign of
// another picture), kept in PNG; there is no writer of GIF pictures.
class TGIFImage : public TScaledPicture
{
    Q_OBJECT
public:
    TGIFImage();

    // Keep the picture and read its screen and first frame's header. Both raise EInOutError
    // for data that holds no frame the reader shows, or that declares more than a picture may
    // have, and leave the picture as it was. Data damaged in the frame's codes shows what the
    // reader makes of them.
    // source names the file the data came from in a refusal.
    void ReadGIFFile(const QString &fileName);
    void ReadGIFData(const QByteArray &data, const QString &source = {});

protected:
    void SetImage(const QImage &image) override;
    QImage Decoded(const QByteArray &data, const QByteArray &format, QSize size) const override;
};
