// The inspector's page of form actions: the actions of the edited form's document type in a
// grid coloured by kind, the message or title text of the current row, and its SQL text in the
// code editor, with skeletons, completion and a test run.

#include "framework/designer/ObjInspectorActions.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/KvxPaletteColors.h"
#include "framework/designer/ObjInspector.h"
#include "framework/designer/ObjInspectorTools.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/Field.h"
#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

using namespace ObjInspectorActions;

namespace ObjInspectorActions {

// Picks the palette entry at kind * 10 modulo 48: kinds 1 to 4 give entries 10, 20, 30 and 40, and
// kind 5 wraps to 50 - 48 = 2. The grid cells and the message panel both take their colour from
// here, so a row and its panel match. Kind 0 is a valid input and gives entry 0.
std::optional<TColor> ActionKindColor(int kind)
{
    // A negative kind would make the remainder negative, and the cast to size_t would turn it into
    // a huge index. Callers get no colour instead and fall back on their own.
    if (kind < 0)
        return std::nullopt;
    // The product is computed in 64 bits because a large kind times 10 could overflow an int
    // before the modulo brings it into range.
    return KvxPaletteColors[size_t((qint64(kind) * 10) % 48)];
}

// Heading over the message memo, by kind. For kinds 3 and 4 the same MESAJ field serves as a title
// rather than a message. An unknown kind gives an empty caption.
QString ActionMessageCaption(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Mesaj atentionare");
    case 2:
        return QStringLiteral("Mesaj validare");
    case 3:
        return QStringLiteral("Titlu macheta de afisare");
    case 4:
        return QStringLiteral("Titlu macheta de import");
    default:
        return QString();
    }
}

// Starting text for an empty SQL field, chosen by where the SQL runs (tipSql) and the action's
// kind. For example, tipSql 1 with kind 2 gives three lines ending in "Where ?ConditieValidare",
// while tipSql 2 gives one common skeleton for kinds 1 to 4. Other pairs, such as tipSql 1 with
// kind 4, give an empty string, which MemoSEnter takes as nothing to insert.
QString ActionTemplates(int tipSql, int kind)
{
    QString where;
    if (tipSql == 1 && kind == 1)
        where = QStringLiteral("Where ?CoditieAtentionare");
    else if (tipSql == 1 && kind == 2)
        where = QStringLiteral("Where ?ConditieValidare");
    else if (tipSql == 1 && kind == 3)
        where = QStringLiteral("Where ?ConditieAfisare");
    // Only the in-memory cases set a Where line, so a non-empty one also decides that the memory
    // table's Select and From lines go before it.
    if (!where.isEmpty())
        return QStringLiteral("Select ?\rFrom ?TabelaMemorie\r") + where;
    if (tipSql == 2 && kind >= 1 && kind <= 4)
        return QStringLiteral("Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?");
    return QString();
}

// The fixed words of the completion list. The last one numbers months consecutively across years:
// December 2023 is 12*2023+12 = 24288 and January 2024 is 12*2024+1 = 24289, so periods can be
// compared or subtracted as plain integers.
QStringList ActionCompletionItems()
{
    return {QStringLiteral("Select"),
            QStringLiteral("From"),
            QStringLiteral("Where"),
            QStringLiteral("Left join"),
            QStringLiteral("Inner join"),
            QStringLiteral("Outer join"),
            QStringLiteral("join"),
            QStringLiteral("Order by"),
            QStringLiteral("Group by"),
            QStringLiteral("Extract(Year from Sysdate)"),
            QStringLiteral("Extract(Month from Sysdate)"),
            QStringLiteral("12*Extract(Year from Sysdate)+Extract(Month from Sysdate)")};
}

} // namespace ObjInspectorActions

namespace {

// Makes a right-aligned button of fixed width. A caller that wants another alignment sets it
// afterwards, as the documentation button does with alClient, and the width given here then no
// longer decides its size.
TKvxGlassButton *NewActionsButton(TComponent *owner, TWinControl *parent, const char *name,
                                  TKvxButtonKind kind, const QString &caption, int width)
{
    auto *button = new TKvxGlassButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(width);
    button->SetKind(kind);
    button->SetCaption(caption);
    return button;
}

// Reads a column by its position in the dataset, not by name, so the field order must agree with
// TActionColumn. Nothing is checked here: the caller first makes sure that the dataset is active
// and has enough fields.
int ActionNumber(const TDataSet &actions, TActionColumn column)
{
    return actions.Fields().Fields(column)->AsInteger();
}

} // namespace

