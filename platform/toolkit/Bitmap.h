#pragma once
// Pictures: TGraphic is any picture that draws on a canvas; TBitmap is a QImage with its own
// canvas; TPicture holds one graphic read from a BMP, PNG, JPEG, GIF, ICO or SVG file and keeps
// the kind it was read as, so a PNG stays a PNG (with its alpha) when it is stored again.

#include "platform/toolkit/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class TGraphic : public TPersistent
{
    Q_OBJECT
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // The picture as pixels (with alpha where the format has it).
    virtual QImage ToImage() const = 0;
    // Draws into rect of canvas, scaled smoothly when the sizes differ.
    virtual void Draw(TCanvas &canvas, const QRect &rect) const;

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Reads a picture, raising EInOutError (with the file name) for a missing or unreadable
    // file and leaving the picture as it was.
    void LoadFromFile(const QString &fileName);
    // Writes the picture atomically in the format of its kind.
    void SaveToFile(const QString &fileName) const;
    void LoadFromBytes(const QByteArray &data);
    QByteArray SaveToBytes() const;

    TNotifyEvent OnChange;

protected:
    virtual void SetImage(const QImage &image) = 0;
    // The format name for Qt's image writer ("BMP", "PNG", ...).
    virtual QByteArray FormatName() const = 0;
    void Changed();

private:
    friend class TPicture;
    bool FTransparent = false;
};

namespace BitmapTypes {
Q_NAMESPACE

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
Q_ENUM_NS(TPixelFormat)

enum TTransparentMode { tmAuto, tmFixed };
Q_ENUM_NS(TTransparentMode)
} // namespace BitmapTypes

using BitmapTypes::TPixelFormat;
using enum BitmapTypes::TPixelFormat;
using BitmapTypes::TTransparentMode;
using enum BitmapTypes::TTransparentMode;

class TBitmap : public TGraphic
{
    Q_OBJECT
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    void Assign(TPersistent *source) override;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    // Resizes, keeping the pixels that still fit; new pixels are white.
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);

    TCanvas *Canvas() const { return FCanvas.get(); }
    const QImage &Image() const { return FImage; }
    QImage ToImage() const override { return FImage; }
    void Draw(TCanvas &canvas, const QRect &rect) const override;

    // The key colour of a transparent bitmap: with tmAuto the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value) { FTransparentMode = value; }

    // Takes the pixels of image (a capture, a picture made elsewhere).
    void AssignImage(const QImage &image) { SetImage(image); }
    // Empties the bitmap (0 x 0).
    void Dormant() { SetSize(0, 0); }

protected:
    void SetImage(const QImage &image) override;
    QByteArray FormatName() const override { return FFormat; }

private:
    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TPixelFormat FPixelFormat = pfDevice;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    QByteArray FFormat = "BMP";
};

// A picture kept in the format it was read in (PNG with alpha, JPEG, GIF, ICO).
class TImageGraphic : public TGraphic
{
    Q_OBJECT
public:
    explicit TImageGraphic(const QByteArray &format = "PNG");

    void Assign(TPersistent *source) override;
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    QImage ToImage() const override { return FImage; }
    QByteArray Format() const { return FFormat; }

protected:
    void SetImage(const QImage &image) override;
    QByteArray FormatName() const override { return FFormat; }

private:
    QImage FImage;
    QByteArray FFormat;
};

class TPicture : public TPersistent
{
    Q_OBJECT
public:
    TPicture();
    ~TPicture() override;

    void Assign(TPersistent *source) override;

    TGraphic *Graphic() const { return FGraphic.get(); }
    // Takes a copy of graphic (nullptr empties the picture).
    void SetGraphic(const TGraphic *graphic);
    // The picture as a bitmap; a picture of another kind is converted into a new bitmap the
    // picture then holds.
    TBitmap *Bitmap();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // Picks the kind by the file's contents (BMP, PNG, JPEG, GIF, ICO, SVG); raises EInOutError
    // for an unreadable or unknown file and leaves the picture as it was. A JPEG photograph and
    // an SVG drawing stay encoded (ScaledPicture.h), decoded at the size they are shown at.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};
