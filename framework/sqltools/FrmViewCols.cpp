/*
 * Lets the user add columns, joins and a filter condition to a view and keeps them in a design
 * file. The design lives in three memory tables, bound to the grids and editors:
 * readDesignFromFile fills them and Design collects them again for testing and writing.
 * GetColsFromDB gathers the columns on offer into tabCols, from the view, the joined tables and
 * the joins' sub-selects, and FillColsTree shows them. Because it reads the joins, the design has
 * to be loaded first. BtnOKClick is the one way to save: it posts pending edits, validates, asks
 * the optional server test and then writes.
 */
#include "framework/sqltools/FrmViewCols.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml6.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTreeView.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "framework/sqltools/SQLEditorControls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"
#include "platform/toolkit/TreeView.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The order of the four fields matters: GetColsFromDB copies rows of this select into tabCols by
// position. The sort by TABLA keeps the columns of one table together, which FillColsTree needs
// for its grouping.
const QString kTmpListCols =
    QStringLiteral("SELECT TABLA, COLOANA, TIPCOL, LUNGIME FROM TMP_LIST_COLS order by TABLA, "
                   "COLOANA");

QString Str(const TDataSet *table, const char *field)
{
    return table->FieldByName(QLatin1String(field))->AsString();
}

void SetStr(TDataSet *table, const char *field, const QString &value)
{
    table->FieldByName(QLatin1String(field))->SetAsString(value);
}

TMemTable *NewTable(TComponent *owner,
                    const std::vector<std::tuple<const char *, TFieldType, int>> &fields)
{
    // The table belongs to owner and is freed with it. The definitions must be complete before
    // CreateDataSet, which builds the fields from them; a size of 0 goes with types that take no
    // length, such as ftInteger and ftMemo.
    auto *table = new TMemTable(owner);
    for (const auto &[name, type, size] : fields)
        table->FieldDefs().Add(QLatin1String(name), type, size);
    table->CreateDataSet();
    return table;
}

// The type name of a sub-select's column.
QString TypeName(TFieldType type)
{
    // The result goes into TIPCOL of the rows that GetColsFromDB adds for a sub-select. For
    // example ftFloat gives NUMBER and ftTimeStamp gives DATE, while a type not listed, such as
    // ftString, falls to VARCHAR2.
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        return QStringLiteral("NUMBER");
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("DATE");
    // The platform reads no Oracle BLOB type of its own: a binary column is a plain blob.
    case ftWideMemo:
        return QStringLiteral("NCLOB");
    default:
        return QStringLiteral("VARCHAR2");
    }
}

// The hourglass until the scope ends, whatever ends it.
struct THourGlass
{
    // The initialiser runs before the constructor's body, so the old cursor is saved before the
    // hourglass replaces it. Nested scopes therefore unwind in the right order.
    TCursor Saved = Screen->Cursor();
    THourGlass() { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(Saved); }
};

TKvxNiceButton *PlaceButton(TFrmViewCols *form, TWinControl *parent, const char *name,
                            const QRect &bounds)
{
    auto *button = new TKvxNiceButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetBoundsRect(bounds);
    return button;
}

TKvxNiceButton *NewButton(TFrmViewCols *form, TWinControl *parent, const char *name,
                          const QString &caption, const QRect &bounds)
{
    TKvxNiceButton *button = PlaceButton(form, parent, name, bounds);
    button->SetCaption(caption);
    return button;
}

// A button of a standard kind: the kind gives its caption, picture and modal result.
TKvxNiceButton *NewKindButton(TFrmViewCols *form, TWinControl *parent, const char *name,
                              TKvxButtonKind kind, const QRect &bounds)
{
    TKvxNiceButton *button = PlaceButton(form, parent, name, bounds);
    button->SetKind(kind);
    return button;
}

TLabel *NewLabel(TFrmViewCols *form, TWinControl *parent, const QString &caption, TAlign align)
{
    auto *label = new TLabel(form);
    label->SetParent(parent);
    label->SetAlign(align);
    label->SetCaption(caption);
    return label;
}

TDBCodeEditor *NewCodeEditor(TFrmViewCols *form, TWinControl *parent, const char *name,
                             TDataSource *source, const char *field)
{
    auto *memo = new TDBCodeEditor(form);
    memo->SetName(QLatin1String(name));
    memo->SetParent(parent);
    memo->SetAlign(alClient);
    memo->SetHighlighter(hlSQL);
    // The editor is bound to one field of the source's current row, so moving in the grid on the
    // same source changes the text shown here.
    memo->SetDataSource(source);
    memo->SetDataField(QLatin1String(field));
    return memo;
}

TCompletionProposal *NewProposal(TFrmViewCols *form, const char *name, bool withPeriods)
{
    QStringList items{"Select",     "From", "Where",    "Inner join",
                      "Outer join", "join", "Order by", "Group by"};
    if (withPeriods)
        items << "PKG_GLOBALS.DATASTART"
              << "PKG_GLOBALS.DATASTOP"
              << "PKG_GLOBALS.ANSTART"
              << "PKG_GLOBALS.LUNASTART"
              << "PKG_GLOBALS.ANSTART*12+PKG_GLOBALS.LUNASTART"
              << "PKG_GLOBALS.ANSTOP"
              << "PKG_GLOBALS.LUNASTOP"
              << "PKG_GLOBALS.ANSTOP*12+PKG_GLOBALS.LUNASTOP";
    // The insert list starts as a copy, so the shared entries have the same positions in both
    // lists. A new common entry belongs in items, before this line.
    QStringList inserts = items;
    inserts << "Left join"
            << "Extract(Year from Sysdate)"
            << "Extract(Month from Sysdate)"
            << "12*Extract(Year from Sysdate)+Extract(Month from Sysdate)";
    auto *proposal = new TCompletionProposal(form);
    proposal->SetName(QLatin1String(name));
    proposal->ItemList()->SetText(items.join(QStringLiteral("\r\n")));
    proposal->InsertList()->SetText(inserts.join(QStringLiteral("\r\n")));
    proposal->SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal->SetTriggerChars(QStringLiteral("/?."));
    proposal->SetTimerInterval(100);
    return proposal;
}

} // namespace

