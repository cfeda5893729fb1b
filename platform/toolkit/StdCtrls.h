#pragma once
// The standard controls that paint themselves: labels, push buttons, check boxes, radio
// buttons and group boxes. The text editors and the lists live in StdEdits.h and StdLists.h.
//
// Buttons, check boxes and radio buttons are drawn by our code, not by the platform's
// widgets, so framework classes change their look through the same owner-draw protocol the
// toolkit uses: Paint builds a TDrawItemStruct (pressed, focused, default, disabled) and
// performs CN_DRAWITEM with it; the default handling calls the virtual DrawItem.

#include "platform/rtl/Alignment.h"
#include "platform/toolkit/Controls.h"

#include <QPointer>

// Owner-draw notifications: a control asks itself (and thereby its overrides) to measure and
// draw. LParam carries the address of the item record, valid for the synchronous Perform only.
constexpr unsigned CN_BASE = 0xBC00;
constexpr unsigned CN_COMMAND = CN_BASE + 0x0111;
constexpr unsigned CN_DRAWITEM = CN_BASE + 0x002B;
constexpr unsigned CN_MEASUREITEM = CN_BASE + 0x002C;

// Owner-draw item states.
constexpr unsigned ODS_SELECTED = 0x0001;
constexpr unsigned ODS_GRAYED = 0x0002;
constexpr unsigned ODS_DISABLED = 0x0004;
constexpr unsigned ODS_CHECKED = 0x0008;
constexpr unsigned ODS_FOCUS = 0x0010;
constexpr unsigned ODS_DEFAULT = 0x0020;
constexpr unsigned ODS_HOTLIGHT = 0x0040;

struct TDrawItemStruct
{
    unsigned ItemState = 0;
    QRect ItemRect;
    TCanvas *Canvas = nullptr;
};

struct TMeasureItemStruct
{
    int ItemWidth = 0;
    int ItemHeight = 0;
};

using TLeftRight = TAlignment;
namespace StdCtrlsTypes {
Q_NAMESPACE

enum TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
Q_ENUM_NS(TButtonLayout)

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
Q_ENUM_NS(TButtonState)
} // namespace StdCtrlsTypes

using StdCtrlsTypes::TTextLayout;
using enum StdCtrlsTypes::TTextLayout;
using StdCtrlsTypes::TCheckBoxState;
using enum StdCtrlsTypes::TCheckBoxState;
using StdCtrlsTypes::TButtonLayout;
using enum StdCtrlsTypes::TButtonLayout;
using StdCtrlsTypes::TButtonState;
using enum StdCtrlsTypes::TButtonState;

// How a pressed face sinks: the toolkit's buttons show a one-pixel sunken edge with a dark
// inner ring on a classic face; a plain bevel sinks the whole bevel width in one tone pair.
enum class TPressedBevel { TwoTone, Plain };

// The bevelled face of a push button in rect, filled with face: a raised edge (sunken when
// pressed), an extra dark frame for the default or focused button. Returns the area inside
// the bevel.
QRect DrawButtonFace(TCanvas &canvas, const QRect &rect, int bevelWidth, bool flat, bool pressed,
                     bool focused, TColor face = clBtnFace,
                     TPressedBevel pressedBevel = TPressedBevel::TwoTone);
// A check box square (or radio circle) of the given state at rect.
void DrawCheckMark(TCanvas &canvas, const QRect &rect, TCheckBoxState state, bool enabled,
                   bool radio);
// Text flags for an alignment and a vertical layout.
unsigned AlignmentFlags(TAlignment alignment);
unsigned LayoutFlags(TTextLayout layout);

// ---------------------------------------------------------------------------------------------

