#include "framework/controls/KvxImageSource.h"

#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxPictureGenerator.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/ImgList.h"

#include <algorithm>

TKvxImageSource *GlobalImageSource = nullptr;

namespace {

// Sets every pixel of colour from to colour to.
void ReplaceColor(TBitmap *bitmap, QRgb from, QRgb to)
{
    QImage image = bitmap->Image();
    if (image.isNull())
        return;
    from &= RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == from)
                line[x] = (line[x] & ~RGB_MASK) | (to & RGB_MASK);
    }
    bitmap->AssignImage(image);
}

QRgb PixelAt(const TBitmap *bitmap, int x, int y)
{
    const QImage &image = bitmap->Image();
    return image.valid(x, y) ? image.pixel(x, y) : 0;
}

// A colour as channels in floating point, combined per channel and truncated towards zero.
struct TChannels
{
    double R, G, B;
    TChannels operator+(const TChannels &o) const { return {R + o.R, G + o.G, B + o.B}; }
    TChannels operator-(const TChannels &o) const { return {R - o.R, G - o.G, B - o.B}; }
    TChannels operator*(double f) const { return {R * f, G * f, B * f}; }
    QRgb ToRgb() const
    {
        auto channel = [](double v) { return std::clamp(static_cast<int>(v), 0, 255); };
        return qRgb(channel(R), channel(G), channel(B));
    }
};

} // namespace

TKvxImageSource::TKvxImageSource(TComponent *owner)
    : TDataModule(owner)
{
    // The providers must exist before loading ends, since Loaded fills them.
    FBtnGrafProvider = std::make_unique<TKvxBtnGrafProvider>(this);
    FBtnImgProvider = std::make_unique<TKvxBtnImageProvider>(this);
    FGlifeImgProvider = std::make_unique<TKvxGlifeImageProvider>(this);
    FDlgImgProvider = std::make_unique<TKvxDlgImageProvider>(this);
    FFacesImgProvider = std::make_unique<TKvxFacesImageProvider>(this);
    FAnimatedImgProvider = std::make_unique<TKvxAnimatedImageProvider>(this);
}

TKvxImageSource::~TKvxImageSource()
{
    // The providers go before the pictures they point at; their slots are guarded anyway.
    fGrafSource.reset();
    FBtnGrafProvider.reset();
    FBtnImgProvider.reset();
    FGlifeImgProvider.reset();
    FDlgImgProvider.reset();
    FFacesImgProvider.reset();
    FAnimatedImgProvider.reset();
}

void TKvxImageSource::BuildComponents()
{
    TDataModule::BuildComponents();
    // Kept until construction ends, so that the newer holder, made while loading ends,
    // shares its rendered icons.
    FGenerator = TKvxPictureGenerator::Acquire();
    TKvxPictureGenerator &generator = *FGenerator;
#define KVX_HOLDER_PICTURE(name)                                                                   \
    THolderPicture<TKvxImageSource, TImage>{&TKvxImageSource::name, #name},
    static constexpr THolderPicture<TKvxImageSource, TImage> pictures[] = {
        KVX_IMAGE_SOURCE_PICTURES(KVX_HOLDER_PICTURE)};
#undef KVX_HOLDER_PICTURE
    MakeHolderPictures(*this, pictures, [&generator](const QString &name, TImage &image) {
        generator.MakeOlderPicture(name, *image.Picture());
    });

    LeftHandImglist = new TImageList(this);
    LeftHandImglist->SetName(QStringLiteral("LeftHandImglist"));
    LeftHandImglist->SetSize(32, 16);
    BulineImgList = new TImageList(this);
    BulineImgList->SetName(QStringLiteral("BulineImgList"));
    BulineImgList->SetSize(16, 16);
    generator.FillAnimatedLists(*LeftHandImglist, *BulineImgList);
}

void TKvxImageSource::Loaded()
{
    TDataModule::Loaded();
    if (bIsAlreadyLoaded)
        return;
    bIsAlreadyLoaded = true;
    // The module backgrounds as made, to which a face returns when its chosen one is reset.
    XImageListe->Picture()->Assign(ImageListe->Picture());
    XImageDate->Picture()->Assign(ImageDate->Picture());
    XImageService->Picture()->Assign(ImageService->Picture());
    for (TKvxCustomImageProvider *provider :
         {static_cast<TKvxCustomImageProvider *>(FBtnGrafProvider.get()),
          static_cast<TKvxCustomImageProvider *>(FBtnImgProvider.get()),
          static_cast<TKvxCustomImageProvider *>(FGlifeImgProvider.get()),
          static_cast<TKvxCustomImageProvider *>(FDlgImgProvider.get()),
          static_cast<TKvxCustomImageProvider *>(FFacesImgProvider.get()),
          static_cast<TKvxCustomImageProvider *>(FAnimatedImgProvider.get())})
        if (provider)
            provider->Load();
}

void TKvxImageSource::DoCreate()
{
    FGenerator.reset();
    RecolorFaces();
    TDataModule::DoCreate();
}

void TKvxImageSource::RecolorFaces()
{
    // The lookup face takes the light grey of the framework's edits where the escape glyph
    // has its background.
    ReplaceColor(LookupFace->Picture()->Bitmap(), PixelAt(EscapeImg->Picture()->Bitmap(), 2, 2),
                 qRgb(0xD6, 0xD6, 0xD6));

    // The tab face's key colours become a ramp from white to green and on to near black; each
    // key is read just before it is replaced, after the earlier replacements.
    TBitmap *tab = TabCtrlFace->Picture()->Bitmap();
    const TChannels W{255, 255, 255};
    const TChannels G{0, 128, 0};
    const TChannels M = TChannels{0, 1, 0}; // 2G - W per channel, clamped to 0..255
    const TChannels s = (G - W) * 0.25;
    const TChannels t = (M - G) * 0.1;
    const TChannels u = (M - G) * 0.25;
    const struct
    {
        int X;
        TChannels To;
    } steps[] = {{1, W + s},  {2, W + s * 2},  {3, W + s * 3}, {67, G + t},
                 {71, G + u}, {68, G + u * 2}, {69, G + u * 4}};
    for (const auto &step : steps)
        ReplaceColor(tab, PixelAt(tab, step.X, 15), step.To.ToRgb());
}

TKvxImageSource1 *TKvxImageSource::GrafSource()
{
    if (!fGrafSource)
        fGrafSource.reset(TDataModule::Create<TKvxImageSource1>(nullptr));
    return fGrafSource.get();
}

TBitmap *TKvxImageSource::IconsImg(int Care) const
{
    TImage *strip = BlueIcons;
    switch (Care) {
    case -1:
        strip = DisableIcons;
        break;
    case 0:
        strip = DarkBlueIcons;
        break;
    case 2:
        strip = TurquazIcons;
        break;
    case 3:
        strip = GreenIcons;
        break;
    case 4:
        strip = RedIcons;
        break;
    case 5:
        strip = OrangeIcons;
        break;
    case 6:
        strip = YellowIcons;
        break;
    default:
        break;
    }
    return strip->Picture()->Bitmap();
}

void InitKvxImageSource()
{
    if (!GlobalImageSource)
        GlobalImageSource = TDataModule::Create<TKvxImageSource>(nullptr);
}

void DoneKvxImageSource()
{
    delete GlobalImageSource;
    GlobalImageSource = nullptr;
}
