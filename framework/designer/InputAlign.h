#pragma once
// TEInputAlign: the alignment chooser. Six panels stand for the alignments, laid out like them;
// the chosen one is white. InputAlignDialog shows it under a button and answers the choice.

#include "framework/forms/KvxTitleForm.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class TButton;
class TKvxTouchButton;
class TPanel;

class TEInputAlign : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TEInputAlign(TComponent *owner);
    ~TEInputAlign() override;

    TPanel *PButtons = nullptr;
    TPanel *PNone = nullptr;
    TPanel *PAlign = nullptr;
    TPanel *PTop = nullptr;
    TPanel *PBottom = nullptr;
    TPanel *PLeft = nullptr;
    TPanel *PRight = nullptr;
    TPanel *PClient = nullptr;
    TKvxTouchButton *BOk = nullptr;
    TKvxTouchButton *BCancel = nullptr;

    // The alignment being chosen, and the result (kept on cancel).
    TAlign LocalAl = alNone;
    TAlign Al = alNone;

    // Makes the clicked panel the chosen one.
    void PanelClick(TPanel *panel);
    void BOkClick();

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;

private:
    TPanel *MakeAlignPanel(TWinControl *parent, const char *name, const char *caption, int tag,
                           TAlign align);
};

// Where the chooser of size form goes under the button (its screen rectangle): 5 pixels below,
// above it when that runs off the screen's bottom, just below it when above runs off the top;
// centred on the button and kept on the screen sideways. Centred on screen without a button.
QPoint InputAlignPlacement(const QSize &screen, const QRect *button, const QSize &form);

// Shows the chooser with al chosen, under button (centred without one); on OK al takes the
// choice and the answer is true.
bool InputAlignDialog(TControl *button, TAlign &al);
