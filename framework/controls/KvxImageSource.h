#pragma once
// TKvxImageSource: the holder of the framework's pictures (button glyphs, check and radio
// marks, dialog icons, title-bar slices, module backgrounds, faces, badge icon strips and the
// two animated lists). It is no window: a data module that owns one named TImage per picture,
// made in the order below, which is the order in which the providers visit them. Controls
// reach pictures through its six providers or read a picture directly
// (GlobalImageSource->TouchGreen). The newer button graphics live in TKvxImageSource1, made on
// first use through GrafSource.

#include "framework/controls/KvxImageProviders.h"
#include "platform/rtl/DataModule.h"

#include <memory>

class TForm;
class TImage;
class TOpenDialog;
class TKvxImageSource1;
class TKvxPictureGenerator;

// The pictures of the holder, in their order; every name is a component of that name.
// clang-format off
#define KVX_IMAGE_SOURCE_PICTURES(X) \
    X(Warning) X(Error) X(Confirmation) X(Information) X(OK) X(Cancel) X(Help) X(Nu) X(Exit) \
    X(Jurnal) X(Delete) X(Surub) X(Interzis) X(Permis) X(Edit) X(Analitic) X(Linii) X(nFirst) \
    X(nPrev) X(nNext) X(nLast) X(SpeedFace) X(LookupFace) X(IconFace) X(Mijloc) X(Hartie) \
    X(StopModi) X(Precedent) X(Urmator) X(Plus) X(Save) X(Anulat) X(crescator) X(GrupX) X(Grup0) \
    X(ToolbVert) X(ToolbOriz) X(BUnelte) X(Config) X(Stoc) X(Sold) X(BIntr) X(BIes) X(BSediu) \
    X(BBani) X(BigExit) X(Avansat) X(Vizual) X(PrnSetup) X(SCLogo) X(Pag) X(PlusAdd) X(MinusDel) \
    X(FirstPag) X(LastPag) X(PrevPag) X(NextPag) X(Mail) X(Norvik) X(Print) X(Retry) X(Detalii) \
    X(Find) X(FindNext) X(Grafic) X(SaveAs) X(Buget) X(EmptyBitmap) X(TabCtrlFace) \
    X(MainExitImgX) X(GridSortDown) X(GridSortUp) X(GridSortUpDown) X(LookupFaceLight) X(Radio) \
    X(Check) X(Hand) X(Operat) X(Blocat) X(AddMic) X(DetaliiMic) X(DeleteMic) X(Foaie) X(Ceas) \
    X(TitleBarSliceE) X(TitleBarSliceD) X(Split) X(EscapeImg) X(Selector) X(HatchB) X(BlueClose) \
    X(BlueSearch) X(BlueAdd) X(BlueDetalii) X(BlueInfo) X(Add) X(SagLeft) X(SagRight) X(SagUp) \
    X(SagDown) X(descrescator) X(NewTask) X(CodBare) X(Balanta) X(Compuse) X(Serii) X(Suport) \
    X(Subunit) X(DocIn) X(FileIn) X(Contract) X(Certif) X(DocStar) X(DiskOut) X(Lupa) X(Semafor) \
    X(Guys) X(FileOut) X(Keie) X(Blocaj) X(Angrenaj) X(Tools) X(FilesBlue) X(Clasif) X(Steag) \
    X(Blitz) X(Clock) X(Dosare) X(Info) X(NoFilter) X(XImageDate) X(XImageListe) \
    X(XImageService) X(NewMess) X(Expert) X(BluePlay) X(BlueRec) X(BlueEkiv) X(MenuTabCtrlFace) \
    X(Rubic) X(MainTitleBarSliceD) X(TabCtrlFace120) X(Constante) X(TouchGreen) X(TouchOrange) \
    X(TouchPerl) X(TouchPerlW) X(TouchPerlH) X(ImageService) X(ImageListe) X(ImageDate) \
    X(MenuTabCtrlFace120Old) X(TouchPink) X(TouchBLUE) X(TOUCHRED) X(Adaugare) X(ExitMic) \
    X(TabCtrlFace120x) X(TabCtrlFacex) X(MenuTabCtrlFaceL) X(MenuTabCtrlFace120LOld) \
    X(TouchPerlMic) X(MainTitleBarSliceELX) X(SiglaKorvexImgLX) X(MainTitleBarSliceEX) \
    X(MainExitImg) X(SiglaKorvexImgX) X(ButtonFace120) X(ButtonFace) X(DarkBlueIcons) \
    X(BlueIcons) X(TurquazIcons) X(RedIcons) X(OrangeIcons) X(YellowIcons) X(GreenIcons) \
    X(Atentie) X(Word) X(Excel) X(DisableIcons) X(DiskIn)
