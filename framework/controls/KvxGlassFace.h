#pragma once
// One state face of a glass-looking button: a face picture's state cut into nine cells and
// repeated over the button's size, with the glyph's cell blended over a copy of the face behind
// it. The glass button and the nice speed button differ only in what they hand in here.

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

struct TKvxGlassFaceRecipe
{
    int Width = 0, Height = 0;
    // Three state faces side by side (normal, lit, pressed); none or empty: a BackColor fill.
    const TGraphic *Face = nullptr;
    int FaceState = 0; // 0 normal, 1 lit, 2 pressed
    TColor BackColor = 0;
    // The mask fill under the face picture and its cut corners (glass button only).
    bool UseMask = false;
    TColor MaskColor = 0;
    bool Corner = false;
    int CornerPoints = 0;
    int MaskLeft = 0, MaskTop = 0, MaskRight = 0, MaskBott = 0;
    // The glyph strip of three cells and the cell shown.
    const TGraphic *Glyph = nullptr;
    int GlyphCell = 0;
    QPoint GlyphAt;
};

// Composes the face into `face`. `work` is the button's work bitmap; it ends holding the glyph
// strip's size (empty without a glyph), which the button reads as its glyph size.
void KvxComposeGlassFace(TBitmap &face, std::unique_ptr<TBitmap> &work,
                         const TKvxGlassFaceRecipe &recipe);

// The face cache: `cache` holds the four state faces (normal, lit, pressed, disabled) side by
// side, each width x height, and `faceStatus` the bits 1, 2, 4, 8 of those already composed.
// Composes the state's face when it is missing, then copies it onto the canvas.
void KvxPaintCachedFace(TCanvas &canvas, std::unique_ptr<TBitmap> &cache, int &faceStatus,
                        int state, int width, int height,
                        const std::function<void(TBitmap &face)> &compose);

// The caption as drawn: "#" breaks the line (unless it is the whole caption).
QString KvxCaptionLines(const QString &caption);
// Word break for a caption of several lines, else one line; centred, "&" not interpreted.
unsigned KvxCaptionFormat(const QString &lines);
