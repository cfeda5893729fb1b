/*
 * Shows a picture in a window sized to it, steps through a list of pictures, prints them and
 * samples colours from them. ShowPictureViewer sets the source, and ShowCurrentPicture loads it
 * and lets FitLoop choose the scale and the window size; PickScreenColor instead puts a capture of
 * the screen into the same form. FitLoop, FitToPicture and ZoomStep share PozaScaleStep, while the
 * arrow handlers and ShowCurrentPicture share currentImgIndex. Sampled colours gather in MsgMemo,
 * which CloseQuery offers to copy before the window goes.
 */
#include "framework/shell/PozaFrm.h"

#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/Printers.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"

#include <algorithm>
#include <memory>

namespace {

// The button goes into PDoc, so that panel must exist before the first call. It starts
// left-aligned; callers that want it at the other end change the alignment afterwards.
TKvxTouchButton *PozaButton(TFrmPoza *form, const char *name, const QString &caption, int width)
{
    auto *button = new TKvxTouchButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(form->PDoc);
    button->SetAlign(alLeft);
    button->SetWidth(width);
    button->SetCaption(caption);
    return button;
}

// Null when the image shows no graphic or one of another class, so the result doubles as the test
// for a JPEG.
TJPEGImage *ShownJPEG(const TImage *image)
{
    return qobject_cast<TJPEGImage *>(image->Picture()->Graphic());
}

// A JPEG photograph or an SVG drawing: decoded at the scale it is shown at.
TScaledPicture *ShownScaled(const TImage *image)
{
    return qobject_cast<TScaledPicture *>(image->Picture()->Graphic());
}

} // namespace

