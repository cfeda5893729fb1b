// The grid editor (TFrmTradGrid): a working grid that copies the translated grid's columns
// over two memory tables, so that the titles are edited in place and the pick list of the
// current column in the memos below.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/grid/KvxTradEditorsStore.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QScopeGuard>
#include <QSet>

namespace {

constexpr int TradFieldSize = 500;
const QString SelectorField = QStringLiteral("Selector");

bool IsAutonumberingField(const QString &field)
{
    return field.compare(QStringLiteral("AUTONUMBERING"), Qt::CaseInsensitive) == 0;
}

TKvxDBColumnTitleCtrlProps *ActiveTitleControl(const TKvxDBColumn &column)
{
    TKvxDBColumnTitleCtrlProps *props = column.Title()->ButtonProps();
    return props && props->Active() ? props : nullptr;
}

TKvxActiveMemo *NewEditorMemo(TKvxDBEditForm *form, TWinControl *parent, const char *name)
{
    auto *m = new TKvxActiveMemo(form);
    m->SetName(QLatin1String(name));
    m->SetParent(parent);
    m->SetAlign(alClient);
    m->SetWordWrap(false);
    return m;
}

} // namespace

TFrmTradGrid::TFrmTradGrid(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmTradGrid::~TFrmTradGrid()
{
    // The grid lets go of its data before the tables go.
    if (Grid)
        Grid->SetDataSource(nullptr);
}

int TFrmTradGrid::Execute(bool, QString &, QString &)
{
    return 0;
}

void TFrmTradGrid::BuildComponents()
{
    SetName(QStringLiteral("FrmTradGrid"));
    SetCaption(QStringLiteral("Grid translate"));
    SetBorderWidth(10);
    SetClientWidth(640);
    SetClientHeight(360);
    SetKeyPreview(true);

    DSTrad = new TDataSource(this);
    DSTrad->SetName(QStringLiteral("DSTrad"));

    PName = NewBarePanel(this, this, QStringLiteral("PName"), alBottom);
    PName->SetHeight(140);
    KvxTradForms::PlaceTradBar(this, PName,
                               QStringLiteral("Lista de alegere valori din coloana curenta"));

    P1 = NewBarePanel(this, PName, QStringLiteral("P1"), alLeft);
    PFenta = NewBarePanel(this, PName, QStringLiteral("PFenta"), alLeft);
    P2 = NewBarePanel(this, PName, QStringLiteral("P2"), alClient);
    Memo = NewEditorMemo(this, P1, "Memo");
    Memo->SetReadOnly(true);
    MemoT = NewEditorMemo(this, P2, "MemoT");
    MemoT->OnExit = [this](QObject *sender) { MemoTExit(sender); };

    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(DSTrad);
    Grid->SetAllowedOps({});
    Grid->SetAutoAppendOnMove(false);
    Grid->OnSelectCell = [this](QObject *sender, int aCol, int aRow, bool &canSelect) {
        GridSelectCell(sender, aCol, aRow, canSelect);
    };

    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnResize = [this](QObject *sender) { KvxDBEditFormResize(sender); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) {
        KvxDBEditFormCloseQuery(sender, canClose);
    };
}

QString TFrmTradGrid::Cell(TMemTable &table, int row, const QString &field) const
{
    table.SetRecNo(row);
    return table.FieldByName(field)->AsString();
}

void TFrmTradGrid::SetCell(TMemTable &table, int row, const QString &field, const QString &text)
{
    table.SetRecNo(row);
    table.Edit();
    table.FieldByName(field)->SetAsString(text);
    table.Post();
}

QString TFrmTradGrid::TitleKey(const TKvxDBColumn &column) const
{
    const char *kind = ActiveTitleControl(column) ? ".Button." : ".Title.";
    return GridOrigName + QLatin1String(kind) + column.FieldName();
}

QString TFrmTradGrid::PickListKey(const TKvxDBColumn &column) const
{
    return GridOrigName + QStringLiteral(".PickList.") + column.FieldName();
}

void TFrmTradGrid::BuildTables()
{
    // One working field per column; a field named twice, or a column without a field, still
    // gets a name of its own.
    // A second column on a field shares the first one's keys, so only the first is offered.
    FColumns.clear();
    QSet<QString> used;
    QSet<QString> offeredFields;
    TMyDBGridColumns *columns = GridOrig->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        QString base = column->IsSelector() ? SelectorField : column->FieldName();
        if (base.isEmpty())
            base = QStringLiteral("Col");
        QString field = base;
        for (int n = 2; used.contains(field.toUpper()); ++n)
            field = base + QLatin1Char('_') + QString::number(n);
        used.insert(field.toUpper());
        const QString origField = column->FieldName().toUpper();
        const bool offered = !column->IsSelector() && !IsAutonumberingField(origField) &&
                             !offeredFields.contains(origField);
        if (offered)
            offeredFields.insert(origField);
        FColumns.push_back({column, field, offered});
    }
    const auto make = [this](int rows) {
        auto *table = new TMemTable(this);
        for (const TTradColumn &c : FColumns)
            table->FieldDefs().Add(c.Field, ftWideString, TradFieldSize);
        table->CreateDataSet();
        for (int r = 0; r < rows; ++r) {
            table->Append();
            table->Post();
        }
        return table;
    };
    CD = make(2);
    CDP = make(4);
}

