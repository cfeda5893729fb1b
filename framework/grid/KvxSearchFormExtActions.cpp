// The browse form's showing steps, its button states and its record and filter actions.
#include "framework/grid/KvxSearchFormExt.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

using namespace KvxSearchFormShared;

namespace KvxSearchFormExt {

// The match is exact and case-sensitive, so the caller must pass an upper-cased name: "CODTASK" is
// found, "CodTask" is not. EnableButtons upper-cases the first field's name for this reason.
bool IsNavigatorField(const QString &upperFieldName)
{
    static const QStringList fields{
        QStringLiteral("CODNCREDIT"),  QStringLiteral("CODCOMANDA"),
        QStringLiteral("CODIES"),      QStringLiteral("CODINTR"),
        QStringLiteral("CODTRANSF"),   QStringLiteral("CODCOMPENS"),
        QStringLiteral("CODTREZOR"),   QStringLiteral("CODRECLAMATIE"),
        QStringLiteral("CODTASK"),     QStringLiteral("CODRAPORTP"),
        QStringLiteral("CODEMULARE"),  QStringLiteral("CODBCAR"),
        QStringLiteral("CODCANTAR"),   QStringLiteral("CODPLATA"),
        QStringLiteral("CODLANSARE"),  QStringLiteral("CODOPORTUNITATE"),
        QStringLiteral("CODCONTRACT"), QStringLiteral("CODOFERTA"),
        QStringLiteral("CODSERTAR"),   QStringLiteral("CODPACHETE")};
    return fields.contains(upperFieldName);
}

// Codes up to and including 100, zero and negatives among them, are refused unless the package is
// PKG_CHELTAVANS, compared without regard to case. Code 100 is thus refused in another package and
// 101 goes on to the mark test, where only a mark of exactly 1 refuses the row.
bool RowDeletable(qint64 code, const QString &package, bool hasCannotBeDeleted, int cannotBeDeleted)
{
    if (code <= 100 && package.toUpper() != QStringLiteral("PKG_CHELTAVANS"))
        return false;
    return !(hasCannotBeDeleted && cannotBeDeleted == 1);
}

} // namespace KvxSearchFormExt

TSearchFormParts TKvxSFormExt::Parts()
{
    return {this, Grid, GFilter, LAll};
}

// Tells whether the grid narrows the rows itself rather than the server. It is false while there
// is no grid, so callers need no check of their own.
bool TKvxSFormExt::LocalFilterMode() const
{
    return Grid && Grid->UseFilter();
}

// --- Showing ---------------------------------------------------------------------------------

