// TKvxSForm: showing, placing, the buttons, choosing, filtering, the information panel, select
// all, the on-screen keyboard, closing and the form's settings.

#include "framework/grid/KvxSearchForm.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"
#include "platform/toolkit/TimerClock.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace KvxSearchFormShared;
using namespace WinOpenDlg;
using KvxDBRoutines::g_IsPostgreSQL;
using KvxMent32Global::g_CurrentConnection;

namespace {

// The information panel is refreshed once the rows stood still this long.
constexpr qint64 kInfoQuietMs = 250;
// The notice at the filter button: face kind, width, height and ticks.
constexpr int kEmptyFilterFace = 25;
constexpr int kEmptyFilterWidth = 140;
constexpr int kEmptyFilterHeight = 30;
constexpr int kEmptyFilterTicks = 2;
// More rows than this make select all ask a second time.
constexpr int kSelectAllAskAbove = 100;

// Sizes are written for 96 ppi: 28 becomes 35 at 120 ppi, and 5 at 144 ppi is 7.5, rounded away
// from zero to 8.
int ScaledPx(int value, int ppi)
{
    return int(std::lround(double(value) * ppi / 96.0));
}

// Posted at the end of showing in touch mode: the on-screen keyboard opens once the form is up.
constexpr unsigned KM_TOUCHKEYBOARD = WM_USER + 0x162;

// The cursor shown while a step runs, put back however it ends.
struct TCursorScope
{
    explicit TCursorScope(TCursor cursor) { Screen->SetCursor(cursor); }
    // Runs on a normal return and on an exception alike. It sets crDefault, not the cursor found
    // at the start.
    ~TCursorScope() { Screen->SetCursor(crDefault); }
};

} // namespace

TKvxSForm::TKvxSForm(TComponent *owner)
    : TKvxDBSearchBaseForm(owner)
{}

TKvxSForm::~TKvxSForm() = default;

TKvxDBDataViewInfo *TKvxSForm::Info() const
{
    return Get_Info();
}

TDataSet *TKvxSForm::ViewDataSet() const
{
    return View() ? View()->View() : nullptr;
}

// A form without Info counts as single-document. DoShow relies on this: its multi-document branch
// uses info without a null test.
bool TKvxSForm::SingleDocument() const
{
    return !Info() || Info()->SingleDocument;
}

TKvxDBCustomGrid *TKvxSForm::SearchGrid() const
{
    return Grid;
}

// Bundles the form, its grid, the filter row and the label line for the shared helpers that work
// on them together.
KvxSearchFormShared::TSearchFormParts TKvxSForm::Parts()
{
    return {this, Grid, GFilter, LAll};
}

void TKvxSForm::WndProc(TMessage &message)
{
    if (message.Msg == KM_TOUCHKEYBOARD) {
        // The click ends in ShowTouchKeyboard with the FocusIndex that DoShow stored just before
        // posting the message. The message is used up here and does not reach the base class.
        BTouchScreen->Click();
        return;
    }
    TKvxDBSearchBaseForm::WndProc(message);
}

// --- Events of the components -----------------------------------------------------------------

void TKvxSForm::BindEvents()
{
    // Both buttons of a pair lead to one method. BAdaug1 and BEdit1 take over in multi-document
    // mode, where EnableButtons hides BAdaug and BEdit.
    BClose->OnClick = [this](QObject *) { BCloseClick(); };
    BClose1->OnClick = [this](QObject *) { BCloseClick(); };
    BAdaug->OnClick = [this](QObject *) { BAdaugClick(); };
    BAdaug1->OnClick = [this](QObject *) { BAdaugClick(); };
    BEdit->OnClick = [this](QObject *) { BEditClick(); };
    BEdit1->OnClick = [this](QObject *) { BEditClick(); };
    BDelete->OnClick = [this](QObject *) { BDeleteClick(); };
    SpeedB->OnClick = [this](QObject *) { SpeedBClick(); };
    BFilter->OnClick = [this](QObject *) { BFilterClick(); };
    BSearch->OnClick = [this](QObject *) { BSearchClick(); };
    BSelectAll->OnClick = [this](QObject *) { SelectAll(); };
    BFindText->OnClick = [this](QObject *) { FindTextClick(Grid); };
    BFindTextNext->OnClick = [this](QObject *) { FindNextClick(Grid); };
    BTouchScreen->OnClick = [this](QObject *) { ShowTouchKeyboard(FocusIndex); };
    EkivB->OnClick = [this](QObject *) {
        RecordButtonClick(EkivB, false);
        TCursorScope cursor(crHourGlass);
        FocusControl(Grid);
        // Set before the handler runs, so that the handler already finds it; the next filtering,
        // through GridDoFiltrare or DoFiltru, clears it.
        IsEkivView = true;
        if (View() && View()->OnEkiv)
            View()->OnEkiv(ViewDataSet());
    };
    BObj->OnClick = [this](QObject *) {
        RecordButtonClick(BObj, false);
        TCursorScope cursor(crHourGlass);
        FocusControl(Grid);
        if (View() && View()->OnObj)
            View()->OnObj(ViewDataSet());
    };
    BarhivaDoc->OnClick = [this](QObject *) {
        RecordButtonClick(BarhivaDoc, false);
        if (View() && View()->OnShowArhivaDoc)
            View()->OnShowArhivaDoc(ViewDataSet());
    };
    // The right is checked before the click is recorded, so a refused click leaves nothing in the
    // recorder.
    BPU->OnClick = [this](QObject *) {
        // True for a refusal, which the user has been told of.
        if (CheckOptionRight(QStringLiteral("ISTORICPRETURI"), QStringLiteral("@")))
            return;
        RecordButtonClick(BPU, false);
        if (Info() && Info()->OnShowPretIntrare)
            Info()->OnShowPretIntrare(ViewDataSet());
    };
    btnColoaneSuplimentareView->OnClick = [this](QObject *) {
        if (!KvxSearchFormShared::DesignViewColumns(this, SaveName, Info()))
            return;
        // The flag is set before Close, while ShowForm still waits in ShowModal; ShowForm then
        // goes on to ReopenAfterRedesign. A false answer from DesignViewColumns leaves the form
        // open.
        g_ReopenSearch = true;
        Close();
    };
    BTestViews->OnClick = [this](QObject *sender) {
        if (g_IsPostgreSQL)
            if (auto *const main = KvxMainWindowOf(Owner()))
                main->DoSomething(1);
        TestViews(qobject_cast<TButton *>(sender));
    };
    SiglaBlack100L->OnDblClick = [](QObject *) {
        // The two flags steer separate things: g_AppClosing makes DoShow and ShowTouchKeyboard
        // hide the controls, while g_ForcedClose lets CloseQuery pass over open documents and
        // keeps DoClose from saving settings.
        g_AppClosing = true;
        g_ForcedClose = true;
    };
    PDocs->OnResize = [this](QObject *) {
        // Whole-number division leaves the rest free at the right: 805 pixels give eight buttons
        // of 100 and 5 unused.
        const int width = PDocs->Width() / 8;
        for (int i = 0; i < 8; ++i)
            P[size_t(i)]->SetBounds(i * width, 0, width, PDocs->Height());
    };

    // Filter row and label line.
    GFilter->OnDblClick = [this](QObject *) { FilterDblClick(); };
    PSpeedBtn->OnDblClick = [this](QObject *) { FilterDblClick(); };
    LAll->OnDblClick = [this](QObject *) { FilterDblClick(); };
    GFilter->OnClick = [this](QObject *) {
        if (TouchMode)
            ShowTouchKeyboard(1);
    };
    CScanare->OnClick = [this](QObject *) {
        // Unchecking, or a form without Info, installs an empty handler, so scanned codes reach
        // the view's handler only while the box is checked.
        GFilter->OnProcessCodBare =
            CScanare->Checked() && Info() ? Info()->OnProcessCodBare : TNotifyEvent();
    };

    // Grid.
    Grid->OnDoFiltrare = [this](bool &sqlFiltering) { GridDoFiltrare(sqlFiltering); };
    // Showing everything takes the same path as filtering; GridDoFiltrare decides from the filter
    // mode and the cells what is read. The second argument is not used.
    Grid->OnDoToate = [this](bool &sqlFiltering, bool) { GridDoFiltrare(sqlFiltering); };
    Grid->OnCreateFiltered = [this](const QString &) { GridCreateFiltered(); };
    Grid->OnDeleteSelected = [this] { GridDeleteRecords(); };
    Grid->OnKeyDown = [this](QObject *, WORD &key, TShiftState) { DoGridKey(key); };
    Grid->OnDblClick = [this](QObject *) { ChooseRecord(); };
    Grid->OnMouseUp = [this](QObject *, TMouseButton button, TShiftState shift, int x, int y) {
        DoGridMouseUp(button, shift, x, y);
    };
    Grid->OnCellClick = [this](TColumn *) {
        if (TouchMode)
            ShowTouchKeyboard(0);
    };
    // The handler already on the grid is copied into the lambda before it is replaced, and runs
    // first. A second run of BindEvents would wrap this lambda in another one and call
    // GridColumnMoved twice for one move.
    Grid->OnColumnMoved = [this, layout = Grid->OnColumnMoved](QObject *sender, int from, int to) {
        if (layout)
            layout(sender, from, to);
        if (!(ComponentState() & csDesigning))
            GridColumnMoved(Parts());
    };

    // Information panel.
    XD->OnChange = [this](QObject *) { InfoFlagsChanged(nullptr); };
    for (TKvxCustomCheckBox *check :
         {DetaliatStoc, DetaliatRezervari, DetaliuPrevizionat, AlteSubunitati})
        check->OnClick = [this, check](QObject *) { InfoFlagsChanged(check); };
    CDoarGestiunea->OnClick = [this](QObject *) {
        // The combo shows only while its box is checked, and GetGestInfoStoc ignores the combo's
        // choice in the same case, so what is hidden has no effect.
        CmbDoarGestiunea->SetVisible(CDoarGestiunea->Checked());
        InfoFlagsChanged(nullptr);
    };
    CDoarContul->OnClick = [this](QObject *) {
        CmbDoarContul->SetVisible(CDoarContul->Checked());
        InfoFlagsChanged(nullptr);
    };
    for (TComboBox *combo : {CmbDoarGestiunea, CmbDoarContul}) {
        combo->OnChange = [this](QObject *) { InfoFlagsChanged(nullptr); };
        // The application fills the lists; typing would only pick at random.
        combo->OnKeyPress = [](QObject *, QChar &key) { key = QChar(); };
    }
    BPromise->OnClick = [this](QObject *) {
        if (Info() && Info()->OnShowInfoPromise)
            Info()->OnShowInfoPromise(ViewDataSet(),
                                      DetaliuPrevizionat->Checked() ? XD->Date() : 0.0,
                                      AlteSubunitati->Checked());
    };
    BNesosite->OnClick = [this](QObject *) {
        if (Info() && Info()->OnShowInfoNesosite)
            Info()->OnShowInfoNesosite(ViewDataSet(),
                                       DetaliuPrevizionat->Checked() ? XD->Date() : 0.0,
                                       AlteSubunitati->Checked());
    };
    bInfoProd->OnClick = [this](QObject *) {
        if (Info() && Info()->OnShowInfoProd)
            Info()->OnShowInfoProd(ViewDataSet());
    };
    Splitter->OnMoved = [this](QObject *) {
        if (Info() && Info()->OnResizeInfo)
            Info()->OnResizeInfo(PInfo);
    };
}