void TFrmTradGrid::CopyColumns()
{
    Grid->Columns()->Clear();
    Grid->SeparatorMode = GridOrig->SeparatorMode;
    for (const TTradColumn &c : FColumns) {
        const TKvxDBColumn &orig = *c.Orig;
        TKvxDBColumn *column = Grid->AddColumn(c.Field);
        column->Sortable = orig.Sortable;
        column->SetHidden(orig.Hidden());
        column->SetCanSelect(orig.CanSelect());
        column->SetIsSelector(orig.IsSelector());
        column->SetIsAutonumbering(orig.IsAutonumbering());
        column->SetIsSecondary(orig.IsSecondary());
        column->SetIsTertiary(orig.IsTertiary());
        column->SetDynamicWidth(orig.DynamicWidth());
        column->SetWidth(orig.Width());
        column->SetColor(orig.Color() == 0 ? GridOrig->Color() : orig.Color());
        column->SetVisible(orig.Visible());
        column->OldVisible = orig.OldVisible;
        column->Title()->SetCaption(orig.Title()->Caption());
        column->Title()->SetColor(orig.Title()->Color());
        if (TKvxDBColumnTitleCtrlProps *from = orig.Title()->ButtonProps()) {
            TKvxDBColumnTitleCtrlProps *to = column->Title()->ButtonProps();
            to->SetAlign(from->Align());
            to->SetAlignment(from->Alignment());
            to->SetActive(from->Active());
            to->SetKind(from->Kind());
            to->SetCaption(from->Caption());
            to->SetWidth(from->Width());
            to->SetLeft(from->Left());
            to->Font()->SetColor(from->Font()->Color());
        }
        column->SetReadOnly(IsAutonumberingField(orig.FieldName()));
    }
    Grid->InitForLoaded();
    Grid->ResetVisibleColls();
    Grid->ExpandToGridWidth();
}

void TFrmTradGrid::LoadLanguage(const QString &language, int row, bool loaded)
{
    KvxTradStore::ReadIn(language, FormaName, [&](IKvxReader &reader) {
        for (const TTradColumn &c : FColumns) {
            if (!c.Offered || !c.Orig)
                continue;
            const TKvxDBColumn &orig = *c.Orig;
            const TKvxDBColumnTitleCtrlProps *control = ActiveTitleControl(orig);
            const QString title = reader.ReadValue(
                TitleKey(orig), 1, control ? control->Caption() : orig.Title()->Caption());
            SetCell(*CD, row, c.Field, title);
            if (loaded)
                SetCell(*CDP, 3, c.Field, title);
            const QString items = orig.PickList()->Text();
            if (items.isEmpty())
                continue;
            const QString list = reader.ReadValue(PickListKey(orig), 3, items);
            SetCell(*CDP, row, c.Field, list);
            if (loaded)
                SetCell(*CDP, 4, c.Field, list);
        }
    });
}

void TFrmTradGrid::KvxTitleFormShow(QObject *)
{
    if (!GridOrig || Initializat)
        return;
    Initializat = true;
    TComponent *owner = GridOrig->Owner();
    if (auto *search = dynamic_cast<TKvxDBSearchBaseForm *>(owner)) {
        FormaName = KvxTradStore::TranslationFileOf(search);
        const IKvxDBSearchForm &form = *search;
        TKvxDBDataViewProps *view = form.View();
        GridOrigName = view ? view->Name() : GridOrig->Name();
    } else {
        FormaName = owner ? owner->Name() : QString();
        GridOrigName = GridOrig->Name();
    }
    BuildTables();
    DSTrad->SetDataSet(CD);
    SetWidth(GridOrig->Width() + 2 * BorderWidth());
    CopyColumns();
    LoadLanguage(KvxTradStore::BaseLanguage(), 1, false);
    LoadLanguage(CurrentLanguage, 2, true);
    CD->First();
    if (Grid->CanFocus())
        Grid->SetFocus();
}