void TKvxSFormExt::FormShow()
{
    // A form without view information counts as not filtered on the server, so it opens in the
    // local filter mode.
    TKvxDBDataViewInfo *const info = Get_Info();
    const bool sqlFiltered = info && info->SQLFiltered();

    SetTop(BufTop);
    SetLeft(BufLeft);
    Grid->InitFilter();

    PFilter->SetHeight(PSpeedBtn->Height() + (PixelsPerInch() == 96 ? 18 : 20));
    // The fixed cell's width stands until the grid lays the cells out under its columns.
    GFilter->SetColWidths(0, 12);
    Grid->ResizeFilterColumns();
    BFilter->SetVisible(sqlFiltered);
    GFilter->SetEnabled(true);
    // The grid's own filter is the opposite of the server's. It must be set before LocalFilterMode
    // is asked below, since that reads this same flag to choose the colour, the caption and the
    // focus.
    Grid->SetUseFilter(!sqlFiltered);
    FocusWhenEnabled(GFilter);
    if (info)
        Grid->BeforeRefreshView = info->BeforeRefreshView;

    TColor color = FilterColor;
    if (LocalFilterMode()) {
        color = LocalFilterColor;
        LAll->SetCaption(QStringLiteral("Toate inregistrarile disponibile pe SERVER"));
        FocusWhenEnabled(Grid);
    } else {
        GFilter->SetCol(1);
        if (LAll->Caption().isEmpty())
            LAll->SetCaption(QString::fromLatin1(FilterPromptText));
    }
    SetFilterColor(GFilter, color);

    // The handler already on the source is captured and runs first, then the delete button follows
    // the new row. Replacing it outright would silence whoever was listening before.
    if (TDataSource *source = Grid->DataSource()) {
        TDataSource::TDataChangeEvent previous = source->OnDataChange;
        source->OnDataChange = [this, previous](QObject *sender, TField *field) {
            if (previous)
                previous(sender, field);
            BaseDSRecordChanged();
        };
    }

    // The way is dropped to 0 and put back, so the second call is a real change of value and not
    // an assignment of what the column already holds.
    if (TKvxDBColumn *sorted = Grid->SortedColumn()) {
        const int way = sorted->SortedWay();
        sorted->SetSortedWay(0);
        sorted->SetSortedWay(way);
    }
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        Grid->Column(i)->Sortable = true;
    // TouchKeyboard returns early until this flag is set, so the on-screen keys cannot come up
    // over a form that is still being laid out.
    Activated = true;
    Grid->OnDeleteSelected = [this] { GridDeleteRecords(); };

    // Only the right edge is pulled in, the left stays: at left 300 and width 900 on a screen 1024
    // wide, the form becomes 724 wide. The columns are stretched after this, so they fit the final
    // width.
    if (Left() + Width() > Screen->Width())
        SetWidth(Screen->Width() - Left());
    Grid->ExpandToGridWidth();
    // This is the focus that counts, after the earlier ones: the grid when there are rows to act
    // on, otherwise the filter row, where the user can ask for some.
    TDataSet *const data = ViewDataSet();
    FocusWhenEnabled(data && data->RecordCount() > 0 ? static_cast<TWinControl *>(Grid.data())
                                                     : GFilter.data());
    GFilter->SetEditorMode(true);

    if (g_AppClosing)
        BlockControls();
    // The add button is pressed only here, after the filter, the handlers and the focus are in
    // place, because adding a record works with all of them.
    if (info && info->ForceAddRecord)
        BAdaug->Click();

    // Both test controls start hidden on every showing. The view-test flag brings back the button,
    // and the panel also needs a PostgreSQL connection.
    PTester->SetVisible(false);
    BTestViews->SetVisible(false);
    if (g_ViewTest) {
        BTestViews->SetVisible(true);
        if (KvxDBRoutines::g_IsPostgreSQL) {
            PTester->SetVisible(true);
            BQA->SetChecked(g_QAMode);
            PGTester = g_QAMode;
        }
    }
    if (info && !info->SuplimFilter.isEmpty())
        SetCaption(Caption() + QStringLiteral(" (") + info->SuplimFilter + u')');
    BRozudIder->SetVisible(data && data->Tag() == 19);
}

// --- Buttons ---------------------------------------------------------------------------------

void TKvxSFormExt::AddCustomizers()
{
    TKvxGlobalCustomizersManager *manager = KvxCustomizers::GlobalCustomizersManager();
    if (!manager)
        return;
    for (TKvxCustomizerClass make : manager->GetCustomizers(&TKvxSFormExt::staticMetaObject)) {
        // The form holds them (freed with it at the latest); closing frees them.
        TKvxCustomizer *customizer = make().release();
        customizer->setParent(this);
        AddCustomizer(customizer);
    }
}

void TKvxSFormExt::RunCustomizers()
{
    // There is no count to loop over: the walk ends at the first null customizer, so a gap in the
    // list would hide those behind it.
    for (int i = 0; TKvxCustomizer *customizer = GetCustomizer(i); ++i)
        customizer->Customize(this);
}

// Greys the title bar and the button bar while another form has the work; EnableButtons is the
// counterpart that restores them. A form shown modally is left as it is.
void TKvxSFormExt::DisableButtons()
{
    if (FModalShow)
        return;
    if (TitleBar())
        TitleBar()->SetGrayed(true);
    if (Botoane)
        for (int i = 0; i < Botoane->Count(); ++i)
            if (TButton *button = Botoane->GetButton(i))
                button->SetEnabled(false);
}

// Answers for the current row and is asked again whenever the row changes. The tests run from the
// view down to the row, so the first field is read only when there is an open data set with a
// field and a row.
bool TKvxSFormExt::CurrentRowDeletable() const
{
    TKvxDBDataViewInfo *const info = Get_Info();
    TDataSet *const data = ViewDataSet();
    if (!info || !data || !data->Active() || data->FieldCount() == 0 || data->RecordCount() == 0)
        return false;
    if (!(info->EditMode() & eoDelete))
        return false;
    // The column is optional. A view without it gives a null field, and the row is then judged by
    // its code alone.
    TField *const mark = data->FindField(QStringLiteral("CannotBeDeleted"));
    return KvxSearchFormExt::RowDeletable(data->Fields()[0]->AsLargeInt(), info->Package,
                                          mark != nullptr, mark ? mark->AsInteger() : 0);
}