// --- Creation and showing ----------------------------------------------------------------------

void TKvxSForm::KeyDown(WORD &key, TShiftState shift)
{
    // ComplexSearchKey sees the key first, and the base class gets it only when that call answers
    // false.
    if (!ComplexSearchKey(key, shift, BSearch))
        TKvxDBSearchBaseForm::KeyDown(key, shift);
}

void TKvxSForm::DoCreate()
{
    // The form sees keys first, for Alt C.
    SetKeyPreview(true);
    MultiFormsObj.reset();
    // Btn is indexed by the designed tag, 1 to 8, so slot 0 stays null; of two buttons with one
    // tag the later one wins. The tags must be read here, once: CheckButtonTag later writes 0 or 1
    // into those of BAdaug and BEdit.
    Btn.fill(nullptr);
    for (int i = 0; i < PSys->ControlCount(); ++i) {
        auto *const button = qobject_cast<TButton *>(PSys->Controls(i));
        if (!button || button->Tag() < 1 || button->Tag() > 8)
            continue;
        Btn[size_t(button->Tag())] = button;
        button->SetTop(2);
        button->SetHeight(PSys->Height() - 4);
    }
    // -1 in both fields means that no place is kept; DoShow restores a place only when neither is
    // -1.
    SaveTop = -1;
    SaveLeft = -1;
    ApplyDesign();
    TKvxDBSearchBaseForm::DoCreate();
}

void TKvxSForm::HideTitle()
{
    SetVisibleTitleBar(false);
}

TModalResult TKvxSForm::ShowForm(TControl *control, int newWidth, int newHeight)
{
    const int ppi = PixelsPerInch();
    // Callers give sizes for 96 ppi: a width of 800 becomes 1000 at 120 ppi.
    SetWidth(ScaledPx(newWidth, ppi));
    SetHeight(ScaledPx(newHeight, ppi));
    AddCustomizers();
    CurrentSearchForm = this;
    // The marker value 1 asks to keep the place the user gave the form.
    AlignKeepPosition = reinterpret_cast<quintptr>(control) == 1;
    // The marker is no object, so it is kept out of AlignControl, through which PositionForm
    // calls.
    AlignControl = AlignKeepPosition ? nullptr : control;
    return ReopenAfterRedesign(ShowModal(), control);
}

void TKvxSForm::AddCustomizers()
{
    // The form's list points to objects that FOwnedCustomizers owns, so it is emptied first;
    // clearing the owner first would leave it with dangling pointers.
    RemoveAll(false);
    FOwnedCustomizers.clear();
    if (!KvxCustomizers::GlobalCustomizersManager())
        return;
    for (const TKvxCustomizerClass make :
         KvxCustomizers::GlobalCustomizersManager()->GetCustomizers(&TKvxSForm::staticMetaObject)) {
        FOwnedCustomizers.push_back(make());
        AddCustomizer(FOwnedCustomizers.back().get());
    }
}

