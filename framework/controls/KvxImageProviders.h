#pragma once
// The image providers: each indexes the pictures of the two picture holders by a kind of its
// own, so a control asks for the glyph of mkSave or the face faceTabCtrl instead of naming a
// picture. A slot refers to a picture owned by a holder (never a copy) and is guarded, so it
// reads as null once that picture is gone. Callers draw or copy what a getter returns and never
// free it.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtonKindType.h"
#include "platform/toolkit/Dialogs.h"

#include <QPointer>
#include <QString>
#include <array>

class TBitmap;
class TGraphic;
class TImageList;
class TKvxImageSource;

inline constexpr int KvxGlifeKindCount = glSelector + 1;
inline constexpr int KvxFacesKindCount = faceAdaugare + 1;
inline constexpr int KvxAnimatedKindCount = animBuline + 1;
inline constexpr int KvxDlgKindCount = mtCustom + 1;

// The picture-name rows of the older holder: 279 button kinds, then the glyph kinds (279-306),
// the dialog types (307-311), the faces (312-342) and the animated lists (343-344).
inline constexpr int ImageNameGlifeFirst = KvxButtonKindCount;
inline constexpr int ImageNameDlgFirst = ImageNameGlifeFirst + KvxGlifeKindCount;
inline constexpr int ImageNameFacesFirst = ImageNameDlgFirst + KvxDlgKindCount;
inline constexpr int ImageNameAnimatedFirst = ImageNameFacesFirst + KvxFacesKindCount;
inline constexpr int ImageNameCount = ImageNameAnimatedFirst + KvxAnimatedKindCount;
static_assert(ImageNameCount == 345);
extern const std::array<const char *, ImageNameCount> ImageNameTable;

class TKvxCustomImageProvider
{
public:
    explicit TKvxCustomImageProvider(TKvxImageSource *AOwner);
    virtual ~TKvxCustomImageProvider();
    TKvxCustomImageProvider(const TKvxCustomImageProvider &) = delete;
    TKvxCustomImageProvider &operator=(const TKvxCustomImageProvider &) = delete;

    // Fills this provider's slots from the holders' pictures. The base has no pictures of its
    // own to index, so it cannot be loaded (pure virtual).
    virtual void Load() = 0;

    // Replaces face btnKind's picture from the bitmap file FileIni; a file that does not exist
    // changes nothing. "?" returns faceListe, faceMain and faceService to the defaults kept at
    // load and leaves other faces alone. An unreadable file raises EInOutError and keeps the
    // picture.
    void ChangeFaceBmp(TKvxFacesKindType btnKind, const QString &FileIni);

    TKvxImageSource *Parent;
    std::array<QPointer<TGraphic>, KvxButtonKindCount> BtnImageListNew;
    std::array<QPointer<TBitmap>, KvxButtonKindCount> BtnImageList;
    std::array<QPointer<TBitmap>, KvxGlifeKindCount> GlifeImageList;
    std::array<QPointer<TBitmap>, KvxDlgKindCount> DlgImageList;
    std::array<QPointer<TBitmap>, KvxFacesKindCount> FacesImageList;
    std::array<QPointer<TImageList>, KvxAnimatedKindCount> AnimatedImageList;

protected:
    // Visits the older holder's pictures in their order and stores, in slot row - first,
    // the bitmap of every picture whose name equals a row of [first, first + table.size())
    // without regard to case. Several rows may name one picture; each gets it.
    template<size_t N>
    void MatchBitmaps(std::array<QPointer<TBitmap>, N> &table, int first);
};

// Button glyphs of the older pictures; an empty slot answers kind 23 (mkNorvik).
class TKvxBtnImageProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TBitmap *BtnGetImage(TKvxButtonKind btnKind) const;
};

// Button graphics of the newer holder, kept as stored (PNG or bitmap); an empty slot answers
// kind 23.
class TKvxBtnGrafProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TGraphic *BtnGetGraphic(TKvxButtonKind btnKind) const;
};

class TKvxGlifeImageProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TBitmap *GlifeGetImage(TKvxGlifeKind btnKind) const;
};

class TKvxDlgImageProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TBitmap *DlgGetImage(TMsgDlgType btnKind) const;
};

class TKvxFacesImageProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TBitmap *FacesGetImage(TKvxFacesKindType btnKind) const;
};

class TKvxAnimatedImageProvider : public TKvxCustomImageProvider
{
public:
    using TKvxCustomImageProvider::TKvxCustomImageProvider;
    void Load() override;
    TImageList *AnimatedGetImage(TKvxAnimatedKindType btnKind) const;
};