bool TKvxSFormExt::DeleteEnabled() const
{
    return BDelete && BDelete->Enabled();
}

// Brings all buttons and menu items back to what the view and its rows allow now. The order
// matters: the bar's remembered states come first, then the customizers, then the record buttons,
// which are worked out anew and so override both.
void TKvxSFormExt::EnableButtons()
{
    if (g_AppClosing)
        return;
    if (TitleBar())
        TitleBar()->SetGrayed(false);
    if (Botoane)
        for (int i = 0; i < Botoane->Count(); ++i)
            if (TButton *button = Botoane->GetButton(i))
                button->SetEnabled(Botoane->GetEnabled(i));
    RunCustomizers();

    // The four record buttons start disabled, so a view without information or field definitions
    // leaves them that way.
    for (TKvxGlassButton *b : {BDelete.data(), BAdaug.data(), BEdit.data(), BNav.data()})
        b->SetEnabled(false);
    FldZero.clear();
    TKvxDBDataViewInfo *const info = Get_Info();
    btnColoaneSuplimentareView->SetVisible(
        info && info->AreColoaneSuplimentare &&
        CheckRight(QStringLiteral("COLSUPLIMVIEW"), QStringLiteral("@"), 1));

    TDataSet *const data = ViewDataSet();
    // Field definitions are enough here and an open data set is not required: adding stays
    // possible on an empty or closed view, while details also need at least one row.
    if (info && data && data->FieldDefs().Count() > 0) {
        const bool hasRows = data->Active() && data->RecordCount() > 0;
        BDelete->SetEnabled(CurrentRowDeletable());
        BAdaug->SetEnabled(bool(info->EditMode() & eoAdd));
        BEdit->SetEnabled(bool(info->EditMode() & eoView) && hasRows);
        FldZero = data->FieldDefs().Items(0).Name.toUpper();
        // The navigator button is only ever shown here, never hidden: it stays visible after the
        // first field that qualifies, and its enabled state follows the details button.
        if (KvxSearchFormExt::IsNavigatorField(FldZero))
            BNav->SetVisible(true);
        BNav->SetEnabled(BEdit->Enabled());
    }

    // The log button and the menu items copy the buttons' states, so this block must stay below
    // every line that changes those buttons.
    BLog->SetEnabled(BEdit->Enabled());
    MAdaug->SetEnabled(BAdaug->Enabled());
    MDetalii->SetEnabled(BEdit->Enabled());
    MSterg->SetEnabled(BDelete->Enabled());
    MNavigator->SetEnabled(BNav->Enabled());
    MNavigator->SetVisible(BNav->Visible());
    // The form writes the recorder lines of these buttons itself.
    for (TKvxGlassButton *b : {BDelete.data(), BAdaug.data(), BEdit.data(), BNav.data(),
                               BLog.data(), BSpecial1.data(), BSpecial2.data(), BSpecial3.data()})
        b->FaraAddWiz = true;
    // Waiting messages are handled before this returns, so other handlers may run in between.
    // Callers should read the form's state again rather than rely on what they saw before the
    // call.
    Application->ProcessMessages();
}

// Called for each data change through the handler chained in FormShow. Only deletion depends on
// the values of the current row, so the other buttons are not worked out again on every move.
void TKvxSFormExt::BaseDSRecordChanged()
{
    if (!BDelete)
        return;
    BDelete->SetEnabled(CurrentRowDeletable());
    MSterg->SetEnabled(BDelete->Enabled());
}

void TKvxSFormExt::BlockControls()
{
    for (TControl *c : {static_cast<TControl *>(PFilter.data()), static_cast<TControl *>(Toolbar),
                        static_cast<TControl *>(PGrid)})
        if (c)
            c->SetVisible(false);
}

// --- Records ---------------------------------------------------------------------------------

