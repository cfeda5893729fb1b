/*
 * Holds the default caption, result, width, name and touch icon of the button kinds, and draws
 * button faces that stretch to any size without distorting their corners. BuildKindFace cuts a
 * picture into nine pieces and stores them under the kind; DrawKindFace joins them into one bitmap
 * for the requested size and copies that to the canvas. A kind draws nothing until its face has
 * been built. The face cache is shared, and KindFaceLock is held wherever the functions here touch
 * it.
 */
#include "framework/controls/KvxButtonKinds.h"

#include <algorithm>

namespace {

// Widths by kind range; the ranges together cover the 108 rows.
int DefaultWidth(int kind)
{
    // The tests run upwards, so each range begins just after the one before: 12 to 24 give 90, 25
    // alone gives 42, and 26 to 59 give 45. Their order matters.
    if (kind <= 3)
        return 42;
    if (kind <= 11)
        return 70;
    if (kind <= 24)
        return 90;
    if (kind == 25)
        return 42;
    if (kind <= 59)
        return 45;
    if (kind <= 61)
        return 90;
    if (kind <= 92)
        return 45;
    return 24;
}

// One row of the table below, whose position is the kind's number; a row inserted in the middle
// would shift the texts of all later kinds. An ampersand in a caption marks the accelerator
// letter. Plain character pointers allow the table to be constexpr.
struct KindText
{
    const char *caption;
    TModalResult modalResult;
    const char *name;
};

// clang-format off
constexpr std::array<KindText, KvxDefaultedKindCount> kKindTexts = {{
    {"f", mrNone, "BFirst"}, {"&p", mrNone, "BPrior"}, {"&u", mrNone, "BNext"},
    {"", mrNone, "BLast"}, {"&Adaug", mrNone, "BAdd"}, {"&Sterg", mrNone, "BDelete"},
    {"&Jurnal", mrNone, "BRecord"}, {"&w", mrNone, "BView"}, {"&Listare", mrNone, "BPrint"},
    {"O&K", mrOk, "BOk"}, {"&Renunt", mrCancel, "BCancel"}, {"S&faturi", mrNone, "BHelp"},
    {"", mrNone, "BCustom"}, {"&Da", mrYes, "BYes"}, {"&Nu", mrNo, "BNo"},
    {"I&esire", mrCancel, "BExit"}, {"&Abandon", mrAbort, "BAbandon"},
    {"&Retry", mrRetry, "BRetry"}, {"&Ignora", mrIgnore, "BIgnore"}, {"&Toate", mrAll, "BAll"},
    {"&Modific", mrNone, "BEdit"}, {"Analiti&c", mrNone, "BAnalitic"},
    {"&Detalii", mrNone, "BDetalii"}, {"Norv&ik", mrNone, "BNorvik"},
    {"Salve&z", mrNone, "BSave"}, {"", mrNone, "BPlus"}, {"", mrNone, "BUnelte"},
    {"", mrNone, "BConfig"}, {"", mrNone, "BStoc"}, {"", mrNone, "BSold"},
    {"", mrNone, "BIntr"}, {"", mrNone, "BTransf"}, {"", mrNone, "BIes"},
    {"", mrNone, "BBani"}, {"E&Mail", mrNone, "BMail"}, {"", mrNone, "BBigExit"},
    {"", mrNone, "BPlusAdd"}, {"", mrNone, "BMinusDel"}, {"", mrNone, "BFirstPag"},
    {"", mrNone, "BLastPag"}, {"", mrNone, "BNextPag"}, {"", mrNone, "BPrevPag"},
    {"", mrNone, "BnPrev"}, {"", mrNone, "BnNext"}, {"", mrNone, "BFind"},
    {"", mrNone, "BFindNext"}, {"", mrNone, "BGrafic"}, {"", mrNone, "BsaveAs"},
    {"", mrNone, "BAddMic"}, {"", mrNone, "BDetaliiMic"}, {"", mrNone, "BDeleteMic"},
    {"", mrNone, "BFoaie"}, {"", mrNone, "BSplit"}, {"", mrNone, "BCeas"},
    {"", mrNone, "BBlueClose"}, {"", mrNone, "BBlueSearch"}, {"", mrNone, "BBlueAdd"},
    {"", mrNone, "BBlueDetalii"}, {"", mrNone, "BBlueEkiv"}, {"", mrNone, "BBlueInfo"},
    {"Toate=DA", mrYesToAll, "BAllYes"}, {"Toate=NU", mrNoToAll, "BAllNo"},
    {"", mrNone, "BSagLeft"}, {"", mrNone, "BSagRight"}, {"", mrNone, "BSagDown"},
    {"", mrNone, "BSagUp"}, {"", mrNone, "BCodBare"}, {"", mrNone, "BBalanta"},
    {"", mrNone, "BGuys"}, {"", mrNone, "BSemafor"}, {"", mrNone, "BLupa"},
    {"", mrNone, "BDiskIn"}, {"", mrNone, "BDiskOut"}, {"", mrNone, "BDocStar"},
    {"", mrNone, "BCertif"}, {"", mrNone, "BContract"}, {"", mrNone, "BDocIn"},
    {"", mrNone, "BSuport"}, {"", mrNone, "BSubunit"}, {"", mrNone, "BFileIn"},
    {"", mrNone, "BFileOut"}, {"", mrNone, "Clasif"}, {"", mrNone, "FilesBlue"},
    {"", mrNone, "Tools"}, {"", mrNone, "Angrenaj"}, {"", mrNone, "Blocaj"},
    {"", mrNone, "Keie"}, {"", mrNone, "Steag"}, {"", mrNone, "Blitz"},
    {"", mrNone, "Clock"}, {"", mrNone, "Dosare"}, {"", mrNone, "Expert"},
    {"", mrNone, "Rubic"}, {"", mrNone, "BluePlay"}, {"", mrNone, "BlueRec"},
    {"", mrNone, "BConstante"}, {"", mrNone, "BMainExit"}, {"", mrNone, "BExitMic"},
    {"", mrNone, "BWord"}, {"", mrNone, "BExcel"}, {"", mrNone, "Pivot"},
    {"", mrNone, "Suplim"}, {"", mrNone, "Color1"}, {"", mrNone, "Color2"},
    {"", mrNone, "Lupa1"}, {"", mrNone, "Etaj"}, {"", mrNone, "Pie"}, {"", mrNone, "X1"},
}};
// clang-format on

std::array<TKvxBtnInfo, KvxDefaultedKindCount> MakeDefaults()
{
    // The strings are converted once here, so that KindDefaults can hand out references to
    // finished rows.
    std::array<TKvxBtnInfo, KvxDefaultedKindCount> rows;
    for (int i = 0; i < KvxDefaultedKindCount; ++i) {
        const KindText &t = kKindTexts[i];
        rows[i] = {QString::fromUtf8(t.caption), t.modalResult, DefaultWidth(i),
                   QString::fromUtf8(t.name)};
    }
    return rows;
}

constexpr std::array<int, KvxDefaultedKindCount> MakeTouchIcons()
{
    std::array<int, KvxDefaultedKindCount> cells{};
    // Zero is a real cell, used by mkHelp, so the zero-filled array has to be set to -1 before the
    // known cells are entered.
    for (int &c : cells)
        c = -1;
    const std::pair<TKvxButtonKind, int> withCell[] = {
        {mkDelete, 41},      {mkView, 43},    {mkPrint, 37},   {mkHelp, 0},       {mkNo, 4},
        {mkRetry, 27},       {mkAll, 10},     {mkEdit, 12},    {mkAnalitic, 6},   {mkSave, 26},
        {mkConfig, 28},      {mkStoc, 7},     {mkIntr, 16},    {mkTransf, 18},    {mkIes, 17},
        {mkBani, 19},        {mkMail, 42},    {mkGrafic, 21},  {mkFoaie, 14},     {mkCeas, 11},
        {mkBlueDetalii, 20}, {mkBlueEkiv, 5}, {mkBlueInfo, 8}, {mkSagLeft, 3},    {mkSagRight, 2},
        {mkCodBare, 23},     {mkGuys, 15},    {mkLupa, 35},    {mkDiskIn, 31},    {mkDiskOut, 32},
        {mkSuport, 1},       {mkBlocaj, 9},   {mkClock, 13},   {mkConstante, 22}, {mkMainExit, 25},
        {mkExit, 24},        {mkPivot, 29},   {mkSuplim, 30},  {mkColor1, 33},    {mkColor2, 34},
        {mkLupa1, 36},       {mkEtaj, 38},    {mkPie, 39},     {mkX1, 40},
    };
    for (const auto &[kind, cell] : withCell)
        cells[kind] = cell;
    return cells;
}

// A piece of the face: the part of source within rect (left, top, right, bottom) as a 32-bit
// bitmap of its own, or null when that part has no positive size.
std::unique_ptr<TBitmap> CutPiece(const QImage &source, const QRect &rect)
{
    // Middle pieces end up empty when the corners take half the face: a face 20 wide with corners
    // of 10 leaves a top edge running from 10 to 10.
    if (rect.width() <= 0 || rect.height() <= 0)
        return nullptr;
    auto piece = std::make_unique<TBitmap>();
    piece->AssignImage(source.copy(rect));
    return piece;
}

void FreeEntry(TKindFaceEntry &entry)
{
    // Assigning a fresh entry releases the bitmaps the old one owned and resets its recorded
    // sizes. Callers hold KindFaceLock.
    entry = TKindFaceEntry();
}

// Fills the composed bitmap of the entry for width x height.
void Compose(TKindFaceEntry &entry, int w, int h, TColor color)
{
    // Composed exists only after BuildKindFace, so the caller checks Built first; it also holds
    // the lock.
    TBitmap &face = *entry.Composed;
    face.SetSize(w, h);
    TCanvas &c = *face.Canvas();
    c.Brush()->SetColor(color);
    c.Brush()->SetStyle(bsSolid);
    // The fill comes before the pieces, so the colour shows wherever they leave a gap.
    c.FillRect(QRect(0, 0, w, h));
    const auto &piece = entry.Pieces;
    const int a = entry.CornerSize;
    // Corners keep their own size. On a button narrower than two of them they overlap and the
    // later ones win: with corners of 10 and a width of 15, the right ones start at 5 and cover
    // part of the left ones.
    c.Draw(0, 0, piece[fpTopLeft].get());
    c.Draw(w - a, 0, piece[fpTopRight].get());
    c.Draw(0, h - a, piece[fpBottomLeft].get());
    c.Draw(w - a, h - a, piece[fpBottomRight].get());
    // Edges and centre are stretched (smoothly, as the bitmaps draw themselves when sizes
    // differ) only where the button is longer than its two corners.
    const bool wide = 2 * a < w;
    // At exactly twice the corner size the corners meet and nothing is stretched. With corners of
    // 6 on a button of 100 by 24, the top edge is 88 wide and the centre 88 by 12.
    const bool tall = 2 * a < h;
    if (wide) {
        c.StretchDraw(QRect(a, 0, w - 2 * a, a), piece[fpTop].get());
        c.StretchDraw(QRect(a, h - a, w - 2 * a, a), piece[fpBottom].get());
    }
    if (tall) {
        c.StretchDraw(QRect(0, a, a, h - 2 * a), piece[fpLeft].get());
        c.StretchDraw(QRect(w - a, a, a, h - 2 * a), piece[fpRight].get());
    }
    if (wide && tall)
        c.StretchDraw(QRect(a, a, w - 2 * a, h - 2 * a), piece[fpCentre].get());
}

} // namespace

