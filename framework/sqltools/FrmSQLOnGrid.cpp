#include "framework/sqltools/FrmSQLOnGrid.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ColorNames.h"

namespace {

constexpr TColor kColumnColor = 13882323; // light grey

// The column's data type (-1: left as it is) and the field's display format, by field type.
std::pair<int, QString> FormatByType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
        return {0, QString()};
    case ftSmallint:
    case ftInteger:
    case ftByte:
        return {1, QStringLiteral("#,##0")};
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        return {1, QStringLiteral("#,##0.0##")};
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return {2, QStringLiteral("dd.MM.yyyy,ora hh:mm")};
    default:
        return {-1, QString()};
    }
}

} // namespace

TFrmSQLOnGrid::TFrmSQLOnGrid(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

// Info goes before the grid; its data source holds it guarded.
TFrmSQLOnGrid::~TFrmSQLOnGrid() = default;

void TFrmSQLOnGrid::BuildComponents()
{
    SetName(QStringLiteral("FrmSQLOnGrid"));
    SetCaption(QStringLiteral("Detaliere informatii"));
    SetClientWidth(900);
    SetClientHeight(520);
    SetPosition(poMainFormCenter);
    SetColor(clIntrariT);
    // The form's own bar, made here so that its text can be set: the one the title form adds
    // when none exists comes only after this step. Made first, it stays above the heading.
    auto *titleBar = new TKvxTitleBar(this);
    titleBar->SetName(QStringLiteral("KvxTitleBar1"));
    titleBar->SetParent(this);
    titleBar->SetCaption(QStringLiteral("Informatii"));
    titleBar->SetColor(clIntrariT);

    DSBaza = new TDataSource(this);
    DSBaza->SetName(QStringLiteral("DSBaza"));

    PTitlu = NewBarePanel(this, this, QStringLiteral("PTitlu"), alTop);
    PTitlu->SetHeight(36);
    PTitlu->SetColor(clIntrariT);
    PTitlu->Font()->SetStyle(fsBold);

    PLeft = NewBarePanel(this, this, QStringLiteral("PLeft"), alLeft);
    PLeft->SetWidth(110);
    PLeft->SetColor(clIntrariT);
    BClose = new TKvxNiceButton(this);
    BClose->SetName(QStringLiteral("BClose"));
    BClose->SetParent(PLeft);
    BClose->SetKind(mkExit);
    BClose->SetBounds(6, 6, 98, 40);
    BClose->SetCancel(true);
    BClose->SetModalResult(mrCancel);
    BPrint = new TKvxNiceButton(this);
    BPrint->SetName(QStringLiteral("BPrint"));
    BPrint->SetParent(PLeft);
    BPrint->SetKind(mkPrint);
    BPrint->SetBounds(6, 52, 98, 40);
    BPrint->SetHint(QStringLiteral("Listare"));
    BPrint->SetVisible(false);

    TPanel *data = NewBarePanel(this, this, QStringLiteral("PData"), alClient);
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(data);
    GFilter->SetAlign(alTop);
    GFilter->SetColCount(16);
    GFilter->SetRowCount(1);
    GFilter->SetHeight(22);

    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(data);
    Grid->SetAlign(alClient);
    // Columns move and size only while the layout is edited (the configuration button in the
    // top-left cell, where a refresh button would be: the rows are a fixed result), since
    // leaving that state is what writes the layout of this document type and action.
    Grid->SetHasRefreshButton(false);
    Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs,
                                    dgAlwaysShowSelection, dgTitleClick});
    Grid->SetReadOnly(true);
    Grid->SetColor(clWebLightgrey);
    Grid->SetFixedColor(clWhite);
    Grid->ZebraForAll(true);
    Grid->SetDataSource(DSBaza);
    Grid->SetFilterGrid(GFilter);
}

void TFrmSQLOnGrid::DoSQL(TDataSet *aMasterTbl, int aActionID)
{
    auto *master = qobject_cast<TKvxDBMasterTable *>(aMasterTbl);
    if (!master)
        return;
    SaveName = QStringLiteral("SQLOnGrid_%1_%2").arg(master->TipDocTbl).arg(aActionID);
    Info = master->CursorFromDesignSQL(aActionID, Titlu);
}

void TFrmSQLOnGrid::SetInfoTbl(const QString &aTitlu, std::unique_ptr<TDataSet> aTbl,
                               const QString &aId, const QString &aIndex, bool NoFilterGrid)
{
    DSBaza->SetDataSet(nullptr);
    Info = std::move(aTbl);
    Titlu = aTitlu;
    SaveName = QStringLiteral("SQLOnGrid_") + aId + u'_' + aIndex;
    if (NoFilterGrid)
        GFilter->SetVisible(false);
}

void TFrmSQLOnGrid::DoShow()
{
    TKvxDBEditForm::DoShow();
    PTitlu->SetCaption(Titlu);
    // The formats first: a field's layout change makes the grid's default columns again.
    if (Info)
        for (int i = 0; i < Info->FieldCount(); ++i) {
            TField *field = Info->Fields().Fields(i);
            const QString format = FormatByType(field->DataType()).second;
            if (!format.isEmpty())
                field->SetDisplayFormat(format);
        }
    DSBaza->SetDataSet(Info.get());
    // One column per field, kept as set below (default columns are made again on every
    // layout change).
    Grid->Columns()->RebuildColumns();
    Grid->Columns()->SetState(csCustomized);
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TKvxDBColumn *column = Grid->Column(i);
        column->SetDynamicWidth(true);
        column->Sortable = true;
        column->SetWidth(10);
        column->InvisibleWidth = 10;
        if (TField *field = column->Field()) {
            column->Title()->SetCaption(field->FieldName().toUpper());
            if (const int dataType = FormatByType(field->DataType()).first; dataType >= 0)
                column->DataType = dataType;
        }
        column->SetColor(kColumnColor);
        column->Title()->SetColor(clWhite);
    }
    GFilter->SetColWidths(0, 12);
    // A layout saved for this document type and action replaces these defaults.
    Grid->InitConfig(SaveName, QString(), QStringLiteral("?"));
}

void TFrmSQLOnGrid::Resize()
{
    TKvxDBEditForm::Resize();
    if (Grid)
        Grid->ExpandToGridWidth();
}

void ShowSQLOnGrid(TDataSet *masterTable, int actionId)
{
    // Freed on every path, and the rows with it.
    std::unique_ptr<TFrmSQLOnGrid> form(TForm::Create<TFrmSQLOnGrid>(nullptr));
    form->DoSQL(masterTable, actionId);
    if (form->Info && form->Info->Active() && form->Info->RecordCount() > 0)
        form->ShowModal();
    else
        KvxMessageBox::ShowAutoCloseMessage(QStringLiteral("Nu sunt date de afisat.."),
                                            QStringLiteral("CustomSQL"), mtInformation, 0, {mbOK},
                                            mbOK, 0);
}