// Prepares the form anew at each showing, so a step added here must bear being repeated. The order
// matters: the filter mode is set before the settings are read and the data set is sorted,
// Activated before the keyboard message is posted, and hiding for a closing application comes
// last.
void TKvxSForm::DoShow()
{
    TKvxDBSearchBaseForm::DoShow();
    TKvxDBDataViewInfo *const info = Info();
    const int ppi = PixelsPerInch();
    const bool designing = bool(ComponentState() & csDesigning);
    TDataSet *const dataSet = ViewDataSet();

    // 1-2. The optional panels and buttons of the view.
    const bool useDate = info && info->UseDate();
    PDate->SetVisible(useDate);
    // No day before today can be picked, and a date chosen in an earlier showing is replaced by
    // today.
    XD->SetMinDate(Date());
    XD->SetDate(Date());
    PTopInfo->SetHeight(ScaledPx(useDate ? 28 : 7, ppi));
    SpeedB->SetVisible(info && info->UseInfo());
    EkivB->SetVisible(info && info->UseEkiv());
    BObj->SetVisible(info && info->UseObj());

    // 3. The filter panel.
    PFilter->SetHeight(PSpeedBtn->Height() + (ppi == 96 ? 18 : 20));
    // The fixed cell's width stands until the grid lays the cells out under its columns.
    GFilter->SetColWidths(0, 12);
    Grid->ResizeFilterColumns();
    BFilter->SetWidth(BSearch->Width());
    GFilter->SetEnabled(true);

    // 4. Filter mode.
    const bool sqlFiltered = info && info->SQLFiltered();
    // UseFilter means narrowing the rows already read. A view filtered by SQL starts with it off,
    // so that GridDoFiltrare sends the typed condition to the view instead.
    Grid->SetUseFilter(!sqlFiltered);
    BFilter->SetVisible(sqlFiltered);
    BFilter->SetBounds(GFilter->Left(), BSearch->Top(), BFilter->Width(), BSearch->Height());
    Grid->ClearFilterCells(0);
    if (!g_AppClosing)
        FocusControl(GFilter);
    GFilter->SetEditorMode(true);
    if (Grid->UseFilter()) {
        GFilter->SetColor(LocalFilterColor);
        LAll->SetCaption(MLCtrl32Text(&TMLCtrl32::mlToateInregistrarileDisponibilePeServer));
        FocusControl(Grid);
    } else {
        GFilter->SetColor(FilterColor);
    }
    GFilter->SetFixedColor(GFilter->Color());

    // 5. Title and persistence.
    // The title bar shows again unless the view asked for none (HideTitle).
    if (!(info && info->NoTitle()))
        SetVisibleTitleBar(true);
    if (info) {
        // While designing or in an automatic test the settings are neither applied here nor
        // allowed to persist.
        info->SetPersistanceEnabled(!designing && !AutoTestMode);
        Grid->BeforeRefreshView = info->BeforeRefreshView;
    }

    // 6. Settings: failures go on to whoever shows the form.
    if (info && info->PersistanceEnabled())
        ReadFormSettings(Parts(), info, true);

    // 7. Scroll tracking, the grid's delete and the first column's order.
    if (dataSet)
        dataSet->AfterScroll = [this](TDataSet *) { ViewAfterScroll(); };
    Grid->OnDeleteSelected = [this] { GridDeleteRecords(); };
    // An SQL-filtered view reads its rows anew at every filter, which drops a local index: it
    // keeps the order of its SQL.
    if (Grid->Columns()->Count() > 0 && dataSet && !sqlFiltered && dataSet->Active())
        if (TField *const field = Grid->Column(0)->Field())
            KvxDBGridRoutines::SortDataSetByField(dataSet, field->FieldName(), false);

    // 8. All records at once.
    const bool hasRows = dataSet && dataSet->Active() && dataSet->RecordCount() > 0;
    if (info) {
        // Reading everything without a condition is forced only where FiltruVid permits an empty
        // filter, since GridDoFiltrare would otherwise refuse it. The value is stored in Info and
        // so holds for later showings too.
        if (!info->ForteazaToate)
            info->ForteazaToate = info->SingleDocument && g_ShowAll && info->FiltruVid;
        if (info->ForteazaToate) {
            // Rows that are already there are not read again; only an empty or closed data set
            // goes through the filter step.
            if (hasRows)
                FocusControl(Grid);
            else
                FilterDblClick();
        }
    }

    // 9. The information panel kept open.
    if (g_KeepInfo && SpeedB->Visible()) {
        // The panel has to be visible first, because DoOnInfo returns without doing anything while
        // PInfo is hidden.
        ShowInfoPanel(true);
        if (hasRows && info && info->OnInfo)
            DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(),
                     DetaliuPrevizionat->Checked(), AlteSubunitati->Checked());
    }

    // 10. Select all and the application's buttons.
    const bool selectAll = info && info->UseSelectAll();
    MenuSelectAllSeparator->SetVisible(selectAll);
    MenuSelectAll->SetVisible(selectAll);
    BSelectAll->SetVisible(selectAll);
    BPU->SetVisible(info && bool(info->OnShowPretIntrare));
    BarhivaDoc->SetVisible(info && bool(info->OnShowArhivaDoc));

    // 11. Columns.
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TKvxDBColumn *const column = Grid->Column(i);
        column->SetDynamicWidth(true);
        column->Font()->SetSize(Grid->Font()->Size());
        column->SetTitluLeft(1);
        column->SetAlignment(column->DataType == 1   ? taRightJustify
                             : column->DataType == 3 ? taCenter
                                                     : taLeftJustify);
    }
    Grid->ExpandToGridWidth();
    // Decides the focus after the earlier steps moved it: the grid when there are rows to choose
    // from, the filter row when there are none.
    FocusControl(hasRows ? static_cast<TWinControl *>(Grid) : GFilter);

    // 12. A place the user chose, and the sorted column again.
    if (SaveTop != -1 && SaveLeft != -1)
        SetBounds(SaveLeft, SaveTop, Width(), Height());
    // The place KeepPosition compares with when it decides whether the form was moved.
    OldTop = Top();
    OldLeft = Left();
    if (TKvxDBColumn *const sorted = Grid->SortedColumn()) {
        const int way = sorted->SortedWay();
        // Going through 0 makes the second call a real change of value, even though the direction
        // ends as it was.
        sorted->SetSortedWay(0);
        sorted->SetSortedWay(way);
    }

    // 13-14.
    PositionForm();
    // Must be true before the posted message arrives, since ShowTouchKeyboard returns while it is
    // false.
    Activated = true;
    if (TouchMode) {
        // 0 starts the keyboard on the grid and 1 on the filter row, the same values the click
        // handlers pass.
        FocusIndex = Grid->Focused() ? 0 : 1;
        PostMessage(this, KM_TOUCHKEYBOARD);
    }

    // 15. Buttons and the rights trace.
    EnableButtons();
    if (info) {
        const TKvxDBEditMode mode = info->EditMode();
        if (!(mode & eoAdd))
            TraceDenied(QStringLiteral("Add:"), QStringLiteral("denied"));
        if (!(mode & eoView))
            TraceDenied(QStringLiteral("View:"), QStringLiteral("denied"));
        if (!(mode & eoEdit))
            TraceDenied(QStringLiteral("Edit:"), QStringLiteral("denied"));
    }
    GFilter->SetEditorMode(true);
    BTestViews->SetVisible(g_ViewTest);
    PScanare->SetVisible(info && info->ScanareCodBare);
    BAdaug->SkipAutoDisableParent();
    BEdit->SkipAutoDisableParent();

    // 16. Multi-document mode takes the whole main window.
    if (SingleDocument()) {
        MultiFormsObj.reset();
    } else {
        // The object lives for one showing: CloseQuery drops it once closing is allowed, and
        // single-document mode has none. Code that uses MultiFormsObj therefore has to test it.
        MultiFormsObj = std::make_unique<TMultiFormsObj>(info->Module(), this);
        MultiFormsObj->PBtn = PDocs;
        PTitle->SetVisible(false);
        SetBorderStyle(bsNone);
        SetColor(clBlack);
        LAll->Font()->SetStyle(fsBold);
        PFindText->SetVisible(false);
        if (const TDesignObj *const design = DesignObjects[size_t(mDate)]) {
            PSpeedBtn->SetColor(design->StartTabInactivColor);
            PFilter->SetColor(design->BaraColor);
            SetFilterColor(GFilter, design->BaraColor);
            Grid->SetColor(design->StartBkColor);
        }
        SetBorderWidth(0);
        // Covers the main window with 3 pixels over at the left, top and right and none at the
        // bottom: a window at (100, 50) of 800 by 600 gives (97, 47) of 806 by 603, which ends at
        // 903 and 650.
        if (TCustomForm *const main = Application->MainForm())
            SetBounds(main->Left() - 3, main->Top() - 3, main->Width() + 6, main->Height() + 3);
    }

    // 17-18.
    if (info && !info->SuplimFilter.isEmpty())
        SetCaption(Caption() + QStringLiteral(" (") + info->SuplimFilter + u')');
    // Comes last because steps above, EnableButtons among them, make controls visible again.
    if (g_AppClosing)
        BlockControls();
}

