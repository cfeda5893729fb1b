#include "framework/grid/KvxDBGrids.h"

#include "platform/toolkit/StdCtrls.h"

namespace {

// The text of the PickList entry "value==text" whose value equals the field's.
QString CellText(const TKvxDBColumn *column)
{
    const TField *field = column->Field();
    if (!field)
        return {};
    if (!column->GetTranslateValue())
        return field->DisplayText();
    const QString value = field->AsString();
    const QString separator = QStringLiteral("==");
    for (int i = 0; i < column->PickList()->Count(); ++i) {
        const QString entry = column->PickList()->Strings(i);
        const qsizetype at = entry.indexOf(separator);
        if (at >= 0 && entry.left(at) == value)
            return entry.mid(at + separator.size());
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBCustomGrid

TKvxDBCustomGrid::TKvxDBCustomGrid(TComponent *owner)
    : TDBGrid(owner)
{}

TKvxDBColumn *TKvxDBCustomGrid::Column(int index) const
{
    return static_cast<TKvxDBColumn *>(Columns()->Items(index));
}

TKvxDBColumn *TKvxDBCustomGrid::AddColumn(const QString &fieldName)
{
    auto *column = static_cast<TKvxDBColumn *>(Columns()->Add());
    column->SetFieldName(fieldName);
    return column;
}

TKvxDBColumn *TKvxDBCustomGrid::GetColumnByFieldName(const QString &fieldName) const
{
    return static_cast<TKvxDBColumn *>(Columns()->ColumnByFieldName(fieldName));
}

void TKvxDBCustomGrid::InitConfig(const QString &formName, const QString &docName,
                                  const QString &layoutName)
{
    Q_UNUSED(formName);
    Q_UNUSED(docName);
    Q_UNUSED(layoutName);
}

std::unique_ptr<TDBGridColumns> TKvxDBCustomGrid::CreateColumns()
{
    return std::make_unique<TDBGridColumns>(this, CollectionItemClass<TKvxDBColumn>());
}

void TKvxDBCustomGrid::DrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                                      TGridDrawState state)
{
    const auto *kvxColumn = qobject_cast<TKvxDBColumn *>(column);
    if (kvxColumn && kvxColumn->GetTranslateValue() && DefaultDrawing()) {
        // The grid drew the stored value; the cell shows the value's text instead.
        TCanvas *canvas = Canvas();
        canvas->FillRect(rect);
        QRect inner = rect.adjusted(2, 0, -2, 0);
        canvas->DrawText(CellText(kvxColumn), inner,
                         AlignmentFlags(column->Alignment()) | DT_VCENTER | DT_SINGLELINE |
                             DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    TDBGrid::DrawColumnCell(rect, dataCol, column, state);
}