// clang-format on

class TKvxImageSource : public TDataModule
{
    Q_OBJECT
public:
    // Use TDataModule::Create<TKvxImageSource>(nullptr): the providers exist before the
    // pictures are made, the pictures are indexed when loading ends, then two faces are
    // recoloured.
    explicit TKvxImageSource(TComponent *owner);
    ~TKvxImageSource() override;

#define KVX_DECLARE_PICTURE(name) TImage *name = nullptr;
    KVX_IMAGE_SOURCE_PICTURES(KVX_DECLARE_PICTURE)
#undef KVX_DECLARE_PICTURE
    TImageList *LeftHandImglist = nullptr; // images of 32 x 16
    TImageList *BulineImgList = nullptr;   // images of 16 x 16

    TKvxBtnImageProvider *BtnImg() const
    {
        return FBtnImgProvider.get();
    }
    TKvxBtnImageProvider *NiceBtnImg() const
    {
        return FBtnImgProvider.get();
    }
    TKvxBtnGrafProvider *BtnGraf() const
    {
        return FBtnGrafProvider.get();
    }
    TKvxGlifeImageProvider *GlifeImg() const
    {
        return FGlifeImgProvider.get();
    }
    TKvxDlgImageProvider *DlgImg() const
    {
        return FDlgImgProvider.get();
    }
    TKvxFacesImageProvider *FacesImg() const
    {
        return FFacesImgProvider.get();
    }
    TKvxAnimatedImageProvider *AnimatedImg() const
    {
        return FAnimatedImgProvider.get();
    }
    // The holder of the newer button graphics, made on the first call and freed with this one.
    TKvxImageSource1 *GrafSource();

    // The bitmap of one badge icon strip: 0 dark blue, 2 turquoise, 3 green, 4 red, 5 orange,
    // 6 yellow, -1 disabled, any other value blue.
    TBitmap *IconsImg(int Care) const;

    // Theme reading at an application's start and the user's choice of a module background
    // (defined with the design objects).
    void InitNewDesign();
    void DesignExecute(TForm *Sender, TKvxFacesKindType btnKind, TOpenDialog *PozeOpen,
                       QString &sBMP);

protected:
    void BuildComponents() override;
    void Loaded() override;
    void DoCreate() override;

private:
    void RecolorFaces();

    std::unique_ptr<TKvxImageSource1> fGrafSource;
    std::unique_ptr<TKvxBtnImageProvider> FBtnImgProvider;
    std::unique_ptr<TKvxBtnGrafProvider> FBtnGrafProvider;
    std::unique_ptr<TKvxGlifeImageProvider> FGlifeImgProvider;
    std::unique_ptr<TKvxDlgImageProvider> FDlgImgProvider;
    std::unique_ptr<TKvxFacesImageProvider> FFacesImgProvider;
    std::unique_ptr<TKvxAnimatedImageProvider> FAnimatedImgProvider;
    bool bIsAlreadyLoaded = false;
    std::shared_ptr<TKvxPictureGenerator> FGenerator; // while constructing
};

// The one image source of the process: made by the start-up module, read by everyone,
// replaced by no one.
extern TKvxImageSource *GlobalImageSource;

// Start-up module: creates GlobalImageSource (which makes its pictures and the newer holder) /
// frees it and sets it to nullptr.
void InitKvxImageSource();
void DoneKvxImageSource();
// Appends the image-source module to FrameworkInit's list.