void TKvxSFormExt::RecordButtonClick(TKvxNiceButton *button, bool withoutEnter)
{
    // Nothing is written unless the script recorder runs. The grid's keys go first and the button
    // second, so that the recorded script finds the row before it presses the button.
    if (!ScriptRecorderOn || !button)
        return;
    QString keys;
    // A first column that cannot be read must not stop the user's action: the line is then
    // recorded with empty keys.
    try {
        if (Grid->Columns()->Count() > 0 && Grid->Column(0)->Field())
            keys = Grid->Column(0)->Field()->AsString();
    } catch (const std::exception &) {
        keys.clear();
    }
    // With a first column holding 125, the keys become "125[Enter]" for adding, deleting,
    // navigating and the log, but plain "125" for editing, which passes withoutEnter.
    Grid->KeysBuffer = withoutEnter ? keys : keys + QStringLiteral("[Enter]");
    Grid->AddWiz();
    // EnableButtons sets this flag on the record buttons to keep them from recording themselves.
    // It is lowered for this one call and then put back as it was.
    const bool fara = button->FaraAddWiz;
    button->FaraAddWiz = false;
    button->AddWiz();
    button->FaraAddWiz = fara;
}

// While a script is being recorded the focus is left alone, as it is when the application closes.
void TKvxSFormExt::FocusGridAfterAction()
{
    if (!ScriptRecorderOn && !g_AppClosing)
        FocusWhenEnabled(Grid);
}

void TKvxSFormExt::AddClick()
{
    if (!HasFocus() || !BAdaug->Enabled())
        return;
    // The search text is kept before the search button is pressed, because SearchClick empties it.
    Grid->SetLastSearchText(Grid->SearchText());
    if (LocalFilterMode())
        BSearch->Click();
    GFilter->SetPopupMenu(nullptr);
    // Taking the flag away makes AddClick, EditClick, DeleteClick, NavClick and LogClick return at
    // once while the edit form is up, so a second press cannot start another record. It is given
    // back once the form returns.
    SetHasFocus(false);
    RecordButtonClick(BAdaug, false);
    // A saved record joins the list: the line counts it.
    if (AddRecordWithEditForm(0) > 0)
        ShowFilterLine(Parts());
    // The edit form may have opened browse forms of its own, so this form names itself the current
    // one again.
    KvxDBSearchBaseForm::CurrentBrowseForm = this;
    SetHasFocus(true);
    FocusGridAfterAction();
}

void TKvxSFormExt::EditClick()
{
    if (!HasFocus() || !BEdit->Enabled())
        return;
    // The question mark is what the trace shows when the column or its value cannot be read. The
    // value serves the trace only, so a failure here does not stop the editing.
    QString value = QStringLiteral("?");
    QString field;
    try {
        TKvxDBColumn *first = Grid->Column(0);
        field = first->FieldName();
        value = first->Field()->AsString();
    } catch (const std::exception &) {
        value = QStringLiteral("?");
    }
    TraceMessage(QStringLiteral("==edit:"), field + u':' + value);
    GFilter->SetPopupMenu(nullptr);
    RecordButtonClick(BEdit, true);
    ShowEditForm(0);
    KvxDBSearchBaseForm::CurrentBrowseForm = this;
    FocusGridAfterAction();
}

void TKvxSFormExt::DeleteClick()
{
    if (!HasFocus() || !BDelete->Enabled())
        return;
    RecordButtonClick(BDelete, false);
    // The deletion comes back through OnDeleteSelected, which FormShow pointed at
    // GridDeleteRecords. That leads to DeleteGridRecord, where the question is asked and the
    // summary line is refreshed.
    Grid->DeleteSelectedRecords();
    if (AutoTestMode)
        KvxMessageBox::ShowMultiLangMessage(MLCtrl32 ? MLCtrl32->mlGata->Text()
                                                     : QStringLiteral("Gata!"),
                                            QString(), mtInformation, 0, {mbOK}, mbOK, 0);
}

// Returns false when the user declines or the deletion is quietly stopped, and the line then keeps
// its count. Other failures pass through as exceptions.
bool TKvxSFormExt::DeleteGridRecord()
{
    const bool deleted = GridDeleteCurrentRecord(this);
    // The summary counts the rows left, the last one's going included.
    if (deleted)
        ShowFilterLine(Parts());
    return deleted;
}

void TKvxSFormExt::GridDeleteRecords()
{
    DeleteGridRecord();
}

