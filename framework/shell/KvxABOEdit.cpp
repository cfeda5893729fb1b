// The board's collection editor: the grid over the board file's rows, the current tile that
// follows the grid, the edit buttons of the colour and flag columns, the coloured cells, and
// the saves.

#include "framework/shell/KvxABOEdit.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/KvxGraphTools.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Canvas.h"

namespace {

// Decides by name alone which columns get a button, are painted as a colour and open the colour
// chooser. A new field with COLOR in its name, in any case, gets all three.
bool IsColourField(const QString &name)
{
    return name.contains(QLatin1String("COLOR"), Qt::CaseInsensitive);
}

// The columns whose button switches between 0 and 1. Unlike the colour fields they are matched by
// their whole name, so a new flag has to be added here.
bool IsFlagField(const QString &name)
{
    return name.compare(QLatin1String("Is3D"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TxtShadow"), Qt::CaseInsensitive) == 0;
}

bool RowBeingEdited(const TDataSet &set)
{
    return set.State() == dsEdit || set.State() == dsInsert;
}

TKvxNiceButton *EditorButton(TComponent *owner, TWinControl *parent, const char *name,
                             const QString &caption, int width)
{
    auto *button = new TKvxNiceButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetAlign(alRight);
    button->SetWidth(width);
    button->SetColor(TKvxABOEditFrm::DarkColor);
    return button;
}

} // namespace

TKvxABOEditFrm::TKvxABOEditFrm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

void TKvxABOEditFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxABOEditFrm"));
    SetCaption(QStringLiteral("Colectia de obiecte ActiveBoard"));
    SetTag(NoMacroTag);
    SetColor(DarkColor);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 900, 460);
    SkipDesign = true;
    SkipDesignSaveOnClose = true;

    PButtons = NewBarePanel(this, this, QStringLiteral("PButtons"), alTop);
    PButtons->SetHeight(34);
    PButtons->SetColor(DarkColor);
    BRenunt = EditorButton(this, PButtons, "BRenunt", QStringLiteral("Renunt"), 90);
    BRenunt->SetCancel(true);
    BRenunt->SetModalResult(mrCancel);
    // The click handler runs in the window, while the saving waits for Execute, which acts on mrOk
    // after the window has closed.
    BOk = EditorButton(this, PButtons, "BOk", QStringLiteral("\u221A"), 50);
    BOk->SetModalResult(mrOk);
    BOk->OnClick = [this](QObject *sender) { BOkClick(sender); };
    BSalveaza = EditorButton(this, PButtons, "BSalveaza", QStringLiteral("Salveaza"), 90);
    BSalveaza->SetHint(QStringLiteral("Aplica modificari"));
    BSalveaza->SetShowHint(true);
    BSalveaza->OnClick = [this](QObject *sender) { BSalveazaClick(sender); };
    BDel = EditorButton(this, PButtons, "BDel", QStringLiteral("Del"), 60);
    BDel->OnClick = [this](QObject *sender) { BDelClick(sender); };

    // Owned by the window and made before the data source, so it outlives the source and the
    // grid when the window's components go.
    CD = new TMemTable(this);
    CD->AfterScroll = [this](TDataSet *) { CDAfterScroll(); };
    // Every change of the rows stands until the file is written.
    CD->AfterPost = [this](TDataSet *) { Modificat = true; };
    CD->AfterDelete = [this](TDataSet *) { Modificat = true; };
    DS = new TDataSource(this);
    DS->SetName(QStringLiteral("DS"));
    DS->SetDataSet(CD);

    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(this);
    GFilter->SetAlign(alTop);
    GFilter->SetColCount(afFieldCount + 1);
    GFilter->SetRowCount(1);
    GFilter->SetHeight(22);
    GFilter->SetVisible(false);

    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetOptions(TDBGridOptions{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                    dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                    dgAlwaysShowSelection});
    Grid->SetAllowedOps(aoInsert | aoDelete);
    Grid->SetUseFilter(false);
    Grid->SetColor(DarkColor);
    Grid->SetZebraColor(clBlack);
    Grid->SetDataSource(DS);
    for (int field = 0; field < afFieldCount; ++field) {
        TKvxDBColumn *column = Grid->AddColumn(AboFieldName(field));
        column->Title()->SetCaption(AboFieldName(field));
        const bool text =
            field == afActionName || field == afText || field == afCommand || field == afFontName;
        // Text fields get 140 and the rest 60 as starting widths; the resize handler later fits
        // the columns to the grid.
        column->SetWidth(text ? 140 : 60);
        if (IsColourField(AboFieldName(field)) || IsFlagField(AboFieldName(field)))
            column->SetButtonStyle(cbsLookupEdit);
    }
    Grid->SetFilterGrid(GFilter);
    Grid->OnEditButtonClick = [this](QObject *sender) { GridEditButtonClick(sender); };
    Grid->OnDrawColumnCell = [this](QObject *, const QRect &rect, int, TColumn *column,
                                    TGridDrawState) {
        // Cells of other columns are left as the grid drew them. In a colour cell the font takes
        // the same colour as the brush, so digits drawn there do not show; a null value is painted
        // black.
        TField *field = column ? column->Field() : nullptr;
        if (!field || !IsColourField(field->FieldName()))
            return;
        // The cell shows the colour it holds, and nothing else.
        const TColor color = field->IsNull() ? clBlack : field->AsInteger();
        TCanvas *canvas = Grid->Canvas();
        canvas->Brush()->SetColor(color);
        canvas->Font()->SetColor(color);
        canvas->FillRect(rect);
    };

    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnResize = [this](QObject *sender) { KvxDBEditFormResize(sender); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) {
        KvxDBEditFormCloseQuery(sender, canClose);
    };
}

