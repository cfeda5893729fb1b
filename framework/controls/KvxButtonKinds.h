#pragma once
// Per-kind defaults of the framework buttons: the caption, modal result and width a new button
// of a kind starts with, the kind names, and the cell of a kind's icon in the touch icon strips.
// Only the first 108 kinds have defaults; KindDefaults and TouchIconCell answer the later kinds
// with those of mkCustom and no icon, so callers never read past the rows.
//
// Beside them, the process-wide cache of stretched button faces: a face picture is cut once per
// kind into corners, edges and centre, and composed at the size a button asks for, so that
// buttons of one kind and size repaint with a single bitmap copy.

#include "framework/controls/KvxButtonKindType.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"

#include <QString>
#include <array>
#include <memory>
#include <mutex>

struct TKvxBtnInfo
{
    QString Caption;          // "&" marks the accelerator; empty for most kinds
    TModalResult ModalResult; // mrNone for most kinds
    int Width;                // default width of a plain framework button, in pixels
    QString Name;             // the conventional component name of a button of the kind
};

// The kinds that have defaults: 0 to 107.
inline constexpr int KvxDefaultedKindCount = 108;

// Captions are not constant: the control-text module puts the dialog words into them at
// start-up.
extern std::array<TKvxBtnInfo, KvxDefaultedKindCount> ButtonKindDefaults;

// The 32x32 icon cell of each defaulted kind in the coloured icon strips; -1 for none.
extern const std::array<int, KvxDefaultedKindCount> TouchIconIndex;

// The kind identifiers as text ("mkFirst" ...), in ordinal order.
extern const std::array<const char *, KvxButtonKindCount> ButtonKindNames;

// The defaults of a kind: its row, or mkCustom's defaults (no caption, no modal result, width 90,
// no name) for kinds without one.
const TKvxBtnInfo &KindDefaults(TKvxButtonKind kind);
// The kind's icon cell, -1 for kinds without one.
int TouchIconCell(TKvxButtonKind kind);

// The kinds drawn with the add sign's own face (add, plus-add and minus-delete).
inline bool IsAddKind(TKvxButtonKind kind)
{
    return kind == mkAdd || kind == mkPlusAdd || kind == mkMinusDel;
}

// --- Face cache ------------------------------------------------------------------------------

// The nine pieces of a face, in the order they are kept.
enum TKindFacePiece {
    fpTopLeft,
    fpTopRight,
    fpBottomLeft,
    fpBottomRight,
    fpTop,
    fpBottom,
    fpLeft,
    fpRight,
    fpCentre,
    fpPieceCount
};

struct TKindFaceEntry
{
    // Null where the face has no piece of positive size there.
    std::array<std::unique_ptr<TBitmap>, fpPieceCount> Pieces;
    int FaceWidth = 0;
    int FaceHeight = 0;
    int CornerSize = 0;
    // The size of the last composition; 0 x 0 after a build.
    int ComposedWidth = 0;
    int ComposedHeight = 0;
    std::unique_ptr<TBitmap> Composed;
    bool Built = false;
};

// One entry per kind, shared by every button of the kind; guarded by KindFaceLock.
extern std::array<TKindFaceEntry, KvxButtonKindCount> KindFaceCache;
extern std::mutex KindFaceLock;

// Cuts the picture into the kind's entry with corners of cornerSize (kept within half the
// face's shorter side). An absent or empty picture leaves the entry as it is. The last picture
// built for a kind wins.
void BuildKindFace(TKvxButtonKind kind, const TPicture *picture, int cornerSize);
// Paints the kind's face at (0, 0) of canvas in width x height: corners as they are, edges and
// centre stretched smoothly, over a fill of color where the pieces leave room. Nothing for a
// kind not built. The composition is kept by size only: painting at the same size in another
// colour reuses the earlier fill.
void DrawKindFace(TCanvas &canvas, int width, int height, TColor color, TKvxButtonKind kind);

// Start-up and shut-down of the cache: empties every entry / frees every entry's bitmaps.
void ButtonKindFaceInit();
void ButtonKindFaceDone();
