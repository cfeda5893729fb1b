#pragma once
// TCanvas: the drawing surface that Paint() receives and that every bitmap carries. It wraps a
// QPainter (the one of the running paint event) or a QImage (a bitmap's pixels, painted with a
// painter opened per operation so the pixels are always current), and keeps the current Pen,
// Brush, Font, pen position and clip rectangle.
//
// Rectangles are QRects; the right and bottom edges of a rectangle given as
// (left, top, right, bottom) are exclusive, as Rect() builds them. DrawText lays text out with
// the DT_ flags, including the "&" accelerator.

#include "platform/toolkit/Graphics.h"

#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>

class TGraphic;
class TBitmap;

// The rectangle from (left, top) to (right, bottom), right and bottom excluded.
constexpr QRect Rect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
constexpr QRect Bounds(int left, int top, int width, int height)
{
    return QRect(left, top, width, height);
}
// The exclusive right and bottom edges.
constexpr int RectRight(const QRect &r)
{
    return r.x() + r.width();
}
constexpr int RectBottom(const QRect &r)
{
    return r.y() + r.height();
}

// DrawText flags.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
// With DT_EXPANDTABS: the second byte of the flags is the number of average character widths
// between tab stops (8 by default). That byte then holds no other flags.
constexpr unsigned DT_TABSTOP = 0x80;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;

// DrawEdge edges and sides.
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_MIDDLE = 0x800;
constexpr unsigned BF_ADJUST = 0x2000;
constexpr unsigned BF_FLAT = 0x4000;

namespace CanvasTypes {
Q_NAMESPACE

enum TFillStyle { fsSurface, fsBorder };
Q_ENUM_NS(TFillStyle)
} // namespace CanvasTypes

using CanvasTypes::TFillStyle;
using enum CanvasTypes::TFillStyle;

struct TTextMetric
{
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

// The "&" accelerator of a caption: the text as shown and the index of the underlined
// character (-1 for none). "&&" shows one "&".
struct TAccelText
{
    QString Text;
    int AccelIndex = -1;
};
TAccelText StripAccelerator(const QString &caption);

// The source part of image with the pixels of keyColor made transparent, or replaced by
// replacement when one is given.
QImage KeyedOut(const QImage &image, const QRect &source, TColor keyColor,
                const std::optional<QColor> &replacement = std::nullopt);

class TCanvas : public TPersistent
{
    Q_OBJECT
public:
    // A canvas over nothing: it measures text but draws nothing until attached.
    TCanvas();
    // A canvas over an image that outlives it (a bitmap's own canvas).
    explicit TCanvas(QImage *image);
    ~TCanvas() override;

    // Paint events attach their painter for their duration; clip is the area being painted.
    void Attach(QPainter *painter, const QRect &clip);
    void Detach();
    bool HandleAllocated() const { return FPainter || FImage; }
    // The image under a bitmap's canvas, nullptr for a window's canvas.
    QImage *Image() const { return FImage; }

    TPen *Pen() const { return FPen.get(); }
    TBrush *Brush() const { return FBrush.get(); }
    TFont *Font() const { return FFont.get(); }
    QPoint PenPos() const { return FPenPos; }
    void SetPenPos(const QPoint &p) { FPenPos = p; }

    QRect ClipRect() const;
    // Limits the drawing to rect (intersected with the painted area); an empty optional lifts it.
    void SetClipRect(const std::optional<QRect> &rect);
    // Limits the drawing to region as well (in canvas coordinates); an empty optional lifts it.
    void SetClipRegion(const std::optional<QRegion> &region);
    // Limits the drawing to the ellipse inscribed in rect, pixel for pixel.
    void SetClipEllipse(const QRect &rect) { SetClipRegion(QRegion(rect, QRegion::Ellipse)); }
    // Moves the origin of later drawing; window canvases use it for child and client offsets.
    void SetOrigin(const QPoint &origin) { FOrigin = origin; }
    QPoint Origin() const { return FOrigin; }

    void FillRect(const QRect &rect);
    void FrameRect(const QRect &rect);
    void Rectangle(const QRect &rect);
    void Rectangle(int x1, int y1, int x2, int y2) { Rectangle(Rect(x1, y1, x2, y2)); }
    void RoundRect(const QRect &rect, int cornerWidth, int cornerHeight);
    void Ellipse(const QRect &rect);
    void Polygon(const QPolygon &points);
    void Polyline(const QPolygon &points);
    void MoveTo(int x, int y) { FPenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void DrawFocusRect(const QRect &rect);
    // Returns rect shrunk by the drawn edge when flags hold BF_ADJUST.
    QRect DrawEdge(const QRect &rect, unsigned edge, unsigned flags);
    // Draws width rings of topColor (left, top) and bottomColor (right, bottom) inward and
    // shrinks rect by width.
    void Frame3D(QRect &rect, TColor topColor, TColor bottomColor, int width);

    void TextOut(int x, int y, const QString &text);
    void TextRect(const QRect &rect, int x, int y, const QString &text);
    // Lays text out in rect by the DT_ flags and draws it; with DT_CALCRECT only measures and
    // sets rect's width and height to the text's. Returns the height of the text.
    int DrawText(const QString &text, QRect &rect, unsigned flags);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    QSize TextExtent(const QString &text) const;
    TTextMetric GetTextMetrics() const;

    void Draw(int x, int y, const TGraphic *graphic);
    // Blends the graphic over what lies beneath at an opacity from 0 (nothing drawn) to 255
    // (as the plain Draw); values outside are clamped.
    void Draw(int x, int y, const TGraphic *graphic, int opacity);
    void StretchDraw(const QRect &rect, const TGraphic *graphic);
    void CopyRect(const QRect &dest, const TCanvas *source, const QRect &sourceRect);
    // Draws the source part of image at dest, leaving the pixels of keyColor out.
    void DrawTransparent(const QRect &dest, const QImage &image, const QRect &source,
                         TColor keyColor);
    // Copies the source part of bitmap to dest, the pixels of color becoming the brush colour
    // (or staying out when the brush is clear).
    void BrushCopy(const QRect &dest, const TBitmap *bitmap, const QRect &source, TColor color);
    // Image canvases only: fills with the brush from (x, y) the area of pixels of color
    // (fsSurface) or the area bounded by color (fsBorder).
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    // Image canvases read pixels; window canvases answer clNone.
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    // Draws on the painter the canvas works with, with the current clip and origin and no pen
    // or brush applied, for the few things the methods above do not cover.
    void Paint(const std::function<void(QPainter &)> &draw);

private:
    template<class F>
    void WithPainter(F &&draw);
    void DrawImagePart(const QRect &dest, const QImage &image, const QRect &source, bool smooth);
    void FillTextBackground(QPainter &p, const QRect &rect);
    void ApplyPenMode(QPainter &p) const;

    QPainter *FPainter = nullptr;
    QImage *FImage = nullptr;
    QRect FPaintClip;
    std::optional<QRect> FClip;
    std::optional<QRegion> FClipRegion;
    QPoint FOrigin;
    QPoint FPenPos;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
};
