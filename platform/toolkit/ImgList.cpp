#include "platform/toolkit/ImgList.h"

#include "platform/rtl/Lists.h"

#include <QPainter>

QImage DisabledImage(const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    const QRgb highlight = ColorToQColor(clBtnHighlight).rgb();
    // Highlight first, shifted, so the shadow drawn next stays on top where both fall.
    for (const auto &[colour, offset] : {std::pair{highlight, 1}, std::pair{shadow, 0}}) {
        for (int y = 0; y + offset < source.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(result.scanLine(y + offset));
            for (int x = 0; x + offset < source.width(); ++x) {
                // Light pixels of the picture stay out, so the shape keeps its inner lines.
                if (qAlpha(in[x]) > 127 && qGray(in[x]) < 192)
                    out[x + offset] = colour;
            }
        }
    }
    return result;
}

TCustomImageList::TCustomImageList(TComponent *owner)
    : TComponent(owner)
{}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetSize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == FWidth && height == FHeight)
        return;
    FWidth = width;
    FHeight = height;
    FImages.clear();
    NotifyChanged();
}

void TCustomImageList::SetMasked(bool value)
{
    if (FMasked == value)
        return;
    FMasked = value;
    NotifyChanged();
}

QImage TCustomImageList::WithMask(const QImage &image, const TBitmap *mask)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (!mask || mask->Empty())
        return result;
    const QImage &bits = mask->Image();
    for (int y = 0; y < std::min(result.height(), bits.height()); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < std::min(result.width(), bits.width()); ++x) {
            if (qGray(bits.pixel(x, y)) > 127)
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return result;
}

std::vector<QImage> TCustomImageList::Split(const QImage &image) const
{
    std::vector<QImage> cells;
    if (image.isNull())
        return cells;
    const int count = std::max(1, image.width() / FWidth);
    for (int i = 0; i < count; ++i) {
        // Cells smaller than the list's size sit at the top-left of a transparent image.
        QImage cell(FWidth, FHeight, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), image, QRect(i * FWidth, 0, FWidth, FHeight));
        p.end();
        cells.push_back(cell);
    }
    return cells;
}

int TCustomImageList::Add(const TBitmap *image, const TBitmap *mask)
{
    if (!image || image->Empty())
        return -1;
    const int first = Count();
    for (QImage &cell : Split(WithMask(image->Image(), mask)))
        FImages.push_back(std::move(cell));
    NotifyChanged();
    return first;
}

QImage TCustomImageList::WithKey(const TBitmap *image, TColor maskColor)
{
    if (maskColor == clNone)
        return image->Image().convertToFormat(QImage::Format_ARGB32);
    const TColor key = maskColor == clDefault ? image->TransparentColor() : maskColor;
    return KeyedOut(image->Image(), image->Image().rect(), key);
}

int TCustomImageList::AddMasked(const TBitmap *image, TColor maskColor)
{
    if (!image || image->Empty())
        return -1;
    const int first = Count();
    for (QImage &cell : Split(WithKey(image, maskColor)))
        FImages.push_back(std::move(cell));
    NotifyChanged();
    return first;
}

void TCustomImageList::Replace(int index, const TBitmap *image, const TBitmap *mask)
{
    CheckIndex(index);
    if (!image || image->Empty())
        return;
    FImages[index] = Split(WithMask(image->Image(), mask)).front();
    NotifyChanged();
}

void TCustomImageList::ReplaceMasked(int index, const TBitmap *image, TColor maskColor)
{
    CheckIndex(index);
    if (!image || image->Empty())
        return;
    FImages[index] = Split(WithKey(image, maskColor)).front();
    NotifyChanged();
}

void TCustomImageList::Delete(int index)
{
    CheckIndex(index);
    FImages.erase(FImages.begin() + index);
    NotifyChanged();
}

void TCustomImageList::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    NotifyChanged();
}

QImage TCustomImageList::Image(int index) const
{
    CheckIndex(index);
    if (FMasked)
        return FImages[index];
    // Unmasked lists show the pixels as they were, transparent ones on white.
    QImage opaque(FImages[index].size(), QImage::Format_ARGB32);
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(QPoint(0, 0), FImages[index]);
    return opaque;
}

void TCustomImageList::Draw(TCanvas *canvas, int x, int y, int index, bool enabled) const
{
    if (!canvas || !HasImage(index))
        return;
    const QImage picture = enabled ? Image(index) : DisabledImage(Image(index));
    canvas->Paint([&](QPainter &p) { p.drawImage(QPoint(x, y), picture); });
}

void TCustomImageList::GetBitmap(int index, TBitmap *bitmap) const
{
    if (!bitmap)
        return;
    CheckIndex(index);
    TBitmap cell(FWidth, FHeight);
    cell.Canvas()->Paint([&](QPainter &p) {
        p.fillRect(QRect(0, 0, FWidth, FHeight), Qt::white);
        p.drawImage(QPoint(0, 0), FImages[index]);
    });
    bitmap->Assign(&cell);
}

void TCustomImageList::CheckIndex(int index) const
{
    ListsDetail::CheckIndex(index, Count());
}

void TCustomImageList::NotifyChanged()
{
    emit ImagesChanged();
    if (OnChange)
        OnChange(this);
}

bool LinkImageList(QPointer<TCustomImageList> &link, TCustomImageList *value, QObject *receiver,
                   const std::function<void()> &changed)
{
    if (link == value)
        return false;
    if (link)
        QObject::disconnect(link, nullptr, receiver, nullptr);
    link = value;
    if (value)
        QObject::connect(value, &TCustomImageList::ImagesChanged, receiver, changed);
    return true;
}