// --- Placing -----------------------------------------------------------------------------------

void TKvxSForm::PositionForm()
{
    TControl *const control = AlignControl;
    // FixedPosition counts only without a control; a given control still places the form beside
    // itself.
    if (AlignKeepPosition || (!control && FixedPosition))
        return;
    int left = Left();
    int top = Top();
    int width = Width();
    int height = Height();
    const int screenWidth = Screen->Width();
    const int screenHeight = Screen->Height();
    // Without a control the form is centred on the whole screen; the work area limits it only at
    // the end.
    if (!control) {
        top = (screenHeight - height) / 2;
        left = (screenWidth - width) / 2;
    } else {
        if (!View())
            return;
        const int ppi = PixelsPerInch();
        const QPoint origin = control->ClientOrigin();
        const int x = origin.x();
        const int y = origin.y();
        top = y + control->Height();
        // Example at 96 ppi on a screen 1080 high, limit 1052, control 24 high. At y 800 a form of
        // 400 does not fit below 824 and goes above, to 400. One of 900 fits on neither side: 800
        // above beats 228 below, so it gets top 0 and height 800. With the control at y 100 a form
        // of 1000 stays below at 124, cut to 928.
        const int bottomLimit = screenHeight - ScaledPx(28, ppi);
        if (top + height > bottomLimit) {
            if (y - height >= 1) {
                top = y - height;
            } else if (y >= bottomLimit - top) {
                top = 0;
                height = y;
            } else {
                height = bottomLimit - top;
            }
        }
        left = x;
        // The same choice sideways: with a limit of 1915, a form of 600 at x 1700 would end at
        // 2300. It is lined up with the right edge of the control instead: a control 150 wide ends
        // at 1850, so left becomes 1250.
        const int rightLimit = screenWidth - ScaledPx(5, ppi);
        if (left + width > rightLimit) {
            const int right = x + control->Width();
            if (right - width >= 1) {
                left = right - width;
            } else if (right >= rightLimit - left) {
                left = 0;
                width = right;
            } else {
                width = rightLimit - left;
            }
        }
    }
    // Whatever the control's place, the form stays whole inside the work area, clear of the
    // desktop's panels, so that its title and its last rows can be reached.
    const QRect area = Screen->WorkAreaRect();
    if (!area.isEmpty()) {
        // Shrinking comes before clamping: std::clamp needs an upper bound not below the lower
        // one, and a form wider than the area would break that. QRect::right() is the last pixel
        // inside, hence the + 1: an area of 1920 from 0 lets a form of 600 start at 1320 at most.
        width = std::min(width, area.width());
        height = std::min(height, area.height());
        left = std::clamp(left, area.left(), area.right() + 1 - width);
        top = std::clamp(top, area.top(), area.bottom() + 1 - height);
    }
    SetBounds(left, top, width, height);
    KeepFittedSize();
}

void TKvxSForm::SetEditPos()
{
    TForm *const editForm = EditForm();
    if (!editForm)
        return;
    editForm->SetLeft((Screen->Width() - editForm->Width()) / 2);
    // The 12 added pixels lift the form a little above the middle: 600 high on a screen of 1080
    // gives 234 instead of 240.
    editForm->SetTop((Screen->Height() - (editForm->Height() + 12)) / 2);
}

void TKvxSForm::MultiCaption()
{
    // In multi-document mode DoShow hides PTitle, so the label line carries the caption instead.
    if (TitleBar())
        LAll->SetCaption(TitleBar()->Caption());
}

void TKvxSForm::DoSkipRaise(bool how)
{
    SkipRaise = how;
}

// --- Buttons -----------------------------------------------------------------------------------

void TKvxSForm::CheckButtonTag(TButton *button, bool shown)
{
    button->SetVisible(shown);
    // The tag keeps the answer where visibility cannot: in multi-document mode EnableButtons hides
    // BAdaug and BEdit even when the action is allowed. BAdaugClick and BEditClick return on tag
    // 1.
    button->SetTag(shown ? 0 : 1);
}

void TKvxSForm::EnableButtons()
{
    // Customizers run first, so what is set below from the rights and the current row has the last
    // word on the same buttons.
    if (!g_AppClosing)
        for (int i = 0; i < CustomizerCount(); ++i)
            GetCustomizer(i)->Customize(this);
    TKvxDBDataViewInfo *const info = Info();
    TDataSet *const dataSet = ViewDataSet();
    const TKvxDBEditMode mode = info ? info->EditMode() : TKvxDBEditMode();
    const bool hasRow = dataSet && dataSet->Active() && dataSet->RecordCount() > 0 &&
                        dataSet->RecNo() - 1 < dataSet->RecordCount();
    BDelete->SetEnabled(bool(mode & eoDelete) && hasRow);
    CheckButtonTag(BAdaug, bool(mode & eoAdd));
    // Reads the visibility CheckButtonTag has just set. It has to stay ahead of the multi-document
    // branch, which hides the button for another reason.
    PopupMenu1->Items()->Items(0)->SetEnabled(BAdaug->Visible());
    CheckButtonTag(BEdit, bool(mode & eoView) && hasRow);
    PopupMenu1->Items()->Items(1)->SetEnabled(BEdit->Visible());
    if (SingleDocument()) {
        Toolbar->SetVisible(false);
    } else {
        Toolbar->SetVisible(true);
        // BEdit and BAdaug still show here whether their action is allowed; the two lines that
        // hide them must stay below these reads.
        BEdit1->SetEnabled(BEdit->Visible());
        BAdaug1->SetEnabled(BAdaug->Visible() && !(info && info->StopAccesAlteLuni));
        BEdit->SetVisible(false);
        BAdaug->SetVisible(false);
    }
    // Keeps these buttons from recording their own clicks; RecordButtonClick lifts the flag for
    // the one call it makes itself.
    for (TButton *button : Btn)
        if (auto *const nice = qobject_cast<TKvxNiceButton *>(button))
            nice->FaraAddWiz = true;
    BPU->FaraAddWiz = true;
    btnColoaneSuplimentareView->SetVisible(
        info && info->AreColoaneSuplimentare &&
        CheckRight(QStringLiteral("COLSUPLIMVIEW"), QStringLiteral("@"), 1));
    // Placing depends on which buttons are visible, so it follows the last change of visibility.
    ArrangeSysButtons();
}

void TKvxSForm::ArrangeSysButtons()
{
    PSys->SetVisible(false);
    PSys->SetWidth(300);
    // Visible buttons stand in tag order with gaps of 2: widths of 60 and 80 land at 2 and 64, and
    // the panel becomes 146 wide. Hidden ones leave no gap.
    int x = 2;
    for (size_t i = 1; i < Btn.size(); ++i) {
        TButton *const button = Btn[i];
        if (!button || !button->Visible())
            continue;
        button->SetLeft(x);
        x += button->Width() + 2;
    }
    PSys->SetWidth(x);
    PSys->SetVisible(true);
}

void TKvxSForm::RecordButtonClick(TButton *button, bool withoutEnter)
{
    // Recording takes two entries: first the row the click acts on, named by its first column,
    // then the button itself. A value of 1024 is written as "1024[Enter]", or as "1024" when
    // withoutEnter is set.
    if (!ScriptRecorderOn || !button)
        return;
    if (Grid->Columns()->Count() > 0)
        if (TField *const field = Grid->Column(0)->Field()) {
            QString keys = field->AsString();
            if (!withoutEnter)
                keys += QStringLiteral("[Enter]");
            Grid->KeysBuffer = keys;
        }
    Grid->AddWiz();
    if (auto *const nice = qobject_cast<TKvxNiceButton *>(button)) {
        // The flag is put back to what it was, so that later clicks stay unrecorded if they were
        // before.
        const bool saved = nice->FaraAddWiz;
        nice->FaraAddWiz = false;
        nice->AddWiz();
        nice->FaraAddWiz = saved;
    }
}

