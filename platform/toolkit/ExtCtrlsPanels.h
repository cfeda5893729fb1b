#pragma once
// Panels and the other extended controls: TPanel (bevels and caption), TRadioGroup (a group
// box holding one radio button per item), TSplitter (drags the size of the control aligned
// before it) and TImage (a picture on the parent's surface).

#include "platform/rtl/Strings.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

#include <QObject>
#include <memory>
#include <vector>

namespace ExtCtrlsPanelsTypes {
Q_NAMESPACE

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)
} // namespace ExtCtrlsPanelsTypes

using ExtCtrlsPanelsTypes::TBevelCut;
using enum ExtCtrlsPanelsTypes::TBevelCut;

class TCustomPanel : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TCustomPanel(TComponent *owner);

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    // The inset between the border and the bevels; the bevels, the caption and the aligned
    // children all move in by it.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value);

protected:
    void Paint() override;
    void TextChanged() override;
    // The area inside border, border width and bevels.
    QRect InnerRect();
    QRect AlignRect() const override;

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TFormBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
    bool FParentBackground = false;
};

class TPanel : public TCustomPanel
{
    Q_OBJECT
public:
    using TCustomPanel::TCustomPanel;
};

// ---------------------------------------------------------------------------------------------

class TCustomRadioGroup : public TCustomGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
public:
    explicit TCustomRadioGroup(TComponent *owner);
    ~TCustomRadioGroup() override;

    TStringList *Items() const { return FItems.get(); }
    void SetItems(TStrings *value) { FItems->Assign(value); }
    int ItemIndex() const { return FItemIndex; }
    // -1 clears; an index outside the items raises EListError.
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    // 1 to 16.
    void SetColumns(int value);
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TRadioButton *Buttons(int index) const;

protected:
    // Asked before a click on a button changes the selection.
    virtual bool CanModify();
    void Resize() override;
    void EnabledChanged() override;
    void FontChanged() override;
    // Places the buttons column by column inside the frame.
    virtual void ArrangeButtons();

private:
    void UpdateButtons();
    void ButtonClicked(TRadioButton *button);
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton *> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup
{
    Q_OBJECT
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};

// ---------------------------------------------------------------------------------------------

class TSplitter : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
public:
    explicit TSplitter(TComponent *owner);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = std::max(1, value); }
    // The control it resizes: the aligned sibling that touches it on its align side.
    TControl *FindControl() const;

    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int FMinSize = 30;
    QPointer<TControl> FControl;
    QPoint FDownPos;
    int FStartSize = 0;
};

// ---------------------------------------------------------------------------------------------

class TImage : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TImage(TComponent *owner);
    ~TImage() override;

    TPicture *Picture() const { return FPicture.get(); }
    void SetPicture(TPicture *value) { FPicture->Assign(value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // Where the picture is drawn in the client area.
    QRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FTransparent = false;
};
