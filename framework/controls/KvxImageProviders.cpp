/*
 * Fills tables of guarded pointers to the pictures of two holders and answers lookups by kind from
 * them. Each provider's Load matches component names against a run of rows in a name table, and
 * the row's distance from the start of the run is the slot, which is also the kind a getter
 * indexes with. Load therefore has to run before a getter can return a picture. The slots point at
 * the holders' own pictures, so ChangeFaceBmp, which rewrites a face's pixels in place, changes
 * what every user of that picture sees.
 */
#include "framework/controls/KvxImageProviders.h"

#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/ImgList.h"

#include <QFileInfo>

// clang-format off
#define KVX_OLD_IMAGE_NAME(id, grafName, imageName) imageName,
// Row order is the contract with the enums: the button macro supplies the first 279 names, and
// each later group starts where the one before it ends. A name added inside a group moves all the
// rows after it. Repeated names are deliberate slots of their own: "MainTitleBarSliceEX" stands
// three times, so one picture fills three faces.
const std::array<const char *, ImageNameCount> ImageNameTable = {
    KVX_BUTTON_KINDS(KVX_OLD_IMAGE_NAME)
    // glyph kinds
    "Permis", "Interzis", "Surub", "Linii", "Check", "Radio", "Anulat", "GrupX", "Grup0",
    "Crescator", "Descrescator", "ToolbVert", "ToolbOriz", "EscapeImg", "SCLogo", "Pag",
    "Norvik", "Buget", "Expert", "Rubic", "MainExitImg", "GridSortDown", "GridSortUp",
    "GridSortUpDown", "Operat", "Hand", "Blocat", "Selector",
    // dialog types
    "Warning", "Error", "Information", "Confirmation", "Atentie",
    // faces
    "HatchB", "ButtonFace", "SpeedFace", "LookupFace", "IconFace", "Mijloc", "Hartie",
    "StopModi", "ImageListe", "ImageDate", "TabCtrlFace", "MenuTabCtrlFace", "MenuTabCtrlFaceL",
    "SiglaKorvexImgX", "SiglaKorvexImgX", "SiglaKorvexImgLX", "SiglaKorvexImgLX",
    "LookupFaceLight", "MainTitleBarSliceEX", "MainTitleBarSliceEX", "MainTitleBarSliceEX",
    "TitleBarSliceE", "TitleBarSliceE", "ImageService", "NewTask", "NoFilter", "Compuse",
    "Serii", "Info", "NewMess", "Adaugare",
    // animated lists
    "LeftHandImglist", "BulineImgList",
};
#undef KVX_OLD_IMAGE_NAME
// clang-format on

namespace {

// The fallback of an empty button slot: the picture of mkNorvik.
constexpr int FallbackKind = mkNorvik;
// Stops the build if the button kinds are renumbered, since the fallback is documented as kind 23.
static_assert(FallbackKind == 23);

// Calls visit(row, image) for every TImage of holder, in the holder's order, and every row of
// [first, first + count) of names that names it (without regard to case).
template<class Visit>
void MatchPictures(const TComponent *holder, const char *const *names, int first, int count,
                   Visit visit)
{
    // Upper-cased once up front, so the nested loops below only compare.
    std::vector<QString> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back(QString::fromLatin1(names[first + i]).toUpper());
    for (int c = 0; c < holder->ComponentCount(); ++c) {
        auto *image = qobject_cast<TImage *>(holder->Components(c));
        if (!image)
            continue;
        const QString name = image->Name().toUpper();
        // Goes on after a match, because several rows may carry the same name and each needs its
        // visit. If two pictures fit one row, the later one in the holder stays in the slot.
        for (int i = 0; i < count; ++i)
            if (rows[i] == name)
                visit(i, image);
    }
}

} // namespace

// Only remembers the holder; the slots stay null until Load runs.
TKvxCustomImageProvider::TKvxCustomImageProvider(TKvxImageSource *AOwner)
    : Parent(AOwner)
{}

TKvxCustomImageProvider::~TKvxCustomImageProvider() = default;

// N comes from the table passed in and fixes how many rows are read: the five dialog slots with
// first 307 cover rows 307 to 311.
template<size_t N>
void TKvxCustomImageProvider::MatchBitmaps(std::array<QPointer<TBitmap>, N> &table, int first)
{
    MatchPictures(Parent, ImageNameTable.data(), first, static_cast<int>(N),
                  [&table](int i, TImage *image) { table[i] = image->Picture()->Bitmap(); });
}