// Needs Tab and PAction to exist already. The data source comes first because the grid, the memo
// and the editor all bind to it. The grid must precede the message panel, which is placed from the
// grid's bottom edge, and the editor comes last to fill what remains. No dataset is attached here,
// so the handlers have to cope with none.
void TFrmObjInspector::BuildActionsPage()
{
    DSActions = new TKvxDBDataSource(this);
    DSActions->SetName(QStringLiteral("DSActions"));
    DSActions->SetOnDataChange(
        [this](QObject *sender, TField *field) { DSActionsDataChange(sender, field); });
    DSActions->SetOnRecordChanged([this](QObject *sender) { DSActionsRecordChanged(sender); });
    Tab->OnChanging = [this](QObject *sender, bool &allowChange) {
        TabChanging(sender, allowChange);
    };

    Panel7 = new TKvxPaintedPanel(this);
    Panel7->SetName(QStringLiteral("Panel7"));
    Panel7->SetParent(PAction);
    Panel7->SetAlign(alClient);
    Panel7->SetCaption(QString());
    // Built bottom to top: the aligned panels stack in the order they join.
    PDocumentatieAct = NewBarePanel(this, Panel7, QStringLiteral("PDocumentatieAct"), alBottom);
    PDocumentatieAct->SetHeight(30);
    BDocumentatieActiuni =
        NewActionsButton(this, PDocumentatieAct, "BDocumentatieActiuni", mkDocHelp1,
                         QStringLiteral("Documentatie actiuni asociate"), 240);
    BDocumentatieActiuni->SetAlign(alClient);
    BDocumentatieActiuni->OnClick = [this](QObject *sender) { BDocumentatieActiuniClick(sender); };
    BuildActionsGrid();
    BuildActionsMessage();
    BuildActionsEditor();
}

void TFrmObjInspector::BuildActionsGrid()
{
    auto *strip = NewBarePanel(this, Panel7, QStringLiteral("PActButtons"), alTop);
    strip->SetHeight(26);
    BDelA = NewActionsButton(this, strip, "BDelA", mkMinusDel, QStringLiteral("&-"), 35);
    BDelA->OnClick = [this](QObject *sender) { BDelAClick(sender); };
    btAddA = NewActionsButton(this, strip, "btAddA", mkPlusAdd, QString(), 35);
    btAddA->OnClick = [this](QObject *sender) { btAddAClick(sender); };

    GAct = new TKvxDBGrid(this);
    GAct->SetName(QStringLiteral("GAct"));
    GAct->SetParent(Panel7);
    GAct->SetAlign(alTop);
    // Top-aligned controls are ordered by their Top, so starting at the strip's bottom edge keeps
    // the grid below the buttons. The message panel and the SQL header are placed the same way.
    GAct->SetTop(strip->Top() + strip->Height());
    GAct->SetHeight(127);
    GAct->SetUseFilter(true);
    GAct->SetAutoAppendOnMove(true);
    GAct->SetOptions(TDBGridOptions(dgEditing) | dgTitles | dgIndicator | dgColLines | dgRowLines |
                     dgTabs | dgConfirmDelete);
    GAct->SetColor(clPaper);
    GAct->SetFixedColor(cl3);
    GAct->SetDataSource(DSActions);
    // The action's number, its kind and where its SQL runs, both offered by their names, and its
    // message; the SQL text has the editor below.
    const auto column = [this](const char *field, const char *title, int width) {
        auto *added = static_cast<TKvxDBColumn *>(GAct->Columns()->Add());
        added->SetFieldName(QLatin1String(field));
        added->Title()->SetCaption(QLatin1String(title));
        added->SetWidth(width);
        return added;
    };
    column("ID", "ID", 40);
    const auto named = [](TKvxDBColumn *target, const QStringList &names) {
        target->SetTranslateValue(true);
        for (const QString &name : names)
            target->PickList()->Add(name);
    };
    // The order of the names matters: they stand for the stored numbers 1 to 4, which
    // ActionKindColor, ActionMessageCaption and ActionTemplates test. Inserting or reordering a
    // name would change the meaning of existing rows.
    named(column("Tip", "Tip", 90), {QStringLiteral("Atentionare"), QStringLiteral("Validare"),
                                     QStringLiteral("Interogare"), QStringLiteral("Import date")});
    // Here 1 is the in-memory SQLite and 2 the database, the same numbers that ActionTemplates and
    // DSActionsDataChange rely on.
    named(column("TipSQL", "SQL", 130),
          {QStringLiteral("SQLite pe memorie"), QStringLiteral("SQL pe baza de date")});
    column("MESAJ", "Mesaj", 160);
    GAct->OnDrawACell = [this](QObject *, TCanvas *canvas, const QRect &, int, TColumn *,
                               TGridDrawState, bool &) { GActDrawACell(canvas); };
    GAct->OnExit = [this](QObject *sender) { GActExit(sender); };
}

