/*
 * Ties edit, memo, combo box, check box, radio group and label controls to one field of a dataset.
 * TFieldDataControl owns the data link and turns its notifications into three steps: DataChange
 * shows the field, EditingChange follows the editing state and UpdateData writes the control's
 * value back. User input goes the other way: a control first asks the link for Edit(), then
 * changes, then calls Modify(), and leaving the control updates the record. The flag set by
 * ShowValue is shared by both directions, so that showing a value is not taken for user input.
 */
#include "platform/dbcontrols/DBCtrls.h"

#include "platform/toolkit/ActnList.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// Backspace (8) counts as typing because it changes the text; other control characters, such as
// Enter (13), do not start an edit.
bool IsTypedChar(QChar key)
{
    return key == QChar(8) || key.unicode() >= 32;
}

// Delete, cut and paste change the text without typing a character.
bool IsChangeKey(WORD key, TShiftState shift)
{
    // Copying with Ctrl+C or Ctrl+Insert is left out, since it changes nothing.
    const bool ctrl = shift & ssCtrl;
    return key == VK_DELETE || (ctrl && (key == 'V' || key == 'X')) ||
           (key == VK_INSERT && (shift & ssShift));
}

// Whether text is one of the ";"-separated entries of list, without regard to case.
bool InValueList(const QString &list, const QString &text)
{
    // Entries are not trimmed: "Yes; Y" holds " Y" with its space. An empty list still has one
    // empty entry, which matches an empty text.
    const QStringList entries = list.split(QLatin1Char(';'));
    return std::any_of(entries.begin(), entries.end(), [&](const QString &entry) {
        return entry.compare(text, Qt::CaseInsensitive) == 0;
    });
}

// The first entry is the one written to the field: "Yes;Y" stores "Yes", though both are
// recognised.
QString FirstValue(const QString &list)
{
    return list.section(QLatin1Char(';'), 0, 0);
}