void TKvxSForm::BlockControls()
{
    for (TControl *control : std::initializer_list<TControl *>{
             PFilter, BEdit, BAdaug, SpeedB, EkivB, BObj, BPU, BarhivaDoc, PGrid, PDocs, BEdit1,
             BAdaug1, BDelete, Panel3, Panel6, SiglaBlack100L})
        control->SetVisible(false);
}

// --- Choosing, adding, details -----------------------------------------------------------------

void TKvxSForm::DoGridKey(WORD &key)
{
    if (key == VK_RETURN) {
        // Cleared before the choice, so that Enter counts as handled and is not acted on a second
        // time by whoever sees the key next.
        key = 0;
        ChooseRecord();
    }
}

// The one path for Enter, a double click, the keyboard's answer, a newly added record and select
// all. OnChoose may refuse the row; otherwise AfterChoose runs, and then the form closes with mrOk
// or an edit form opens. It acts on the data set's current row, so callers must be on the right
// row before calling.
void TKvxSForm::ChooseRecord()
{
    if (ComponentState() & csDesigning)
        return;
    TDataSet *const dataSet = ViewDataSet();
    if (Grid->Columns()->Count() > 0)
        if (TField *const field = Grid->Column(0)->Field()) {
            Grid->KeysBuffer = field->AsString() + QStringLiteral("[Enter]");
            Grid->AddWiz();
        }
    // Stays true when the view has no OnChoose, so such a view accepts the choice.
    bool canChoose = true;
    if (View() && View()->OnChoose) {
        QChar key(u'\r');
        View()->OnChoose(key, dataSet, canChoose);
    }
    Grid->SetSearchText(QString());
    if (canChoose) {
        if (View() && View()->AfterChoose)
            View()->AfterChoose(dataSet);
        // A view with multiple selection stops after AfterChoose: neither is the form closed nor
        // an edit form opened.
        if (!(View() && View()->MultiSelect())) {
            if (!ChoiceOpensEditForm()) {
                // Name and value serve only the timing entry, for example "@ales:COD:15"; a
                // failure while reading them must not stop the choice, so it falls back to "?".
                QString value = QStringLiteral("?");
                QString name;
                try {
                    if (TField *const field = Grid->Column(0)->Field()) {
                        name = field->FieldName();
                        value = field->AsString();
                    }
                } catch (...) {
                    value = QStringLiteral("?");
                }
                StartTiming(QStringLiteral("@ales:") + name + u':' + value);
                SetModalResult(mrOk);
            } else if (SingleDocument()) {
                ShowEditForm(HelpContext());
            } else {
                EditMulti(HelpContext());
            }
        }
    } else if (TouchMode) {
        // A refused choice brings the keyboard back, started on the grid, so that another row can
        // be picked.
        ShowTouchKeyboard(0);
    }
    // A local filter is emptied after a refused choice as well as an accepted one.
    if (Grid->UseFilter()) {
        Grid->SetSearchText(QString());
        Grid->ClearFilterCells(0);
    }
}

// Picking comes first and always closes the form with the row. Otherwise only a single-document
// view without EditOnDblClick does so; a multi-document view, or a form without Info, opens the
// edit form.
bool TKvxSForm::ChoiceOpensEditForm() const
{
    if (View() && View()->Picking)
        return false;
    const TKvxDBDataViewInfo *const info = Info();
    return !(info && info->SingleDocument && !info->EditOnDblClick());
}

void TKvxSForm::BEditClick()
{
    if (BEdit->Tag() == 1)
        return;
    GFilter->SetPopupMenu(nullptr);
    RecordButtonClick(BEdit, true);
    if (!SingleDocument()) {
        EditMulti(HelpContext());
    } else {
        // The form's menu is off while the edit form is open and comes back on both ways out; an
        // exception is passed on after that.
        SetPopupMenu(nullptr);
        try {
            ShowEditForm(HelpContext());
        } catch (...) {
            SetPopupMenu(PopupMenu1);
            throw;
        }
        SetPopupMenu(PopupMenu1);
    }
    if (!g_AppClosing)
        FocusControl(Grid);
    KvxMessageBox::ShowReadyInAutoTest();
}

void TKvxSForm::BAdaugClick()
{
    Grid->SetLastSearchText(Grid->SearchText());
    if (BAdaug->Tag() == 1)
        return;
    RecordButtonClick(BAdaug, true);
    if (!SingleDocument()) {
        AddMulti(HelpContext());
    } else {
        // A code above 0 stands for a saved record. With any other value the line is left alone
        // and nothing is chosen, but the buttons, menu and focus are still put back.
        const qint64 code = AddRecordWithEditForm(HelpContext());
        // A saved record joins the list: the line counts it.
        if (code > 0)
            ShowFilterLine(Parts());
        EnableButtons();
        SetPopupMenu(PopupMenu1);
        FocusControl(Grid);
        // Choosing takes the view's current row: only a view that holds the new record (saved,
        // and taken by the view's filter or merged by its key) is on it. Otherwise another row,
        // or none, would be chosen in its place.
        // A choice that would open the edit form again is not made: the user has just closed
        // it on this record, which stays the current row.
        if (code > 0 && View() && View()->CrtRecCod() == code && !ChoiceOpensEditForm())
            ChooseRecord();
    }
    KvxMessageBox::ShowReadyInAutoTest();
}

// The module's Tag is the document type, except for two modules known by name, letter case
// ignored, which give 64 whatever their Tag. Without a module the answer is 0. RunMultiHandler
// passes the result to On_EDIT_MULTI.
qint64 TKvxSForm::DocTypeOfView() const
{
    const TKvxDBDataViewInfo *const info = Info();
    const TComponent *const module = info ? info->Owner() : nullptr;
    const QString name = module ? module->Name() : QString();
    if (name.compare(QStringLiteral("EmulareDB"), Qt::CaseInsensitive) == 0 ||
        name.compare(QStringLiteral("VPosDB"), Qt::CaseInsensitive) == 0)
        return 64;
    return module ? module->Tag() : 0;
}

namespace {

// The view's table ready for a multi-document edit form: the view is its current view and its
// own open and close handlers are out of the way.
TKvxDBTable *PrepareMultiTable(TKvxDBDataViewProps *view)
{
    TKvxDBTable *const table = view ? view->Table() : nullptr;
    if (!table)
        return nullptr;
    table->SetCurrentView(view);
    table->BeforeOpen = nullptr;
    table->AfterOpen = nullptr;
    table->BeforeClose = nullptr;
    table->AfterClose = nullptr;
    return table;
}

} // namespace

// Serves both editing and adding. It answers the code of the edited record, or 0 when nothing
// could be opened; adding has no code yet, so it passes 0 to the handler and answers 0 too.
qint64 TKvxSForm::RunMultiHandler(TButton *button, bool existing)
{
    if (!On_EDIT_MULTI || !MultiFormsObj || MultiFormsObj->TooManyForms())
        return 0;
    Grid->SetSearchText(QString());
    // A second click while the handler works would open another document, so the button stays
    // disabled until the restoring step below enables it again.
    button->SetEnabled(false);
    SetSQLWaitCursor();
    return RunRestoring(
        [&]() -> qint64 {
            TKvxDBTable *const table = PrepareMultiTable(View());
            // Codes are 64-bit all the way to the handler.
            qint64 code = 0;
            if (existing && table) {
                if (!table->Active())
                    table->Open();
                // The code is read from the first field, and the table is closed before the
                // handler gets it. Code 0, as from a table without fields, ends the call before
                // the handler runs.
                code = table->FieldCount() > 0 ? table->Fields()[0]->AsLargeInt() : 0;
                table->Close();
                if (code == 0)
                    return 0;
            }
            On_EDIT_MULTI(this, code, DocTypeOfView());
            return code;
        },
        [button] {
            RestoreDefaultCursor();
            button->SetEnabled(true);
        });
}