TFrmViewCols::TFrmViewCols(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmViewCols::~TFrmViewCols()
{
    // The editors give the memos' events back before the memos go; the tables, owned by the
    // form, go with it (the data sources hold them guarded).
    SQLEditorE.reset();
    SQLEditorS.reset();
}

void TFrmViewCols::BuildComponents()
{
    SetName(QStringLiteral("FrmViewCols"));
    SetCaption(QStringLiteral("Coloane suplimentare VIEW"));
    SetClientWidth(1000);
    SetClientHeight(680);
    SetPosition(poScreenCenter);

    ds = new TDataSource(this);
    dsSQLF = new TDataSource(this);
    dsSQL = new TDataSource(this);
    tabCols = new TKvxDBSQLTable(this);
    tabCols->SetName(QStringLiteral("tabCols"));
    // The rows that GetColsFromDB appends for joins and sub-selects are only there to be listed;
    // cached updates keep them in memory instead of sending them to the server.
    tabCols->SetCachedUpdates(true);

    // The window draws its own frame, so its caption shows only on this bar; made first, it
    // stays above the panels aligned to the top.
    auto *titleBar = new TKvxTitleBar(this);
    titleBar->SetName(QStringLiteral("KvxTitleBar1"));
    titleBar->SetParent(this);
    titleBar->SetCaption(Caption());
    // An odd tag draws the caption dark: white would vanish on the dialog's light colour.
    titleBar->SetTag(1);

    PTop = NewBarePanel(this, this, QStringLiteral("PTopBar"), alTop);
    PTop->SetHeight(48);
    NewLabel(this, PTop, QStringLiteral("Coloane disponibile"), alNone)->SetBounds(4, 16, 150, 18);
    NewLabel(this, PTop, QStringLiteral("Fisier import"), alNone)->SetBounds(300, 16, 80, 18);
    cboFile = new TComboBox(this);
    cboFile->SetName(QStringLiteral("cboFile"));
    cboFile->SetParent(PTop);
    cboFile->SetStyle(csDropDownList);
    cboFile->SetBounds(384, 12, 260, 24);
    cboFile->OnChange = [this](QObject *sender) { cboFileChange(sender); };
    bImport = NewButton(this, PTop, "bImport", QStringLiteral("Importa"), QRect(650, 8, 90, 34));
    // Stays off until cboFileChange sees a chosen file.
    bImport->SetEnabled(false);
    bImport->OnClick = [this](QObject *sender) { bImportClick(sender); };
    // The kind brings a modal result of its own, which would close the dialog on any click;
    // BtnOKClick resets it first and sets the real outcome at the end.
    BtnOK = NewKindButton(this, PTop, "BtnOK", mkOK, QRect(790, 6, 96, 38));
    BtnOK->OnClick = [this](QObject *sender) { BtnOKClick(sender); };
    BClose = NewKindButton(this, PTop, "BClose", mkCancel, QRect(892, 6, 96, 38));
    BClose->OnClick = [this](QObject *sender) { BCloseClick(sender); };
    ChkProposal = new TCheckBox(this);
    ChkProposal->SetName(QStringLiteral("ChkProposal"));
    ChkProposal->SetParent(PTop);
    ChkProposal->SetCaption(QStringLiteral("Autocomplete enabled"));
    ChkProposal->SetVisible(false);

    PS2 = NewBarePanel(this, this, QStringLiteral("PS2"), alLeft);
    PS2->SetWidth(260);
    tree = new TKvxTreeView(this);
    tree->SetName(QStringLiteral("tree"));
    tree->SetParent(PS2);
    tree->SetAlign(alClient);
    tree->OnDblClick = [this](QObject *sender) { treeDblClick(sender); };

    // The right side is split between the joins on top and the new columns in the remaining space.
    // PCols gives up height to PFilter and PExp at its bottom, so a change to any of these panels
    // changes the room of the columns grid; ReadChild limits the saved sizes for that reason.
    PRight = NewBarePanel(this, this, QStringLiteral("PRight"), alClient);
    PJoinuri = NewBarePanel(this, PRight, QStringLiteral("PJoinuri"), alTop);
    PJoinuri->SetHeight(240);
    TPanel *joinBar = NewBarePanel(this, PJoinuri, QStringLiteral("PJoinBar"), alTop);
    joinBar->SetHeight(30);
    NewLabel(this, joinBar, QStringLiteral("Descriere tabele pentru JOIN"), alNone)
        ->SetBounds(4, 8, 190, 18);
    joinTableAddBtn =
        NewButton(this, joinBar, "joinTableAddBtn", QStringLiteral("+"), QRect(200, 2, 28, 26));
    joinTableAddBtn->OnClick = [this](QObject *sender) { joinTableAddBtnClick(sender); };
    joinTableDelBtn =
        NewButton(this, joinBar, "joinTableDelBtn", QStringLiteral("-"), QRect(230, 2, 28, 26));
    joinTableDelBtn->OnClick = [this](QObject *sender) { joinTableDelBtnClick(sender); };
    joinTableUpBtn =
        NewButton(this, joinBar, "joinTableUpBtn", QStringLiteral("^"), QRect(262, 2, 28, 26));
    joinTableUpBtn->SetHint(QStringLiteral("Muta coloana in sus"));
    joinTableUpBtn->OnClick = [this](QObject *sender) { joinTableUpBtnClick(sender); };
    joinTableDownBtn =
        NewButton(this, joinBar, "joinTableDownBtn", QStringLiteral("v"), QRect(292, 2, 28, 26));
    joinTableDownBtn->SetHint(QStringLiteral("Muta coloana in jos"));
    joinTableDownBtn->OnClick = [this](QObject *sender) { joinTableDownBtnClick(sender); };
    BCols = NewButton(this, joinBar, "BCols", QStringLiteral("Coloane"), QRect(330, 2, 80, 26));
    BCols->OnClick = [this](QObject *sender) { BColsClick(sender); };
    TPanel *joinLeft = NewBarePanel(this, PJoinuri, QStringLiteral("PJoinLeft"), alLeft);
    joinLeft->SetWidth(360);
    GJoin = new TKvxDBGrid(this);
    GJoin->SetName(QStringLiteral("GJoin"));
    GJoin->SetParent(joinLeft);
    GJoin->SetAlign(alTop);
    GJoin->SetHeight(110);
    GJoin->SetDataSource(dsSQL);
    NewLabel(this, joinLeft, QStringLiteral("Descriere conditii de JOIN"), alTop);
    // The field is defined as JoinCond in KvxDBEditFormCreate, so the binding relies on field
    // names being matched without regard to case. The same holds for the names given to the grid
    // columns there.
    MemoS = NewCodeEditor(this, joinLeft, "MemoS", dsSQL, "JOINCond");
    TPanel *joinSQL = NewBarePanel(this, PJoinuri, QStringLiteral("PJoinSQL"), alClient);
    NewLabel(this, joinSQL, QStringLiteral("SQL care inlocuieste tabela de JOIN"), alTop);
    MSQL = NewCodeEditor(this, joinSQL, "MSQL", dsSQL, "SQL");
    MSQL->OnDblClick = [this](QObject *sender) { MSQLDblClick(sender); };

    PCols = NewBarePanel(this, PRight, QStringLiteral("PCols"), alClient);
    TPanel *colBar = NewBarePanel(this, PCols, QStringLiteral("PColBar"), alTop);
    colBar->SetHeight(30);
    NewLabel(this, colBar, QStringLiteral("Coloane noi"), alNone)->SetBounds(4, 8, 90, 18);
    bAdd = NewButton(this, colBar, "bAdd", QStringLiteral("+"), QRect(100, 2, 28, 26));
    bAdd->OnClick = [this](QObject *sender) { bAddClick(sender); };
    bDel = NewButton(this, colBar, "bDel", QStringLiteral("-"), QRect(130, 2, 28, 26));
    bDel->OnClick = [this](QObject *sender) { bDelClick(sender); };
    PFilter = NewBarePanel(this, PCols, QStringLiteral("PFilter"), alBottom);
    PFilter->SetHeight(90);
    NewLabel(this, PFilter, QStringLiteral("Conditie de filtrare"), alTop);
    MFilter = NewCodeEditor(this, PFilter, "MFilter", dsSQLF, "Filtru");
    PExp = NewBarePanel(this, PCols, QStringLiteral("PExp"), alBottom);
    PExp->SetHeight(120);
    TPanel *expBar = NewBarePanel(this, PExp, QStringLiteral("PExpBar"), alTop);
    expBar->SetHeight(20);
    LExpresie =
        NewLabel(this, expBar, QStringLiteral("Descriere expresie pentru coloana: "), alLeft);
    // Shows the alias of the current column row beside the label, so that it is clear which column
    // the expression below belongs to.
    DBText1 = new TDBText(this);
    DBText1->SetName(QStringLiteral("DBText1"));
    DBText1->SetParent(expBar);
    DBText1->SetAlign(alClient);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField(QStringLiteral("Alias"));
    MExpresie = NewCodeEditor(this, PExp, "MExpresie", ds, "coloana");
    MExpresie->OnDblClick = [this](QObject *sender) { MExpresieDblClick(sender); };
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(PCols);
    GFilter->SetAlign(alTop);
    // One bare row over the columns, as the search forms show theirs.
    KvxSearchFormShared::ShapeFilterRow(GFilter);
    GFilter->SetHeight(GFilter->DefaultRowHeight() + 1);
    oGrid = new TKvxDBGrid(this);
    oGrid->SetName(QStringLiteral("oGrid"));
    oGrid->SetParent(PCols);
    oGrid->SetAlign(alClient);
    oGrid->SetDataSource(ds);
    oGrid->SetFilterGrid(GFilter);

    ProposalE = NewProposal(this, "ProposalE", false);
    ProposalS = NewProposal(this, "ProposalS", true);
    ProposalF = NewProposal(this, "ProposalF", true);

    // Has to come last: it binds the data sources and uses the grids, memos and proposals created
    // above.
    KvxDBEditFormCreate();
}

void TFrmViewCols::KvxDBEditFormCreate()
{
    // One row for each extra column: the SQL expression, the alias it gets in the view and the
    // title to display. The filter table below holds the condition as a single text field, and the
    // join table holds either a table name or an SQL text that stands in for it.
    FDataSet = NewTable(
        this, {{"coloana", ftString, 3000}, {"Alias", ftString, 50}, {"Display", ftString, 50}});
    FDatasetFilter = NewTable(this, {{"Filtru", ftString, 3000}});
    FDataSetJoin = NewTable(this, {{"Cod", ftInteger, 0},
                                   {"Alias", ftString, 50},
                                   {"TableName", ftString, 100},
                                   {"JoinCond", ftString, 1000},
                                   {"SQL", ftMemo, 0}});
    // The clone sees the same join rows through a cursor of its own. JoinUsers,
    // ValidateJoinAliases and CheckViewAliases walk it without moving the row selected in GJoin,
    // and with it the text in the two join editors.
    FDataSetJoinClone = new TMemTable(this);
    FDataSetJoinClone->CloneCursor(FDataSetJoin);
    FDataSetJoinClone->SetCachedUpdates(true);
    ds->SetDataSet(FDataSet);
    dsSQLF->SetDataSet(FDatasetFilter);
    dsSQL->SetDataSet(FDataSetJoin);
    // The columns share their grid's width (a field's own size would push the second one out
    // of sight).
    for (auto [grid, field, title] :
         {std::tuple{oGrid, "Alias", "Alias"}, std::tuple{oGrid, "Display", "Display"},
          std::tuple{GJoin, "TableNAme", "Tabela de JOIN"}, std::tuple{GJoin, "ALIAS", "Alias"}}) {
        TKvxDBColumn *column = grid->AddColumn(QLatin1String(field));
        column->Title()->SetCaption(QLatin1String(title));
        column->SetWidth(64);
        column->SetDynamicWidth(true);
    }

    // From here on completion stays off in every SQL memo of the run.
    SQLEditor::g_NoSQLProposal = true;
    ChkProposal->SetChecked(false);
    SQLEditorE = std::make_unique<TSQLEditorControls>(MExpresie, ProposalE, FDataSet,
                                                      QStringLiteral("?"), true);
    SQLEditorS = std::make_unique<TSQLEditorControls>(MSQL, ProposalS, FDataSetJoin,
                                                      QStringLiteral("?"), true);
    // Both editors report to the same handler, which adds the aliases known from tabCols to
    // whichever editor asked.
    for (TSQLEditorControls *editor : {SQLEditorE.get(), SQLEditorS.get()})
        editor->Editor().OnCheckAliases = [this](TSQLEditor *sender) { CheckViewAliases(sender); };
}

void TFrmViewCols::DoShow()
{
    if (TitleBar())
        TitleBar()->AllowGrayed = false;
    cboFile->Items()->Clear();
    // A custom form has no company part in its file names, so the connection is not asked for one.
    // DesignFileName makes the same choice; the two must agree, or the list would offer files for
    // another case than the one that is saved.
    const QString company =
        IscustomForm ? QString() : KvxSQLConnection::GetDenFirmaPresc(FConnection.data());
    for (const QString &name : ViewDesignFile::DesignImportList(ConfigFolder, FViewName, company))
        cboFile->Items()->Add(name);
    // No file is preselected, so an import needs a deliberate choice.
    cboFile->SetItemIndex(-1);
    // The design comes before the columns, because GetColsFromDB looks up the tables and
    // sub-selects of the joins that are loaded here.
    readDesignFromFile();
    GetColsFromDB();
    TKvxDBEditForm::DoShow();
    oGrid->ExpandToGridWidth();
    // The dialog took its size before the join columns existed: no resize has fitted them yet.
    GJoin->ExpandToGridWidth();
}

void TFrmViewCols::Resize()
{
    TKvxDBEditForm::Resize();
    if (GJoin)
        GJoin->ExpandToGridWidth();
}

// --- The design file -------------------------------------------------------------------------

QString TFrmViewCols::DesignFileName(const QString &impFileName) const
{
    // A file picked for import is a bare name within ConfigFolder. Without one the name is derived
    // from the view and, unless the form is a custom one, from the company.
    if (!impFileName.isEmpty())
        return ConfigFolder + impFileName;
    return ViewDesignFile::DesignFileName(
        ConfigFolder, FViewName, IscustomForm,
        IscustomForm ? QString() : KvxSQLConnection::GetDenFirmaPresc(FConnection.data()));
}

ViewDesignFile::TViewDesign TFrmViewCols::Design() const
{
    // Walks the tables themselves, so both cursors end up past the last row although the method is
    // const. A filter on FDataSet would leave the hidden columns out of the design; BtnOKClick
    // switches it off before calling.
    ViewDesignFile::TViewDesign design;
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
        design.Columns.append(
            {Str(FDataSet, "coloana"), Str(FDataSet, "Alias"), Str(FDataSet, "Display")});
    for (FDataSetJoin->First(); !FDataSetJoin->Eof(); FDataSetJoin->Next())
        design.Joins.append({Str(FDataSetJoin, "Alias"), Str(FDataSetJoin, "TableName"),
                             Str(FDataSetJoin, "JoinCond"), Str(FDataSetJoin, "SQL")});
    // Without a filter row an empty text is added, so the design has exactly one filter entry.
    design.Filters << (FDatasetFilter->IsEmpty() ? QString() : Str(FDatasetFilter, "Filtru"));
    return design;
}

void TFrmViewCols::readDesignFromFile(const QString &impFileName)
{
    // Cleared first, so that it stays false when there is no view name or the file cannot be read.
    // BtnOKClick uses it to tell a design that was never saved from one that has been emptied.
    existaFisier = false;
    if (FViewName.isEmpty())
        return;
    ViewDesignFile::TViewDesign design;
    if (!ViewDesignFile::readDesignFromFile(DesignFileName(impFileName), design))
        return;
    existaFisier = true;
    // Rows are appended to what the tables already hold, so they must be empty on entry: they are
    // when the dialog is first shown, and bImportClick empties them before it loads another file.
    for (const QString &filter : design.Filters) {
        FDatasetFilter->Append();
        SetStr(FDatasetFilter, "Filtru", filter);
        FDatasetFilter->Post();
    }
    for (const auto &join : design.Joins) {
        FDataSetJoin->Append();
        SetStr(FDataSetJoin, "Alias", join.Alias);
        SetStr(FDataSetJoin, "TableName", join.TableName);
        SetStr(FDataSetJoin, "JoinCond", join.JoinCond);
        SetStr(FDataSetJoin, "SQL", join.SQL);
        FDataSetJoin->Post();
    }
    for (const auto &column : design.Columns) {
        FDataSet->Append();
        SetStr(FDataSet, "coloana", column.Expression);
        SetStr(FDataSet, "Alias", column.Alias);
        SetStr(FDataSet, "Display", column.Display);
        FDataSet->Post();
    }
}

void TFrmViewCols::writeDesignToFile()
{
    if (FViewName.isEmpty())
        return;
    // No file name is passed, so an imported design is stored under the view's own name and the
    // file it came from stays as it was.
    ViewDesignFile::writeDesignToFile(DesignFileName(), Design());
}

// --- The available columns -------------------------------------------------------------------

int TFrmViewCols::GetColsFromDB()
{
    THourGlass hourGlass;
    TKvxSQLConnection *connection = FConnection.data();
    try {
        // The package runs before the select on TMP_LIST_COLS, and over the same connection. If
        // either step fails, the error is swallowed and the code below goes on without the view's
        // own columns.
        connection->ExecuteDirect(
            QStringLiteral("BEGIN <PERFORM> pkg_list_Struct.adunaColoaneleXView('") + FViewName +
            QStringLiteral("'); COMMIT;END;"));
        tabCols->Close();
        tabCols->SetConnection(connection);
        tabCols->SQL()->SetText(kTmpListCols);
        tabCols->Open();
    } catch (const std::exception &) {
        // A view the package does not know lists no columns of its own.
    }
    // Collected before any join column is added to tabCols. Taken later, the list would contain
    // the joins' aliases too, and ValidateJoinAliases would refuse a join because of its own
    // alias. A column "s.COD" contributes "S"; a name without a point is taken whole.
    ViewAliases.clear();
    if (tabCols->Active())
        for (tabCols->First(); !tabCols->Eof(); tabCols->Next()) {
            const QString alias = Str(tabCols, "COLOANA").section(u'.', 0, 0).trimmed().toUpper();
            if (!alias.isEmpty() && !ViewAliases.contains(alias))
                ViewAliases << alias;
        }
    // With no result set open, an empty local table takes its place, so the code below can append
    // to tabCols in either case. Its fields follow the order of kTmpListCols, on which the copy by
    // position depends.
    if (!tabCols->Active()) {
        tabCols->Close();
        tabCols->FieldDefs().Clear();
        for (const char *name : {"TABLA", "COLOANA", "TIPCOL"})
            tabCols->FieldDefs().Add(QLatin1String(name), ftString, 4000);
        tabCols->FieldDefs().Add(QStringLiteral("LUNGIME"), ftInteger);
        tabCols->CreateDataSet();
    }

    // The tables of the joins, by name and alias; a quote in a name stays a character.
    QStringList entries;
    for (FDataSetJoin->First(); !FDataSetJoin->Eof(); FDataSetJoin->Next())
        if (!Str(FDataSetJoin, "TableName").isEmpty())
            entries << Str(FDataSetJoin, "TableName") + u' ' + Str(FDataSetJoin, "Alias").toUpper();
    // The list has the form "STOC S,PARTENERI P", a table and its upper-case alias per entry.
    // Joins given by an SQL text have no table name and are handled further down.
    if (!entries.isEmpty()) {
        const QString list = entries.join(u',').replace(u'\'', QStringLiteral("''"));
        connection->ExecuteDirect(
            KvxDBRoutines::g_IsPostgreSQL
                ? QStringLiteral("BEGIN PERFORM Pkg_List_Struct_SetTableSpecRezerva('") + list +
                      QStringLiteral("');\r      PERFORM pkg_list_struct_AdunaColoanele();\r"
                                     "      PERFORM pkg_list_struct_SetTableSpecFROMRezerva(); "
                                     "END;")
                : QStringLiteral("BEGIN <PERFORM> Pkg_List_Struct.SetTableSpecRezerva('") + list +
                      QStringLiteral("');\r      <PERFORM> pkg_list_struct.AdunaColoanele();\r"
                                     "      <PERFORM> pkg_list_struct.SetTableSpecFROMRezerva(); "
                                     "COMMIT;END;"));
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(connection);
        query.SQL()->SetText(kTmpListCols);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            tabCols->Append();
            // Copied by position through text: both tables have TABLA, COLOANA, TIPCOL and LUNGIME
            // in this order.
            for (int i = 0; i < 4; ++i)
                tabCols->Fields().Fields(i)->SetAsString(query.Fields().Fields(i)->AsString());
            tabCols->Post();
        }
    }

    // The sub-selects' columns, learned without fetching rows.
    for (FDataSetJoin->First(); !FDataSetJoin->Eof(); FDataSetJoin->Next()) {
        const QString sql = Str(FDataSetJoin, "SQL");
        // Joins with a table name were listed above, and one with neither name nor SQL has no
        // columns to offer. What remains are the joins defined by a sub-select.
        if (!Str(FDataSetJoin, "TableName").isEmpty() || sql.isEmpty())
            continue;
        const QString alias = Str(FDataSetJoin, "Alias").toUpper();
        try {
            TKvxDBSQLTable query(nullptr);
            query.SetConnection(connection);
            // The sub-select is wrapped rather than changed, so its own WHERE or ORDER BY does not
            // matter. It is given an alias because some servers refuse a nameless sub-select in
            // FROM.
            query.SQL()->SetText(QStringLiteral("select * from (") + sql +
                                 QStringLiteral(") aPG  where 1 = 0"));
            query.Open();
            for (int i = 0; i < query.FieldCount(); ++i) {
                TField *field = query.Fields().Fields(i);
                tabCols->Append();
                SetStr(tabCols, "TABLA", alias);
                // The alias is put in front as for other columns, so that a double-click in the
                // tree gives a usable expression: field COD of join X becomes "X.COD".
                SetStr(tabCols, "COLOANA", alias + u'.' + field->FieldName());
                SetStr(tabCols, "TIPCOL", TypeName(field->DataType()));
                // The length is capped at 4000; a field of 8000 is listed with 4000, one of 50
                // keeps its 50.
                tabCols->FieldByName(QStringLiteral("LUNGIME"))
                    ->SetAsInteger(qMin(field->Size(), 4000));
                tabCols->Post();
            }
        } catch (const std::exception &) {
            // A sub-select that the server refuses is skipped while the dialog opens or a file is
            // imported, so the design can still be edited. After a click on BCols the error is
            // raised, so that the user learns why the columns are missing.
            if (FromButon)
                throw;
        }
    }
    // Runs once tabCols is complete, since the tree and SuplCols are built from it in one pass.
    FillColsTree();
    // KvxDBEditFormCreate sets this flag, so the aliases are read again only if something has
    // turned completion back on since.
    if (!SQLEditor::g_NoSQLProposal) {
        SQLEditorE->Editor().CheckAliases();
        SQLEditorS->Editor().CheckAliases();
    }
    return tabCols->RecordCount();
}

