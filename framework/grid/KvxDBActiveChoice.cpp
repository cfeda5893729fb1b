/*
 * Binds a radio group and a check box to one field each and writes a user's change to the field at
 * once. Data flows in through DataChange, which turns the field into a button or a check state,
 * and out through UpdateData, which the link calls on UpdateRecord. A user's click or toggle must
 * first get edit state from EditFromDataLink, then marks the link modified, then updates the
 * record. Since selecting a button or setting a state from code could look like a click, both
 * controls hold a flag while they show a value.
 */
#include "framework/grid/KvxDBActiveChoice.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Canvas.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

constexpr int CopyBoxSize = 13;

bool IsBcd(const TField *field)
{
    return field->DataType() == ftBCD || field->DataType() == ftFMTBcd;
}

// "Y;Yes" gives "Y"; a list without a separator comes back whole.
QString FirstValue(const QString &list)
{
    return list.section(QLatin1Char(';'), 0, 0);
}

bool EditKey(QChar key)
{
    return key == QLatin1Char('\b') || key == QLatin1Char(' ');
}

constexpr char16_t Escape = 27;

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBActiveRadioGroup

TKvxDBActiveRadioGroup::TKvxDBActiveRadioGroup(TComponent *owner)
    : TKvxCustomRadioGroup(owner)
    , TFieldDataControl(this)
    , FValues(std::make_unique<TStringList>())
{
    if (!ParentFont())
        Font()->SetHeight(OwnFontHeight);
}

TKvxDBActiveRadioGroup::~TKvxDBActiveRadioGroup()
{
    // The link belongs to a base and so outlives FValues and FValue; without its handler a late
    // data change cannot reach them.
    FDataLink.OnDataChange = nullptr;
}

void TKvxDBActiveRadioGroup::SetItems(TStrings *value)
{
    TKvxCustomRadioGroup::SetItems(value);
    ShowValue();
    // The buttons were made anew: the same value may now stand at another place.
    SelectValueButton();
}

void TKvxDBActiveRadioGroup::SetValues(TStrings *value)
{
    // SetValue returns early when the field's text is unchanged, so the button has to be chosen
    // again here: with "B" as the value, Values going from A, B to B, A moves the mark from the
    // second button to the first.
    FValues->Assign(value);
    ShowValue();
    SelectValueButton();
}

QString TKvxDBActiveRadioGroup::ButtonValue(int index) const
{
    // An empty entry counts as missing, so a list may cover some buttons only: Values "1" and ""
    // over the captions Cash and Card give "1" and "Card".
    if (index >= 0 && index < FValues->Count() && !FValues->Strings(index).isEmpty())
        return FValues->Strings(index);
    if (index >= 0 && index < Items()->Count())
        return Items()->Strings(index);
    return QString();
}

void TKvxDBActiveRadioGroup::SetValue(const QString &value)
{
    // The field's own data change comes back through here after a write; the test keeps it from
    // raising OnChange a second time for the same value.
    if (value == FValue)
        return;
    // Must be stored before the selection, because SelectValueButton compares against FValue.
    FValue = value;
    SelectValueButton();
    if (OnChange)
        OnChange(this);
}

void TKvxDBActiveRadioGroup::SelectValueButton()
{
    // The loop ends at the first match, so of two buttons with the same value the earlier one
    // wins. Without a match the index stays -1 and no button is selected.
    int index = -1;
    for (int i = 0; i < Items()->Count() && index < 0; ++i) {
        if (ButtonValue(i) == FValue)
            index = i;
    }
    // Click returns at once while this is set. Without it, showing a field's value would ask for
    // edit state and write that value back.
    FInSetValue = true;
    const auto clear = qScopeGuard([this] { FInSetValue = false; });
    SetItemIndex(index);
}

TKvxGroupButton *TKvxDBActiveRadioGroup::RadioByValue(int value) const
{
    // Only Values entries are compared, as exact text: 7 finds "7" but not "07", and a button
    // known by its caption alone is not found. The smaller count keeps a Values list longer than
    // the buttons within range.
    const QString wanted = QString::number(value);
    const int count = std::min(ButtonCount(), FValues->Count());
    for (int i = 0; i < count; ++i) {
        if (FValues->Strings(i) == wanted)
            return Buttons(i);
    }
    return nullptr;
}

TKvxGroupButton *TKvxDBActiveRadioGroup::RadioByIndex(int value) const
{
    return value >= 0 && value < ButtonCount() ? Buttons(value) : nullptr;
}