void TKvxSForm::EditMulti(int)
{
    RunMultiHandler(BEdit1, true);
}

qint64 TKvxSForm::AddMulti(int)
{
    return RunMultiHandler(BAdaug1, false);
}

void TKvxSForm::DocButtonClick(int index)
{
    if (!MultiFormsObj || MultiFormsObj->SkipDownEvent)
        return;
    // The current document is released even when index has no document behind it: with 3
    // documents, a click on the button of index 5 selects nothing new.
    MultiFormsObj->ReleaseCurrent();
    if (index < MultiFormsObj->ItemsCount())
        MultiFormsObj->SelectItem(MultiFormsObj->Items[size_t(index)], true);
}

// --- Deleting ----------------------------------------------------------------------------------

void TKvxSForm::BDeleteClick()
{
    // Open documents may show the records to be deleted, so nothing is deleted until they are
    // closed.
    if (MultiFormsObj && MultiFormsObj->ItemsCount() > 0) {
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Inchide documentele..."), QString(),
                                            mtError, 0, {mbOK}, mbOK, 0);
        return;
    }
    RecordButtonClick(BDelete, true);
    Grid->DeleteSelectedRecords();
    KvxMessageBox::ShowReadyInAutoTest();
}

void TKvxSForm::GridDeleteCurrentRecord(bool &deleted)
{
    // The namespace has to be written out: inside the class the bare name finds this method, not
    // the shared function.
    deleted = KvxSearchFormShared::GridDeleteCurrentRecord(this);
    // The summary counts the rows left, the last one's going included.
    if (deleted)
        ShowFilterLine(Parts());
}

void TKvxSForm::GridDeleteRecords()
{
    // The grid's event carries no result, so the answer is taken into a local variable and
    // dropped; the summary line has been updated by then.
    bool deleted = false;
    GridDeleteCurrentRecord(deleted);
}

// --- Filtering ---------------------------------------------------------------------------------

void TKvxSForm::BFilterClick()
{
    if (ComponentState() & csDesigning)
        return;
    Grid->SetSearchText(QString());
    // Remembered before the mode changes, since the label line is rewritten at the end only when
    // the form really left local filtering.
    const bool wasLocal = Grid->UseFilter();
    if (!wasLocal)
        Grid->ClearFilterCells(0);
    // Turns local filtering off and also lifts the filter from the data set, so that rows hidden
    // by it show again before a server condition is typed.
    Grid->SetUseFilter(false);
    if (TDataSet *const dataSet = ViewDataSet())
        dataSet->SetFiltered(false);
    Grid->ClearFilterCells(0);
    const bool enabled = Info() && Info()->SQLFiltered();
    // Without server filtering there is nothing to type into the filter row, so it is disabled and
    // the grid takes the focus.
    GFilter->SetEnabled(enabled);
    if (enabled) {
        GFilter->SetColor(SQLFilterColor);
        ValidFilterColumn(Parts());
        GFilter->SetEditorMode(true);
        FocusControl(GFilter);
    } else {
        GFilter->SetColor(cl3);
        FocusControl(Grid);
    }
    GFilter->SetFixedColor(GFilter->Color());
    if (wasLocal)
        ShowSearchModeLine(Parts());
}

void TKvxSForm::ToggleSearchMode()
{
    if (ComponentState() & csDesigning)
        return;
    Grid->SetSearchText(QString());
    Grid->ClearFilterCells(0);
    // Only a view filtered by SQL has two modes to switch between; for others each call enters
    // local filtering again.
    if (Info() && Info()->SQLFiltered()) {
        Grid->SetUseFilter(!Grid->UseFilter());
        if (Grid->UseFilter())
            EnterFilterMode(Parts(), true);
        else
            LeaveFilterMode(Parts(), SQLFilterColor, true);
    } else {
        Grid->SetUseFilter(true);
        EnterFilterMode(Parts(), true);
    }
    GFilter->SetFixedColor(GFilter->Color());
}

void TKvxSForm::BSearchClick()
{
    // The mode changes before OnSearch runs, so the handler finds the grid in its new state.
    ToggleSearchMode();
    if (OnSearch)
        OnSearch(Grid);
    EnableButtons();
}

void TKvxSForm::FilterDblClick()
{
    // Also reached from DoShow, as the way to read the records when ForteazaToate is set and no
    // rows are there yet.
    Grid->DoFiltrate();
    if (!g_KeepInfo)
        ShowInfoPanel(false);
}

// Prepares what the grid is about to read. sqlFiltering goes back as true only when local
// filtering is off and the view filters on the server; then the condition has already been handed
// to the view. With local filtering on, the typed cells are left to the grid, and only the line,
// the buttons and the order are renewed.
void TKvxSForm::GridDoFiltrare(bool &sqlFiltering)
{
    if (ComponentState() & csDesigning)
        return;
    IsEkivView = false;
    sqlFiltering = false;
    TKvxDBDataViewInfo *const info = Info();
    if (!Grid->UseFilter()) {
        // Comes before the condition is composed, so that the view's SQL is settled first.
        if (info && info->OnCustomizeSqlText)
            info->OnCustomizeSqlText(info);
        if (!g_KeepInfo)
            ShowInfoPanel(false);
        if (info && info->SQLFiltered() && View()) {
            sqlFiltering = true;
            QString text = Grid->ComposeFilter(false);
            // Empty filter cells are refused only when FiltruVid is off. The condition 1=0 is true
            // for no row, so the reading goes on as usual and brings an empty list.
            const bool refused = text.isEmpty() && !info->FiltruVid;
            // Never a full read of a view that asks for a condition: no rows instead, decided
            // before the view reads anything.
            if (refused)
                text = QStringLiteral("1=0");
            View()->SetSQLFilterText(text);
            if (refused) {
                const QPoint origin = BFilter->ClientOrigin();
                ShowTimedMessage(
                    kEmptyFilterTicks, nullptr,
                    QPoint(origin.x() + BFilter->Width() + 1, origin.y() + BFilter->Height() + 1),
                    kEmptyFilterWidth, kEmptyFilterHeight, TKvxFacesKindType(kEmptyFilterFace));
                FocusControl(GFilter);
            }
            // Follows SetSQLFilterText, so that the condition is in place when filtering is
            // switched on.
            View()->SetSQLFilteringEnabled(true);
        }
    }
    ShowFilterLine(Parts());
    EnableButtons();
    Grid->Repaint();
    // The rows just read or filtered take the order again: the first column becomes the
    // sorted one, its direction left as it is.
    if (Grid->Columns()->Count() > 0) {
        // The earlier value is kept and put back, because this may run while a caller has set the
        // flag for itself.
        const bool skip = Grid->SkipSortedWay;
        Grid->SkipSortedWay = true;
        RunRestoring([this] { Grid->SetSortedColumn(Grid->Column(0)); },
                     [this, skip] { Grid->SkipSortedWay = skip; });
    }
}

void TKvxSForm::GridCreateFiltered()
{
    // GridDoFiltrare wrote the line before the grid filtered the rows it had read; a view that
    // is not filtered on the server is narrowed only then, and its condition composed.
    ShowFilterLine(Parts());
    EnableButtons();
}

void TKvxSForm::DoFiltru(const QString &filter, const QString &column, const QString &condition)
{
    // This filter comes from the caller, not from the cells; they are cleared below so that they
    // do not show a condition that is not in force. The line names the column and the condition,
    // or a fixed text when condition is empty.
    if (View())
        View()->SetSQLFilterText(filter);
    Grid->ClearFilterCells(0);
    IsEkivView = false;
    LAll->SetCaption(
        FilterLine(ViewDataSet()) + QStringLiteral(" $5@9 ") + column +
        QStringLiteral("~=~@11 $1") +
        (condition.isEmpty() ? MLCtrl32Text(&TMLCtrl32::mlInregistrareaCurenta) : condition));
}