// Builds the message memo and the SQL header strip. The memo edits the same MESAJ field as the
// grid's last column. Captions, colours and the memo's visibility set here are only starting
// values: DSActionsRecordChanged replaces them for the current row.
void TFrmObjInspector::BuildActionsMessage()
{
    PMesaj = NewBarePanel(this, Panel7, QStringLiteral("PMesaj"), alTop);
    PMesaj->SetTop(GAct->Top() + GAct->Height());
    PMesaj->SetHeight(75);
    PMesaj->SetColor(kNoMessageColor);
    LMesaj = new TLabel(this);
    LMesaj->SetName(QStringLiteral("LMesaj"));
    LMesaj->SetParent(PMesaj);
    LMesaj->SetAlign(alTop);
    LMesaj->SetWordWrap(true);
    LMesaj->SetCaption(QStringLiteral("Mesaj atentionare validare"));
    MMesaj = new TDBMemo(this);
    MMesaj->SetName(QStringLiteral("MMesaj"));
    MMesaj->SetParent(PMesaj);
    MMesaj->SetAlign(alClient);
    MMesaj->SetColor(15132390);
    MMesaj->SetDataSource(DSActions);
    MMesaj->SetDataField(QStringLiteral("MESAJ"));

    LSQL = NewBarePanel(this, Panel7, QStringLiteral("LSQL"), alTop);
    LSQL->SetTop(PMesaj->Top() + PMesaj->Height());
    LSQL->SetHeight(24);
    LSQL->SetCaption(QStringLiteral("SQL"));
    LSQL->SetAlignment(taLeftJustify);
    LSQL->SetColor(clEdit);
    BTestSQL = NewActionsButton(this, LSQL, "BTestSQL", mkSagRight, QStringLiteral("Test SQL"), 90);
    BTestSQL->OnClick = [this](QObject *sender) { BTestSQLClick(sender); };
}

void TFrmObjInspector::BuildActionsEditor()
{
    MemoS = new TDBCodeEditor(this);
    MemoS->SetName(QStringLiteral("MemoS"));
    MemoS->SetParent(Panel7);
    MemoS->SetAlign(alClient);
    MemoS->SetHighlighter(hlOracleSQL);
    MemoS->SetTokenStyle(tkDataType, clMaroon, false);
    MemoS->SetTokenStyle(tkIdentifier, clNavy, true);
    MemoS->SetTokenStyle(tkKeyword, clBlue, false);
    MemoS->SetTokenStyle(tkNumber, clRed, true);
    MemoS->SetTokenStyle(tkString, clRed, false);
    MemoS->SetTokenStyle(tkSymbol, clRed, true);
    MemoS->SetGutter(true);
    MemoS->SetGutterMarks(true);
    MemoS->SetFolding(true);
    MemoS->SetChangeTracking(true);
    MemoS->SetWantTabs(true);
    MemoS->SetTabsToSpaces(true);
    MemoS->SetTabWidth(8);
    MemoS->SetAutoIndent(true);
    MemoS->SetDataSource(DSActions);
    // The editor binds by field name, while MemoSEnter fills the field at position acSQL. Both
    // must refer to the same field, or the skeleton would not appear in this editor.
    MemoS->SetDataField(QStringLiteral("SQLite"));
    MemoS->OnEnter = [this](QObject *sender) { MemoSEnter(sender); };

    SynCompletionProposal = new TCompletionProposal(this);
    SynCompletionProposal->SetName(QStringLiteral("SynCompletionProposal"));
    SynCompletionProposal->ItemList()->SetText(
        ActionCompletionItems().join(QStringLiteral("\r\n")));
    // The insert list is a copy of the display list, so picking an entry inserts exactly the text
    // shown. The two are matched by position and must keep the same length and order.
    SynCompletionProposal->InsertList()->Assign(SynCompletionProposal->ItemList());
    SynCompletionProposal->SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    SynCompletionProposal->SetTriggerChars(QStringLiteral("/?."));
    SynCompletionProposal->SetTimerInterval(100);
    SynCompletionProposal->SetEndOfTokenChr(QStringLiteral("()[]. "));
    SynCompletionProposal->SetEditor(MemoS);
    // Bound last, once the proposal has its words and its editor. The result is kept in a member
    // so that the binding lives as long as the window holds it.
    SQLCompletion = KvxHooks::BindSQLCompletion(MemoS, SynCompletionProposal);
}