void TFrmViewCols::FillColsTree()
{
    tree->Items()->Clear();
    // Cleared together with the tree, because the nodes hold indexes into this list.
    SuplCols.clear();
    TTreeNode *root = nullptr;
    QString table;
    for (tabCols->First(); !tabCols->Eof(); tabCols->Next()) {
        const QString tabla = Str(tabCols, "TABLA");
        // A new root starts where TABLA differs from the row before: rows A, A, B give two roots.
        // The grouping sees neighbours only, so a table that comes back later in tabCols gets a
        // second root.
        if (!root || tabla != table) {
            root = tree->Items()->Add(nullptr, tabla);
            table = tabla;
        }
        const QString column = Str(tabCols, "COLOANA");
        TTreeNode *node = tree->Items()->AddChild(root, column);
        // The node carries its index in SuplCols, not its position, so the sorting at the end does
        // not break the link that treeDblClick follows.
        node->SetNumber(qint64(SuplCols.size()));
        // The proposed alias is the column name with its points replaced: "s.COD" becomes "s_COD",
        // which passes the check for special characters in ValidateSuplimCols.
        SuplCols.push_back({QString(column).replace(u'.', u'_'), Str(tabCols, "TIPCOL").toUpper(),
                            tabCols->FieldByName(QStringLiteral("LUNGIME"))->AsInteger()});
    }
    tree->AlphaSort();
}

