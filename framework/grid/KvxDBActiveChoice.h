#pragma once
// The data-aware radio group and check box of the framework's edit forms: its own radio group
// and check box bound to one field through a field link of their own. Unlike the toolkit's
// data-aware pair, every change first asks the dataset into edit state the framework's way
// (EditFromDataLink, which shows the refusal by the form's edit button) and a click writes the
// field at once instead of when the focus leaves.
//
// The radio group's buttons each stand for a value (Values by position, the caption where
// Values has no entry); the group shows the button whose value equals the field's display
// text. The check box is checked, unchecked or grayed by the field (FieldCheckState).

#include "framework/controls/KvxCheckBoxes.h"
#include "platform/dbcontrols/DBCtrls.h"

#include <QRect>
#include <QString>
#include <memory>

class TCanvas;

class TKvxDBActiveRadioGroup : public TKvxCustomRadioGroup, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
    Q_PROPERTY(TStrings *Values READ Values WRITE SetValues)
    Q_PROPERTY(QString Value READ Value WRITE SetValue STORED false)
public:
    explicit TKvxDBActiveRadioGroup(TComponent *owner);
    ~TKvxDBActiveRadioGroup() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    // Both copy the list and show the field's value again.
    void SetItems(TStrings *value);
    TStringList *Values() const { return FValues.get(); }
    void SetValues(TStrings *value);
    QString Value() const { return FValue; }
    // A different value (compared exactly) selects the first button that stands for it, or
    // none, and raises OnChange.
    void SetValue(const QString &value);
    // The value button index stands for: its Values entry, else its caption, else empty.
    QString ButtonValue(int index) const;
    // The first button whose Values entry is value in decimal; nullptr when none.
    TKvxGroupButton *RadioByValue(int value) const;
    // nullptr outside the buttons.
    TKvxGroupButton *RadioByIndex(int value) const;

    bool CanModify() override;
    void Click() override;
    // The active family's large-font rule: while LargeFonts is on, a font of size 8 takes
    // ControlFontSize.
    void Loaded() override;
    bool ExecuteAction(TBasicAction *action) override;
    bool UpdateAction(TBasicAction *action) override;

    TNotifyEvent OnChange;

protected:
    void DataChange() override;
    void UpdateData() override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

private:
    // Checks the button that stands for the current value; the click this causes is not the
    // user's.
    void SelectValueButton();
    // Writes the field now when the dataset may be edited.
    void WriteNow();

    std::unique_ptr<TStringList> FValues;
    QString FValue;
    bool FInSetValue = false;
};

class TKvxDBActiveCheckBox : public TKvxCustomCheckBox, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
public:
    explicit TKvxDBActiveCheckBox(TComponent *owner);
    ~TKvxDBActiveCheckBox() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    // ";"-separated texts that mean checked (unchecked); the first is what gets written.
    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString &value);

    // Unchecked without a field, grayed for a null value, a Boolean by its value, a BCD by its
    // integer part being other than 0, any other field by its display text in ValueChecked,
    // then ValueUnchecked, else grayed.
    TCheckBoxState FieldCheckState() const;
    // Whether text is one of list's ";"-separated entries, without regard to case.
    static bool MatchesValueList(const QString &list, const QString &text);

    // Toggles and writes the field at once when the dataset may be edited; a refused write
    // gives the box its previous state back and is not passed on.
    void Toggle() override;
    // Draws the box with the field's state and its caption at rect of canvas, as a copy of
    // the control (a cell of a grid of controls), with the toolkit's check-box drawing.
    void PaintCopy(TCanvas &canvas, const QRect &rect) const;

    bool ExecuteAction(TBasicAction *action) override;
    bool UpdateAction(TBasicAction *action) override;

protected:
    void DataChange() override;
    void UpdateData() override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

private:
    // Sets the state without the state writer's click.
    void ShowState(TCheckBoxState state);

    QString FValueChecked;
    QString FValueUnchecked;
};

// Registers the radio group and the check box for making by class name (part of the start-up
// list's KvxDBActives module).
void RegisterKvxDBActiveChoiceClasses();