// Runs before the page switches, so ActivePage is still the page being left. Only leaving the
// objects page is checked, which means the way back is never blocked. Without a surface, or with a
// document type of 0, the switch is refused with a message.
void TFrmObjInspector::TabChanging(QObject *, bool &allowChange)
{
    const TDesignForm *surface = DesignFrm();
    if (Tab->ActivePage() != PObj || (surface && surface->TipDoc != 0))
        return;
    allowChange = false;
    KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Aceasta macheta nu poate avea actiuni..."),
                                        QStringLiteral("Actiuni"), mtError, 0, TMsgDlgButtons{mbOK},
                                        mbOK, 0);
}

// Saves a pending row before appending, then moves to column 1, the kind, since ID is column 0:
// the kind decides the colour, the caption and the SQL skeleton.
void TFrmObjInspector::btAddAClick(QObject *)
{
    TDataSet *actions = DSActions->DataSet();
    if (!actions || !actions->Active())
        return;
    KvxDBGridRoutines::PostIfEditing(actions);
    actions->Append();
    GAct->SetSelectedIndex(1);
}

void TFrmObjInspector::BDelAClick(QObject *)
{
    TDataSet *actions = DSActions->DataSet();
    if (!actions || !actions->Active())
        return;
    // Posting first turns a row still being inserted into a stored one, so the emptiness test and
    // the deletion below work on settled rows.
    KvxDBGridRoutines::PostIfEditing(actions);
    if (!actions->IsEmpty())
        actions->Delete();
}

// Posts the pending row when focus leaves the grid, for example on the way to the message memo or
// the SQL editor.
void TFrmObjInspector::GActExit(QObject *)
{
    if (TDataSet *actions = DSActions->DataSet(); actions && actions->Active())
        KvxDBGridRoutines::PostIfEditing(actions);
}

// Runs for each drawn cell and sets only the brush, so the grid still paints the text. A negative
// kind leaves the brush as the grid set it.
void TFrmObjInspector::GActDrawACell(TCanvas *canvas)
{
    // The grid draws with the dataset on the drawn row.
    const TDataSet *actions = DSActions->DataSet();
    if (!actions || !actions->Active() || actions->FieldCount() <= acTip)
        return;
    if (const std::optional<TColor> color = ActionKindColor(ActionNumber(*actions, acTip)))
        canvas->Brush()->SetColor(*color);
}

// Reacts only to a change of the kind column. A null field, which signals a change of the whole
// record rather than of one field, is ignored, so merely scrolling onto an import row does not
// modify it.
void TFrmObjInspector::DSActionsDataChange(QObject *, TField *field)
{
    // An import's rows always come from the database.
    if (!field || field->Index() != acTip || field->AsInteger() != 4)
        return;
    TField *tipSql = field->DataSet()->Fields().Fields(acTipSQL);
    // Writing only when the value differs avoids a needless change. The notification for the
    // written field ends at the index test above, so the handler does not loop.
    if (tipSql->AsInteger() != 2)
        tipSql->SetAsInteger(2);
}