void TFrmTradGrid::GridSelectCell(QObject *, int aCol, int aRow, bool &)
{
    if ((aRow != 1 && aRow != 2) || aCol < 0 || aCol >= static_cast<int>(FColumns.size()) || !CDP)
        return;
    MemoTExit(MemoT);
    LastField = FColumns[aCol].Field;
    Memo->SetText(Cell(*CDP, 1, LastField));
    MemoT->SetText(Cell(*CDP, 2, LastField));
}

void TFrmTradGrid::MemoTExit(QObject *)
{
    if (LastField.isEmpty() || !CDP)
        return;
    SetCell(*CDP, 1, LastField, Memo->Text());
    SetCell(*CDP, 2, LastField, MemoT->Text());
}

void TFrmTradGrid::BTradClick(QObject *)
{
    if (!CD)
        return;
    WithBaseLexicon(
        [this](QObject *, TMemTable &lexicon) {
            const auto suggest = [&lexicon](const QString &text, QString &into) {
                const QString key = NormalizeLexiconKey(text);
                if (key.isEmpty() || !lexicon.FindKey({key}))
                    return false;
                into = lexicon.FieldByName(QStringLiteral("Text"))->AsString();
                return true;
            };
            CD->DisableControls();
            const auto thaw = qScopeGuard([this] { CD->EnableControls(); });
            for (const TTradColumn &c : FColumns) {
                if (!c.Offered)
                    continue;
                QString text;
                if (suggest(Cell(*CD, 1, c.Field), text))
                    SetCell(*CD, 2, c.Field, text);
                if (suggest(Cell(*CDP, 1, c.Field), text))
                    SetCell(*CDP, 2, c.Field, text);
            }
            CD->First();
        },
        this);
    if (LastField.size()) {
        Memo->SetText(Cell(*CDP, 1, LastField));
        MemoT->SetText(Cell(*CDP, 2, LastField));
    }
    if (Grid->CanFocus())
        Grid->SetFocus();
}

void TFrmTradGrid::BGenLexClick(QObject *sender)
{
    GenerateLexicon(sender);
}

void TFrmTradGrid::KvxDBEditFormResize(QObject *)
{
    if (!PName || !PFenta)
        return;
    PFenta->SetWidth(std::max(0, (PName->ClientWidth() - P1->Width() - P2->Width()) / 2));
    if (Grid && CD)
        Grid->ExpandToGridWidth();
}

void TFrmTradGrid::KvxDBEditFormCloseQuery(QObject *, bool &)
{
    if (ModalResult() != mrOk || !GridOrig || !CD)
        return;
    // A title typed and not yet posted counts.
    if (CD->State() == dsEdit || CD->State() == dsInsert)
        CD->Post();
    MemoTExit(MemoT);
    WriteTranslations();
}

void TFrmTradGrid::WriteTranslations()
{
    KvxTradStore::WriteIn(FormaName, [this](IKvxWriter &writer) {
        for (const TTradColumn &c : FColumns) {
            if (!c.Offered || !c.Orig)
                continue;
            TKvxDBColumn &orig = *c.Orig;
            const QString title = Cell(*CD, 2, c.Field);
            if (TKvxDBColumnTitleCtrlProps *control = ActiveTitleControl(orig)) {
                writer.WriteProperty(TitleKey(orig), 1, title);
                if (!title.isEmpty())
                    control->SetCaption(title);
            }
            writer.WriteProperty(GridOrigName + QStringLiteral(".Title.") + orig.FieldName(), 1,
                                 title);
            // An emptied title is not stored, so the grid keeps the one it shows.
            if (!title.isEmpty())
                orig.Title()->SetCaption(title);
            const bool hasList = !orig.PickList()->Text().isEmpty();
            const QString list = Cell(*CDP, 2, c.Field);
            if (hasList) {
                writer.WriteProperty(PickListKey(orig), 3, list);
                if (!list.isEmpty())
                    orig.PickList()->SetText(list);
            }
            if (!CurrentLexicon)
                continue;
            if (title != Cell(*CDP, 3, c.Field))
                CurrentLexicon->Write(Cell(*CD, 1, c.Field), title);
            if (hasList && list != Cell(*CDP, 4, c.Field))
                CurrentLexicon->Write(Cell(*CDP, 1, c.Field), list);
        }
    });
}