// Return opens the current record, or starts a new one where there are no rows. With rows present
// but details disabled it does nothing; it does not fall back to adding.
void TKvxSFormExt::DoGridKey(WORD &key)
{
    if (key != VK_RETURN)
        return;
    TDataSet *const data = ViewDataSet();
    if (data && data->Active() && data->RecordCount() > 0) {
        if (BEdit->Enabled())
            BEdit->Click();
    } else if (BAdaug->Enabled()) {
        BAdaug->Click();
    }
}

void TKvxSFormExt::DoGridDblClick(const QPoint &point)
{
    // A point left of the grid's zero is taken as a request to add; any other point opens the
    // current row.
    if (point.x() < 0) {
        if (BAdaug->Enabled())
            BAdaug->Click();
    } else if (BEdit->Enabled()) {
        BEdit->Click();
    }
}

void TKvxSFormExt::DoGridMouseUp(TMouseButton, TShiftState, int, int) {}

void TKvxSFormExt::NavClick()
{
    if (!HasFocus())
        return;
    RecordButtonClick(BNav, false);
    // Without a hook the click leaves just its recorder line.
    if (g_NavigatorHook)
        g_NavigatorHook(ViewDataSet());
}

void TKvxSFormExt::LogClick()
{
    if (!HasFocus())
        return;
    RecordButtonClick(BLog, false);
    int column = 0;
    // The handler gets the column by reference and may move it away from 0. That is why the index
    // is checked against both ends of the field list below before it is used.
    if (BeforeLog)
        BeforeLog(column);
    TKvxDBDataViewInfo *const info = Get_Info();
    TDataSet *const data = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!g_DocumentLogHook || !info || !data || column < 0 || column >= data->FieldCount())
        return;
    TKvxDBTable *const table = info->Table();
    // The code is the record's whole 64-bit key: a code cut to 32 bits names another record.
    g_DocumentLogHook(info->Module(), table ? table->TableName() : QString(),
                      data->Fields()[column]->AsLargeInt(), 0);
}

// --- Filtering -------------------------------------------------------------------------------

void TKvxSFormExt::ApplyFilterClick()
{
    Grid->DoFiltrate();
}

void TKvxSFormExt::SearchClick()
{
    // On a view filtered by the server this is a switch: one click enters the local search, the
    // next leaves it. On any other view the local filter is the only one, so each click just
    // clears and enters it again.
    TKvxDBDataViewInfo *const info = Get_Info();
    const bool sqlFiltered = info && info->SQLFiltered();
    Grid->SetSearchText(QString());
    Grid->ClearFilterCells(0);
    if (sqlFiltered) {
        Grid->SetUseFilter(!Grid->UseFilter());
        // The cells are cleared in the old mode above and once more in the new one, so conditions
        // typed for one kind of filtering do not carry over into the other.
        Grid->ClearFilterCells(0);
        if (!Grid->UseFilter()) {
            LeaveFilterMode(Parts(), FilterColor, Enabled());
            return;
        }
        EnterFilterMode(Parts(), Enabled());
    } else {
        Grid->SetUseFilter(true);
        EnterFilterMode(Parts(), Enabled());
    }
    ValidFilterColumn(Parts());
    SetFilterColor(GFilter, GFilter->Color());
}

void TKvxSFormExt::FilterClick()
{
    // The mode must be read before UseFilter is changed. A second press in the server's mode
    // empties the cells, while coming from the local filter keeps what was typed and only rewrites
    // the line.
    TKvxDBDataViewInfo *const info = Get_Info();
    const bool wasSQL = !Grid->UseFilter();
    Grid->SetUseFilter(false);
    GFilter->SetEnabled(info && info->SQLFiltered());
    if (wasSQL)
        Grid->ClearFilterCells(0);
    if (GFilter->Enabled()) {
        SetFilterColor(GFilter, FilterColor);
        ValidFilterColumn(Parts());
        GFilter->SetEditorMode(true);
        FocusWhenEnabled(GFilter);
    } else {
        SetFilterColor(GFilter, cl3);
        FocusWhenEnabled(Grid);
    }
    if (!wasSQL)
        ShowSearchModeLine(Parts());
}