// Brings the message panel and the SQL header in line with the current row. Without a row, or with
// a kind above 4, captions are cleared, the memo is hidden and the neutral colour is used. A row
// of kind 0 still shows where its SQL runs, but has no message heading or memo.
void TFrmObjInspector::DSActionsRecordChanged(QObject *)
{
    // The page's controls go with the window; a row posted meanwhile has no panel to show.
    if (ComponentState() & csDestroying)
        return;
    PMesaj->SetVisible(true);
    const TDataSet *actions = DSActions->DataSet();
    const bool editing = actions && (actions->State() == dsEdit || actions->State() == dsInsert);
    // A first row being inserted counts as a row even while the dataset reports itself empty, so
    // its panel shows before it is posted.
    const bool noRows = !actions || !actions->Active() || actions->FieldCount() <= acMesaj ||
                        (actions->IsEmpty() && !editing);
    const int kind = noRows ? 0 : ActionNumber(*actions, acTip);
    if (noRows || kind > 4) {
        LMesaj->SetCaption(QString());
        LSQL->SetCaption(QString());
        PMesaj->SetColor(kNoMessageColor);
        MMesaj->SetVisible(false);
    } else {
        LSQL->SetCaption(ActionNumber(*actions, acTipSQL) == 1
                             ? QStringLiteral("SQLite pe memorie")
                             : QStringLiteral("SQL pe baza de date"));
        PMesaj->SetColor(ActionKindColor(kind).value_or(kNoMessageColor));
        LMesaj->SetCaption(ActionMessageCaption(kind));
        MMesaj->SetVisible(kind > 0);
    }
    // Done after both branches, so the SQL header takes whichever colour the message panel ended
    // up with.
    LSQL->SetColor(PMesaj->Color());
}

// Offers a skeleton when focus enters the SQL editor on a row with no SQL yet. Existing text is
// never replaced, and even a single space counts as text. With no row at all nothing happens, so
// entering the editor does not create one.
void TFrmObjInspector::MemoSEnter(QObject *)
{
    TDataSet *actions = DSActions->DataSet();
    if (!actions || !actions->Active() || actions->FieldCount() <= acMesaj)
        return;
    const bool editing = actions->State() == dsEdit || actions->State() == dsInsert;
    if (actions->IsEmpty() && !editing)
        return;
    TField *sql = actions->Fields().Fields(acSQL);
    if (!sql->AsString().isEmpty())
        return;
    const QString skeleton =
        ActionTemplates(ActionNumber(*actions, acTipSQL), ActionNumber(*actions, acTip));
    if (skeleton.isEmpty())
        return;
    // The field can be written only while the dataset is in edit or insert mode. The row then
    // stays pending: this method does not post it.
    KvxDBCtrl32Global::EnsureEditMode(actions);
    sql->SetAsString(skeleton);
}

// Hands the actions table, standing on its current row, to the master table behind the surface's
// navigator, which runs the test. Any missing link in that chain, or a TipSQL such as 0, ends the
// click without a message.
void TFrmObjInspector::BTestSQLClick(QObject *)
{
    TDesignForm *surface = DesignFrm();
    auto *actions = qobject_cast<TKvxDBSQLTable *>(DSActions->DataSet());
    if (!surface || !surface->Navigator || !actions || !actions->Active() ||
        actions->FieldCount() <= acMesaj)
        return;
    const int tipSql = ActionNumber(*actions, acTipSQL);
    if (tipSql < 1 || tipSql > 4)
        return;
    TDataSource *source = surface->Navigator->DataSource();
    // The conditional passes nullptr when the navigator has no source, and qobject_cast gives
    // nullptr for that as well as for a dataset of another class, so one test covers all three
    // cases.
    if (auto *master = qobject_cast<TKvxDBMasterTable *>(source ? source->DataSet() : nullptr))
        master->TestSQLValidare(actions);
}

void TFrmObjInspector::BDocumentatieActiuniClick(QObject *)
{
    OpenDesignDocument(QStringLiteral(
        "/KXQSuite/Documentatie/DESIGN/KXQ%20-%20Actiuni%20asociate%20machetelor.pdf"));
}
