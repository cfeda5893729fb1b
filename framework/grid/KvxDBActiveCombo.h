#pragma once
// TKvxDBActiveCombo: the data-aware combo box of the active-control family. Beside the family's
// designer marks, lit label and large-font rule it can translate its list: with TranslateValue
// the items are "value==text" pairs, the user sees and picks the texts and the field stores
// the values (ItemText, IndexOfText, LookupDisplayText and LookupFieldValue read the pairs).
// Every change of the record first asks EditFromDataLink, which puts the record into edit
// state or refuses with a short notice: a refusal stops the change, the click, the drop-down
// and the selection.
//
// The full item lines live in OrigItems. Every item that enters the list passes the combo
// box's add and insert hooks, which, while TranslateValue is on, keep the full line there and
// put only its text into the list.

#include "framework/forms/KvxFormPartsFace.h"
#include "framework/grid/KvxDBActiveShared.h"
#include "platform/dbcontrols/DBCtrls.h"

#include <memory>

class TKvxDBActiveCombo : public TDBComboBox,
                          public TKvxDBActiveShared,
                          public IKvxTranslatedPickList
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool TranslateValue READ TranslateValue WRITE SetTranslateValue)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelInner MEMBER BevelInner)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(KvxActiveInputsTypes::TBevelKind BevelKind MEMBER BevelKind)
    Q_PROPERTY(bool Ctl3D MEMBER Ctl3D)
public:
    explicit TKvxDBActiveCombo(TComponent *owner);
    ~TKvxDBActiveCombo() override;

    // The bevel settings are stored for the designer and the form descriptions; the list keeps
    // the platform's frame.
    TBevelCut BevelInner = bvRaised;
    TBevelCut BevelOuter = bvRaised;
    TBevelKind BevelKind = bkSoft;
    bool Ctl3D = false;

    bool TranslateValue() const { return FTranslateValue; }
    void SetTranslateValue(bool value);
    // The full item lines, kept while TranslateValue is on; made empty on first use.
    TStringList *OrigItems() const;
    // The last key down was Escape with the list open.
    bool WasDroppedDown() const { return FWasDroppedDown; }
    // While set the list does not open.
    bool SkipDrop = false;

    // The field's value shown again: through OrigItems while TranslateValue is on, else by the
    // link's own handler. The translation routines call it after they changed the list.
    void DoDataChange(QObject *sender);
    // The full lines the translation reads: OrigItems once it holds them, else the list.
    QString PickListText() const override;
    // The translated lines replace the list, the stored full lines go first (the list stores
    // them again while the combo translates values) and the field's value shows again.
    void SetPickListText(const QString &text) override;
    // Shows text: the equal item (case ignored) is selected; the editable styles take the text
    // when no item equals it.
    void PutComboText(const QString &text);
    // The editable styles' text; else the selected item, empty when none.
    QString CurrentComboText() const;
    // The recorder's line: name, item index and text (empty for the drop-down style).
    virtual void AddWiz();

    int AddItemHook(const QString &item, QObject *object) override;
    void InsertItemHook(int index, const QString &item, QObject *object) override;
    bool CanChangeSelection(int newIndex) override;
    bool CanDropDown() override;
    void CloseUp() override;
    void Change() override;
    void Click() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void Loaded() override;

    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;
    bool QtEvent(QWidget *widget, QEvent *event) override;

private:
    // The field link's update: the value of the shown text goes into the field.
    void HandleComboUpdateData();
    bool Intercepting() const;
    bool Designing() const;
    // The record may change now (EditFromDataLink on the field link).
    bool MayEdit();
    // The list closes once the current event is done.
    void PostCloseUp();
    void OpenTouchKeyboard();

    bool FTranslateValue = false;
    // Set while the TranslateValue setter rewrites the list itself.
    bool FRewriting = false;
    bool FWasDroppedDown = false;
    mutable std::unique_ptr<TStringList> FOrigItems;
    TFieldDataLink::TNotifyEvent FPrevDataChange;
    TFieldDataLink::TNotifyEvent FPrevUpdateData;
};