void TFrmViewCols::CheckViewAliases(TSQLEditor *sender)
{
    if (SQLEditor::g_NoSQLProposal || !sender)
        return;
    try {
        QString last;
        for (tabCols->First(); !tabCols->Eof(); tabCols->Next()) {
            const QString column = Str(tabCols, "COLOANA");
            // Without a point indexOf gives -1, and left then returns the whole name.
            const QString q = column.left(column.indexOf(u'.'));
            QString v = Str(tabCols, "TABLA");
            // TABLA equal to the qualifier marks a row that GetColsFromDB may have added for a
            // sub-select, where the alias stands in for the table name. The join's SQL text is
            // then looked up and used as the alias's meaning.
            if (v == q) {
                for (FDataSetJoinClone->First(); !FDataSetJoinClone->Eof();
                     FDataSetJoinClone->Next())
                    if (Str(FDataSetJoinClone, "Alias").toUpper() == q &&
                        !Str(FDataSetJoinClone, "SQL").isEmpty()) {
                        v = Str(FDataSetJoinClone, "SQL");
                        sender->ScanAliases(v);
                        break;
                    }
            }
            const QString entry = q + u'=' + v;
            // Only a repeat of the previous entry is dropped. That is enough for the columns of
            // one table, which follow each other in tabCols.
            if (entry != last)
                sender->Aliases() << entry;
            last = entry;
        }
    } catch (const std::exception &) {
        // Completion goes on with what was found.
    }
}

