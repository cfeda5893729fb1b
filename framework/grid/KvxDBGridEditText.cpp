// The framework grid's edit-text path and its cell editor factory: what happens to a typed
// text before it is written to its field, after it, and when the field refuses it; and the
// on-screen keyboard of touch-screen mode.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Updating.h"

namespace {

// The record goes into edit state unless it is already being changed.
void EnsureEditing(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state != dsEdit && state != dsInsert && state != dsSetKey)
        dataSet->Edit();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The cell editor

TInplaceEdit *TKvxDBCustomGrid::CreateEditor()
{
    auto *editor = new TKvxDBGridInplaceEdit(this);
    editor->SetName(QStringLiteral("Inplace_") + Name());
    editor->SetPopupMenu(PopupMenu());
    editor->OnPaintInplaceEdit = FOnPaintInplaceEdit;
    return editor;
}

void TKvxDBCustomGrid::FillPickList(TStrings &list)
{
    TDBGrid::FillPickList(list);
    const TColumn *column = SelectedColumn();
    // A lookup field's list holds its lookup dataset's results, not value list entries.
    if (!column || (column->Field() && column->Field()->FieldKind() == fkLookup))
        return;
    for (int i = 0; i < list.Count(); ++i)
        list.SetStrings(i, KvxDBGridRoutines::ItemText(list.Strings(i)));
}

// ---------------------------------------------------------------------------------------------
// The edit-text path

void TKvxDBCustomGrid::ApplyEditText()
{
    // The text goes to the cell it was typed into: a click may have made another column
    // current since, and the text would otherwise land in that column's field.
    TField *field = EditedField();
    if (!field || Row() < TitleOffset())
        return;
    AddWiz();
    const TFieldType type = field->DataType();
    const int rawCol = EditedCol();
    const int dataCol = RawToDataColumn(rawCol);
    const TKvxDBColumn *column =
        dataCol >= 0 && dataCol < Columns()->Count() ? Column(dataCol) : nullptr;
    if (KvxDBGridEdit::IsDateType(type) && column && column->DefaultMonthYear)
        CompleteDateText(FEditText_, DefaultYear, DefaultMonth);
    if (KvxDBGridEdit::IsFloatOrFMTBcd(type) && KvxDBGridEdit::HoldsOperator(FEditText_)) {
        // A sum that does not evaluate goes on as typed, for the field to judge.
        if (const std::optional<QString> computed = KvxDBGridEdit::ComputeText(FEditText_))
            FEditText_ = *computed;
    }
    if (OnBeforeUpdateData)
        OnBeforeUpdateData(this, FEditText_);
    KvxDBGridRoutines::CheckEditText(field, FEditText_);
    TDBGrid::SetEditText(rawCol, Row(), FEditText_);
}

void TKvxDBCustomGrid::DoAfterUpdateData()
{
    if (OnAfterUpdateData)
        OnAfterUpdateData(this, FEditText_);
}

void TKvxDBCustomGrid::DoErrorUpdateData(const std::exception &error)
{
    if (OnErrorUpdateData)
        OnErrorUpdateData(this, FEditText_);
    if (TField *field = EditedField()) {
        const TFieldType type = field->DataType();
        const bool isDate = KvxDBGridEdit::IsDateType(type);
        if (isDate)
            KvxMessageBox::ShowOKMessage(
                MLCtrl32Text(&TMLCtrl32::mlDataEsteEronata, "Data este eronata !!"), QString(),
                mtError);
        else if (type == ftFMTBcd)
            KvxMessageBox::ShowOKMessage(
                MLCtrl32Text(&TMLCtrl32::mlValoareaDepasestePreciziaColoanei,
                             "Valoarea depaseste precizia coloanei"),
                QString(), mtError);
        else
            // Any other refusal (a text that is not a number, the field's own validation)
            // tells its reason instead of vanishing without a word.
            KvxMessageBox::ShowOKMessage(QString::fromUtf8(error.what()), QString(), mtError);
        FEditText_ = field->Text();
        const int rawCol = EditedCol();
        TDBGrid::SetEditText(rawCol, Row(), FEditText_);
        // The editor shows the refused text only while it stands on its cell.
        if (TInplaceEdit *editor = rawCol == Col() ? InplaceEditor() : nullptr) {
            editor->SetText(FEditText_);
            editor->SetModified(false);
            if (isDate)
                editor->SelectAll();
        }
    }
    Abort();
}

// ---------------------------------------------------------------------------------------------
// Touch-screen input

namespace {

// The on-screen keyboard for a field over the grid's cell editor, the record in edit state and
// the grid in the touch colour while it runs; true when it answered OK with the text in text.
bool RunTouchKeyboard(TKvxDBCustomGrid *grid, TDataSet *dataSet, bool password,
                      const QString &fieldName, bool cereOra, QString &text)
{
    EnsureEditing(dataSet);
    const TColor oldColor = grid->Color();
    grid->SetColor(TouchEditColor);
    return RunRestoring(
        [&] {
            return TFrmDBAlphaKeys::ExecuteDB(password, -1, grid->InplaceEditor(), nullptr,
                                              grid->DataSource(), fieldName, text, nullptr, cereOra,
                                              QString(), nullptr) == mrOk;
        },
        [&] {
            grid->SetColor(oldColor);
            grid->Repaint();
        });
}

} // namespace

void TKvxDBCustomGrid::DoLikeTouchScreen()
{
    const int dataCol = SelectedIndex();
    TDataSet *dataSet = DataSet();
    if (dataCol < 0 || dataCol >= Columns()->Count() || !dataSet)
        return;
    TKvxDBColumn *column = Column(dataCol);
    TField *field = column->Field();
    if (!field)
        return;
    QString text = field->Text();
    if (RunTouchKeyboard(this, dataSet, column->Hidden(), field->FieldName(), false, text))
        field->SetText(text);
}

void TKvxDBCustomGrid::GetTouchScreen_DateTime(const QString &dataField,
                                               const QString &originalDataField, bool cereOra)
{
    TDataSet *dataSet = DataSet();
    if (ReadOnly() || !Enabled() || !dataSet)
        return;
    TField *target = dataSet->FieldByName(dataField);
    TField *original = dataSet->FieldByName(originalDataField);
    QString text = target->Text();
    if (RunTouchKeyboard(this, dataSet, false, originalDataField, cereOra, text))
        original->SetText(text);
    if (target != original)
        target->SetText(original->Text());
}
