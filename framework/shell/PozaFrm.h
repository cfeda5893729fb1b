#pragma once
// TFrmPoza: the picture viewer and the screen colour picker in one window. As a viewer it shows
// a picture from an object, a blob field or a file, or browses a list of pictures; a large JPEG
// photograph or SVG drawing is decoded at 1/2, 1/4 or 1/8 of its size until the window fits the
// screen, and Ctrl+wheel steps between those sizes. As a colour picker it shows a capture of the
// whole desktop on which releasing the mouse with Ctrl held samples a colour into a list.

#include "framework/forms/KvxTitleForm.h"

#include <QPointer>
#include <QRect>
#include <QString>

class TBlobField;
class TCustomMemo;
class TImage;
class TKvxScrollBox;
class TKvxTouchButton;
class TPanel;
class TStringList;

class TFrmPoza : public TKvxTitleForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPoza(TComponent *owner);
    ~TFrmPoza() override;

    // The decoding steps the fitting walks through: full size, 1/2, 1/4, 1/8.
    static constexpr int LastScaleStep = 3;

    TPanel *PDoc = nullptr;
    TKvxTouchButton *BPick = nullptr;
    TKvxTouchButton *BOpen = nullptr;
    TKvxTouchButton *BCopy = nullptr;
    TPanel *PanelMsg = nullptr;
    TKvxTouchButton *prevPict = nullptr;
    TKvxTouchButton *nextPict = nullptr;
    TKvxTouchButton *BPrint = nullptr;
    TKvxTouchButton *BClose = nullptr;
    TCustomMemo *MsgMemo = nullptr;
    TKvxScrollBox *ScrollArea = nullptr;
    TImage *Poza = nullptr;

    // The pictures browsed (names, each optionally with a picture object it does not own), and
    // the one shown; -1 without a list.
    QPointer<TStringList> imgList;
    int currentImgIndex = -1;
    // The picture shown without a list: the file, or the blob when it holds one.
    QString FileName;
    QPointer<TBlobField> Blob;

    // Shows the current picture and sizes the window to it.
    void ShowCurrentPicture();
    // Whether the picture shown is decoded at a scale, a JPEG photograph or an SVG drawing (only
    // those zoom).
    bool IsScaled() const;
    void nextPictClick();
    void prevPictClick();
    // Ctrl+wheel over the picture: up towards full size, down smaller; scaled pictures only.
    void ZoomStep(bool larger);
    // Prints the picture after the print dialog, as large as the page allows with its
    // proportions kept.
    void BPrintClick();
    // Where a picture of width x height goes on a page of pageWidth x pageHeight: a picture
    // smaller than the page grows to the page's height when taller than wide, else to its
    // width; then it is cut to the page's width and height, keeping its proportions.
    static QRect PrintedPictureRect(int width, int height, int pageWidth, int pageHeight);
    // Opens a picture the user chooses.
    void BOpenClick();
    // Captures the whole desktop into the image.
    void BPickClick();
    // Colours the form with the pixel at (x, y) of the image and adds it to the memo.
    void SampleColor(int x, int y);
    // Colours the form with the memo's line under the caret.
    void MsgMemoClick();
    void CopyColors();

    // Sizes the window to the picture at the current step; false when it was cut to the screen's
    // width.
    bool FitToPicture();
    bool CloseQuery() override;

protected:
    void BuildComponents() override;
    void DoCreate() override;

private:
    // The first step at which the window fits (a picture decoded whole fits at once).
    void FitLoop();
};

// The scale step of the picture shown, 0 to 3.
inline int PozaScaleStep = 0;
// The viewer or picker while it is open.
inline QPointer<TFrmPoza> FrmPoza;

// Shows a picture in the viewer and returns when the user closed it; with a non-empty List it
// browses the list from its first entry and FileName and Blob are not used. Never raises.
void ShowPictureViewer(const QString &FileName, const QString &Ext, const QString &Caption,
                       TBlobField *Blob, TStringList *List);
// Opens the screen colour picker over a capture of the desktop.
void PickScreenColor();

// Registers the form's class.
void PozaFrmInit();