// Not const, unlike the tables below: a row changed at run time is what KindDefaults returns from
// then on.
std::array<TKvxBtnInfo, KvxDefaultedKindCount> ButtonKindDefaults = MakeDefaults();

const std::array<int, KvxDefaultedKindCount> TouchIconIndex = MakeTouchIcons();

// The names come from the same list as the enumeration, so the index of a name is the value of its
// kind.
#define KVX_BUTTON_KIND_NAME(id, grafName, imageName) #id,
const std::array<const char *, KvxButtonKindCount> ButtonKindNames = {
    KVX_BUTTON_KINDS(KVX_BUTTON_KIND_NAME)};
#undef KVX_BUTTON_KIND_NAME

const TKvxBtnInfo &KindDefaults(TKvxButtonKind kind)
{
    // Answers for kinds beyond the table: no caption, no result, width 90. It is static because a
    // reference to it is returned.
    static const TKvxBtnInfo custom{QString(), mrNone, 90, QString()};
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= KvxDefaultedKindCount)
        return custom;
    return ButtonKindDefaults[k];
}

int TouchIconCell(TKvxButtonKind kind)
{
    const int k = static_cast<int>(kind);
    // Kinds beyond the table get the same -1 as kinds without a cell, so callers have one value to
    // test.
    if (k < 0 || k >= KvxDefaultedKindCount)
        return -1;
    return TouchIconIndex[k];
}