// --- Handlers --------------------------------------------------------------------------------

void TFrmViewCols::treeDblClick(QObject *)
{
    TTreeNode *node = tree->Selected();
    // A table node has children and is not a column. The range check protects the access to
    // SuplCols below from a node without a valid index.
    if (!node || node->HasChildren() || node->Number() < 0 ||
        node->Number() >= qint64(SuplCols.size()))
        return;
    const QString caption = node->Text();
    const qsizetype dot = caption.indexOf(u'.');
    FDataSet->Append();
    SetStr(FDataSet, "coloana", caption);
    SetStr(FDataSet, "Alias", SuplCols[size_t(node->Number())].Alias);
    // The title is the part after the first point: "s.COD" gives "COD", and a caption without a
    // point is used whole.
    SetStr(FDataSet, "Display", dot < 0 ? caption : caption.mid(dot + 1).left(255));
    FDataSet->Post();
}

void TFrmViewCols::bAddClick(QObject *)
{
    // The empty row is posted at once, to be filled in through the grid and the expression editor.
    // BtnOKClick refuses it if the alias or the expression is still blank.
    FDataSet->Append();
    FDataSet->Post();
}

void TFrmViewCols::bDelClick(QObject *)
{
    if (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

void TFrmViewCols::joinTableAddBtnClick(QObject *)
{
    // The new join stays unposted while it is typed in; SwapJoin and BtnOKClick post it before
    // they work with the rows.
    FDataSetJoin->Append();
}

void TFrmViewCols::joinTableDelBtnClick(QObject *)
{
    if (FDataSetJoin->IsEmpty())
        return;
    // A join still named elsewhere would leave the view's select naming a table it no longer
    // has: every search would fail on the server.
    const QString alias = KvxDBRoutines::TrimText(Str(FDataSetJoin, "Alias"));
    if (const QStringList users = JoinUsers(alias); !users.isEmpty()) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("JOIN-ul %1 este folosit de: %2.##Sterge intai ce il foloseste!")
                .arg(alias.toUpper(), users.join(QStringLiteral(", "))),
            QString(), mtError, 0, {mbOK}, mbOK, 0);
        return;
    }
    FDataSetJoin->Delete();
}

