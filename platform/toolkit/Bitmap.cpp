#include "platform/toolkit/Bitmap.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/PictureCost.h"
#include "platform/toolkit/PictureRefusal.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>

namespace {

// How much of a GIF file is looked at for its first frame, when its screen leaves a side at
// zero: the header, a colour table and the extensions before the frame, which are seldom more
// than a comment. Beyond it the screen holds and Qt's allocation limit still bounds the decode.
constexpr qint64 kGifHeadBytes = 1024 * 1024;

} // namespace

void CheckDeclaredPictureSize(QImageReader &reader, const QString &what)
{
    const bool gif = reader.format().toLower() == "gif";
    const QSize canvas =
        gif && reader.device() ? GifCanvasSize(reader.device()->peek(kGifHeadBytes)) : QSize();
    CheckPictureSize(reader.size().expandedTo(canvas), gif, what);
}

void CheckPictureSize(QSize size, bool gif, const QString &what)
{
    if (!size.isValid())
        return;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        pixels > kMaxPicturePixels)
        RefusePicture(what, DeclaredPixels(size.width(), size.height()) +
                                QStringLiteral(", mai mult decat poate avea o imagine (cel mult "
                                               "%1 pe latura si %2 in total)")
                                    .arg(kMaxPictureSide)
                                    .arg(kMaxPicturePixels));
    if (gif && pixels > kMaxGifPixels)
        RefusePicture(what, DeclaredPixels(size.width(), size.height()) +
                                QStringLiteral(", mai mult decat poate avea o imagine GIF (cel "
                                               "mult %1 in total)")
                                    .arg(kMaxGifPixels));
}

namespace {

struct ReadPicture
{
    QImage Image;
    QByteArray Format;
};

ReadPicture ReadImage(QIODevice &device, const QString &what)
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toUpper();
    // Before the reader reads the header: the picture is peeked at from its first byte, a JPEG
    // whole (its scans run to its end), any other kind by its header.
    const qint64 rest = device.size() - device.pos();
    const bool jpeg = format == "JPEG" || format == "JPG";
    CheckPictureCost(device.peek(jpeg ? rest : std::min<qint64>(rest, 1024)), format, what);
    CheckDeclaredPictureSize(reader, what);
    const QSize declared = reader.size();
    QImage image = reader.read();
    if (image.isNull())
        RefusePicture(what, ReaderProblem(reader, declared));
    return {image, format == "JPG" ? QByteArray("JPEG") : format};
}

ReadPicture ReadImageFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RefusePicture(fileName, FileOpenProblem(file));
    return ReadImage(file, fileName);
}

// A JPEG file by its first bytes, whatever its name says: it is kept encoded, so that it can be
// decoded at a fraction of its size.
bool IsJPEGFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

// A GIF picture by its first bytes, whatever its name says: its first frame is decoded as far
// as its data reaches, at the size it is shown at.
bool IsGIFFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(6);
    return head == "GIF87a" || head == "GIF89a";
}

// A drawing by its contents, whatever its name says: it is rendered at the size it is shown at.
bool IsSVGFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray format = QImageReader::imageFormat(&file);
    return format == "svg" || format == "svgz";
}

QImage::Format QtFormatFor(TPixelFormat format)
{
    switch (format) {
    case pf1bit:
        return QImage::Format_Mono;
    case pf8bit:
        return QImage::Format_Indexed8;
    case pf15bit:
        return QImage::Format_RGB555;
    case pf16bit:
        return QImage::Format_RGB16;
    case pf24bit:
        return QImage::Format_RGB888;
    case pf32bit:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_RGB32;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TGraphic::Draw(TCanvas &canvas, const QRect &rect) const
{
    const QImage image = ToImage();
    canvas.Paint([&](QPainter &p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, rect.size() != image.size());
        p.drawImage(rect, image);
    });
}

void TGraphic::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const QString &fileName)
{
    SetImage(ReadImageFile(fileName).Image);
}

void TGraphic::LoadFromBytes(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    SetImage(ReadImage(buffer, QStringLiteral("din memorie")).Image);
}

QByteArray TGraphic::SaveToBytes() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, FormatName());
    if (!writer.write(ToImage()))
        throw EInOutError(QStringLiteral("Cannot write the picture: %1").arg(writer.errorString()));
    return data;
}

void TGraphic::SaveToFile(const QString &fileName) const
{
    const QByteArray data = SaveToBytes();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(
            QStringLiteral("Cannot write the picture %1: %2").arg(fileName, file.errorString()));
}

// ---------------------------------------------------------------------------------------------

TBitmap::TBitmap()
    : FCanvas(std::make_unique<TCanvas>(&FImage))
{}