// --- Information panel -------------------------------------------------------------------------

int TKvxSForm::GetGestInfoStoc() const
{
    // Answers the number stored with the chosen entry, not its position in the list. It is 0 while
    // the box is unchecked or nothing is chosen, which also covers an empty list.
    if (!CDoarGestiunea->Checked() || CmbDoarGestiunea->ItemIndex() < 0)
        return 0;
    return int(CmbDoarGestiunea->Items()->Numbers(CmbDoarGestiunea->ItemIndex()));
}

int TKvxSForm::GetContInfoStoc() const
{
    // Follows the same rule as GetGestInfoStoc, for the box and list of CDoarContul.
    if (!CDoarContul->Checked() || CmbDoarContul->ItemIndex() < 0)
        return 0;
    return int(CmbDoarContul->Items()->Numbers(CmbDoarContul->ItemIndex()));
}

void TKvxSForm::DoOnInfo(bool detaliatStoc, bool detaliatRezervari, bool detaliuPrevizionat,
                         bool alteSubunitati)
{
    TKvxDBDataViewInfo *const info = Info();
    // The test stands here, ahead of the cursor and the focus change, so callers may ask for a
    // refresh at any time; a hidden panel or a view without OnInfo costs nothing.
    if ((ComponentState() & csDesigning) || !PInfo->Visible() || !info || !info->OnInfo)
        return;
    TCursorScope cursor(crHourGlass);
    FocusControl(Grid);
    info->OnInfo(ViewDataSet(), InfoText, XD->Date(), detaliatStoc, detaliatRezervari,
                 detaliuPrevizionat, alteSubunitati, GetGestInfoStoc(), GetContInfoStoc());
}

void TKvxSForm::InfoFlagsChanged(TKvxCustomCheckBox *)
{
    // Reads the state of each box afresh, so it does not matter which one changed and the argument
    // goes unused.
    DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
             AlteSubunitati->Checked());
}

void TKvxSForm::ShowInfoPanel(bool value)
{
    TDataSet *const dataSet = ViewDataSet();
    // Keeps the grid from following the data set while the layout changes. Each DisableControls
    // needs its EnableControls, so the failure path makes the call as well before passing the
    // exception on.
    if (dataSet)
        dataSet->DisableControls();
    try {
        Splitter->SetVisible(value);
        PInfo->SetVisible(value);
        // The splitter has to sit directly above the panel to resize it, so it is placed after
        // both have been shown or hidden.
        Splitter->SetTop(PInfo->Top() - Splitter->Height());
        if (value && Info() && Info()->BeforeShowInfo)
            Info()->BeforeShowInfo(this);
    } catch (...) {
        if (dataSet)
            dataSet->EnableControls();
        throw;
    }
    if (dataSet)
        dataSet->EnableControls();
    if (Visible())
        FocusControl(Grid);
}

void TKvxSForm::SpeedBClick()
{
    RecordButtonClick(SpeedB, false);
    TCursorScope cursor(crHourGlass);
    FocusControl(Grid);
    // Switches the panel over; the state is read again afterwards, and the details are asked for
    // only when it has just opened.
    ShowInfoPanel(!PInfo->Visible());
    if (PInfo->Visible())
        DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(),
                 DetaliuPrevizionat->Checked(), AlteSubunitati->Checked());
}

void TKvxSForm::ViewAfterScroll()
{
    // Scrolling only notes that a refresh is due, and when. Asking for the details at every row
    // would slow down moving through the list; ShowInfoTimerTick does it once the rows stand
    // still.
    NeedShowInfo = PInfo->Visible();
    LastAfterScroll = TimerClockNow();
}

void TKvxSForm::ShowInfoTimerTick()
{
    // After scrolls at 1000 and 1200 ms a tick at 1300 waits, since only 100 ms passed; one at
    // 1450 goes on, 250 being enough.
    if (!NeedShowInfo || TimerClockNow() - LastAfterScroll < kInfoQuietMs)
        return;
    // Cleared before the details are read, so that a scroll during the reading asks for another
    // refresh instead of being lost.
    NeedShowInfo = false;
    DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
             AlteSubunitati->Checked());
}

// --- Select all --------------------------------------------------------------------------------

