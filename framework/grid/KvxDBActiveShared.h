#pragma once
// What the data-aware members of the active family (edit, memo, combo box, radio group, check
// box) share: the associated label lit while the control has the focus, bold font, the
// designer's marks and grips (KvxDesignMarks), the designer's naming fields, the own font at
// creation and the large-font rule after loading.
//
// A class takes the set by deriving from TKvxDBActiveShared next to its toolkit base, declaring
// the Q_PROPERTYs it publishes over the accessors below, and calling
//   - ActiveCreate() at the end of its constructor (own font);
//   - ActiveLoaded() at the end of its Loaded();
//   - ActiveDispatch(message, base) from its Dispatch (hit test, handles, DesignSyncMessage);
//   - LabelEnter() after its base DoEnter, LabelExit() where it restores the label;
//   - ActiveShowsFieldName() for the toolkit's field-name painting while designing.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxDesignMarks.h"

class TDataSource;
class TWinControl;

class TKvxDBActiveShared : public TKvxDesignFields
{
public:
    TKvxDBActiveShared(const TKvxDBActiveShared &) = delete;
    TKvxDBActiveShared &operator=(const TKvxDBActiveShared &) = delete;

    TKvxActiveLabel *AssocLabel() const { return FLabel.Label(); }
    // Makes the control the label's focus control; the reference clears itself when the label
    // is freed.
    void SetAssocLabel(TKvxActiveLabel *value);
    TColor LabelColor() const { return FLabel.Color; }
    void SetLabelColor(TColor value) { FLabel.Color = value; }
    bool IsBold() const { return FIsBold; }
    // The font's style becomes exactly bold or empty (other styles are dropped); repaints.
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    // The label's text, else the control's hint, without "&" and "#" (the recorder's caption).
    QString RecorderCaptionText() const;

protected:
    // control: the deriving control itself; prefix: the designer's name prefix.
    TKvxDBActiveShared(TWinControl *control, const QString &prefix);
    ~TKvxDBActiveShared();

    // Font height -11 unless the font comes from the parent.
    void ActiveCreate();
    // While LargeFonts is on, a font of size 8 takes ControlFontSize.
    void ActiveLoaded();
    template<class BaseDispatch>
    void ActiveDispatch(TMessage &message, BaseDispatch &&baseDispatch)
    {
        FMarks.Dispatch(message, std::forward<BaseDispatch>(baseDispatch));
    }
    // Remembers the label's colour and style and lights it with LabelColor.
    void LabelEnter() { FLabel.Enter(false); }
    // Gives the label back what LabelEnter remembered.
    void LabelExit() { FLabel.Exit(); }
    // The designer shows the bound field's name in place of the value.
    static bool ActiveShowsFieldName();

    TWinControl *ActiveControl() const { return FActiveControl; }

private:
    TWinControl *FActiveControl;
    TKvxLabelLink FLabel;
    TKvxDesignMarks FMarks;
    bool FIsBold = false;
};

// The data source's dataset is editing: in edit, insert or set-key state.
bool KvxDBActiveEditing(const TDataSource *dataSource);
