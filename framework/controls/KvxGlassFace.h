#pragma once
// One state face of a glass-looking button: a face picture's state cut into nine cells and
// repeated over the button's size, with the glyph's cell blended over a copy of the face behind
// it. The glass button and the nice speed button differ only in what they hand in here.

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The mask fill under the face picture and its cut corners (glass button only).
struct TKvxGlassMask
{
    bool Use = false;
    TColor Color = 0;
    bool Corner = false;
    int CornerPoints = 0;
    int Left = 0, Top = 0, Right = 0, Bott = 0;
    bool operator==(const TKvxGlassMask &) const = default;
};

struct TKvxGlassFaceRecipe
{
    int Width = 0, Height = 0;
    // Three state faces side by side (normal, lit, pressed); none or empty: a BackColor fill.
    const TGraphic *Face = nullptr;
    int FaceState = 0; // 0 normal, 1 lit, 2 pressed
    TColor BackColor = 0;
    TKvxGlassMask Mask;
    // The glyph strip of three cells and the cell shown.
    const TGraphic *Glyph = nullptr;
    int GlyphCell = 0;
    QPoint GlyphAt;
};

// What faces are made of that does not hang on a button's size: a face state's picture over its
// back fill and mask, cut into its nine cells, and those cells tiled over a face at least as
// large as the largest asked for, which every smaller face is copied out of. A resize then
// only copies; cells are cut anew when anything they come from changes (the picture or its
// pixels, the face state, the back colour, the mask and its corners). The most recently used
// few are kept, and no tiled face is larger than MaxTiledBytes: larger faces are tiled in place
// each time, so resizes never make the kept pictures grow past Capacity of each.
class TKvxGlassFaceCells
{
public:
    static constexpr size_t Capacity = 16;
    static constexpr qint64 MaxTiledBytes = 512 * 1024;

    // The recipe's face state cut into cells of cellWidth x cellHeight, left to right, top row
    // first; both at least 1.
    const std::array<QImage, 9> &Cut(const TKvxGlassFaceRecipe &recipe, int cellWidth,
                                     int cellHeight);
    // Those cells tiled over a face of at least `size` (Format_RGB32); none where that would
    // be larger than MaxTiledBytes.
    const QImage *Tiled(const TKvxGlassFaceRecipe &recipe, int cellWidth, int cellHeight,
                        QSize size);
    // What the kept cells and tiled faces take.
    size_t KeptBytes() const;

private:
    struct TSource
    {
        qint64 Pixels = 0; // the face picture's image key: it changes with every change of it
        int FaceState = 0;
        int CellWidth = 0, CellHeight = 0;
        TColor BackColor = 0;
        TKvxGlassMask Mask;
        bool operator==(const TSource &) const = default;
    };
    struct TEntry
    {
        TSource Source;
        std::array<QImage, 9> Cells;
        QImage Tiled;
    };
    TEntry &Kept(const TKvxGlassFaceRecipe &recipe, int cellWidth, int cellHeight);
    std::vector<TEntry> FEntries; // the most recently used first
};

// Composes the face into `face`. `work` is the button's work bitmap; it ends holding the glyph
// strip's size (empty without a glyph), which the button reads as its glyph size. The cells
// come from `cells`, or from those every button of this thread shares.
void KvxComposeGlassFace(TBitmap &face, std::unique_ptr<TBitmap> &work, TKvxGlassFaceCells &cells,
                         const TKvxGlassFaceRecipe &recipe);
void KvxComposeGlassFace(TBitmap &face, std::unique_ptr<TBitmap> &work,
                         const TKvxGlassFaceRecipe &recipe);

// The face cache: `cache` holds the four state faces (normal, lit, pressed, disabled) side by
// side, each width x height, and `faceStatus` the bits 1, 2, 4, 8 of those already composed.
// Composes the state's face when it is missing, then copies it onto the canvas. `compose` gets
// the face at its size with its pixels undefined and draws every one of them.
void KvxPaintCachedFace(TCanvas &canvas, std::unique_ptr<TBitmap> &cache, int &faceStatus,
                        int state, int width, int height,
                        const std::function<void(TBitmap &face)> &compose);
