#include "platform/toolkit/ScaledPicture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/GifFrame.h"
#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/PictureCost.h"
#include "platform/toolkit/PictureRefusal.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace {

// The reader over the data, or EInOutError when its header cannot be read (or tells no size,
// where the size is taken from it).
struct THeaderReader
{
    THeaderReader(const QByteArray &data, const QByteArray &format, const QString &what,
                  bool needSize = true)
        : Reader(&Buffer, format)
    {
        Buffer.setData(data);
        Buffer.open(QIODevice::ReadOnly);
        Size = Reader.size();
        if (needSize && (!Size.isValid() || Size.isEmpty()))
            RefusePicture(what, ReaderProblem(Reader));
    }

    QBuffer Buffer;
    QImageReader Reader;
    QSize Size;
};

} // namespace

TScaledPicture::TScaledPicture(const QString &kind, const QByteArray &format)
    : TImageGraphic(format)
    , FKind(kind)
{}

void TScaledPicture::Assign(TPersistent *source)
{
    auto *graphic = qobject_cast<TGraphic *>(source);
    if (!graphic) {
        TImageGraphic::Assign(source);
        return;
    }
    SetTransparent(graphic->Transparent());
    // A picture of the same kind is taken encoded; any other is taken as its pixels.
    auto *other = qobject_cast<TScaledPicture *>(source);
    if (!other || other->metaObject() != metaObject()) {
        SetImage(graphic->ToImage());
        return;
    }
    FData = other->FData;
    FReaderFormat = other->FReaderFormat;
    FFullSize = other->FFullSize;
    FPixels = other->FPixels;
    FDecoded = other->FDecoded;
    FScale = other->FScale;
    CopySettings(*other);
    Changed();
}

void TScaledPicture::ReadData(const QByteArray &data, const QByteArray &readerFormat,
                              QSize fullSize, const QString &source)
{
    const QString what = Named(source);
    THeaderReader header(data, readerFormat, what, !fullSize.isValid());
    // Bounded at its full size, whatever the scale: a smaller scale still reads every part
    // of the data.
    CheckDeclaredPictureSize(header.Reader, what);
    if (fullSize.isValid())
        CheckPictureSize(fullSize, readerFormat == "gif", what);
    // What decoding costs, from the data itself: the reader has read past its start.
    CheckPictureCost(data, readerFormat, what);
    FData = data;
    FReaderFormat = readerFormat;
    FFullSize = fullSize.isValid() ? fullSize : header.Size;
    Redecode();
}

QString TScaledPicture::Named(const QString &source) const
{
    return source.isEmpty() ? FKind : source;
}

QByteArray TScaledPicture::FileContents(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RefusePicture(Named(fileName), FileOpenProblem(file));
    return file.readAll();
}

void TScaledPicture::KeepPixels(const QImage &image, const QByteArray &readerFormat, int quality)
{
    QByteArray data;
    if (!image.isNull()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, readerFormat);
        writer.setQuality(quality);
        if (!writer.write(image))
            throw EInOutError(
                QStringLiteral("Cannot write the %1 picture: %2").arg(FKind, writer.errorString()));
    }
    FData = data;
    FReaderFormat = readerFormat;
    FFullSize = image.size();
    Redecode();
}

QSize TScaledPicture::SizeAt(TJPEGScale scale) const
{
    if (FData.isEmpty())
        return {};
    const int divisor = 1 << static_cast<int>(scale);
    return {std::max(1, (FFullSize.width() + divisor - 1) / divisor),
            std::max(1, (FFullSize.height() + divisor - 1) / divisor)};
}

TJPEGScale TScaledPicture::SmallestScale() const
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    for (TJPEGScale scale : {jsFullSize, jsHalf, jsQuarter}) {
        // Decoded as 32 bits a pixel, the readers' widest form.
        const QSize size = SizeAt(scale);
        if (limit <= 0 || qint64(size.width()) * 4 * size.height() <= limit)
            return scale;
    }
    return jsEighth;
}

TJPEGScale TScaledPicture::Scale() const
{
    return std::max(FScale, SmallestScale());
}

void TScaledPicture::SetScale(TJPEGScale value)
{
    if (value == FScale)
        return;
    FScale = value;
    Redecode();
}

int TScaledPicture::Width() const
{
    return SizeAt(Scale()).width();
}

int TScaledPicture::Height() const
{
    return SizeAt(Scale()).height();
}

QImage TScaledPicture::ToImage() const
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

QImage TScaledPicture::Decode() const
{
    if (FData.isEmpty())
        return {};
    return Converted(Decoded(FData, FReaderFormat, SizeAt(Scale())));
}

QImage TScaledPicture::Decoded(const QByteArray &data, const QByteArray &format, QSize size) const
{
    THeaderReader header(data, format, FKind);
    // The JPEG decoder scales while it decodes (a power of two) and a drawing is rendered at
    // the size asked for, so a reduced picture never needs the memory of the whole one.
    if (size != header.Size)
        header.Reader.setScaledSize(size);
    QImage image = header.Reader.read();
    if (image.isNull())
        RefusePicture(FKind, ReaderProblem(header.Reader, header.Size));
    return image;
}

void TScaledPicture::Redecode()
{
    FDecoded = false;
    FPixels = QImage();
    Changed();
}

// ---------------------------------------------------------------------------------------------

TSVGImage::TSVGImage()
    : TScaledPicture(QStringLiteral("SVG"), "PNG")
{}

void TSVGImage::ReadSVGFile(const QString &fileName)
{
    ReadSVGData(FileContents(fileName), fileName);
}

void TSVGImage::ReadSVGData(const QByteArray &data, const QString &source)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Plain or compressed, as its first bytes say.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "svg" && format != "svgz")
        RefusePicture(Named(source), QStringLiteral("nu este un desen SVG"));
    ReadData(data, format, {}, source);
}

void TSVGImage::SetImage(const QImage &image)
{
    KeepPixels(image, "PNG");
}

// ---------------------------------------------------------------------------------------------

TGIFImage::TGIFImage()
    : TScaledPicture(QStringLiteral("GIF"), "GIF")
{}

void TGIFImage::ReadGIFFile(const QString &fileName)
{
    ReadGIFData(FileContents(fileName), fileName);
}

void TGIFImage::ReadGIFData(const QByteArray &data, const QString &source)
{
    const TGifFirstFrame frame = ReadGifFirstFrame(data);
    if (!frame.Found)
        RefusePicture(Named(source), frame.Problem);
    ReadData(data, "gif", frame.Canvas, source);
}

void TGIFImage::SetImage(const QImage &image)
{
    KeepPixels(image, "PNG");
}

QImage TGIFImage::Decoded(const QByteArray &data, const QByteArray &format, QSize size) const
{
    if (format != "gif")
        return TScaledPicture::Decoded(data, format, size);
    return DecodeGifFirstFrame(data, size);
}