TBitmap::TBitmap(int width, int height)
    : TBitmap()
{
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent *source)
{
    if (auto *bitmap = qobject_cast<TBitmap *>(source)) {
        FImage = bitmap->FImage;
        FPixelFormat = bitmap->FPixelFormat;
        FTransparentColor = bitmap->FTransparentColor;
        FTransparentMode = bitmap->FTransparentMode;
        SetTransparent(bitmap->Transparent());
        Changed();
        return;
    }
    if (auto *graphic = qobject_cast<TGraphic *>(source)) {
        SetImage(graphic->ToImage());
        return;
    }
    if (!source) {
        SetSize(0, 0);
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    QImage resized(width, height, FImage.isNull() ? QtFormatFor(FPixelFormat) : FImage.format());
    if (resized.format() == QImage::Format_Indexed8 || resized.format() == QImage::Format_Mono)
        resized = QImage(width, height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!FImage.isNull()) {
        QPainter p(&resized);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FImage);
    }
    FImage = resized;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    FPixelFormat = value;
    if (!FImage.isNull())
        FImage = FImage.convertToFormat(QtFormatFor(value));
    Changed();
}

void TBitmap::SetImage(const QImage &image)
{
    FImage = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                     : image.convertToFormat(QImage::Format_RGB32);
    FPixelFormat = image.hasAlphaChannel() ? pf32bit : pfDevice;
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return FTransparentColor;
    if (FImage.isNull())
        return clDefault;
    return QColorToColor(QColor(FImage.pixel(0, FImage.height() - 1)));
}

void TBitmap::SetTransparentColor(TColor value)
{
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::Draw(TCanvas &canvas, const QRect &rect) const
{
    if (!Transparent()) {
        TGraphic::Draw(canvas, rect);
        return;
    }
    canvas.DrawTransparent(rect, FImage, FImage.rect(), TransparentColor());
}

// ---------------------------------------------------------------------------------------------

TImageGraphic::TImageGraphic(const QByteArray &format)
    : FFormat(format)
{}

void TImageGraphic::Assign(TPersistent *source)
{
    auto *graphic = qobject_cast<TGraphic *>(source);
    if (!graphic) {
        TGraphic::Assign(source);
        return;
    }
    if (auto *other = qobject_cast<TImageGraphic *>(source))
        FFormat = other->FFormat;
    SetTransparent(graphic->Transparent());
    SetImage(graphic->ToImage());
}

void TImageGraphic::SetImage(const QImage &image)
{
    FImage = image;
    Changed();
}

// ---------------------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(TPersistent *source)
{
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto *picture = qobject_cast<TPicture *>(source)) {
        SetGraphic(picture->Graphic());
        return;
    }
    if (auto *graphic = qobject_cast<TGraphic *>(source)) {
        SetGraphic(graphic);
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::SetGraphic(const TGraphic *graphic)
{
    if (!graphic) {
        FGraphic.reset();
        Changed();
        return;
    }
    std::unique_ptr<TGraphic> copy;
    if (qobject_cast<const TBitmap *>(graphic))
        copy = std::make_unique<TBitmap>();
    else if (qobject_cast<const TJPEGImage *>(graphic))
        copy = std::make_unique<TJPEGImage>();
    else if (qobject_cast<const TSVGImage *>(graphic))
        copy = std::make_unique<TSVGImage>();
    else if (qobject_cast<const TGIFImage *>(graphic))
        copy = std::make_unique<TGIFImage>();
    else
        copy = std::make_unique<TImageGraphic>();
    copy->Assign(const_cast<TGraphic *>(graphic));
    FGraphic = std::move(copy);
    Changed();
}

TBitmap *TPicture::Bitmap()
{
    if (auto *bitmap = qobject_cast<TBitmap *>(FGraphic.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (FGraphic)
        bitmap->Assign(FGraphic.get());
    FGraphic = std::move(bitmap);
    return static_cast<TBitmap *>(FGraphic.get());
}

void TPicture::LoadFromFile(const QString &fileName)
{
    std::unique_ptr<TGraphic> graphic;
    if (IsJPEGFile(fileName)) {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->ReadJPEGFile(fileName);
        graphic = std::move(jpeg);
    } else if (IsSVGFile(fileName)) {
        auto drawing = std::make_unique<TSVGImage>();
        drawing->ReadSVGFile(fileName);
        graphic = std::move(drawing);
    } else if (IsGIFFile(fileName)) {
        auto gif = std::make_unique<TGIFImage>();
        gif->ReadGIFFile(fileName);
        graphic = std::move(gif);
    } else {
        const ReadPicture read = ReadImageFile(fileName);
        if (read.Format == "BMP")
            graphic = std::make_unique<TBitmap>();
        else
            graphic = std::make_unique<TImageGraphic>(read.Format);
        static_cast<TGraphic *>(graphic.get())->SetImage(read.Image);
    }
    FGraphic = std::move(graphic);
    Changed();
}

void TPicture::SaveToFile(const QString &fileName) const
{
    if (!FGraphic)
        throw EInOutError(QStringLiteral("Cannot write an empty picture to %1").arg(fileName));
    FGraphic->SaveToFile(fileName);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}