std::array<TKindFaceEntry, KvxButtonKindCount> KindFaceCache;
std::mutex KindFaceLock;

namespace {
void FreeAllEntries()
{
    // std::mutex is not recursive, so this must not be called by code that already holds the lock.
    const std::lock_guard guard(KindFaceLock);
    for (TKindFaceEntry &entry : KindFaceCache)
        FreeEntry(entry);
}
} // namespace

void BuildKindFace(TKvxButtonKind kind, const TPicture *picture, int cornerSize)
{
    const int k = static_cast<int>(kind);
    // A missing or empty picture leaves a face built earlier as it was.
    if (!picture || !picture->Graphic() || picture->Graphic()->Empty() || k < 0 ||
        k >= KvxButtonKindCount)
        return;
    // The picture is converted before the lock is taken, so other threads can go on drawing
    // meanwhile.
    const QImage source = picture->Graphic()->ToImage();
    const int W = source.width();
    const int H = source.height();
    // Corners larger than half the face would overlap and cut edges of negative size.
    const int a = std::clamp(cornerSize, 0, std::min(W, H) / 2);

    const std::lock_guard guard(KindFaceLock);
    TKindFaceEntry &entry = KindFaceCache[k];
    // Also resets the composed size, so the next drawing composes from the new pieces even at a
    // size used before.
    FreeEntry(entry);
    entry.FaceWidth = W;
    entry.FaceHeight = H;
    // The limited value is stored, since Compose places the pieces by it: a corner size of 15 on a
    // face of 30 by 20 is kept as 10.
    entry.CornerSize = a;
    auto &piece = entry.Pieces;
    // Rect takes edges, not a size: with W at 30 and corners of 6, the top piece runs from 6 to 24
    // and is 18 wide.
    piece[fpTopLeft] = CutPiece(source, Rect(0, 0, a, a));
    piece[fpTopRight] = CutPiece(source, Rect(W - a, 0, W, a));
    piece[fpBottomLeft] = CutPiece(source, Rect(0, H - a, a, H));
    piece[fpBottomRight] = CutPiece(source, Rect(W - a, H - a, W, H));
    piece[fpTop] = CutPiece(source, Rect(a, 0, W - a, a));
    piece[fpBottom] = CutPiece(source, Rect(a, H - a, W - a, H));
    piece[fpLeft] = CutPiece(source, Rect(0, a, a, H - a));
    piece[fpRight] = CutPiece(source, Rect(W - a, a, W, H - a));
    piece[fpCentre] = CutPiece(source, Rect(a, a, W - a, H - a));
    // 32 bits per pixel without alpha: the fill lies under every piece, so the face is opaque
    // and reaches a canvas as a plain copy.
    entry.Composed = std::make_unique<TBitmap>();
    // Set last, so an entry whose pieces could not all be made is not drawn.
    entry.Built = true;
}