class TCustomLabel : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(StdCtrlsTypes::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TCustomLabel(TComponent *owner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // The control that takes the focus when the label's accelerator is typed.
    TWinControl *FocusControl() const { return FFocusControl.data(); }
    void SetFocusControl(TWinControl *value) { FFocusControl = value; }

    // The text as drawn into rect with the label's flags (DT_CALCRECT measures only).
    virtual void DoDrawText(QRect &rect, unsigned flags);

    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void WndProc(TMessage &message) override;
    // Fits the size to the text when AutoSize is on.
    virtual void AdjustBounds();
    // The rectangle text needs from rect's corner, drawn with flags in the label's font.
    virtual QRect TextExtent(const QString &text, QRect rect, unsigned flags);
    unsigned DrawTextFlags() const;

private:
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    TTextLayout FLayout = tlTop;
    TAlignment FAlignment = taLeftJustify;
    bool FShowAccelChar = true;
    QPointer<TWinControl> FFocusControl;
};

class TLabel : public TCustomLabel
{
    Q_OBJECT
public:
    using TCustomLabel::TCustomLabel;
};

// ---------------------------------------------------------------------------------------------

// A self-drawn windowed control that reacts like a button: pressed while the left button (or
// the space bar) is down on it, clicked when released over it.
class TButtonControl : public TCustomControl
{
    Q_OBJECT
public:
    explicit TButtonControl(TComponent *owner);

    bool Pressed() const { return FPressed; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void WndProc(TMessage &message) override;
    void EnabledChanged() override;
    void TextChanged() override;
    void SetPressed(bool value);
    // The owner-draw state of the control as it stands.
    virtual unsigned DrawState() const;
    // Draws through CN_DRAWITEM.
    void Paint() override;
    // The default drawing of the item.
    virtual void DrawItem(const TDrawItemStruct &item) = 0;

private:
    bool FPressed = false;
    bool FTracking = false;
};

class TButton : public TButtonControl
{
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TButton(TComponent *owner);

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Sets the parent form's ModalResult (when the button has one), then raises OnClick.
    void Click() override;
    // Marks the button as the one Enter presses now (the default button, or a focused one).
    virtual void SetButtonStyle(bool isDefault);
    bool Active() const { return FActive; }

protected:
    void WndProc(TMessage &message) override;
    unsigned DrawState() const override;
    void DrawItem(const TDrawItemStruct &item) override;
    void DoEnter() override;
    void DoExit() override;

private:
    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false;
};

// ---------------------------------------------------------------------------------------------

class TCustomCheckBox : public TButtonControl
{
    Q_OBJECT
    Q_PROPERTY(StdCtrlsTypes::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
public:
    explicit TCustomCheckBox(TComponent *owner);

    TCheckBoxState State() const { return FState; }
    // Stores a changed state, repaints and raises OnClick.
    virtual void SetState(TCheckBoxState value);
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);
    // Unchecked goes to grayed (with AllowGrayed) or checked, checked to unchecked, grayed to
    // checked.
    virtual void Toggle();

    // A user's click toggles; the state writer raises OnClick, so Click itself does not.
    void Click() override;

protected:
    void DrawItem(const TDrawItemStruct &item) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TLeftRight FAlignment = taRightJustify;
    bool FClicking = false;
};

class TCheckBox : public TCustomCheckBox
{
    Q_OBJECT
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// Unchecks every other radio button of class Radio among the parent's controls, so that one of
// a parent's buttons of that class stays checked.
template<class Radio>
void UncheckSiblingRadios(Radio *checked)
{
    TWinControl *parent = checked->Parent();
    if (!parent)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto *sibling = qobject_cast<Radio *>(parent->Controls(i));
        if (sibling && sibling != checked)
            sibling->SetChecked(false);
    }
}

class TRadioButton : public TButtonControl
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TRadioButton(TComponent *owner);

    bool Checked() const { return FChecked; }
    // Checking one radio button unchecks the others of the same parent.
    virtual void SetChecked(bool value);
    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);
    // A click checks the button, then raises OnClick.
    void Click() override;

protected:
    void DrawItem(const TDrawItemStruct &item) override;

private:
    bool FChecked = false;
    TLeftRight FAlignment = taRightJustify;
};

// ---------------------------------------------------------------------------------------------

// A frame with a caption in its top edge that holds other controls.
class TCustomGroupBox : public TCustomControl
{
    Q_OBJECT
public:
    explicit TCustomGroupBox(TComponent *owner);

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
};

class TGroupBox : public TCustomGroupBox
{
    Q_OBJECT
public:
    using TCustomGroupBox::TCustomGroupBox;
};
