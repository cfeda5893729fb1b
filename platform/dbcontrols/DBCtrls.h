#pragma once
// DBCtrls: controls that show and edit one field of the current record through a field data
// link. Each reads the field whenever the record or the field changes, writes it back when the
// record is posted or the control is left, and puts the record into edit state when the user
// starts a change that the data source allows (AutoEdit, a field and dataset that may change,
// the control not read-only); otherwise the change is refused. Esc gives the field's value back.

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <memory>

// The field link of a data-aware control and the properties that name its field.
class TFieldDataControl
{
public:
    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &value) { FDataLink.SetFieldName(value); }
    TField *Field() const { return FDataLink.Field(); }
    TFieldDataLink *DataLink() { return &FDataLink; }
    // The field link's part of the action targets (after the control's own): an action aimed
    // at the link's data source runs or updates itself on it.
    bool DataLinkExecuteAction(TBasicAction *action);
    bool DataLinkUpdateAction(TBasicAction *action);

protected:
    explicit TFieldDataControl(TComponent *control);
    virtual ~TFieldDataControl();
    TFieldDataControl(const TFieldDataControl &) = delete;
    TFieldDataControl &operator=(const TFieldDataControl &) = delete;

    // Shows the field's value (runs with Showing() true, so that the control's own change
    // handlers do not take it for the user's change).
    virtual void DataChange() = 0;
    virtual void EditingChange() {}
    // Writes the control's value into the field.
    virtual void UpdateData() = 0;
    bool ShowingValue() const { return FShowingValue; }
    // Runs DataChange with ShowingValue() on.
    void ShowValue();
    // Writes a pending change; a refused value keeps the focus in the control.
    void UpdateRecordOnExit(TWinControl *control);
    // The keys every editing control shares: Esc gives the field's value back, and a key that
    // deletes, cuts or pastes first asks for edit state. True when the key was consumed.
    bool HandleEditKey(WORD &key, TShiftState shift);

    TFieldDataLink FDataLink;

private:
    bool FShowingValue = false;
};

class TDBEdit : public TCustomMaskEdit, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBEdit(TComponent *owner);
    ~TDBEdit() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    bool EditCanModify() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    void DataChange() override;
    void EditingChange() override;
    void UpdateData() override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    // While true the control paints its field's name over its text (a form designer shows
    // what the control is bound to); the value itself stays as it is.
    virtual bool ShowsFieldName() const { return false; }
    bool QtEvent(QWidget *widget, QEvent *event) override;
};

// A control that edits one field as a whole text, over a text control Base (the memo, the code
// editor): Base's own read-only switch follows the link's edit state, so the text changes only
// once the record is in edit state; a typed character (Enter and Backspace too) asks for it and
// is dropped when refused. Base gives SetText, Text, SetReadOnly, Change, KeyDown, KeyPress and
// DoExit.
template<class Base>
class TTextFieldControl : public Base, public TFieldDataControl
{
public:
    explicit TTextFieldControl(TComponent *owner)
        : Base(owner)
        , TFieldDataControl(this)
    {
        Base::SetReadOnly(true);
    }

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        if (HandleEditKey(key, shift))
            return;
        Base::KeyDown(key, shift);
    }
    void KeyPress(QChar &key) override
    {
        const bool typed = key == QChar(8) || key == QChar(13) || key.unicode() >= 32;
        if (typed && !FDataLink.Edit()) {
            key = QChar();
            return;
        }
        Base::KeyPress(key);
    }

protected:
    void DataChange() override
    {
        const TField *field = Field();
        Base::SetText(field ? field->AsString() : QString());
    }
    void EditingChange() override { Base::SetReadOnly(!FDataLink.Editing()); }
    void UpdateData() override
    {
        if (TField *field = Field())
            field->SetAsString(Base::Text());
    }
    void Change() override
    {
        if (!ShowingValue())
            FDataLink.Modify();
        Base::Change();
    }
    void DoExit() override
    {
        UpdateRecordOnExit(this);
        Base::DoExit();
    }
};

class TDBMemo : public TTextFieldControl<TCustomMemo>
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBMemo(TComponent *owner);
    ~TDBMemo() override;

protected:
    // As TDBEdit::ShowsFieldName: the field's name stands as the memo's lines.
    virtual bool ShowsFieldName() const { return false; }
    bool QtEvent(QWidget *widget, QEvent *event) override;
};

class TDBComboBox : public TCustomComboBox, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBComboBox(TComponent *owner);
    ~TDBComboBox() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    bool CanChangeSelection(int newIndex) override;
    bool CanDropDown() override;
    void Change() override;
    void Select() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;
};

// Checked, unchecked or grayed (a null value) by the field: a Boolean field by its value,
// another by its text against ValueChecked and ValueUnchecked (";"-separated lists, without
// regard to case; the first entry is what gets written).
class TDBCheckBox : public TCustomCheckBox, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBCheckBox(TComponent *owner);
    ~TDBCheckBox() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString &value);
    // Whether text is one of list's ";"-separated entries, without regard to case.
    static bool MatchesValueList(const QString &list, const QString &text);
    void Toggle() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    bool ExecuteAction(TBasicAction *action) override;
    bool UpdateAction(TBasicAction *action) override;

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;

private:
    QString FValueChecked = QStringLiteral("True");
    QString FValueUnchecked = QStringLiteral("False");
};

// The button whose entry of Values (of Items while Values is empty) equals the field's text.
class TDBRadioGroup : public TCustomRadioGroup, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TStrings *Values READ Values WRITE SetValues)
public:
    explicit TDBRadioGroup(TComponent *owner);
    ~TDBRadioGroup() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    TStringList *Values() const { return FValues.get(); }
    void SetValues(TStrings *value);
    QString Value() const { return FValue; }
    void SetValue(const QString &value);
    void Click() override;
    bool ExecuteAction(TBasicAction *action) override;
    bool UpdateAction(TBasicAction *action) override;

protected:
    bool CanModify() override;
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;

private:
    QString ButtonValue(int index) const;
    std::unique_ptr<TStringList> FValues;
    QString FValue;
};

// The field's display text as a label.
class TDBText : public TCustomLabel, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBText(TComponent *owner);
    ~TDBText() override;

protected:
    void DataChange() override;
    void UpdateData() override {}
};