void TKvxSForm::SelectAll()
{
    TDataSet *const dataSet = ViewDataSet();
    const int rows = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    const int selected = Grid->MultiSelectCount();
    // Selected rows win over the whole list: 3 selected among 500 make the first question say 3
    // and leave out the second. Exactly 100 does not ask again, 101 does.
    const int count = selected > 0 ? selected : rows;
    if (KvxMessageBox::ShowMultiLangMessage(
            MLCtrl32Text(&TMLCtrl32::mlAlegiAutomatToateInregistrarile),
            QStringLiteral("Inregistrari: ") + QString::number(count), mtWarning, 0, {mbYes, mbNo},
            mbYes, 0) != mrYes)
        return;
    // The second question names the data set's rows, also when fewer are selected.
    if (count > kSelectAllAskAbove &&
        KvxMessageBox::ShowMultiLangMessage(
            Format(MLCtrl32Text(&TMLCtrl32::mlSuntSInregistrariSigurAiNevoieDeToate),
                   {QString::number(rows)}),
            QString(), mtConfirmation, 0, {mbYes, mbNo}, mbYes, 0) != mrYes)
        return;
    TKvxDBDataViewInfo *const info = Info();
    if (info)
        info->InSelectAll = true;
    // Reset before the loops, which look at it before each row; whoever sets it meanwhile stops
    // the run there.
    g_StopSelect = false;
    Screen->SetCursor(crHourGlass);
    // Shared by the normal end and the failure path, so the selection, InSelectAll and the cursor
    // are put back either way. The rows were chosen one by one, so the form closes with mrCancel;
    // a stopped run leaves it open.
    auto finish = [&] {
        Grid->ClearSelection();
        if (info)
            info->InSelectAll = false;
        Screen->SetCursor(crDefault);
        if (!g_StopSelect)
            SetModalResult(mrCancel);
    };
    try {
        // Works on a copy of the codes, because choosing a row runs the view's handlers, which
        // could change the grid's selection during the loop.
        const std::vector<qint64> codes = Grid->MultiSelectField() >= 0 && Grid->MultiSelectColl()
                                              ? *Grid->MultiSelectColl()
                                              : std::vector<qint64>();
        if (codes.empty()) {
            ChooseAllRecords();
        } else if (dataSet) {
            const QString fieldName = dataSet->Fields()[Grid->MultiSelectField()]->FieldName();
            for (const qint64 code : codes) {
                if (g_StopSelect)
                    break;
                // ChooseRecord takes the current row, so the data set is moved to the code first;
                // a code no longer found is passed over.
                if (dataSet->Locate(fieldName, QVariant::fromValue(code)))
                    ChooseRecord();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TKvxSForm::ChooseAllRecords()
{
    TDataSet *const dataSet = ViewDataSet();
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return;
    dataSet->DisableControls();
    try {
        dataSet->First();
        while (!dataSet->Eof() && !g_StopSelect) {
            // A row whose first field is 0 or less is passed over. The walk goes on from the data
            // set's current row, so a handler run by ChooseRecord has to leave it where it was.
            if (dataSet->Fields()[0]->AsLargeInt() > 0)
                ChooseRecord();
            dataSet->Next();
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

// --- On-screen keyboard ------------------------------------------------------------------------

void TKvxSForm::ShowTouchKeyboard(int start)
{
    if (!TouchMode || !Activated)
        return;
    // Only one keyboard may be up; a click or a refused choice that asks for another meanwhile is
    // ignored.
    if (KvxDBAlphaKeys::PadShowing())
        return;
    if (g_AppClosing)
        BlockControls();
    QString letters = TouchActionLetters(BAdaug->Enabled(), BEdit->Enabled());
    const int answer = TFrmDBAlphaKeys::ExecuteDB(false, start, Grid, GFilter, nullptr, QString(),
                                                  letters, this, false, QString(), nullptr);
    // The keys searched while they were up, and the form, disabled under them, took its
    // buttons back as they stood before: the answer acts on the rows found now.
    EnableButtons();
    switch (answer) {
    case 1:
        ChooseRecord();
        break;
    case 6:
        // Tests the state EnableButtons has just set. Click then takes the same path as the button
        // itself, with its checks and its recording.
        if (BAdaug->Enabled())
            BAdaug->Click();
        break;
    case AlphaKeysDetailsResult:
        if (BEdit->Enabled())
            BEdit->Click();
        break;
    default:
        // Any other answer means the user left the keyboard without an action, and the search form
        // closes with it.
        SetModalResult(mrCancel);
        break;
    }
}

// --- Closing -----------------------------------------------------------------------------------

void TKvxSForm::BCloseClick()
{
    ReloadModule();
    ReloadMulti();
    DoCloseClick();
    // Cleared only while it still names this form, since another search form may have taken the
    // place.
    if (CurrentSearchForm == this)
        CurrentSearchForm = nullptr;
    if (!SingleDocument() && g_ForcedClose)
        Close();
}

bool TKvxSForm::CloseQuery()
{
    // The base class is asked first; its refusal leaves the documents, the panel and the scroll
    // handler as they are.
    if (!TKvxDBSearchBaseForm::CloseQuery())
        return false;
    if (!g_ForcedClose && MultiFormsObj && MultiFormsObj->ItemsCount() > 0) {
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Inchide documentele..."), QString(),
                                            mtError, 0, {mbOK}, mbOK, 0);
        return false;
    }
    MultiFormsObj.reset();
    if (!g_KeepInfo)
        ShowInfoPanel(false);
    // The handler holds a pointer to this form and would still be called when the data set moves
    // later. DoShow installs it again at the next showing.
    if (!g_ForcedClose)
        if (TDataSet *const dataSet = ViewDataSet())
            dataSet->AfterScroll = nullptr;
    return true;
}

void TKvxSForm::DoClose(TCloseAction &action)
{
    Grid->AddWiz();
    // The customizers leave the form's list before their owner frees them, the same order
    // AddCustomizers uses.
    RemoveAll(false);
    FOwnedCustomizers.clear();
    if (CurrentSearchForm == this)
        CurrentSearchForm = nullptr;
    DoFormClose();
    // A forced close neither writes nor deletes settings.
    if (!g_ForcedClose) {
        SaveConfig();
        // Deleting comes after SaveConfig, which would otherwise write the file again. The flag is
        // cleared, so one request drops the settings once.
        if (DropConfig) {
            DropConfig = false;
            DeleteSettingsFile(SaveName);
        }
    }
    TKvxDBSearchBaseForm::DoClose(action);
}

void TKvxSForm::KeepPosition()
{
    // Compares with the place noted by DoShow. An unmoved form keeps the earlier SaveTop and
    // SaveLeft, which may still be -1.
    if (Top() != OldTop || Left() != OldLeft) {
        SaveTop = Top();
        SaveLeft = Left();
    }
}

void TKvxSForm::DoHide()
{
    KeepPosition();
    TKvxDBSearchBaseForm::DoHide();
}

void TKvxSForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The end of a drag is one moment to note the new place; DoHide notes it again for moves made
    // in other ways.
    KeepPosition();
    TKvxDBSearchBaseForm::MouseUp(button, shift, x, y);
}

void TKvxSForm::Resize()
{
    TKvxDBSearchBaseForm::Resize();
    // Resize can come before the grid exists or while the form is hidden, hence both tests.
    if (Visible() && Grid)
        Grid->ExpandToGridWidth();
}

void TKvxSForm::Activate()
{
    TKvxDBSearchBaseForm::Activate();
    // Only starts the timer: the record is added from ForceAddRecTick, after activation has
    // finished.
    if (ForceAddRecord)
        ForceAddRec->SetEnabled(true);
}

void TKvxSForm::ForceAddRecTick()
{
    // The request and the timer are ended before the click, which may keep an edit form open for
    // long; otherwise further ticks could add again.
    ForceAddRecord = false;
    ForceAddRec->SetEnabled(false);
    BAdaug1->Click();
}

// --- Settings ----------------------------------------------------------------------------------

void TKvxSForm::ReadChild()
{
    if (!AutoTestMode) {
        TKvxDBSearchBaseForm::ReadChild();
        if (MultiLanguageOn) {
            for (int i = 0; i < ComponentCount(); ++i)
                SolveTraducere(Components(i));
            GetTrad();
        }
        TKvxDBDataViewInfo *const info = Info();
        // Columns the view or its design adds must exist before Grid->ReadChildObj runs, or their
        // saved settings would find no column to go to.
        if (info && info->OnAddConfigColumns)
            info->OnAddConfigColumns(Grid);
        AddSupplementaryColumns(Grid, info);
        Grid->ReadChildObj(QStringLiteral("View"), CurrentReader());
        int infoHeight = LoadInteger(QStringLiteral("InfoHeight"), 100);
        if (infoHeight > 0) {
            // Leaves at least 100 pixels for the rows: with PTot 500 and PFilter 60 high, a saved
            // 400 is cut to 340.
            infoHeight = std::min(infoHeight, PTot->Height() - PFilter->Height() - 100);
            // A form too small for the limit keeps the panel's designed height.
            if (infoHeight > 0)
                PInfo->SetHeight(infoHeight);
        }
        // The box's present state is the default, so a setting that was never saved changes
        // nothing. The same holds for the boxes below.
        DetaliatStoc->SetChecked(
            LoadBoolean(QStringLiteral("DetaliatStoc"), DetaliatStoc->Checked()));
        DetaliatRezervari->SetChecked(
            LoadBoolean(QStringLiteral("DetaliatRezervari"), DetaliatRezervari->Checked()));
        DetaliuPrevizionat->SetChecked(
            LoadBoolean(QStringLiteral("DetaliuPrevizionat"), DetaliuPrevizionat->Checked()));
        AlteSubunitati->SetChecked(
            LoadBoolean(QStringLiteral("AlteSubunitati"), AlteSubunitati->Checked()));
        CDoarGestiunea->SetChecked(
            LoadBoolean(QStringLiteral("DoarGestiunea"), CDoarGestiunea->Checked()));
        CDoarContul->SetChecked(LoadBoolean(QStringLiteral("DoarContul"), CDoarContul->Checked()));
    }
    // Stands outside the test, so the buttons are set in an automatic test too, where no settings
    // are read.
    EnableButtons();
}

void TKvxSForm::WriteChild()
{
    if (AutoTestMode)
        return;
    // The names written here must match those ReadChild asks for, the grid's "View" included. Of
    // the information panel, its height and the boxes are kept; the date and the entries chosen in
    // the two lists are not.
    TKvxDBSearchBaseForm::WriteChild();
    Grid->WriteChildObj(QStringLiteral("View"), CurrentWriter());
    SaveInteger(QStringLiteral("InfoHeight"), PInfo->Height());
    SaveBoolean(QStringLiteral("DetaliatStoc"), DetaliatStoc->Checked());
    SaveBoolean(QStringLiteral("DetaliatRezervari"), DetaliatRezervari->Checked());
    SaveBoolean(QStringLiteral("DetaliuPrevizionat"), DetaliuPrevizionat->Checked());
    SaveBoolean(QStringLiteral("AlteSubunitati"), AlteSubunitati->Checked());
    SaveBoolean(QStringLiteral("DoarGestiunea"), CDoarGestiunea->Checked());
    SaveBoolean(QStringLiteral("DoarContul"), CDoarContul->Checked());
}