QStringList TFrmViewCols::JoinUsers(const QString &alias)
{
    // An empty alias would turn the pattern into one that matches any loose point, so a join
    // without an alias counts as unused.
    if (alias.isEmpty())
        return {};
    // The alias as a qualifier: not the tail of a longer name, followed by its point.
    const QRegularExpression named(QStringLiteral("(?<![\\w$#\"])") +
                                       QRegularExpression::escape(alias) +
                                       QStringLiteral("\\s*\\."),
                                   QRegularExpression::CaseInsensitiveOption);
    // For alias ST the pattern finds "st.COD" and "ST .COD" in any letter case, but not
    // "TEST.COD", where ST is the end of a longer name.
    const auto names = [&](const QString &text) { return named.match(text).hasMatch(); };
    QStringList users;
    // The rows the grid's filter row hides count too; the grid keeps its row and its filter.
    const bool filtered = FDataSet->Filtered();
    const int row = FDataSet->RecNo();
    RunRestoring(
        [&] {
            FDataSet->SetFiltered(false);
            for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
                if (names(Str(FDataSet, "coloana")))
                    users << QStringLiteral("coloana ") + Str(FDataSet, "Alias");
        },
        [&] {
            // The filter goes back before the row, because the row number was taken under that
            // filter and counts the rows it shows. The range check covers an empty grid, which has
            // no row to return to.
            FDataSet->SetFiltered(filtered);
            if (row > 0 && row <= FDataSet->RecordCount())
                FDataSet->SetRecNo(row);
        });
    if (!FDatasetFilter->IsEmpty() && names(Str(FDatasetFilter, "Filtru")))
        users << QStringLiteral("filtrul");
    // The join being deleted is skipped by its row number, since its own condition normally names
    // its alias. This relies on the clone listing the rows in the same order as FDataSetJoin.
    const int current = FDataSetJoin->RecNo();
    for (FDataSetJoinClone->First(); !FDataSetJoinClone->Eof(); FDataSetJoinClone->Next())
        if (FDataSetJoinClone->RecNo() != current &&
            (names(Str(FDataSetJoinClone, "JoinCond")) || names(Str(FDataSetJoinClone, "SQL"))))
            users << QStringLiteral("JOIN-ul ") + Str(FDataSetJoinClone, "Alias").toUpper();
    return users;
}

void TFrmViewCols::SwapJoin(int by)
{
    // A row still being edited is posted first, so that its latest text is moved too and RecNo
    // refers to a stored row.
    if (FDataSetJoin->State() != dsBrowse)
        FDataSetJoin->Post();
    const int from = FDataSetJoin->RecNo();
    const int to = from + by;
    // Rows count from 1. Moving row 1 up gives 0 and moving the last row down gives one more than
    // RecordCount; both leave the joins as they are.
    if (to < 1 || to > FDataSetJoin->RecordCount())
        return;
    static const char *const kFields[] = {"Alias", "TableName", "JoinCond", "SQL"};
    // Both rows are read completely before either is written, otherwise the first write would
    // destroy the values the second one needs. The rows stay where they are and exchange their
    // contents, and the joins are saved in row order.
    QStringList moved;
    for (const char *field : kFields)
        moved << Str(FDataSetJoin, field);
    FDataSetJoin->SetRecNo(to);
    QStringList other;
    for (const char *field : kFields)
        other << Str(FDataSetJoin, field);
    FDataSetJoin->Edit();
    for (int i = 0; i < 4; ++i)
        SetStr(FDataSetJoin, kFields[i], moved[i]);
    FDataSetJoin->Post();
    FDataSetJoin->SetRecNo(from);
    FDataSetJoin->Edit();
    for (int i = 0; i < 4; ++i)
        SetStr(FDataSetJoin, kFields[i], other[i]);
    FDataSetJoin->Post();
    // Ends on the row the join moved to, so pressing the button again moves the same join further.
    FDataSetJoin->SetRecNo(to);
}