TFrmPoza::TFrmPoza(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TFrmPoza::~TFrmPoza() = default;

void TFrmPoza::BuildComponents()
{
    SetName(QStringLiteral("FrmPoza"));
    SetCaption(QStringLiteral("FrmPoza"));
    SetColor(clGray);
    SetPosition(poMainFormCenter);
    Constraints()->MinWidth = 81;
    Constraints()->MinHeight = 81;
    SetClientWidth(640);
    SetClientHeight(480);
    SetKeyPreview(true);

    PDoc = NewBarePanel(this, this, QStringLiteral("PDoc"), alTop);
    PDoc->SetHeight(40);
    PDoc->SetColor(0x828282);
    BPick = PozaButton(this, "BPick", QStringLiteral("Capture#screen"), 70);
    BPick->OnClick = [this](QObject *) { BPickClick(); };
    BOpen = PozaButton(this, "BOpen", QStringLiteral("Open#image"), 70);
    BOpen->OnClick = [this](QObject *) { BOpenClick(); };
    BCopy = PozaButton(this, "BCopy", QStringLiteral("To#clipboard"), 70);
    BCopy->OnClick = [this](QObject *) { CopyColors(); };
    // These three serve the colour picker and stay hidden in the plain viewer; PickScreenColor
    // makes them visible.
    for (TKvxTouchButton *button : {BPick, BOpen, BCopy})
        button->SetVisible(false);
    BClose = PozaButton(this, "BClose", QStringLiteral("Esc"), 50);
    BClose->SetAlign(alRight);
    BClose->SetModalResult(mrOk);
    BClose->SetCancel(true);
    BPrint = PozaButton(this, "BPrint", QStringLiteral("Print"), 60);
    BPrint->SetAlign(alRight);
    BPrint->OnClick = [this](QObject *) { BPrintClick(); };
    nextPict = PozaButton(this, "nextPict", QStringLiteral(">"), 40);
    nextPict->SetAlign(alRight);
    nextPict->SetHint(QStringLiteral("Imaginea urmatoare"));
    nextPict->OnClick = [this](QObject *) { nextPictClick(); };
    prevPict = PozaButton(this, "prevPict", QStringLiteral("<"), 40);
    prevPict->SetAlign(alRight);
    prevPict->SetHint(QStringLiteral("Imaginea anterioara"));
    prevPict->OnClick = [this](QObject *) { prevPictClick(); };
    // Hidden until ShowCurrentPicture finds a list with more than one entry.
    for (TKvxTouchButton *button : {prevPict, nextPict}) {
        button->SetShowHint(true);
        button->SetVisible(false);
    }
    PanelMsg = NewBarePanel(this, PDoc, QStringLiteral("PanelMsg"), alClient);
    PanelMsg->SetColor(0x828282);

    auto *memo = new TMemo(this);
    memo->SetName(QStringLiteral("MsgMemo"));
    memo->SetParent(this);
    memo->SetAlign(alLeft);
    memo->SetWidth(90);
    memo->SetVisible(false);
    memo->OnClick = [this](QObject *) { MsgMemoClick(); };
    memo->OnDblClick = [this](QObject *) { CopyColors(); };
    MsgMemo = memo;

    ScrollArea = new TKvxScrollBox(this);
    ScrollArea->SetName(QStringLiteral("ScrollArea"));
    ScrollArea->SetParent(this);
    ScrollArea->SetAlign(alClient);
    ScrollArea->OnMouseWheel = [this](QObject *, TShiftState shift, int delta, const QPoint &,
                                      bool &handled) {
        // Without Ctrl the event is not claimed, which leaves the wheel to ordinary scrolling;
        // with Ctrl it zooms instead.
        if (!shift.testFlag(ssCtrl))
            return;
        handled = true;
        ZoomStep(delta > 0);
    };
    Poza = new TImage(this);
    Poza->SetName(QStringLiteral("Poza"));
    Poza->SetParent(ScrollArea);
    Poza->SetAutoSize(true);
    Poza->SetProportional(true);
    Poza->OnMouseUp = [this](QObject *, TMouseButton, TShiftState shift, int x, int y) {
        if (shift.testFlag(ssCtrl))
            SampleColor(x, y);
    };
}

void TFrmPoza::DoCreate()
{
    SkipSQLParams = true;
    TKvxTitleForm::DoCreate();
}

bool TFrmPoza::IsScaled() const
{
    return ShownScaled(Poza) != nullptr;
}

// A list takes precedence: the entry's object is shown, or the file the entry names when it holds
// no graphic. Without a list a filled blob is used, and FileName serves only when there is no blob
// or the blob is null. The window is fitted last, because its size is computed from the loaded
// picture.
void TFrmPoza::ShowCurrentPicture()
{
    QString file = FileName;
    TGraphic *object = nullptr;
    if (!imgList) {
        prevPict->SetVisible(false);
        nextPict->SetVisible(false);
    } else {
        // An index outside the list leaves the present picture and the window size as they are.
        if (currentImgIndex < 0 || currentImgIndex >= imgList->Count())
            return;
        file = imgList->Strings(currentImgIndex);
        object = qobject_cast<TGraphic *>(imgList->Objects(currentImgIndex));
        const bool browsing = imgList->Count() > 1;
        prevPict->SetVisible(browsing);
        nextPict->SetVisible(browsing);
        // The arrow handlers set both buttons on every step; this covers the first display at
        // index 0, which no handler precedes.
        if (browsing && currentImgIndex == 0)
            prevPict->SetEnabled(false);
    }

    std::unique_ptr<TGraphic> fromBlob;
    QString refusal;
    if (object) {
        Poza->Picture()->SetGraphic(object);
    } else if (!imgList && Blob && !Blob->IsNull() && LoadGraphicFromBlob(Blob, fromBlob)) {
        Poza->Picture()->SetGraphic(fromBlob.get());
    } else if (!imgList && Blob && !Blob->IsNull()) {
        // A blob that is no picture leaves the viewer empty.
        Poza->Picture()->SetGraphic(nullptr);
    } else if (!FileExists(file)) {
        Poza->Picture()->SetGraphic(nullptr);
        QString shown = file;
        shown.replace(u'\\', QStringLiteral("\\\\"));
        KvxMessageBox::ShowMultiLangMessage(Format(MLCtrl32->mlNuGasescFisieruls->Text(), {shown}),
                                            QString(), mtError, 0, {mbOK}, mbOK, 0);
        // Leaves before the fitting, so the window keeps its size and the panel its previous
        // caption.
        return;
    } else {
        try {
            Poza->Picture()->LoadFromFile(file);
        } catch (const Exception &e) {
            // A damaged, unknown or refused picture shows nothing, and the panel says why.
            Poza->Picture()->SetGraphic(nullptr);
            refusal = e.Message();
        }
    }

    if (!refusal.isEmpty())
        PanelMsg->SetCaption(refusal);
    else
        PanelMsg->SetCaption(IsScaled() ? QStringLiteral("CTRL+Scroll mouse pentru redimensionare")
                                        : QStringLiteral("Click Ctrl & Mouse to color..."));
    if (TJPEGImage *jpeg = ShownJPEG(Poza)) {
        jpeg->SetPixelFormat(pf24bit);
        jpeg->SetGrayscale(false);
        jpeg->SetPerformance(jpBestQuality);
        jpeg->SetProgressiveDisplay(false);
    }
    FitLoop();
    if (!refusal.isEmpty()) {
        // Sized to no picture the window is as narrow as its frame: it widens so that the
        // reason can be read.
        TBitmap measure(1, 1);
        // The text is measured in the panel's own font, as another font would give another width.
        // A reason 300 wide, with buttons of 60 and 50 and a frame of 4, needs 300 + 60 + 50 + 8 +
        // 40 = 458. This has to follow FitLoop, which sets the width anew.
        measure.Canvas()->Font()->Assign(PanelMsg->Font());
        const int needed = measure.Canvas()->TextWidth(refusal) + BPrint->Width() +
                           BClose->Width() + 2 * FrameWidth + 40;
        SetWidth(std::min(Screen->Width(), std::max(Width(), needed)));
    }
}

// Applies PozaScaleStep to a scalable picture, sizes the window around the result and tells
// whether the width fitted the screen. With a frame of 4, a picture 2000 wide asks for 2000 + 8 +
// 20 = 2028; on a screen of 1920 the window is cut to 1920 and the answer is false. Reduced to
// 1000 the picture asks for 1028 and the answer is true.
bool TFrmPoza::FitToPicture()
{
    if (TScaledPicture *scaled = ShownScaled(Poza)) {
        // The size comes from the header, so stepping through the scales decodes nothing: the
        // picture is decoded once, at the scale it is shown at. A picture too large to be
        // decoded whole starts at the smallest reduction that can be.
        scaled->SetScale(static_cast<TJPEGScale>(PozaScaleStep));
        // The scale is read back because the picture may settle on a stronger reduction than the
        // one asked for. If step 0 is asked and 2 is the result, FitLoop goes on with 3 and
        // ZoomStep counts from 2.
        PozaScaleStep = static_cast<int>(scaled->Scale());
        // The picture at the new scale tells the image nothing: the image takes its size, so
        // the scroll area spans the picture as it is now shown.
        Poza->SetBounds(Poza->Left(), Poza->Top(), Poza->Picture()->Width(),
                        Poza->Picture()->Height());
    }
    const int border = FrameWidth;
    const int titleHeight = TitleBar() && TitleBar()->Visible() ? TitleBar()->Height() : 0;
    SetWidth(Poza->Picture()->Width() + 2 * border + 20);
    SetHeight(Poza->Picture()->Height() + 2 * border + PDoc->Height() + titleHeight + 20);
    bool fits = true;
    if (Width() > Screen->Width()) {
        SetWidth(Screen->Width());
        fits = false;
    }
    // Excess height shortens the window but does not change the result; the scroll area reaches
    // the rest of the picture.
    if (Height() > Screen->Height())
        SetHeight(Screen->Height() - 40);
    return fits;
}

// Tries the scales from the largest picture to the smallest and stops at the first whose width
// fits the screen. A graphic that cannot be scaled gets a single pass, since repeating it would
// change nothing.
void TFrmPoza::FitLoop()
{
    if (!IsScaled()) {
        FitToPicture();
        return;
    }
    for (PozaScaleStep = 0; PozaScaleStep <= LastScaleStep; ++PozaScaleStep)
        if (FitToPicture())
            return;
    // A loop that runs out leaves the step one past the last valid scale. The picture already
    // stands at the last one, so only the counter is brought back for ZoomStep.
    PozaScaleStep = LastScaleStep;
}

// With three pictures, the step from index 0 to 1 leaves both arrows enabled, and the step to 2
// disables the forward one. The index has to move before ShowCurrentPicture, which reads the entry
// from it.
void TFrmPoza::nextPictClick()
{
    if (!imgList || currentImgIndex + 1 >= imgList->Count())
        return;
    ++currentImgIndex;
    prevPict->SetEnabled(true);
    nextPict->SetEnabled(currentImgIndex < imgList->Count() - 1);
    ShowCurrentPicture();
}

// The mirror of nextPictClick: stepping back proves there is a following picture, so the forward
// arrow is enabled without a test.
void TFrmPoza::prevPictClick()
{
    if (!imgList || currentImgIndex <= 0)
        return;
    --currentImgIndex;
    nextPict->SetEnabled(true);
    prevPict->SetEnabled(currentImgIndex > 0);
    ShowCurrentPicture();
}

void TFrmPoza::ZoomStep(bool larger)
{
    if (!IsScaled())
        return;
    // A larger picture means a lower step, hence the -1. At step 0 a further enlargement gives -1,
    // is clamped to 0 and ends below as no change, which spares a needless resize.
    const int step = std::clamp(PozaScaleStep + (larger ? -1 : 1), 0, LastScaleStep);
    if (step == PozaScaleStep)
        return;
    PozaScaleStep = step;
    // The result is ignored on purpose of the zoom: a width beyond the screen is allowed here, and
    // the scroll area takes over.
    FitToPicture();
}

// Scales a picture to the page in its own proportions, placed at the top left corner; fractions
// are cut off. The height must not be zero, since the ratio divides by it. A picture of 400 by 200
// on a page of 1000 by 1500 has ratio 2 and grows to 1000 by 500.
QRect TFrmPoza::PrintedPictureRect(int width, int height, int pageWidth, int pageHeight)
{
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    double w = width;
    double h = height;
    // A small picture grows to fill the page along its longer side.
    if (w < pageWidth && h < pageHeight) {
        if (h > w) {
            h = pageHeight;
            w = h * ratio;
        } else {
            w = pageWidth;
            h = w / ratio;
        }
    }
    // Growing along the longer side can overshoot the other one, so these checks serve enlarged
    // pictures as well as large ones. On a page of 800 by 1200, a picture of 300 by 400 first
    // becomes 900 by 1200 and is then brought back to 800 by 1066.
    if (w > pageWidth) {
        w = pageWidth;
        h = w / ratio;
    }
    if (h > pageHeight) {
        h = pageHeight;
        w = h * ratio;
    }
    return QRect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

// The dialog comes before BeginDoc, so a cancelled print opens no document.
void TFrmPoza::BPrintClick()
{
    const TGraphic *graphic = Poza->Picture()->Graphic();
    // An empty viewer has nothing to print (and no proportions to keep).
    if (!graphic || graphic->Empty())
        return;
    TPrintDialog dialog(this);
    if (!dialog.Execute())
        return;
    TPrinter *printer = Printer();
    printer->BeginDoc();
    try {
        printer->Canvas()->StretchDraw(PrintedPictureRect(graphic->Width(), graphic->Height(),
                                                          printer->PageWidth(),
                                                          printer->PageHeight()),
                                       graphic);
    } catch (...) {
        // The document is ended either way, so the printer is free for the next one.
        printer->EndDoc();
        // The failure is passed on after the document has been ended, so the caller still learns
        // of it.
        throw;
    }
    printer->EndDoc();
}

// Loads straight into the image without ShowCurrentPicture, so neither the window size nor the
// place in a list changes.
void TFrmPoza::BOpenClick()
{
    TOpenDialog dialog(this);
    dialog.SetFilter(QStringLiteral(
        "Imagini (*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico)|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico"));
    if (!dialog.Execute())
        return;
    try {
        Poza->Picture()->LoadFromFile(dialog.FileName());
    } catch (const Exception &) {
        KvxMessageBox::ShowMultiLangMessage(
            Format(MLCtrl32->mlNuPotIncarcaSFormatNecunoscut->Text(), {dialog.FileName()}),
            QString(), mtError, 0, {mbOK, mbCancel}, mbOK, 0);
    }
}

void TFrmPoza::BPickClick()
{
    TBitmap capture;
    Screen->CaptureTo(capture);
    Poza->Picture()->SetGraphic(&capture);
}

// The point is looked up in the graphic's own pixels, and one outside them is ignored. The colour
// is shown as the form's background and added to the memo.
void TFrmPoza::SampleColor(int x, int y)
{
    const TGraphic *graphic = Poza->Picture()->Graphic();
    if (!graphic)
        return;
    const QImage image = graphic->ToImage();
    if (!image.valid(x, y))
        return;
    const QRgb pixel = image.pixel(x, y);
    // RGB puts red in the lowest byte, so the digits read blue, green, red: a pixel of red 255,
    // green 128, blue 0 is listed as $0080FF.
    const TColor color = RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    SetColor(color);
    MsgMemo->Lines()->Add(u'$' + IntToHex(color, 6));
}

void TFrmPoza::MsgMemoClick()
{
    // Each line is "$", six digits and a two-character line break.
    const int line = MsgMemo->SelStart() / 9;
    // The caret at position 20 gives 20 / 9 = 2, the third line. At the end of three full lines it
    // gives 27 / 9 = 3, which is no entry, and the click does nothing.
    if (line < 0 || line >= MsgMemo->Lines()->Count())
        return;
    bool ok = false;
    const int color = MsgMemo->Lines()->Strings(line).mid(1).toInt(&ok, 16);
    // A line that does not read as a hexadecimal number leaves the colour unchanged.
    if (ok)
        SetColor(color);
}

void TFrmPoza::CopyColors()
{
    Clipboard()->SetAsText(MsgMemo->Text());
}

// Asks about the colours only when some were sampled and the clipboard does not already hold the
// same text, so a copy made just before closing brings no question. Answering no still closes the
// window; only the base class can refuse.
bool TFrmPoza::CloseQuery()
{
    if (!TKvxTitleForm::CloseQuery())
        return false;
    const QString colors = MsgMemo->Text();
    if (!colors.isEmpty() && colors != Clipboard()->AsText() &&
        KvxMessageBox::ShowMultiLangMessage(MLCtrl32->mlCopyColorsToClipboard->Text(), QString(),
                                            mtConfirmation, 0, {mbYes, mbNo}, mbYes, 0) == mrYes)
        CopyColors();
    return true;
}

// A list with entries wins over Blob and FileName; an empty list counts as none. The form keeps
// the caller's List and Blob pointers, so both must stay valid until the modal run ends. The
// picture is loaded before ShowModal, so the window opens at its fitted size.
void ShowPictureViewer(const QString &FileName, const QString &Ext, const QString &Caption,
                       TBlobField *Blob, TStringList *List)
{
    Q_UNUSED(Ext);
    try {
        std::unique_ptr<TFrmPoza> form(TForm::Create<TFrmPoza>(nullptr));
        FrmPoza = form.get();
        if (form->TitleBar())
            form->TitleBar()->SetCaption(Caption);
        if (List && List->Count() > 0) {
            form->imgList = List;
            form->currentImgIndex = 0;
        } else {
            form->FileName = FileName;
            form->Blob = Blob;
        }
        form->ShowCurrentPicture();
        form->ShowModal();
    } catch (...) {
        // The viewer is a convenience: whatever goes wrong in it ends with the viewer.
    }
}

// Unlike ShowPictureViewer, this lets exceptions reach the caller. The arrows stay hidden, because
// ShowCurrentPicture, which would show them, is not called.
void PickScreenColor()
{
    std::unique_ptr<TFrmPoza> form(TForm::Create<TFrmPoza>(nullptr));
    FrmPoza = form.get();
    form->FitToPicture();
    form->SetWindowState(wsMaximized);
    // The casts give the list one element type, as the buttons and the memo are of different
    // classes.
    for (TControl *control :
         {static_cast<TControl *>(form->BPick), static_cast<TControl *>(form->BCopy),
          static_cast<TControl *>(form->BOpen), static_cast<TControl *>(form->MsgMemo)})
        control->SetVisible(true);
    // The capture is taken before ShowModal, so that the picker's own window does not cover what
    // is to be sampled.
    form->BPickClick();
    form->BPrint->SetVisible(false);
    form->SetCaption(QStringLiteral("Pick color: Ctrl Mouse!"));
    form->ShowModal();
}

void PozaFrmInit()
{
    RegisterClass<TFrmPoza>();
}
