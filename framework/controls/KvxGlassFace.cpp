#include "framework/controls/KvxGlassFace.h"

#include "platform/toolkit/Canvas.h"

#include <QPainter>

#include <algorithm>

namespace {

void Fill(TBitmap &bitmap, const QRect &rect, TColor color)
{
    bitmap.Canvas()->Brush()->SetStyle(bsSolid);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(rect);
}

// The mask fill, its cut corners and the flood fill that gives the corners back to the
// background.
void MaskFill(TBitmap &B, const TKvxGlassFaceRecipe &r)
{
    Fill(B,
         QRect(QPoint(r.Mask.Left, r.Mask.Top),
               QPoint(B.Width() - r.Mask.Right - 1, B.Height() - r.Mask.Bott - 1)),
         r.Mask.Color);
    if (!r.Mask.Corner)
        return;
    const int P = r.Mask.CornerPoints, Wb = B.Width() - 1, Hb = B.Height() - 1;
    TCanvas &c = *B.Canvas();
    for (int i = 0; i < P; ++i)
        for (int j = 0; j < P - i; ++j) {
            c.SetPixels(r.Mask.Left + j, r.Mask.Top + i, r.BackColor);
            c.SetPixels(r.Mask.Left + j, Hb - r.Mask.Bott - i, r.BackColor);
            c.SetPixels(Wb - r.Mask.Right - j, Hb - r.Mask.Bott - i, r.BackColor);
            c.SetPixels(Wb - r.Mask.Right - j, r.Mask.Top + i, r.BackColor);
        }
    c.Brush()->SetColor(r.BackColor);
    for (const QPoint corner : {QPoint(0, 0), QPoint(0, Hb), QPoint(Wb, 0), QPoint(Wb, Hb)})
        c.FloodFill(corner.x(), corner.y(), c.Pixels(corner.x(), corner.y()), fsSurface);
}

// One state's face with its mask, before it is cut into cells.
QImage StateFace(const TKvxGlassFaceRecipe &r)
{
    TBitmap B;
    B.SetSize(r.Face->Width() / 3, r.Face->Height());
    Fill(B, QRect(0, 0, B.Width(), B.Height()), r.BackColor);
    if (r.Mask.Use)
        MaskFill(B, r);
    B.Canvas()->Draw(-r.FaceState * B.Width(), 0, r.Face);
    return B.Image();
}

// The nine cells repeated over `into`, not stretched: the corners at its corners, the edges
// and the centre repeated from one cell in. The repeats of a cell reach as far as whole steps
// go, past the room left for them; the pieces drawn later cover that overrun. Each run of
// repeats is one texture fill. The cells are opaque and cover the whole of `size`.
void PaintTiles(QPainter &p, QSize size, const std::array<QImage, 9> &cell, int cw, int ch)
{
    const int W = size.width(), H = size.height();
    const int across = W > 2 * cw ? (W - 2 * cw + cw - 1) / cw * cw : 0;
    const int down = H > 2 * ch ? (H - 2 * ch + ch - 1) / ch * ch : 0;
    auto repeat = [&](const QRect &area, int col, int row) {
        if (area.isEmpty())
            return;
        p.setBrushOrigin(area.topLeft());
        p.fillRect(area, QBrush(cell[static_cast<size_t>(row * 3 + col)]));
    };
    auto rowOf = [&](int y, int row) {
        p.drawImage(QPoint(0, y), cell[static_cast<size_t>(row * 3)]);
        repeat(QRect(cw, y, across, ch), 1, row);
        p.drawImage(QPoint(W - cw, y), cell[static_cast<size_t>(row * 3 + 2)]);
    };
    rowOf(0, 0);
    // Left edge and centre, then the right edge over their overrun.
    repeat(QRect(0, ch, cw, down), 0, 1);
    repeat(QRect(cw, ch, across, down), 1, 1);
    repeat(QRect(W - cw, ch, cw, down), 2, 1);
    rowOf(H - ch, 2);
}

bool IsOpaque32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// A face of W x H cut out of a larger tiled face: what lies left of the right edge's cells and
// above the bottom row's is the same in both, and the right and bottom pieces are the larger
// face's own right and bottom. So each row is two plain copies.
void CopyFromTiled(QImage &face, const QImage &tiled, int cw, int ch)
{
    const int W = face.width(), H = face.height();
    const int BW = tiled.width(), BH = tiled.height();
    const int leftWidth = std::max(0, W - cw), rightFrom = BW - W + leftWidth;
    for (int y = 0; y < H; ++y) {
        const int sy = y < H - ch ? y : BH - H + y;
        const auto *from = reinterpret_cast<const QRgb *>(tiled.constScanLine(sy));
        auto *to = reinterpret_cast<QRgb *>(face.scanLine(y));
        std::copy_n(from, leftWidth, to);
        std::copy_n(from + rightFrom, W - leftWidth, to + leftWidth);
    }
}

void TileFace(TBitmap &T, TKvxGlassFaceCells &cells, const TKvxGlassFaceRecipe &r)
{
    const int W = T.Width(), H = T.Height();
    const int cw = r.Face->Width() / 3 / 3, ch = r.Face->Height() / 3;

    // A cell of no width or height tiles nothing and the face keeps the background fill.
    if (cw < 1 || ch < 1) {
        Fill(T, QRect(0, 0, W, H), r.BackColor);
        return;
    }
    QImage *face = T.Canvas()->Image();
    if (face && IsOpaque32(face->format()))
        if (const QImage *tiled = cells.Tiled(r, cw, ch, QSize(W, H))) {
            CopyFromTiled(*face, *tiled, cw, ch);
            return;
        }
    const std::array<QImage, 9> &cell = cells.Cut(r, cw, ch);
    T.Canvas()->Paint([&](QPainter &p) { PaintTiles(p, QSize(W, H), cell, cw, ch); });
}

// The glyph, blended over copies of the face behind it. The work bitmap keeps its pixels
// between faces of one glyph size, so it is only cleared, not made again.
void DrawGlyph(TBitmap &T, std::unique_ptr<TBitmap> &work, const TKvxGlassFaceRecipe &r)
{
    if (!r.Glyph || r.Glyph->Empty()) {
        if (!work || !work->Empty())
            work = std::make_unique<TBitmap>();
        return;
    }
    const bool keyed = dynamic_cast<const TBitmap *>(r.Glyph) != nullptr;
    if (!work || work->Width() != r.Glyph->Width() || work->Height() != r.Glyph->Height()) {
        work = std::make_unique<TBitmap>();
        work->SetSize(r.Glyph->Width(), r.Glyph->Height());
    } else if (keyed && (work->Width() % 3 != 0 ||
                         !T.Image().rect().contains(
                             QRect(r.GlyphAt, QSize(work->Width() / 3, work->Height()))))) {
        // Only where the opaque copies of the face drawn next leave pixels of the last glyph.
        Fill(*work, QRect(0, 0, work->Width(), work->Height()), clWhite);
    }
    TBitmap &B = *work;
    const int c = B.Width() / 3, h = B.Height();
    if (c <= 0)
        return;
    const QRect source(r.GlyphCell * c, 0, c, h);
    if (!keyed) {
        // A picture that is no bitmap is drawn as it is, blended over the face; blending it over
        // a copy of the face and copying that back gives the same pixels.
        const QImage glyph = r.Glyph->ToImage();
        T.Canvas()->Paint([&](QPainter &p) { p.drawImage(r.GlyphAt, glyph, source); });
        return;
    }
    // A bitmap's key colour is what its first pixel shows once drawn over the face.
    B.Canvas()->Paint([&](QPainter &p) {
        for (int i = 0; i < 3; ++i)
            p.drawImage(QPoint(i * c, 0), T.Image(), QRect(r.GlyphAt, QSize(c, h)));
    });
    B.Canvas()->Draw(0, 0, r.Glyph);
    T.Canvas()->DrawTransparent(QRect(r.GlyphAt, source.size()), B.Image(), source,
                                QColorToColor(B.Image().pixelColor(0, 0)));
}

} // namespace

