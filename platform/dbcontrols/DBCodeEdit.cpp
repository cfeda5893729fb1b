#include "platform/dbcontrols/DBCodeEdit.h"

#include "platform/db/Field.h"

TDBCodeEditor::TDBCodeEditor(TComponent *owner)
    : TCustomCodeEditor(owner)
    , TFieldDataControl(this)
{
    TCustomCodeEditor::SetReadOnly(true);
}

TDBCodeEditor::~TDBCodeEditor() = default;

void TDBCodeEditor::DataChange()
{
    const TField *field = Field();
    SetText(field ? field->AsString() : QString());
}

void TDBCodeEditor::EditingChange()
{
    TCustomCodeEditor::SetReadOnly(!FDataLink.Editing());
}

void TDBCodeEditor::UpdateData()
{
    if (TField *field = Field())
        field->SetAsString(Text());
}

void TDBCodeEditor::Change()
{
    if (!ShowingValue())
        FDataLink.Modify();
    TCustomCodeEditor::Change();
}

void TDBCodeEditor::KeyDown(WORD &key, TShiftState shift)
{
    if (HandleEditKey(key, shift))
        return;
    TCustomCodeEditor::KeyDown(key, shift);
}

void TDBCodeEditor::KeyPress(QChar &key)
{
    // A typed character (Enter and Backspace too) needs the record in edit state; refused, it is
    // dropped.
    if ((key.unicode() >= 32 || key == QChar(8) || key == u'\r') && !FDataLink.Edit()) {
        key = QChar();
        return;
    }
    TCustomCodeEditor::KeyPress(key);
}

void TDBCodeEditor::DoExit()
{
    UpdateRecordOnExit(this);
    TCustomCodeEditor::DoExit();
}
