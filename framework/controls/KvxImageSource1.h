#pragma once
// TKvxImageSource1: the holder of the newer button graphics, most of them PNG pictures with
// alpha that are kept as PNG. Like the older holder it is a data module, no window, owning one
// named TImage per picture in the order below; the graphic provider visits them in that order.
// EmptyBitmap and ForSigla hold no picture.

#include "framework/controls/KvxButtonKindType.h"
#include "platform/rtl/DataModule.h"

#include <QString>

#include <array>
#include <cstddef>

class TImage;
class TPicture;

// clang-format off
#define KVX_IMAGE_SOURCE1_PICTURES(X) \
    X(Guys) X(SiglaBlack60L) X(SiglaBlack60R) X(SiglaBlack60M) X(BtnFace1) X(BtnFace2) \
    X(MenuTabCtrlFace120) X(MenuTabCtrlFace120L) X(SiglaBlack100L) X(Tab) X(SiglaBlack100R) \
    X(TabDoc) X(TitleBut1) X(TitleBut2) X(TitleBut0) X(TitleLuna1) X(TitleLuna2) X(TitleLuna1A) \
    X(TitleLuna2A) X(SiglaBlack100M) X(Close2) X(Close1) X(Min2) X(Min1) X(Max2) X(Max1) \
    X(Date2) X(Date1) X(Date3) X(SiglaWhite100L) X(SiglaWhite100R) X(SiglaWhite100M) \
    X(SiglaWhite60L) X(SiglaWhite60R) X(SiglaWhite60M) X(SiglaBlack20L) X(SiglaBlack20R) \
    X(SiglaBlack20M) X(SiglaWhite20L) X(SiglaWhite20R) X(SiglaWhite20M) X(ForSigla) X(Print) \
    X(Print1) X(Print2) X(Print3) X(DiskIn) X(DiskOut) X(DiscIn1) X(DiscOut1) X(Save) X(SaveAs) \
    X(SaveAs1) X(Save1) X(BlueClose) X(ExitMic) X(Cancel) X(BlueClose1) X(ExitMic1) X(Cancel1) \
    X(Steag) X(Norvik) X(Norvik1) X(Steag1) X(Retry) X(Word) X(Excel) X(Retry1) X(Word1) \
    X(Excel1) X(Retry2) X(Retry3) X(Retry4) X(Retry5) X(Edit) X(Analitic) X(BBani) X(Edit1) \
    X(Edit2) X(Edit3) X(BBani1) X(BBani3) X(BBani2) X(Analitic1) X(Analitic2) X(Analitic3) \
    X(Balanta) X(Rubic) X(Balanta1) X(Rubic1) X(BBani4) X(BBani5) X(Semafor) X(Keie) X(Nu) \
    X(Suport) X(Suport1) X(Nu1) X(Ceas) X(Clock) X(Ceas1) X(Ceas2) X(Ceas3) X(Ceas4) X(Ceas5) \
    X(Clock1) X(Clock3) X(Clock2) X(Detalii) X(Detalii1) X(Detalii2) X(Detalii3) X(Detalii4) \
    X(Detalii5) X(Tools) X(Tools1) X(Tools2) X(BIntr) X(BIes) X(BSediu) X(BIes1) X(BIntr1) \
    X(BSediu1) X(SagLeft) X(SagRight) X(SagUp) X(SagDown) X(BUnelte) X(Grafic) X(Grafic1) \
    X(Grafic2) X(Grafic3) X(BUnelte1) X(BUnelte2) X(Vizual) X(Vizual1) X(BlueSearch) \
    X(FindNext1) X(Lupa) X(FindNext) X(BlueSearch1) X(Lupa1) X(PlusAdd) X(MinusDel) X(Add) \
    X(Delete) X(DeleteMic) X(DeleteMic1) X(Rubic2) X(BluePlay) X(BlueRec) X(BluePlay1) \
    X(BlueRec1) X(BUnelte3) X(Config) X(Avansat) X(AddMic) X(DetaliiMic) X(AddMic1) \
    X(DetaliiMic1) X(Foaie) X(Foaie1) X(Foaie2) X(LookupFace) X(Mijloc) X(Hartie) X(EmptyBitmap) \
    X(TabCtrlFace) X(LookupFaceLight) X(MenuTabCtrlFace) X(MainTitleBarSliceD) X(TabCtrlFace120) \
    X(TouchPerl) X(TouchPerlW) X(TouchPerlH) X(MenuTabCtrlFace120Old) X(TabCtrlFace120x) \
    X(TabCtrlFacex) X(MenuTabCtrlFaceL) X(MenuTabCtrlFace120LOld) X(TouchPerlMic) \
    X(MainTitleBarSliceELX) X(SiglaKorvexImgLX) X(MainTitleBarSliceEX) X(MainExitImg) \
    X(SiglaKorvexImgX) X(ButtonFace120) X(ButtonFace) X(Precedent) X(Urmator) X(Plus) X(Help) \
    X(Help1) X(Find) X(Find1) X(Angrenaj) X(Angrenaj1) X(Angrenaj2) X(Clasif) X(CodBare) \
    X(Clasif1) X(Clasif2) X(Clasif3) X(CodBare1) X(CodBare2) X(CodBare3) X(BlueInfo3) X(Surub) \
    X(Interzis) X(Permis) X(Linii) X(SpeedFace) X(ToolbVert) X(ToolbOriz) X(Pag) X(Blocat) \
    X(TitleBarSliceE) X(TitleBarSliceD) X(HatchB) X(Compuse) X(Serii) X(Blocaj) X(BlueInfo) \
    X(XImageDate) X(XImageListe) X(XImageService) X(Expert) X(ImageService) X(ImageListe) \
    X(ImageDate) X(Adaugare) X(Warning) X(Error) X(Confirmation) X(Information) X(StopModi) \
    X(Anulat) X(SCLogo) X(Hand) X(NewTask) X(NoFilter) X(NewMess) X(Sold) X(Contract) X(Sold1) \
    X(BlueInfo1) X(Contract1) X(Guys1) X(Radio) X(Check) X(Stoc) X(Stoc1) X(Mail4) X(Mail3) \
    X(Mail) X(Mail1) X(FilesBlue) X(FilesBlue1) X(nFirst) X(nPrev) X(nNext) X(nLast) X(FirstPag) \
    X(LastPag) X(PrevPag) X(NextPag) X(Selector) X(OK) X(Exit) X(Jurnal) X(IconFace) X(BigExit) \
    X(PrnSetup) X(Split) X(BlueAdd) X(BlueDetalii) X(Subunit) X(DocIn) X(FileIn) X(Certif) \
    X(DocStar) X(FileOut) X(Blitz) X(Atentie) X(Buget) X(Constante) X(Dosare) X(Dosare1) \
    X(Dosare2) X(Dosare3) X(Operat) X(Calendar1) X(Calendar2) X(CalendarBack1) X(CalendarBack2) \
    X(CasaIn1) X(CalendarBlocat1) X(CalendarBlocat2) X(CalendarNext1) X(CalendarNext2) \
    X(Checklist1) X(Checklist2) X(Cutie1) X(Cutie2) X(DocHelp1) X(Checklist3) X(Checklist4) \
    X(Cutii1) X(Cutii2) X(DocHelp2) X(Lacat1) X(Lacat3) X(Lacat5) X(List1) X(Lacat2) X(Lacat4) \
    X(List2) X(Zar1) X(Color1) X(Refresh1) X(DocMin1) X(DocOut1) X(DocX1) X(Plic1) X(Puncte1) \
    X(DocMin2) X(DocOut2) X(DocX2) X(Plic2) X(Puncte2) X(Folder1) X(Folder3) X(Folder5) \
    X(Pivot1) X(Pivot2) X(Folder2) X(Folder4) X(Folder6) X(BlueEkiv) X(Pivot4) X(Zar2) \
    X(Refresh2) X(Lacat6) X(BtnFace3) X(BtnFace4) X(BtnFace5) X(BtnFace6) X(BtnFace7) \
    X(BtnFace8) X(BtnFace9) X(BtnFace10) X(BtnFace11) X(BtnFace12) X(BtnFace13) X(BtnFace14) \
    X(BtnFace15) X(BtnFace16) X(BtnFace17) X(InfoBig) X(CodBareBig) X(CantarBig) X(BtnFace18) \
    X(TitleFace) X(TitleFaceOld) X(BtnFace19) X(GridSortDown) X(GridSortUp) X(GridSortUpDown) \
    X(BtnFace20) X(BtnFace21) X(BtnFace22) X(BtnFace23) X(PlusAlbastru) X(Echiv) X(XRosu) \
    X(Stea) X(MinusOrange) X(Discount) X(Transfer) X(Sold2) X(Custodie) X(Promo) X(Taxe) \
    X(InfoStroke) X(PlusVerde) X(Factura) X(InfoAdanc) X(DaunaAutoturism) X(DaunaUtilaj) \
    X(DaunaCamion) X(Limba) X(Limba1) X(Limba2) X(Nav) X(Camion) X(bArhiva) X(bAsoc) X(bExpert) \
    X(bJurnal) X(bList2D) X(bMail) X(bPrint) X(bToate) X(bToWord) X(ColorPicker) X(bMeniu) \
    X(bMeniuBlue) X(bMeniuBlueYellow) X(bSAFT) X(CustAdd)