bool TKvxDBActiveRadioGroup::CanModify()
{
    // The base is asked first, so a group that refuses by itself never puts the dataset into edit
    // state.
    return TKvxCustomRadioGroup::CanModify() && KvxDBTables::EditFromDataLink(&FDataLink);
}

void TKvxDBActiveRadioGroup::Click()
{
    if (FInSetValue)
        return;
    TKvxCustomRadioGroup::Click();
    // With no button selected the old value stays, and WriteNow then writes that one.
    if (ItemIndex() >= 0)
        SetValue(ButtonValue(ItemIndex()));
    WriteNow();
}

void TKvxDBActiveRadioGroup::Loaded()
{
    // Read first: the base's own rule would already have changed it.
    const bool smallFont = Font()->Size() == 8;
    TKvxCustomRadioGroup::Loaded();
    if (LargeFonts && smallFont)
        Font()->SetSize(ControlFontSize);
}

void TKvxDBActiveRadioGroup::WriteNow()
{
    if (!KvxDBTables::EditFromDataLink(&FDataLink))
        return;
    // UpdateRecord passes on only a link marked as modified, so Modify has to come first;
    // UpdateData then stores FValue.
    FDataLink.Modify();
    FDataLink.UpdateRecord();
}

bool TKvxDBActiveRadioGroup::ExecuteAction(TBasicAction *action)
{
    return TKvxCustomRadioGroup::ExecuteAction(action) || DataLinkExecuteAction(action);
}

bool TKvxDBActiveRadioGroup::UpdateAction(TBasicAction *action)
{
    return TKvxCustomRadioGroup::UpdateAction(action) || DataLinkUpdateAction(action);
}

void TKvxDBActiveRadioGroup::DataChange()
{
    const TField *field = Field();
    SetValue(field ? field->DisplayText() : QString());
}

void TKvxDBActiveRadioGroup::UpdateData()
{
    // The button's value is written, not its caption, and as text, so the field converts it and
    // may raise.
    if (TField *field = Field())
        field->SetText(FValue);
}

void TKvxDBActiveRadioGroup::KeyPress(QChar &key)
{
    TKvxCustomRadioGroup::KeyPress(key);
    if (EditKey(key))
        WriteNow();
    else if (key == QChar(Escape))
        FDataLink.Reset();
}

void TKvxDBActiveRadioGroup::DoExit()
{
    // A refused write keeps the user in the group: the focus goes to the selected button, or to
    // the first when none is selected, and the exception travels on, so the base's exit handling
    // does not run.
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        TKvxGroupButton *button = RadioByIndex(ItemIndex());
        if (!button)
            button = RadioByIndex(0);
        if (button && button->CanFocus())
            button->SetFocus();
        throw;
    }
    TKvxCustomRadioGroup::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TKvxDBActiveCheckBox

TKvxDBActiveCheckBox::TKvxDBActiveCheckBox(TComponent *owner)
    : TKvxCustomCheckBox(owner)
    , TFieldDataControl(this)
    , FValueChecked(BoolToStr(true, true))
    , FValueUnchecked(BoolToStr(false, true))
{
    ShowState(cbUnchecked);
}

TKvxDBActiveCheckBox::~TKvxDBActiveCheckBox() = default;

void TKvxDBActiveCheckBox::SetValueChecked(const QString &value)
{
    // A text field's state depends on this list, so the field is read again.
    FValueChecked = value;
    ShowValue();
}

void TKvxDBActiveCheckBox::SetValueUnchecked(const QString &value)
{
    FValueUnchecked = value;
    ShowValue();
}

bool TKvxDBActiveCheckBox::MatchesValueList(const QString &list, const QString &text)
{
    return TDBCheckBox::MatchesValueList(list, text);
}

TCheckBoxState TKvxDBActiveCheckBox::FieldCheckState() const
{
    const TField *field = Field();
    if (!field)
        return cbUnchecked;
    // Null is tested before the type, so a null Boolean or BCD shows grayed instead of passing for
    // false or 0.
    if (field->IsNull())
        return cbGrayed;
    if (field->DataType() == ftBoolean)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    // A BCD never consults the value lists: 5 is checked, 0.25 has no integer part and is
    // unchecked.
    if (IsBcd(field))
        return field->AsLargeInt() != 0 ? cbChecked : cbUnchecked;
    // With "Y;Yes" and "N;No", "yes" is checked and "maybe" grayed. A text standing in both lists
    // counts as checked, since that list is tried first.
    const QString text = field->DisplayText();
    if (MatchesValueList(FValueChecked, text))
        return cbChecked;
    if (MatchesValueList(FValueUnchecked, text))
        return cbUnchecked;
    return cbGrayed;
}