// Lets the editor paint widget, then covers area with the control's colour and writes text
// on it in the control's font colour.
void PaintNameOver(TWinControl *control, QWidget *widget, QEvent *event, const QRect &area,
                   const QString &text, int flags)
{
    // The editor's own painting first: QObject::event reaches the widget's handler without
    // passing the event filter again.
    static_cast<QObject *>(widget)->event(event);
    // Opened after the editor has painted, since a widget takes one active painter at a time.
    QPainter painter(widget);
    painter.fillRect(area, ColorToQColor(control->Color()));
    painter.setFont(widget->font());
    painter.setPen(ColorToQColor(control->Font()->Color()));
    painter.drawText(area, flags, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFieldDataControl

TFieldDataControl::TFieldDataControl(TComponent *control)
{
    FDataLink.Control = control;
    FDataLink.OnDataChange = [this](TFieldDataLink *) { ShowValue(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink *) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink *) { UpdateData(); };
}

TFieldDataControl::~TFieldDataControl()
{
    // No notification may reach a control whose parts are gone.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.SetDataSource(nullptr);
}

void TFieldDataControl::ShowValue()
{
    // The earlier flag is put back instead of false, so that a nested call does not end the outer
    // one's protection, also when DataChange throws.
    const bool was = FShowingValue;
    FShowingValue = true;
    try {
        DataChange();
    } catch (...) {
        FShowingValue = was;
        throw;
    }
    FShowingValue = was;
}

void TFieldDataControl::UpdateRecordOnExit(TWinControl *control)
{
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        // The focus goes back to the control whose value was refused. The exception goes on, so
        // the caller's inherited DoExit is not reached.
        if (control->CanFocus())
            control->SetFocus();
        throw;
    }
}

// Offers the action to the data source as its target; false means that it was not handled and may
// be offered elsewhere.
bool TFieldDataControl::DataLinkExecuteAction(TBasicAction *action)
{
    TDataSource *source = DataSource();
    const bool handles = action && source && action->HandlesTarget(source);
    if (handles)
        action->ExecuteTarget(source);
    return handles;
}

bool TFieldDataControl::DataLinkUpdateAction(TBasicAction *action)
{
    TDataSource *source = DataSource();
    const bool handles = action && source && action->HandlesTarget(source);
    if (handles)
        action->UpdateTarget(source);
    return handles;
}

// Answers true when the key is used up, with `key` set to 0; the caller then skips its inherited
// handling.
bool TFieldDataControl::HandleEditKey(WORD &key, TShiftState shift)
{
    // Escape takes back changes not yet written. With nothing modified it is left alone and keeps
    // its usual meaning.
    if (key == VK_ESCAPE && FDataLink.Modified()) {
        FDataLink.Reset();
        key = 0;
        return true;
    }
    // When Edit() succeeds, the key falls through and the editor makes the change itself.
    if (IsChangeKey(key, shift) && !FDataLink.Edit()) {
        key = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(TComponent *owner)
    : TCustomMaskEdit(owner)
    , TFieldDataControl(this)
{
    // The editor stays read-only until EditingChange reports that the record is being edited.
    TCustomEdit::SetReadOnly(true);
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::DataChange()
{
    const TField *field = Field();
    if (!field) {
        SetEditMask(QString());
        SetText(QString());
        return;
    }
    // The mask is set before the text, so that the text is laid out by the mask of the current
    // field.
    if (EditMask() != field->EditMask())
        SetEditMask(field->EditMask());
    // The text to edit while the control has the focus and may change; else the text to show.
    const bool editing = Focused() && FDataLink.CanModify();
    SetText(editing ? field->Text() : field->DisplayText());
    // Showing a value is no change by the user.
    SetModified(false);
}

void TDBEdit::EditingChange()
{
    TCustomEdit::SetReadOnly(!FDataLink.Editing());
}

void TDBEdit::UpdateData()
{
    // Validation comes first: if it throws, the field keeps its old value.
    ValidateEdit();
    if (TField *field = Field())
        field->SetText(Text());
}

void TDBEdit::Change()
{
    // Without this test, moving to another record would mark the new one as modified.
    if (!ShowingValue())
        FDataLink.Modify();
    TCustomMaskEdit::Change();
}

bool TDBEdit::EditCanModify()
{
    return FDataLink.Edit();
}

void TDBEdit::KeyDown(WORD &key, TShiftState shift)
{
    // Noted beforehand, because HandleEditKey sets the key to 0.
    const bool escape = key == VK_ESCAPE;
    if (HandleEditKey(key, shift)) {
        if (escape)
            SelectAll();
        return;
    }
    TCustomMaskEdit::KeyDown(key, shift);
}

void TDBEdit::KeyPress(QChar &key)
{
    if (IsTypedChar(key)) {
        const TField *field = Field();
        const bool valid = key == QChar(8) || (field && field->IsValidChar(key));
        // The character is checked before Edit(), so a letter refused by a number field does not
        // put the record into editing. Without a field only Backspace gets past the first test,
        // and then Edit() decides.
        if (!valid || !FDataLink.Edit()) {
            key = QChar();
            return;
        }
    }
    TCustomMaskEdit::KeyPress(key);
}

void TDBEdit::DoEnter()
{
    TCustomMaskEdit::DoEnter();
    // DataChange chooses between the edit text and the display text by focus, so the value is
    // shown again on entering and, after the record is updated, on leaving.
    ShowValue();
}

void TDBEdit::DoExit()
{
    UpdateRecordOnExit(this);
    TCustomMaskEdit::DoExit();
    ShowValue();
}

bool TDBEdit::QtEvent(QWidget *widget, QEvent *event)
{
    if (event->type() == QEvent::Paint && Editor() && widget == Editor() && ShowsFieldName()) {
        const QRect area =
            Editor()->rect().marginsRemoved(Editor()->textMargins()).adjusted(1, 1, -1, -1);
        PaintNameOver(this, widget, event, area, DataField(), Qt::AlignLeft | Qt::AlignVCenter);
        // The event is used up here; passing it on would paint the editor's text over the name.
        return true;
    }
    return TCustomMaskEdit::QtEvent(widget, event);
}

// ---------------------------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(TComponent *owner)
    : TTextFieldControl(owner)
{}

TDBMemo::~TDBMemo() = default;

bool TDBMemo::QtEvent(QWidget *widget, QEvent *event)
{
    // The text area of a scrolling editor is painted on its viewport, not on the editor widget
    // itself.
    if (event->type() == QEvent::Paint && Editor() && widget == Editor()->viewport() &&
        ShowsFieldName()) {
        PaintNameOver(this, widget, event, widget->rect().adjusted(2, 2, -2, -2), DataField(),
                      Qt::AlignLeft | Qt::AlignTop);
        return true;
    }
    return TCustomMemo::QtEvent(widget, event);
}

// ---------------------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(TComponent *owner)
    : TCustomComboBox(owner)
    , TFieldDataControl(this)
{}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::DataChange()
{
    const TField *field = Field();
    const QString text = field ? field->Text() : QString();
    // A drop-down list has no free text, so the value is shown by selecting its item.
    if (Style() == csDropDownList)
        SetItemIndex(Items()->IndexOf(text));
    else
        SetText(text);
}

void TDBComboBox::UpdateData()
{
    if (TField *field = Field())
        field->SetText(Text());
}

bool TDBComboBox::CanChangeSelection(int newIndex)
{
    Q_UNUSED(newIndex);
    // While a value is being shown the selection may move freely; a choice by the user has to get
    // the record into editing first.
    return ShowingValue() || FDataLink.Edit();
}

bool TDBComboBox::CanDropDown()
{
    // A field that cannot be modified does not open its list, as nothing could be chosen from it.
    return FDataLink.CanModify() && TCustomComboBox::CanDropDown();
}

void TDBComboBox::Change()
{
    if (!ShowingValue())
        FDataLink.Modify();
    TCustomComboBox::Change();
}

void TDBComboBox::Select()
{
    if (!ShowingValue())
        FDataLink.Modify();
    TCustomComboBox::Select();
}

void TDBComboBox::KeyDown(WORD &key, TShiftState shift)
{
    if (HandleEditKey(key, shift))
        return;
    TCustomComboBox::KeyDown(key, shift);
}

void TDBComboBox::KeyPress(QChar &key)
{
    // A null key drops the character when the record cannot be edited.
    if (IsTypedChar(key) && !FDataLink.Edit()) {
        key = QChar();
        return;
    }
    TCustomComboBox::KeyPress(key);
}

void TDBComboBox::DoExit()
{
    // Runs before the inherited exit, which is skipped if the update throws.
    UpdateRecordOnExit(this);
    TCustomComboBox::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBCheckBox

TDBCheckBox::TDBCheckBox(TComponent *owner)
    : TCustomCheckBox(owner)
    , TFieldDataControl(this)
{
    SetState(cbUnchecked);
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::SetValueChecked(const QString &value)
{
    FValueChecked = value;
    // The same field value may now mean another state, so it is shown again.
    ShowValue();
}

void TDBCheckBox::SetValueUnchecked(const QString &value)
{
    FValueUnchecked = value;
    ShowValue();
}

void TDBCheckBox::DataChange()
{
    const TField *field = Field();
    TCheckBoxState state = cbGrayed;
    if (!field || field->IsNull()) {
        // No field gives an unchecked box, a null value a grayed one.
        state = field ? cbGrayed : cbUnchecked;
    } else if (field->DataType() == ftBoolean) {
        state = field->AsBoolean() ? cbChecked : cbUnchecked;
    } else if (InValueList(FValueChecked, field->Text())) {
        // The checked list is asked first and wins when a value is in both lists. A value in
        // neither leaves the box grayed.
        state = cbChecked;
    } else if (InValueList(FValueUnchecked, field->Text())) {
        state = cbUnchecked;
    }
    SetState(state);
}

void TDBCheckBox::UpdateData()
{
    TField *field = Field();
    if (!field)
        return;
    // Grayed stands for null, so the field is cleared.
    if (State() == cbGrayed)
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstValue(Checked() ? FValueChecked : FValueUnchecked));
}

bool TDBCheckBox::MatchesValueList(const QString &list, const QString &text)
{
    return InValueList(list, text);
}

bool TDBCheckBox::ExecuteAction(TBasicAction *action)
{
    // The control's own handling goes first; the data source is tried when that declines.
    return TCustomCheckBox::ExecuteAction(action) || DataLinkExecuteAction(action);
}

bool TDBCheckBox::UpdateAction(TBasicAction *action)
{
    return TCustomCheckBox::UpdateAction(action) || DataLinkUpdateAction(action);
}

void TDBCheckBox::Toggle()
{
    // Editing has to start before the state changes; if it is refused, the box stays as it is.
    if (!FDataLink.Edit())
        return;
    TCustomCheckBox::Toggle();
    FDataLink.Modify();
}

void TDBCheckBox::KeyDown(WORD &key, TShiftState shift)
{
    if (HandleEditKey(key, shift))
        return;
    TCustomCheckBox::KeyDown(key, shift);
}

void TDBCheckBox::DoExit()
{
    UpdateRecordOnExit(this);
    TCustomCheckBox::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent *owner)
    : TCustomRadioGroup(owner)
    , TFieldDataControl(this)
    , FValues(std::make_unique<TStringList>())
{
    // New values change which button stands for the field's value, so the choice is worked out
    // again.
    FValues->OnChange = [this](QObject *) { ShowValue(); };
}

TDBRadioGroup::~TDBRadioGroup() = default;

void TDBRadioGroup::SetValues(TStrings *value)
{
    FValues->Assign(value);
}

QString TDBRadioGroup::ButtonValue(int index) const
{
    // An empty or absent value falls back to the button's caption: items Open and Closed with the
    // one value "O" give "O" and "Closed". The index must not be negative.
    if (index < FValues->Count() && !FValues->Strings(index).isEmpty())
        return FValues->Strings(index);
    return index < Items()->Count() ? Items()->Strings(index) : QString();
}

void TDBRadioGroup::SetValue(const QString &value)
{
    // The value is kept even when no button matches and none is selected, so UpdateData can write
    // it back unchanged.
    FValue = value;
    int index = -1;
    for (int i = 0; i < Items()->Count() && index < 0; ++i) {
        if (ButtonValue(i).compare(value, Qt::CaseInsensitive) == 0)
            index = i;
    }
    SetItemIndex(index);
}

void TDBRadioGroup::DataChange()
{
    const TField *field = Field();
    SetValue(field ? field->Text() : QString());
}

void TDBRadioGroup::UpdateData()
{
    if (TField *field = Field())
        field->SetText(FValue);
}

bool TDBRadioGroup::CanModify()
{
    return FDataLink.Edit();
}

bool TDBRadioGroup::ExecuteAction(TBasicAction *action)
{
    return TCustomRadioGroup::ExecuteAction(action) || DataLinkExecuteAction(action);
}

bool TDBRadioGroup::UpdateAction(TBasicAction *action)
{
    return TCustomRadioGroup::UpdateAction(action) || DataLinkUpdateAction(action);
}

void TDBRadioGroup::Click()
{
    // Selecting a button while showing the field must not mark the record as modified. FValue is
    // set before Modify(), since it is what UpdateData writes.
    if (!ShowingValue() && ItemIndex() >= 0) {
        FValue = ButtonValue(ItemIndex());
        FDataLink.Modify();
    }
    TCustomRadioGroup::Click();
}

void TDBRadioGroup::DoExit()
{
    UpdateRecordOnExit(this);
    TCustomRadioGroup::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBText

TDBText::TDBText(TComponent *owner)
    : TCustomLabel(owner)
    , TFieldDataControl(this)
{}

TDBText::~TDBText() = default;

void TDBText::DataChange()
{
    const TField *field = Field();
    // A label is for display alone: it shows the formatted text and has no UpdateData here.
    SetCaption(field ? field->DisplayText() : QString());
}