// clang-format on

// A picture of a holder: the member that keeps its image, and its name. The holders make their
// images in one loop over a table of these: a block of code per picture, hundreds of them, made
// a function slow to compile.
template<class THolder, class TImageType>
struct THolderPicture
{
    TImageType *THolder::*Member;
    const char *Name;
};

// Makes each picture's image, owned by the holder and named, keeps it in its member and hands it
// with its name to fill.
template<class THolder, class TImageType, std::size_t Count, class TFill>
void MakeHolderPictures(THolder &holder,
                        const THolderPicture<THolder, TImageType> (&pictures)[Count], TFill fill)
{
    for (const auto &picture : pictures) {
        auto *image = new TImageType(&holder);
        holder.*picture.Member = image;
        const QString name = QString::fromLatin1(picture.Name);
        image->SetName(name);
        fill(name, *image);
    }
}

// The picture name of each button kind among the newer graphics.
extern const std::array<const char *, KvxButtonKindCount> GrafImageNameTable;

class TKvxImageSource1 : public TDataModule
{
    Q_OBJECT
public:
    // Use TDataModule::Create<TKvxImageSource1>(nullptr).
    explicit TKvxImageSource1(TComponent *owner);
    ~TKvxImageSource1() override;

#define KVX_DECLARE_PICTURE(name) TImage *name = nullptr;
    KVX_IMAGE_SOURCE1_PICTURES(KVX_DECLARE_PICTURE)
#undef KVX_DECLARE_PICTURE

    TPicture *NavBtn() const;

    // Bound to the double-click of the pictures: puts on the clipboard the identifier of the
    // first button kind whose picture this is ("mkCustom" when none), for whoever picks kinds
    // by their pictures.
    void EditDblClick(QObject *Sender);

protected:
    void BuildComponents() override;
};