void TKvxDBActiveCheckBox::ShowState(TCheckBoxState state)
{
    // The earlier flag is put back rather than cleared, so a call made while clicks are already
    // suppressed leaves them so, even if SetState raises.
    const bool saved = FDoNotGenerateOnClick;
    FDoNotGenerateOnClick = true;
    const auto restore = qScopeGuard([&] { FDoNotGenerateOnClick = saved; });
    SetState(state);
}

void TKvxDBActiveCheckBox::DataChange()
{
    ShowState(FieldCheckState());
}

void TKvxDBActiveCheckBox::UpdateData()
{
    TField *field = Field();
    if (!field)
        return;
    // Mirrors FieldCheckState: grayed becomes null. The other states write one fixed form, so a
    // BCD of 5 unchecked and checked again ends as 1, and "Yes" under "Y;Yes" ends as "Y".
    if (State() == cbGrayed)
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBoolean(Checked());
    else if (IsBcd(field))
        field->SetAsLargeInt(Checked() ? 1 : 0);
    else
        field->SetText(FirstValue(Checked() ? FValueChecked : FValueUnchecked));
}

void TKvxDBActiveCheckBox::Toggle()
{
    if (!KvxDBTables::EditFromDataLink(&FDataLink))
        return;
    // Taken after edit state is granted and before the toggle, so it is the state to return to if
    // the write fails.
    const TCheckBoxState before = State();
    TKvxCustomCheckBox::Toggle();
    FDataLink.Modify();
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        // Toggling again would not lead back where a grayed state lies between; and the
        // refused change must not be written again when the focus leaves.
        ShowState(before);
        FDataLink.Reset();
    }
}

void TKvxDBActiveCheckBox::PaintCopy(TCanvas &canvas, const QRect &rect) const
{
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(rect);
    // Centres the box: a rect with top 10 and height 21 puts it at 10 + (21 - 13) / 2 = 14.
    const int top = rect.top() + (rect.height() - CopyBoxSize) / 2;
    const bool boxLeft = Alignment() == taRightJustify;
    // QRect::right() is the last pixel inside, hence the + 1: for left 0 and width 100 the box
    // starts at 99 + 1 - 13 = 87 and ends on pixel 99.
    const int boxX = boxLeft ? rect.left() : rect.right() + 1 - CopyBoxSize;
    DrawCheckMark(canvas, QRect(boxX, top, CopyBoxSize, CopyBoxSize), FieldCheckState(), Enabled(),
                  false);
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetStyle(bsClear);
    // Four pixels stay free between box and caption: in a rect of width 100 from 0 the caption
    // starts at 17 with the box on the left, or ends at 82 with the box on the right.
    QRect caption = rect;
    if (boxLeft)
        caption.setLeft(rect.left() + CopyBoxSize + 4);
    else
        caption.setRight(rect.right() - CopyBoxSize - 4);
    canvas.DrawText(Caption(), caption,
                    (boxLeft ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE);
}

bool TKvxDBActiveCheckBox::ExecuteAction(TBasicAction *action)
{
    return TKvxCustomCheckBox::ExecuteAction(action) || DataLinkExecuteAction(action);
}

bool TKvxDBActiveCheckBox::UpdateAction(TBasicAction *action)
{
    return TKvxCustomCheckBox::UpdateAction(action) || DataLinkUpdateAction(action);
}

void TKvxDBActiveCheckBox::KeyPress(QChar &key)
{
    TKvxCustomCheckBox::KeyPress(key);
    // Only edit state is asked for here; the write itself belongs to Toggle.
    if (EditKey(key))
        KvxDBTables::EditFromDataLink(&FDataLink);
    else if (key == QChar(Escape))
        FDataLink.Reset();
}

void TKvxDBActiveCheckBox::DoExit()
{
    // In the designer nothing is written to the field. At run time a refused write takes the focus
    // back and raises on, which skips the base's exit handling.
    if (!DesignerActive) {
        try {
            FDataLink.UpdateRecord();
        } catch (...) {
            if (CanFocus())
                SetFocus();
            throw;
        }
    }
    TKvxCustomCheckBox::DoExit();
}

void RegisterKvxDBActiveChoiceClasses()
{
    RegisterClass<TKvxDBActiveRadioGroup>();
    RegisterClass<TKvxDBActiveCheckBox>();
}
