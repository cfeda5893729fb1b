#pragma once
// The framework's own check boxes and radio buttons, drawn with the image source's pictures
// instead of the toolkit's marks: glCheck is a strip of three frames (checked, unchecked,
// grayed), glRadio one of two (unchecked, checked), each keyed on its top-left pixel. Without
// the picture the caption is drawn alone.
//
// A user's toggle of a check box (a mouse click or the space key) comes through the toolkit's
// click: the box toggles without the state writer's click event, raises AfterChange, and then
// OnClick once. A state set in code raises OnClick from the state writer (unless
// FDoNotGenerateOnClick) and no AfterChange.
//
// TKvxCustomRadioGroup makes one TKvxGroupButton per item, fills itself with them column by
// column and draws nothing of its own. While it loads, items and ItemIndex are only stored; the
// buttons are made and the index applied at Loaded.
//
// The check box and the radio group are designable controls (KvxDesignMarks) and write the
// script recorder's lines.

#include "framework/controls/KvxDesignMarks.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/StdCtrls.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TKvxCustomRadioGroup;

// Asked before a check box changes its state; clearing allowChange refuses the change.
using TKvxCheckStateChangeEvent = std::function<void(QObject *sender, TCheckBoxState oldState,
                                                     TCheckBoxState newState, bool &allowChange)>;
// Asked before a radio group's choice changes; clearing canModify refuses it.
using TModifyEvent = std::function<void(QObject *sender, bool &canModify)>;

class TKvxCustomCheckBox : public TButtonControl
{
    Q_OBJECT
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(StdCtrlsTypes::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked STORED false)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
public:
    explicit TKvxCustomCheckBox(TComponent *owner);
    ~TKvxCustomCheckBox() override;

    TLeftRight Alignment() const { return FAlignment; }
    // Right-justify puts the box at the left and the caption to its right.
    void SetAlignment(TLeftRight value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    TCheckBoxState State() const { return FState; }
    // Stores a changed state, repaints and raises OnClick unless FDoNotGenerateOnClick.
    virtual void SetState(TCheckBoxState value);
    // Grayed reads as not checked.
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    // Unchecked goes to grayed (with AllowGrayed) or checked, checked to unchecked, grayed to
    // checked, when OnChanging allows; the recorder line is written either way.
    virtual void Toggle();

    bool IsBold() const { return FIsBold; }
    // The font style becomes exactly bold or exactly plain.
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }

    // The user's toggle: see the header's first comment.
    void Click() override;
    // Writes the state and the caption to the script recorder while it records.
    virtual void AddWiz();
    // Grows to the glCheck strip's height; the large-font rule.
    void Loaded() override;

    // While set, a state change raises no click event (data-aware descendants set the state
    // from their field this way).
    bool FDoNotGenerateOnClick = false;
    TKvxCheckStateChangeEvent OnChanging;
    // Raised after a toggle made by the user, also when OnChanging refused it.
    TNotifyEvent AfterChange;

    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix;

protected:
    void Dispatch(TMessage &message) override;
    void WndProc(TMessage &message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawItem(const TDrawItemStruct &item) override;

private:
    TLeftRight FAlignment = taRightJustify;
    bool FAllowGrayed = false;
    TCheckBoxState FState = cbUnchecked;
    TColor FDisableColor = -1;
    bool FIsBold = false;
    TKvxDesignMarks FMarks;
};

// The check box placed on forms.
class TKvxActiveCheckBox : public TKvxCustomCheckBox
{
    Q_OBJECT
public:
    using TKvxCustomCheckBox::TKvxCustomCheckBox;
};

class TKvxRadioButton : public TButtonControl
{
    Q_OBJECT
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TKvxRadioButton(TComponent *owner);

    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);
    bool Checked() const { return FChecked; }
    // Checking one unchecks the parent's other TKvxRadioButtons; the button takes a tab stop
    // while checked.
    virtual void SetChecked(bool value);

    // A click checks the button, then raises OnClick.
    void Click() override;

protected:
    void WndProc(TMessage &message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawItem(const TDrawItemStruct &item) override;

private:
    TLeftRight FAlignment = taRightJustify;
    bool FChecked = false;
    TColor FDisableColor = -1;
};

// The button a radio group makes for one of its items; it acts only while the group allows.
class TKvxGroupButton : public TKvxRadioButton
{
    Q_OBJECT
public:
    explicit TKvxGroupButton(TKvxCustomRadioGroup *radioGroup);
    ~TKvxGroupButton() override;

    void Click() override;

protected:
    void KeyPress(QChar &key) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TKvxCustomRadioGroup *Group() const;
};

class TKvxCustomRadioGroup : public TCustomGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
public:
    explicit TKvxCustomRadioGroup(TComponent *owner);
    ~TKvxCustomRadioGroup() override;

    TStringList *Items() const { return FItems.get(); }
    // Copies the strings; the buttons follow.
    void SetItems(TStrings *value) { FItems->Assign(value); }
    int ItemIndex() const { return FItemIndex; }
    // Clamped to -1 .. button count - 1; a change checks the new button and raises
    // AfterChange. While loading the value is only stored.
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    // 1 to 16.
    void SetColumns(int value);
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TKvxGroupButton *Buttons(int index) const { return FButtons.at(index); }

    // True unless OnModify refuses.
    virtual bool CanModify();
    // Writes the chosen item's text and index to the script recorder while it records.
    virtual void AddWiz();
    // Makes the buttons and applies the stored ItemIndex; the large-font rule.
    void Loaded() override;

    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }

    TModifyEvent OnModify;
    // Raised after the item index changed.
    TNotifyEvent AfterChange;

    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix;

protected:
    void Dispatch(TMessage &message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void EnabledChanged() override;
    void FontChanged() override;
    void Resize() override;

private:
    friend class TKvxGroupButton;
    bool Reading() const { return ComponentState() & csLoading; }
    void ItemsChanged();
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClick(TKvxGroupButton *button);
    // The group's own key handling, after a button's.
    void ButtonKeyPress(QChar &key) { KeyPress(key); }
    void ButtonKeyDown(WORD &key, TShiftState shift) { KeyDown(key, shift); }

    std::vector<TKvxGroupButton *> FButtons;
    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
    bool FIsBold = false;
    TKvxDesignMarks FMarks;
};

class TKvxRadioGroup : public TKvxCustomRadioGroup
{
    Q_OBJECT
public:
    using TKvxCustomRadioGroup::TKvxCustomRadioGroup;
};

// Registers the check box, radio button and radio group classes for making by class name;
// runs once (the start-up list's KvxCheckBoxes module).
void RegisterKvxCheckBoxClasses();