void TKvxSFormExt::GridDoFiltrare(bool &sqlFiltering)
{
    // The flag tells the grid whether the server does the filtering. It stays false in the local
    // mode, where reading the rows again is all that is done, and for a view not filtered on the
    // server.
    sqlFiltering = false;
    TDataSet *const data = ViewDataSet();
    if (LocalFilterMode()) {
        if (data)
            KvxDBRoutines::ReopenDataSet(data);
        return;
    }
    TKvxDBDataViewInfo *const info = Get_Info();
    TKvxDBDataViewProps *const view = View();
    if (!info || !view)
        return;
    // The data set's tag is handed to the module before the view's SQL is customized and the
    // filter composed, so code that looks at the module's tag meanwhile sees this view's.
    if (TComponent *owner = info->Owner(); owner && data)
        owner->SetTag(data->Tag());
    if (info->OnCustomizeSqlText)
        info->OnCustomizeSqlText(info);
    if (info->SQLFiltered()) {
        sqlFiltering = true;
        view->SetSQLFilterText(Grid->ComposeFilter(false));
        if (view->SQLFilterText().isEmpty() && !info->FiltruVid) {
            // No condition where the view allows none: no rows rather than a full read.
            view->SetSQLFilterText(QStringLiteral("1=0"));
            FocusWhenEnabled(GFilter);
        }
        view->SetSQLFilteringEnabled(true);
    }
    ShowFilterLine(Parts());
    EnableButtons();
    TraceMessage(QStringLiteral("##"), LAll->Caption());
    // The first column takes over the sorting with the way of the column sorted until now, or 0
    // when there was none.
    if (Grid->Columns()->Count() > 0) {
        const TKvxDBColumn *sorted = Grid->SortedColumn();
        Grid->AdoptSortedColumn(Grid->Column(0), sorted ? sorted->SortedWay() : 0);
    }
    if (data && data->Active())
        data->First();
}

void TKvxSFormExt::GridCreateFiltered(const QString &)
{
    // In every mode: a view that is not filtered on the server is narrowed by the grid after
    // GridDoFiltrare wrote the line, so the line counts the rows again once they are shown.
    ShowFilterLine(Parts());
    EnableButtons();
}

void TKvxSFormExt::TouchKeyboard(int start)
{
    if (!TouchMode)
        return;
    if (g_AppClosing)
        BlockControls();
    // A form not yet shown in full, or keys already up, stop a second set from being opened.
    if (!Activated || KvxDBAlphaKeys::PadShowing())
        return;
    QString letters = TouchActionLetters(BAdaug->Enabled(), BEdit->Enabled());
    const int answer = TFrmDBAlphaKeys::ExecuteDB(false, start, Grid, GFilter, nullptr, QString(),
                                                  letters, this, false, QString(), nullptr);
    // The keys searched while they were up, and the form, disabled under them, took its
    // buttons back as they stood before: the answer acts on the rows found now.
    EnableButtons();
    // An answer of 1 is treated as Return in the grid, so it opens the current row or, on an empty
    // list, adds one.
    if (answer == 1) {
        WORD key = VK_RETURN;
        DoGridKey(key);
    } else if (answer == 6) {
        if (BAdaug->Enabled())
            BAdaug->Click();
    } else if (answer == AlphaKeysDetailsResult) {
        if (BEdit->Enabled())
            BEdit->Click();
    } else {
        // Every other answer closes a modal form as cancelled.
        SetModalResult(mrCancel);
    }
}

// --- Developer aids and extra columns --------------------------------------------------------

void TKvxSFormExt::MarkClick(bool mark)
{
    auto *main = KvxMainWindowOf(Owner());
    if (!KvxDBRoutines::g_IsPostgreSQL || !main)
        return;
    // Marking and unmarking both end in the main window's own pass over the actions, so it runs
    // after either change.
    if (mark)
        MarkPGAction(main->Kind(), Action.data(), PGTester);
    else
        UnmarkPGAction(main->Kind(), Action.data(), PGTester);
    main->RezolvaActiuniPG();
}

void TKvxSFormExt::ExtraColumnsClick()
{
    TKvxDBDataViewInfo *const info = Get_Info();
    if (!info)
        return;
    // A cancelled design leaves the form open. After an accepted one the view has let go of this
    // form and its settings count as not loaded, so the form with the old columns closes.
    if (!DesignViewColumns(this, FormSaveName(info), info))
        return;
    Close();
}

// --- Closing ---------------------------------------------------------------------------------

void TKvxSFormExt::DoCloseForm()
{
    TimingStep(QStringLiteral("0 "), QStringLiteral("Close"));
    Close();
    TimingStep(QStringLiteral("1 "), QStringLiteral("Close"));
}