void DrawKindFace(TCanvas &canvas, int width, int height, TColor color, TKvxButtonKind kind)
{
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= KvxButtonKindCount || width <= 0 || height <= 0)
        return;
    // Held until the copy is done, so another thread cannot rebuild the face and free the bitmap
    // in the middle of it.
    const std::lock_guard guard(KindFaceLock);
    TKindFaceEntry &entry = KindFaceCache[k];
    if (!entry.Built)
        return;
    // Each kind keeps one composed size. Buttons of equal size share it, while drawing two sizes
    // in turn composes the face again each time.
    if (width != entry.ComposedWidth || height != entry.ComposedHeight) {
        // The size is recorded once the face is whole, so a failed composition is redone.
        Compose(entry, width, height, color);
        entry.ComposedWidth = width;
        entry.ComposedHeight = height;
    }
    const QRect all(0, 0, width, height);
    // Source and target are the same rectangle, so nothing is scaled at this point.
    canvas.CopyRect(all, entry.Composed->Canvas(), all);
}

void ButtonKindFaceInit()
{
    // Starts from an empty cache, so faces built before this call are gone and must be built
    // again.
    FreeAllEntries();
}

void ButtonKindFaceDone()
{
    // Releases the bitmaps now rather than when the global cache is destroyed at program exit.
    FreeAllEntries();
}