// Returns 0 without opening a window when the file is missing, otherwise the modal result. On mrOk
// the rows go to the file, but the board is not reloaded here, as it is by BSalveaza. Cancelling
// does not take back what BSalveaza has already written. The board may be null; the rows can then
// still be edited.
int TKvxABOEditFrm::Execute(TABO_Obj *aABO, const QString &aFName)
{
    if (!FileExists(aFName))
        return 0;
    std::unique_ptr<TKvxABOEditFrm> form(TForm::Create<TKvxABOEditFrm>(nullptr));
    form->FNAme = aFName;
    form->FPath = ExtractFilePath(aFName);
    form->ABO = aABO;
    const int result = form->ShowModal();
    if (result == mrOk)
        form->SaveRows();
    return result;
}

void TKvxABOEditFrm::KvxTitleFormShow(QObject *)
{
    // Closed first, so that the rows of an earlier show do not stay open under the load. The load
    // may leave the table closed, hence the test that follows.
    CD->Close();
    CD->LoadFromFile(FNAme);
    if (!CD->Active())
        CD->Open();
    // Reset after the load, so that only changes made from here on count as unsaved.
    Modificat = false;
    try {
        Grid->InitConfig(Name(), QStringLiteral("0"), QStringLiteral("?"));
    } catch (const std::exception &) {
        // A layout that cannot be read leaves the grid as built.
    }
    Grid->SetMultiSelectField(-1);
    Initializat = true;
    // Selects the tile of the current row at once, without waiting for the user to move in the
    // grid.
    CDAfterScroll();
}

// Finds the board tile whose IndexLocal equals the row's and makes it the board's current one. The
// first match wins. With no board, no rows, a null index or no matching tile, the selection stays
// as it was.
void TKvxABOEditFrm::CDAfterScroll()
{
    TABO_Obj *board = ABO;
    if (!board || !CD->Active() || CD->IsEmpty())
        return;
    const TField *index = CD->FindField(AboFieldName(afIndexLocal));
    if (!index || index->IsNull())
        return;
    const int wanted = index->AsInteger();
    for (TKvxGraph *tile : board->Icons()) {
        if (tile->IndexLocal != wanted)
            continue;
        // The old tile is deselected before the new one takes its place, or two would look
        // selected. When both are the same tile, this step is skipped.
        if (TKvxGraph *previous = board->LastIcon(); previous && previous != tile)
            previous->SetSelectat(false);
        board->SetLastIcon(tile);
        tile->SetSelectat(true);
        return;
    }
}

// Posts a row still being edited, so that its last typing reaches the file. That post sets
// Modificat through AfterPost, so the flag is cleared only after the write; if the write throws,
// the changes still count as unsaved.
void TKvxABOEditFrm::SaveRows()
{
    if (RowBeingEdited(*CD))
        CD->Post();
    CD->SaveToFile(FNAme);
    Modificat = false;
}

void TKvxABOEditFrm::BDelClick(QObject *)
{
    // On an empty table the button does nothing. A deletion sets Modificat through AfterDelete and
    // reaches the file only with the next save.
    if (CD->Active() && !CD->IsEmpty())
        CD->Delete();
}

void TKvxABOEditFrm::BOkClick(QObject *)
{
    Grid->CalcelAllFilters();
}

void TKvxABOEditFrm::BSalveazaClick(QObject *)
{
    // The file has to be written first, because the board reloads its tiles from it.
    SaveRows();
    if (ABO)
        ABO->LoadIcons(aboLocal, FNAme, true);
}

void TKvxABOEditFrm::GridEditButtonClick(QObject *)
{
    TField *field = Grid->SelectedField();
    if (!field)
        return;
    const QString name = field->FieldName();
    if (IsColourField(name)) {
        const TColor current = field->IsNull() ? 0 : field->AsInteger();
        const TColor chosen = ChooseColor(current);
        // An unchanged choice leaves the row alone, so Modificat is not set for nothing. A null
        // field counts as 0 here, so choosing 0 for it keeps it null.
        if (chosen == current)
            return;
        // A row already in edit or insert state keeps that state, and the post below then stores
        // its other pending values as well.
        if (!RowBeingEdited(*CD))
            CD->Edit();
        field->SetAsInteger(chosen);
        CD->Post();
    } else if (IsFlagField(name)) {
        if (!RowBeingEdited(*CD))
            CD->Edit();
        // Only 1 turns into 0; any other value, such as 0 or 5, becomes 1. Posting at once makes
        // the change count as unsaved without leaving the row.
        field->SetAsInteger(field->AsInteger() == 1 ? 0 : 1);
        CD->Post();
    }
}

void TKvxABOEditFrm::KvxDBEditFormResize(QObject *)
{
    if (Grid)
        Grid->ExpandToGridWidth();
}

void TKvxABOEditFrm::KvxDBEditFormCloseQuery(QObject *, bool &CanClose)
{
    // After OK, Modificat can still be true here, because Execute saves once the window has
    // closed. The modal result is passed along so that the decision can take the chosen button
    // into account.
    CanClose = KvxDBEditForm::MayCloseModified(Modificat, ModalResult());
}

void KvxABOEditInit()
{
    RegisterClass<TKvxABOEditFrm>();
}