void TKvxCustomImageProvider::ChangeFaceBmp(TKvxFacesKindType btnKind, const QString &FileIni)
{
    // Null in a provider that has not loaded faces, or once the picture is gone; there is then
    // nothing to change.
    TBitmap *face = FacesImageList[btnKind];
    if (!face)
        return;
    if (FileIni != QLatin1String("?")) {
        if (QFileInfo::exists(FileIni))
            face->LoadFromFile(FileIni);
        // A path never goes on to the defaults below, whether or not its file exists.
        return;
    }
    TImage *kept = nullptr;
    switch (btnKind) {
    case faceListe:
        kept = Parent->XImageListe;
        break;
    case faceMain:
        kept = Parent->XImageDate;
        break;
    case faceService:
        kept = Parent->XImageService;
        break;
    default:
        return;
    }
    // Copies the kept default's pixels, so a later file choice never reaches the default.
    face->Assign(kept->Picture()->Bitmap());
}

void TKvxBtnImageProvider::Load()
{
    MatchBitmaps(BtnImageList, 0);
}

// The kind is used directly as the index, so it must lie below KvxButtonKindCount. The result can
// still be null when the fallback slot is empty too.
TBitmap *TKvxBtnImageProvider::BtnGetImage(TKvxButtonKind btnKind) const
{
    if (TBitmap *bitmap = BtnImageList[btnKind])
        return bitmap;
    return BtnImageList[FallbackKind];
}

void TKvxBtnGrafProvider::Load()
{
    TKvxImageSource1 *source = Parent->GrafSource();
    // The graphic is stored as it is: converting the PNG pictures would lose their alpha.
    MatchPictures(
        source, GrafImageNameTable.data(), 0, KvxButtonKindCount,
        [this](int i, TImage *image) { BtnImageListNew[i] = image->Picture()->Graphic(); });
    // Has to follow the matching, which could otherwise put another picture in the clock's slot.
    BtnImageListNew[mkClock] = source->Ceas->Picture()->Graphic();
}

TGraphic *TKvxBtnGrafProvider::BtnGetGraphic(TKvxButtonKind btnKind) const
{
    if (TGraphic *graphic = BtnImageListNew[btnKind])
        return graphic;
    return BtnImageListNew[FallbackKind];
}

void TKvxGlifeImageProvider::Load()
{
    MatchBitmaps(GlifeImageList, ImageNameGlifeFirst);
}

// Unlike the button getters this has no fallback, so callers must expect null for a kind without a
// picture.
TBitmap *TKvxGlifeImageProvider::GlifeGetImage(TKvxGlifeKind btnKind) const
{
    return GlifeImageList[btnKind];
}

void TKvxDlgImageProvider::Load()
{
    MatchBitmaps(DlgImageList, ImageNameDlgFirst);
}

TBitmap *TKvxDlgImageProvider::DlgGetImage(TMsgDlgType btnKind) const
{
    return DlgImageList[btnKind];
}

void TKvxFacesImageProvider::Load()
{
    MatchBitmaps(FacesImageList, ImageNameFacesFirst);
    // The tab, menu-tab and button faces come from the newer graphics.
    TKvxImageSource1 *source = Parent->GrafSource();
    // These four assignments come after MatchBitmaps so that they replace what the older names
    // matched. The first two slots share one bitmap: changing faceTabCtrl through ChangeFaceBmp
    // changes faceMenuTabCtrl as well.
    FacesImageList[faceTabCtrl] = source->MenuTabCtrlFace120->Picture()->Bitmap();
    FacesImageList[faceMenuTabCtrl] = source->MenuTabCtrlFace120->Picture()->Bitmap();
    FacesImageList[faceMenuTabCtrlL] = source->MenuTabCtrlFace120L->Picture()->Bitmap();
    FacesImageList[faceButton] = source->ButtonFace->Picture()->Bitmap();
}

TBitmap *TKvxFacesImageProvider::FacesGetImage(TKvxFacesKindType btnKind) const
{
    return FacesImageList[btnKind];
}

void TKvxAnimatedImageProvider::Load()
{
    // Image lists need a loop of their own, as MatchPictures takes only TImage components. Rows
    // 343 and 344 fill slots 0 and 1.
    for (int c = 0; c < Parent->ComponentCount(); ++c) {
        auto *list = qobject_cast<TImageList *>(Parent->Components(c));
        if (!list)
            continue;
        const QString name = list->Name().toUpper();
        for (int i = 0; i < KvxAnimatedKindCount; ++i)
            if (name == QString::fromLatin1(ImageNameTable[ImageNameAnimatedFirst + i]).toUpper()) {
                list->SetShareImages(true);
                AnimatedImageList[i] = list;
            }
    }
}

TImageList *TKvxAnimatedImageProvider::AnimatedGetImage(TKvxAnimatedKindType btnKind) const
{
    return AnimatedImageList[btnKind];
}