TKvxGlassFaceCells::TEntry &TKvxGlassFaceCells::Kept(const TKvxGlassFaceRecipe &r, int cw, int ch)
{
    const TSource source{r.Face->ToImage().cacheKey(), r.FaceState, cw, ch, r.BackColor, r.Mask};
    const auto kept = std::find_if(FEntries.begin(), FEntries.end(),
                                   [&](const TEntry &entry) { return entry.Source == source; });
    if (kept != FEntries.end()) {
        std::rotate(FEntries.begin(), kept, kept + 1);
        return FEntries.front();
    }
    if (FEntries.size() == Capacity)
        FEntries.pop_back();
    TEntry entry{source, {}, {}};
    const QImage face = StateFace(r);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            entry.Cells[static_cast<size_t>(row * 3 + col)] =
                face.copy(col * cw, row * ch, cw, ch).convertToFormat(QImage::Format_RGB32);
    FEntries.insert(FEntries.begin(), std::move(entry));
    return FEntries.front();
}

const std::array<QImage, 9> &TKvxGlassFaceCells::Cut(const TKvxGlassFaceRecipe &r, int cw, int ch)
{
    return Kept(r, cw, ch).Cells;
}

const QImage *TKvxGlassFaceCells::Tiled(const TKvxGlassFaceRecipe &r, int cw, int ch, QSize size)
{
    TEntry &entry = Kept(r, cw, ch);
    QImage &tiled = entry.Tiled;
    if (tiled.width() >= size.width() && tiled.height() >= size.height())
        return &tiled;
    // Grown in steps, so that a button widened a pixel at a time tiles again only now and then.
    const auto stepUp = [](int wanted, int kept, int step) {
        return (std::max(wanted, kept) + step - 1) / step * step;
    };
    const QSize grown(stepUp(size.width(), tiled.width(), 64),
                      stepUp(size.height(), tiled.height(), 32));
    if (static_cast<qint64>(grown.width()) * grown.height() * 4 > MaxTiledBytes)
        return nullptr;
    tiled = QImage(grown, QImage::Format_RGB32);
    QPainter p(&tiled);
    PaintTiles(p, grown, entry.Cells, cw, ch);
    return &tiled;
}