void TFrmViewCols::joinTableUpBtnClick(QObject *)
{
    SwapJoin(-1);
}

void TFrmViewCols::joinTableDownBtnClick(QObject *)
{
    SwapJoin(1);
}

void TFrmViewCols::BColsClick(QObject *)
{
    FromButon = true;
    // GetColsFromDB may throw while the flag is set, and the destructor clears it then as well. A
    // flag left set would make a later import raise errors that it should pass over.
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{FromButon};
    GetColsFromDB();
}

void TFrmViewCols::BCloseClick(QObject *)
{
    SetModalResult(mrCancel);
}

void TFrmViewCols::cboFileChange(QObject *)
{
    bImport->SetEnabled(!cboFile->Text().isEmpty());
}

void TFrmViewCols::bImportClick(QObject *)
{
    const QString file = cboFile->Text();
    if (KvxMessageBox::ShowMultiLangMessage(
            Format(Ml6->mlSeVorImportaConfigurarileDinFisierulScontinuati->Text(), {file}),
            QString(), mtConfirmation, 0, {mbYes, mbNo}, mbYes, 0) != mrYes)
        return;
    // Emptied before loading because readDesignFromFile appends; otherwise the old and the
    // imported design would be mixed. This happens only after the user has agreed, and the view's
    // own file stays unchanged until BtnOKClick saves.
    for (TMemTable *table : {FDataSet, FDatasetFilter, FDataSetJoin})
        table->EmptyDataSet();
    tabCols->Close();
    readDesignFromFile(file);
    GetColsFromDB();
}

void TFrmViewCols::MSQLDblClick(QObject *)
{
    MSQL->SelectAll();
    MSQL->CopyToClipboard();
}

void TFrmViewCols::MExpresieDblClick(QObject *)
{
    MExpresie->SelectAll();
    MExpresie->CopyToClipboard();
}

void TFrmViewCols::ReportValidation(const QString &text)
{
    // Err is how the validation methods report back: they return nothing, and BtnOKClick goes on
    // to the next check or to writing only while it is false. BtnOKClick clears it before the
    // first check.
    Err = true;
    KvxMessageBox::ShowMultiLangMessage(text, QString(), mtError, 0, {mbOK}, mbOK, 0);
}

void TFrmViewCols::ValidateSuplimCols()
{
    // The walk would otherwise make the grid and the expression editor follow row by row. The
    // destructor turns the controls on again at the early returns and on an exception as well.
    FDataSet->DisableControls();
    struct TEnable
    {
        TMemTable *Table;
        ~TEnable() { Table->EnableControls(); }
    } enable{FDataSet};
    QStringList seen;
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        const QString alias = Str(FDataSet, "Alias");
        const QString expression = Str(FDataSet, "coloana");
        // This name is reserved, in any letter case, and ends the check at once, as does a
        // duplicate. The other faults are reported one after another, so a single run can show
        // several messages.
        if (alias.toUpper() == QStringLiteral("UNITAR")) {
            ReportValidation(Ml1->mlUnitarEsteUnNumeRezervatGasesteAltNume->Text());
            return;
        }
        if (seen.contains(alias, Qt::CaseInsensitive)) {
            ReportValidation(
                Format(Ml1->mlAliasurileTrebuieSaFieUniceColoanaS->Text(), {expression}));
            return;
        }
        // Added before the test for blanks, so a second empty alias is reported as a duplicate and
        // ends the check.
        seen << alias;
        const QString trimmed = KvxDBRoutines::TrimText(alias);
        // The continue is needed: the tests below read the first character, which an empty alias
        // does not have.
        if (trimmed.isEmpty()) {
            ReportValidation(Format(Ml1->mlAlegeUnAliasColoanaS->Text(), {expression}));
            continue;
        }
        // A column without an expression would break the view's SQL.
        if (KvxDBRoutines::TrimText(expression).isEmpty())
            ReportValidation(Format(Ml1->mlAlegeOExpresieAliasS->Text(), {trimmed}));
        // Counted after trimming: "STOC" with 4 characters is refused, "STOC1" passes.
        if (trimmed.size() < 5)
            ReportValidation(
                Format(Ml1->mlAliasulTrebuieSaAibaMinim5CaractereColoanaS->Text(), {trimmed}));
        const QChar first = trimmed.at(0);
        if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')))
            ReportValidation(
                Format(Ml1->mlAliasulTrebuieSaInceapaCuOLiteraColoanaS->Text(), {trimmed}));
        // Starts at 1, as the first character has its own stricter rule. A message comes for each
        // offending character: "Pret-net lei" gives two, for the minus and the blank.
        for (qsizetype i = 1; i < trimmed.size(); ++i) {
            const QChar c = trimmed.at(i);
            const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                               (c >= u'0' && c <= u'9') || c == u'_';
            if (!plain)
                ReportValidation(
                    Format(Ml1->mlAliasulNuPoateContineCaractereSpecialeColoanaS->Text(),
                           {QString(c), trimmed}));
        }
    }
}

void TFrmViewCols::ValidateJoinAliases()
{
    QStringList seen;
    for (FDataSetJoinClone->First(); !FDataSetJoinClone->Eof(); FDataSetJoinClone->Next()) {
        // Trimmed and in upper case, the form in which GetColsFromDB stores ViewAliases, so that
        // both comparisons ignore letter case. An alias left empty is passed over.
        const QString alias = KvxDBRoutines::TrimText(Str(FDataSetJoinClone, "Alias")).toUpper();
        if (alias.isEmpty())
            continue;
        if (ViewAliases.contains(alias)) {
            ReportValidation(
                QStringLiteral("Aliasul de JOIN %1 este folosit deja de VIEW. Gaseste alt alias!")
                    .arg(alias));
            return;
        }
        if (seen.contains(alias)) {
            ReportValidation(
                QStringLiteral("Aliasul de JOIN %1 apare de doua ori. Gaseste alt alias!")
                    .arg(alias));
            return;
        }
        seen << alias;
    }
}

