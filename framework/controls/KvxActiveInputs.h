#pragma once
// The framework's input controls: TKvxActiveEdit (on the masked edit), TKvxActiveMemo,
// TKvxActiveCombo and TKvxActiveListBox. Beside the toolkit's controls they recolour an
// associated label while they have the focus, write the script recorder's line when the user
// leaves them, open the on-screen keyboard on a click in touch mode, and follow the
// framework's font rules. The edit, memo and combo box also take the designer's marks
// (KvxDesignMarks); the list box lets the user move its items with Shift+Up/Down or a drag.

#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/StdLists.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TForm;

namespace KvxActiveInputsTypes {
Q_NAMESPACE
// How a bevelled control draws its bevel edges.
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
Q_ENUM_NS(TBevelKind)
} // namespace KvxActiveInputsTypes

using KvxActiveInputsTypes::TBevelKind;
using enum KvxActiveInputsTypes::TBevelKind;

// The colour a control wears while the on-screen keyboard edits it.
constexpr TColor TouchEditColor = 0x80C27C;

// The associated label of an input control: guarded, and recoloured only between the
// control's focus entry and exit.
class TKvxLabelLink
{
public:
    TKvxActiveLabel *Label() const { return FLabel.data(); }
    // Makes owner the label's focus control.
    void SetLabel(TWinControl *owner, TKvxActiveLabel *label);
    TColor Color = clWhite;
    // Saves the label's colour and style and puts on Color (and bold when asked).
    void Enter(bool bold);
    // Puts the saved colour and style back.
    void Exit();
    // The label's caption, or hint when there is no label, without "&" and "#".
    QString Text(const QString &hint) const;

private:
    QPointer<TKvxActiveLabel> FLabel;
    TColor FOldColor = clBlack;
    TFontStyles FOldStyle;
    bool FEntered = false;
};

// The public fields by which the designer's control factory names and tracks a control.
struct TKvxDesignFields
{
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix;
};

// The recorder line of an input control, written while the recorder runs and the control's
// form may record: its name and the two values, each quoted with its "'" doubled.
void KvxRecordInputLine(TControl *control, const QString &first, const QString &second);

// ---------------------------------------------------------------------------------------------

class TKvxActiveEdit : public TMaskEdit, public TKvxDesignFields
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
public:
    explicit TKvxActiveEdit(TComponent *owner);

    TKvxActiveLabel *AssocLabel() const { return FLabel.Label(); }
    void SetAssocLabel(TKvxActiveLabel *value) { FLabel.SetLabel(this, value); }
    TColor LabelColor() const { return FLabel.Color; }
    void SetLabelColor(TColor value) { FLabel.Color = value; }
    // Only stored: the editor keeps the platform's frame.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }

    // The on-screen keyboard opens as a number pad.
    bool Numeric = false;
    // The edit is the on-screen keyboard's own text carrier.
    bool isAlphaKeyEditor = false;

    virtual void AddWiz();
    void InitDesigning();
    void Click() override;
    void Loaded() override;

    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;

private:
    TKvxLabelLink FLabel;
    TFormBorderStyle FBorderStyle = bsSingle;
    bool FIsBold = false;
    TKvxDesignMarks FMarks;
};

class TKvxActiveMemo : public TMemo, public TKvxDesignFields
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
public:
    explicit TKvxActiveMemo(TComponent *owner);

    TKvxActiveLabel *AssocLabel() const { return FLabel.Label(); }
    void SetAssocLabel(TKvxActiveLabel *value) { FLabel.SetLabel(this, value); }
    TColor LabelColor() const { return FLabel.Color; }
    void SetLabelColor(TColor value) { FLabel.Color = value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    QString Caption() const { return FCaption; }
    // Stores the caption and makes it the memo's text.
    void SetCaption(const QString &value);

    // No recorder lines for this memo.
    bool FaraAddWiz = false;

    virtual void AddWiz();
    void Click() override;
    void Loaded() override;

    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;

private:
    TKvxLabelLink FLabel;
    TFormBorderStyle FBorderStyle = bsNone;
    bool FIsBold = false;
    QString FCaption;
    TKvxDesignMarks FMarks;
};