size_t TKvxGlassFaceCells::KeptBytes() const
{
    size_t bytes = 0;
    for (const TEntry &entry : FEntries) {
        bytes += static_cast<size_t>(entry.Tiled.sizeInBytes());
        for (const QImage &cell : entry.Cells)
            bytes += static_cast<size_t>(cell.sizeInBytes());
    }
    return bytes;
}

void KvxComposeGlassFace(TBitmap &T, std::unique_ptr<TBitmap> &work, TKvxGlassFaceCells &cells,
                         const TKvxGlassFaceRecipe &r)
{
    T.SetSize(r.Width, r.Height);
    if (r.Face && !r.Face->Empty())
        TileFace(T, cells, r);
    else
        Fill(T, QRect(0, 0, r.Width, r.Height), r.BackColor);
    DrawGlyph(T, work, r);
}

void KvxComposeGlassFace(TBitmap &T, std::unique_ptr<TBitmap> &work, const TKvxGlassFaceRecipe &r)
{
    thread_local TKvxGlassFaceCells shared;
    KvxComposeGlassFace(T, work, shared, r);
}

void KvxPaintCachedFace(TCanvas &canvas, std::unique_ptr<TBitmap> &cache, int &faceStatus,
                        int state, int W, int H, const std::function<void(TBitmap &face)> &compose)
{
    if (W <= 0 || H <= 0)
        return;
    const int bit = 1 << state;
    if (!(faceStatus & bit)) {
        faceStatus |= bit;
        if (!cache)
            cache = std::make_unique<TBitmap>();
        if (cache->Width() != 4 * W || cache->Height() != H) {
            // Pixels of the new size as they come: resizing would copy the faces that are
            // dropped anyway, and each state's face is drawn whole before it is shown.
            cache->AssignImage(QImage(4 * W, H, QImage::Format_RGB32));
            faceStatus = bit;
        }
        // The face is composed in place, through an image over the state's part of the cache.
        QImage &faces = *cache->Canvas()->Image();
        uchar *const at = faces.bits() + static_cast<qsizetype>(state) * W * 4;
        TBitmap face;
        face.AssignImage(QImage(at, W, H, faces.bytesPerLine(), QImage::Format_RGB32));
        compose(face);
        if (face.Image().constBits() != at || face.Width() != W || face.Height() != H)
            // The compose put a picture of its own in the face: copy it.
            cache->Canvas()->Paint([&](QPainter &p) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(QPoint(state * W, 0), face.Image(), QRect(0, 0, W, H));
            });
    }
    canvas.Paint(
        [&](QPainter &p) { p.drawImage(QPoint(0, 0), cache->Image(), QRect(state * W, 0, W, H)); });
}