void TFrmViewCols::BtnOKClick(QObject *)
{
    // The button's own result reached the form before this handler: each outcome below gives
    // its own, and a refused design or an error keeps the dialog open.
    SetModalResult(mrNone);
    // The grid's filter row hides rows: every row is seen, and the filter comes back whatever
    // happens.
    const QString filter = FDataSet->Filter();
    const bool filtered = FDataSet->Filtered();
    // Design and ValidateSuplimCols walk FDataSet directly; with the filter on, hidden columns
    // would escape the checks and be missing from the written file.
    FDataSet->SetFiltered(false);
    FDataSet->SetFilter(QString());
    // Run has to be called by hand, as there is no destructor to do it: after an error in the
    // catch block and otherwise at the end of the method. A return added inside the try block
    // would leave the grid without its filter.
    struct TRestore
    {
        TMemTable *Table;
        QString Filter;
        bool Filtered;
        void Run()
        {
            Table->SetFilter(Filter);
            Table->SetFiltered(Filtered);
        }
    } restore{FDataSet, filter, filtered};
    try {
        // Edits still pending in the three tables are posted first. The checks read the joins
        // through the clone, and the design is collected from stored rows.
        if (FDataSet->State() != dsBrowse)
            FDataSet->Post();
        if (FDataSetJoin->State() != dsBrowse)
            FDataSetJoin->Post();
        if (FDatasetFilter->State() != dsBrowse)
            FDatasetFilter->Post();
        const QString filterText =
            FDatasetFilter->IsEmpty() ? QString() : Str(FDatasetFilter, "Filtru");
        // With nothing defined and no file on disk there is nothing to save, and the dialog ends
        // as cancelled. When a file exists, an emptied design goes on to the question below, so
        // that removing the last column can be saved too.
        if (!existaFisier && FDataSet->IsEmpty() && FDataSetJoin->IsEmpty() &&
            KvxDBRoutines::TrimText(filterText).isEmpty()) {
            KvxMessageBox::ShowMultiLangMessage(Ml6->mlNuExistaColoaneSuplimentareDefinite->Text(),
                                                QString(), mtInformation, 0, {mbOK}, mbOK, 0);
            SetModalResult(mrCancel);
        } else if (KvxMessageBox::ShowMultiLangMessage(
                       Ml->mlSalvezColoaneleSuplimentareInAcestFormat->Text(), QString(),
                       mtConfirmation, 0, {mbYes, mbNo}, mbYes, 0) != mrYes) {
            SetModalResult(mrCancel);
        } else {
            Err = false;
            // Cheapest checks first: the aliases are compared locally, and the server is asked
            // only about a design that has passed them. After a failure Err is set, the modal
            // result stays mrNone and the dialog remains open.
            ValidateJoinAliases();
            if (!Err && !FDataSet->IsEmpty())
                ValidateSuplimCols();
            // What the server refuses is refused here, while the design can still be mended,
            // not at every later search.
            if (!Err && OnTestDesign) {
                // The test gets the same lines that make up the design file, joined by line ends,
                // and answers with an empty text when the design is accepted. Any other answer is
                // shown as the reason for the refusal.
                const QString refusal = OnTestDesign(
                    ViewDesignFile::getStringForDesignFile(Design()).join(QStringLiteral("\r\n")));
                if (!refusal.isEmpty())
                    ReportValidation(
                        QStringLiteral("Serverul nu poate citi view-ul cu acest design:##") +
                        refusal);
            }
            if (!Err) {
                writeDesignToFile();
                SetModalResult(mrOk);
            }
        }
    } catch (...) {
        restore.Run();
        throw;
    }
    restore.Run();
}

// --- Panel sizes -----------------------------------------------------------------------------

void TFrmViewCols::ReadChild()
{
    // The present height is the default, so a panel without a saved value keeps its size. PTop and
    // PJoinuri are settled first because both take their space from PCols, which is checked
    // afterwards.
    PTop->SetHeight(LoadInteger(QStringLiteral("PTop_Height"), PTop->Height()));
    PJoinuri->SetHeight(LoadInteger(QStringLiteral("PJoinuri_Height"), PJoinuri->Height()));
    PExp->SetHeight(LoadInteger(QStringLiteral("PExp_Height"), PExp->Height()));
    // The joins panel asks for at least 200, but the columns come first: with PRight at 350 it is
    // cut back to 150, and with PRight at 180 the result would be negative, so it becomes 0.
    if (PJoinuri->Height() < 200)
        PJoinuri->SetHeight(200);
    if (PTop->Height() < 100)
        PTop->SetHeight(100);
    // The columns panel keeps 200 at the joins panel's cost: the top bar lies above the whole
    // right-hand side, so growing it would only take more from the columns.
    if (PCols->Height() < 200)
        PJoinuri->SetHeight(std::max(PRight->Height() - 200, 0));
    if (PExp->Height() < 100)
        PTop->SetHeight(100);
    PS2->SetWidth(LoadInteger(QStringLiteral("PS2_Width"), PS2->Width()));
    PFilter->SetHeight(LoadInteger(QStringLiteral("PFilter_Height"), PFilter->Height()));
    // Comes after PCols has its final height. A saved filter height of 200 in a columns panel of
    // 300 is reduced to 150, so that the filter cannot push the grid out.
    if (PFilter->Height() > PCols->Height() / 2)
        PFilter->SetHeight(PCols->Height() / 2);
}

void TFrmViewCols::WriteChild()
{
    // The keys must match those in ReadChild, or a saved size would not be found again.
    SaveInteger(QStringLiteral("PTop_Height"), PTop->Height(), -1);
    SaveInteger(QStringLiteral("PExp_Height"), PExp->Height(), -1);
    SaveInteger(QStringLiteral("PFilter_Height"), PFilter->Height(), -1);
    SaveInteger(QStringLiteral("PJoinuri_Height"), PJoinuri->Height(), -1);
    SaveInteger(QStringLiteral("PS2_Width"), PS2->Width(), -1);
}

int ShowViewColumnsDesigner(TForm *owner, const QString &viewName, bool isCustomForm,
                            std::function<QString(const QString &)> testDesign)
{
    // The form is freed when the function returns, although it has an owner. The view name, the
    // kind of form and the connection are set before ShowModal, because DoShow uses them to find
    // the design file and to read the columns.
    std::unique_ptr<TFrmViewCols> form(TForm::Create<TFrmViewCols>(owner));
    form->FViewName = viewName;
    form->OnTestDesign = std::move(testDesign);
    form->IscustomForm = isCustomForm;
    form->FConnection = KvxMent32Global::g_CurrentConnection;
    // The caller gets mrOk when the design has passed the checks and been handed over for writing,
    // and can use it to decide whether to rebuild the view.
    return form->ShowModal();
}