class TKvxActiveCombo : public TComboBox, public TKvxDesignFields
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(KvxActiveInputsTypes::TBevelKind BevelKind READ BevelKind WRITE SetBevelKind)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
public:
    explicit TKvxActiveCombo(TComponent *owner);

    TKvxActiveLabel *AssocLabel() const { return FLabel.Label(); }
    void SetAssocLabel(TKvxActiveLabel *value) { FLabel.SetLabel(this, value); }
    TColor LabelColor() const { return FLabel.Color; }
    void SetLabelColor(TColor value) { FLabel.Color = value; }
    // The bevel settings are stored for the designer and the form descriptions; the list
    // keeps the platform's frame.
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value) { FBevelInner = value; }
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value) { FBevelOuter = value; }
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind value) { FBevelKind = value; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }
    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    // The last key was Escape while the list was open.
    bool WasDroppedDown() const { return FWasDroppedDown; }

    // While set the drop-down event is not raised.
    bool SkipDrop = false;
    // Raised after the list closed; takes the place of the base event of that name.
    TNotifyEvent OnCloseUp;

    virtual void AddWiz();
    // Opens the on-screen keyboard over the combo box.
    void DoTouchScreen();
    void DropDown() override;
    void CloseUp() override;
    void Click() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void Loaded() override;

    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;
    bool QtEvent(QWidget *widget, QEvent *event) override;

private:
    void SetLook();

    TKvxLabelLink FLabel;
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvRaised;
    TBevelKind FBevelKind = bkSoft;
    bool FCtl3D = false;
    bool FIsBold = false;
    TColor FDisableColor = -1;
    bool FWasDroppedDown = false;
    TKvxDesignMarks FMarks;
};

using TKvxItemMovedEvent = std::function<void(QObject *sender, int curIndex, int newIndex)>;

class TKvxActiveListBox : public TListBox
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(bool AllowMove READ AllowMove WRITE SetAllowMove)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
public:
    explicit TKvxActiveListBox(TComponent *owner);

    TKvxActiveLabel *AssocLabel() const { return FLabel.Label(); }
    void SetAssocLabel(TKvxActiveLabel *value) { FLabel.SetLabel(this, value); }
    TColor LabelColor() const { return FLabel.Color; }
    void SetLabelColor(TColor value) { FLabel.Color = value; }
    bool AllowMove() const { return FAllowMove; }
    void SetAllowMove(bool value) { FAllowMove = value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
    // The item index before the last mouse press or key; -2 until then.
    int OldItemIndex() const { return FOldItemIndex; }
    int DragIndex() const { return FDragIndex; }

    // The selection changed through the mouse or the keyboard.
    TNotifyEvent OnChange;
    TKvxItemMovedEvent OnItemMove;

    virtual void AddWiz();
    // Moves the item being moved (DragIndex) to newIndex, when moving is allowed and both are
    // items of the list.
    virtual void MoveItem(int newIndex);
    void KeyDown(WORD &key, TShiftState shift) override;
    void Loaded() override;

    // The drag's timer: while it runs, a list scrolled under the pointer takes the item along.
    static constexpr WPARAM DragTimerId = 1;
    static constexpr int DragTimerInterval = 50;

    void DoEnter() override;
    void DoExit() override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;

private:
    void RaiseChange(int oldIndex);

    TKvxLabelLink FLabel;
    bool FAllowMove = false;
    TFormBorderStyle FBorderStyle = bsNone;
    int FDragIndex = -1;
    int FOldItemIndex = -2;
};

// Registers the four classes for making by class name; runs once.
void RegisterKvxActiveInputsClasses();
