#pragma once
// TFrmSmartComp: the pop-up calculator bar that sizable edit forms carry. The user types a sum
// into SComp (or builds it with the operator buttons and the numbers double-clicked in grids,
// which arrive through SCAdd); SmartResult shows its value at every change and turns red while
// the text cannot be evaluated. BEgal copies the result back into SComp to go on from it.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxFmtLabel.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"

// The error flag of the bar's last evaluation.
extern bool SmartCompError;

class TFrmSmartComp : public TForm
{
    Q_OBJECT
public:
    explicit TFrmSmartComp(TComponent *owner);

    // The text SComp shows until the user first enters it.
    static inline const QString Placeholder = QStringLiteral("SmartComputer");
    static constexpr TColor ResultColor = 0xA9CC68;
    static constexpr TColor ErrorColor = 255;

    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TKvxFmtLabel *FmtLabelInfo1 = nullptr;
    TKvxNetscapeToolbar *CompPanel = nullptr;
    TKvxTouchButton *BClear = nullptr;
    TPanel *Panel1 = nullptr;
    TSpeedButton *BPlus = nullptr;
    TSpeedButton *BMinus = nullptr;
    TSpeedButton *BOri = nullptr;
    TSpeedButton *BPe = nullptr;
    TPanel *Panel2 = nullptr;
    TKvxActiveEdit *SComp = nullptr;
    TPanel *SmartResult = nullptr;
    TKvxTouchButton *BEgal = nullptr;
    TKvxTouchButton *BBack = nullptr;

    // Appends an operand with the operator of the button that is down ("+" at start); a
    // negative operand goes in parentheses.
    void SCAdd(long double tzi);
    // Whether the bar is unfolded.
    bool Shown() const;

    void SCSCompChange(QObject *sender);
    void SCompEnter(QObject *sender);
    void SCompKeyPress(QObject *sender, QChar &key);
    void SCSmartResultClick(QObject *sender);
    void SCBBackClick(QObject *sender);
    void SCBClearClick(QObject *sender);
    void SCBPlusDblClick(QObject *sender);
    void SCBMinusDblClick(QObject *sender);
    void SCBOriDblClick(QObject *sender);
    void BPeClick(QObject *sender);
    // For digit buttons: appends the clicked control's caption.
    void SCBCifraClick(QObject *sender);
    void SCSpeedButton1Click(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void SCBLParClick(QObject *sender);
    void SCBRParClick(QObject *sender);
    void SCBPeDblClick(QObject *sender);
    void SCScrollToEnd();

protected:
    void BuildComponents() override;

private:
    // Makes one component of the bar, owned by it.
    template<class T>
    T *Place(const char *name, TWinControl *parent, TAlign align, int width = 0);
    // Clears the placeholder, so that what is typed or added starts an empty sum.
    void ClearPlaceholder();
    void Append(const QString &text);
    void CaretToEnd();
};

// A form's calculator bar (its component "SComp") when the form has one and it is unfolded.
TFrmSmartComp *ShownSmartComp(TComponent *form);

// Start-up: registers the class.
void SmarCompInit();
void SmarCompDone();