void TKvxSFormExt::CloseClick()
{
    DoCloseForm();
}

void TKvxSFormExt::DoClose(TCloseAction &action)
{
    TKvxDBSearchBaseForm::DoClose(action);
    RemoveAll(true);
    // A form shown modally is not freed here, since its opener is still waiting for its result.
    if (!FModalShow)
        action = caFree;
    // The settings are saved first and dropped second: in the other order, saving would bring back
    // the file that was to go.
    SaveConfig();
    if (DropConfig)
        if (TKvxDBDataViewInfo *info = Get_Info())
            DeleteSettingsFile(FormSaveName(info));
    Screen->SetCursor(crDefault);
}

// --- Special buttons, settings and the test-script pass ---------------------------------------

void TKvxSFormExt::MakeSpecialBtn(int ind, const QString &aHint, const TClickProc &aClickProcedure,
                                  bool menu, TKvxButtonKind btnKind, int glyphs)
{
    TKvxDBSearchBaseForm::MakeSpecialBtn(ind, aHint, aClickProcedure, menu, btnKind, glyphs);
    if (!menu)
        return;
    // The hint without its spaces names the item, as a component name cannot hold any: "Print
    // list" gives "Printlist". An item already so named is kept with its first click procedure,
    // which makes repeated calls harmless to the menu.
    const QString name = QString(aHint).remove(u' ');
    TMenuItem *items = PopupMenu1->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Name() == name)
            return;
    auto *item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(aHint);
    item->OnClick = aClickProcedure;
    // Each new item goes to the top, so the one made last stands first.
    items->Insert(0, item);
}

void TKvxSFormExt::ReadChild()
{
    if (AutoTestMode)
        return;
    TKvxDBSearchBaseForm::ReadChild();
    if (MultiLanguageOn) {
        Retranslate();
        GetTrad();
    }
    TKvxDBDataViewInfo *const info = Get_Info();
    if (info && info->OnAddConfigColumns)
        info->OnAddConfigColumns(Grid);
    // The count taken before the adding marks where the added columns begin: with 8 columns before
    // and 2 added, the loop below touches indexes 8 and 9 only.
    const int designed = Grid->Columns()->Count();
    AddSupplementaryColumns(Grid, info);
    // Here the supplementary columns keep their plain text: no number or date formats.
    for (int i = designed; i < Grid->Columns()->Count(); ++i) {
        TKvxDBColumn *column = Grid->Column(i);
        column->DataType = 0;
        column->SetDisplayFormat(QString());
        column->SetAlignment(taLeftJustify);
        if (TField *field = column->Field())
            field->SetEditMask(QString());
    }
    // The saved layout is read last, because it can only be applied to columns that already exist.
    Grid->ReadChildObj(QStringLiteral("View"), CurrentReader());
}

void TKvxSFormExt::WriteChild()
{
    if (AutoTestMode)
        return;
    TKvxDBSearchBaseForm::WriteChild();
    // The name must stay the same as in ReadChild, or a saved layout would not be found again.
    Grid->WriteChildObj(QStringLiteral("View"), CurrentWriter());
}

// Opens the edit form's controls on an appended record and then cancels that record, so the pass
// goes through the form without saving anything.
void TKvxSFormExt::TestScriptPass()
{
    TKvxDBDataViewInfo *const info = Get_Info();
    TDataSet *const view = ViewDataSet();
    Grid->SetSearchText(QString());
    if (info && info->Owner() && view)
        info->Owner()->SetTag(view->Tag());
    WinOpenDlg::SetSQLWaitCursor();
    // One clean-up serves both the normal end and a failure, so the table, the buttons, the edit
    // form and the cursor are restored either way. A failure is passed on afterwards.
    const auto cleanUp = [this] {
        if (Table())
            Table()->Close();
        EnableButtons();
        FreeEditForm();
        WinOpenDlg::RestoreDefaultCursor();
    };
    try {
        if (Table()) {
            Table()->SetCurrentView(View());
            Table()->NetAppend();
        }
        DisableButtons();
        SetEditPos();
        if (TKvxDBEditForm *edit = GetEditForm()) {
            edit->SetTag(view ? view->Tag() : 0);
            if (edit->EventProxy() && info)
                edit->EventProxy()->SetStub(info->EventStub());
            edit->VomitaControale();
        }
        if (Table())
            Table()->NetCancel();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}
