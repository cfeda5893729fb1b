#pragma once
// TImageList: a list of pictures of one size shared by the controls that show them (tab
// sheets, tree nodes, buttons). Each image is kept with its transparency, taken from a mask
// bitmap or a key colour when it is added, and is drawn by index, plain or in the greyed
// look of a disabled control. Controls that show a list repaint when it changes.

#include "platform/rtl/Component.h"
#include "platform/toolkit/Bitmap.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <vector>

// The greyed, embossed look of a disabled picture: its opaque pixels become a shadow with a
// highlight one pixel down and right.
QImage DisabledImage(const QImage &image);

class TCustomImageList : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Masked READ Masked WRITE SetMasked)
    Q_PROPERTY(bool ShareImages READ ShareImages WRITE SetShareImages)
public:
    explicit TCustomImageList(TComponent *owner);
    ~TCustomImageList() override;

    int Width() const { return FWidth; }
    // Changing the size empties the list, as images of the old size no longer fit.
    void SetWidth(int value) { SetSize(value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetSize(FWidth, value); }
    void SetSize(int width, int height);
    // False draws images opaque, masks ignored.
    bool Masked() const { return FMasked; }
    void SetMasked(bool value);
    bool ShareImages() const { return FShareImages; }
    void SetShareImages(bool value) { FShareImages = value; }

    int Count() const { return static_cast<int>(FImages.size()); }
    bool HasImage(int index) const { return index >= 0 && index < Count(); }

    // Adds the image (a bitmap wider than Width adds one image per Width-wide cell); the white
    // pixels of mask (which may be nullptr) are transparent. Returns the index of the first
    // image added.
    int Add(const TBitmap *image, const TBitmap *mask);
    // As Add, with the pixels of maskColor transparent (clDefault: the bottom-left pixel;
    // clNone: none).
    int AddMasked(const TBitmap *image, TColor maskColor);
    void Replace(int index, const TBitmap *image, const TBitmap *mask);
    void ReplaceMasked(int index, const TBitmap *image, TColor maskColor);
    void Delete(int index);
    void Clear();

    // Draws image index with its top-left corner at (x, y); an index that names no image draws
    // nothing.
    void Draw(TCanvas *canvas, int x, int y, int index, bool enabled = true) const;
    // The image with its transparency.
    QImage Image(int index) const;
    // Copies image index into bitmap (transparent pixels become the bitmap's white).
    void GetBitmap(int index, TBitmap *bitmap) const;

    TNotifyEvent OnChange;

signals:
    // Raised after every change, for the controls that show the list.
    void ImagesChanged();

private:
    std::vector<QImage> Split(const QImage &image) const;
    static QImage WithMask(const QImage &image, const TBitmap *mask);
    static QImage WithKey(const TBitmap *image, TColor maskColor);
    void CheckIndex(int index) const;
    void NotifyChanged();

    int FWidth = 16;
    int FHeight = 16;
    bool FMasked = true;
    bool FShareImages = false;
    std::vector<QImage> FImages;
};

// Points link at value and has changed run on every change of the list watched by receiver,
// dropping the watch of the previous list. Returns false when link already named value.
bool LinkImageList(QPointer<TCustomImageList> &link, TCustomImageList *value, QObject *receiver,
                   const std::function<void()> &changed);

class TImageList : public TCustomImageList
{
    Q_OBJECT
public:
    using TCustomImageList::TCustomImageList;
};
