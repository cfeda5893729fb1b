/*
 * Runs one shared find dialog over five kinds of target: the records of a data grid, its column
 * names, a string grid, a tree or a rich edit. The Execute functions set one target pointer, place
 * the dialog and show it modally; the Next functions repeat the last text without showing it. Both
 * ways lead to RunSearch, which picks the search by the target that is set. FCurrentCol carries
 * the position between searches and means a column, a row or a node index depending on the target.
 * Targets are cleared after each run.
 */
#include "framework/grid/FindText.h"
#include "framework/grid/FindTextRules.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TreeView.h"

#include <mutex>

using FindTextRules::TextContains;

// ---------------------------------------------------------------------------------------------
// The dialog

namespace {

constexpr int kClientWidth = 269;
constexpr int kClientHeight = 87;
constexpr TColor kGrey = 0xC0C0C0;
constexpr uint kBlinkInterval = 400;

// The dialog has no owner, so this pointer alone keeps it alive until FreeInstance. It starts
// empty, and Instance may therefore return null.
std::unique_ptr<TFrmFindText> &Dialog()
{
    static std::unique_ptr<TFrmFindText> dialog;
    return dialog;
}

// The form owns the button, while parent may be the title panel or the body.
TKvxGlassButton *MakeButton(TFrmFindText *form, TWinControl *parent, const char *name,
                            TKvxButtonKind kind, const QRect &bounds, const QString &hint)
{
    auto *button = new TKvxGlassButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetKind(kind);
    button->SetBoundsRect(bounds);
    button->SetCaptionVisible(false);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

// Clears the running flag however the guarded call ends.
struct TRunningScope
{
    bool &Flag;
    ~TRunningScope() { Flag = false; }
};

void FocusTarget(TWinControl *target)
{
    // Asked first because a hidden or disabled control cannot take the focus.
    if (target && target->CanFocus())
        target->SetFocus();
}

} // namespace

TFrmFindText::TFrmFindText(TComponent *owner)
    : TKvxTitleForm(owner)
    , FSuplimentare(std::make_unique<TStringList>())
{}

TFrmFindText::~TFrmFindText() = default;

void TFrmFindText::BuildComponents()
{
    SetName(QStringLiteral("FrmFindText"));
    SetCaption(QStringLiteral("Cauta text"));
    SetBorderStyle(bsToolWindow);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    SetColor(kGrey);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    Font()->SetStyle(fsBold);
    // Lets the form see Enter in KeyPress before the combo does.
    SetKeyPreview(true);
    SetPosition(poDesigned);

    auto *title = new TKvxTitleMovePanel(this);
    title->SetName(QStringLiteral("PTit"));
    title->SetParent(this);
    title->SetAlign(alTop);
    title->SetHeight(24);

    bclose = MakeButton(this, title, "bclose", mkXRosu, QRect(0, 0, 24, 24), QString());
    bclose->SetAlign(alRight);
    bclose->SetModalResult(mrCancel);

    auto *titleBar = new TKvxTitleBar(this);
    titleBar->SetName(QStringLiteral("KvxTitleBar1"));
    titleBar->SetParent(title);
    titleBar->SetAlign(alClient);

    auto *body = new TPanel(this);
    body->SetName(QStringLiteral("PBody"));
    body->SetParent(this);
    body->SetAlign(alClient);
    body->SetBevelOuter(bvNone);
    body->SetCaption(QString());
    body->SetColor(kGrey);

    Combo = new TKvxActiveCombo(this);
    Combo->SetName(QStringLiteral("Combo"));
    Combo->SetParent(body);
    // Leaves a margin of 6 on both sides: 269 - 12 = 257.
    Combo->SetBounds(6, 4, kClientWidth - 12, 21);
    Combo->SetCharCase(ecUpperCase);
    // The history keeps the last text on top, which a sorted list could not.
    Combo->SetDropDownCount(10);
    body->OnClick = [this](QObject *) { Combo->DoTouchScreen(); };

    // The title takes 24 of the 87 pixels and leaves 63; the button row ends at 30 + 28 = 58.
    const int top = 30;
    bFind = MakeButton(this, body, "bFind", mkLupa, QRect(6, top, 30, 28),
                       QStringLiteral("Prima aparitie#F4"));
    // This button and BFindNext carry a modal result, so the dialog closes with the search.
    // bFindNextAll and bHome carry none and leave it open for another try.
    bFind->SetModalResult(mrOk);
    bFind->OnClick = [this](QObject *) { RunSearch(true); };
    BFindNext = MakeButton(this, body, "BFindNext", mkFindNext, QRect(38, top, 30, 28),
                           QStringLiteral("Urmatoarea#F5"));
    BFindNext->SetModalResult(mrOk);
    BFindNext->OnClick = [this](QObject *) { RunSearch(false); };
    bFindNextAll = MakeButton(this, body, "bFindNextAll", mkFindNext, QRect(70, top, 30, 28),
                              QStringLiteral("Cautare#repetata"));
    bFindNextAll->OnClick = [this](QObject *) { FindNextAllClick(); };
    bHome = MakeButton(this, body, "bHome", mkFirstPag, QRect(102, top, 30, 28),
                       QStringLiteral("Home"));
    bHome->OnClick = [this](QObject *) { Home(); };

    Button1 = new TButton(this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetParent(body);
    Button1->SetBounds(kClientWidth - 66, top + 2, 60, 24);
    Button1->SetCaption(QStringLiteral("Cancel"));
    Button1->SetCancel(true);
    Button1->SetModalResult(mrCancel);

    PEOF = new TPanel(this);
    PEOF->SetName(QStringLiteral("PEOF"));
    PEOF->SetParent(body);
    // Sits between bHome, which ends at 132, and Button1, which starts at 269 - 66 = 203; the
    // panel itself ends at 200.
    PEOF->SetBounds(136, top, 64, 28);
    PEOF->SetBevelOuter(bvNone);
    PEOF->SetCaption(QString());
    PEOF->SetColor(kGrey);
    PEOF->SetVisible(false);
    PEOF->OnClick = [this](QObject *) { Combo->DoTouchScreen(); };

    LEOF = new TKvxActiveLabel(this);
    LEOF->SetName(QStringLiteral("LEOF"));
    LEOF->SetParent(PEOF);
    LEOF->SetBounds(2, 6, 60, 16);
    LEOF->Font()->SetColor(clRed);
    LEOF->SetIsFormated(true);
    LEOF->SetCaption(QStringLiteral("~Sfarsit !"));
    LEOF->SetBlinkingInterval(kBlinkInterval);
    LEOF->SetBlinkingEnabled(true);
}

void TFrmFindText::DoCreate()
{
    // The shared dialog runs no per-dialog SQL script when it shows.
    SkipSQLParams = true;
    ClearTargets();
    TKvxTitleForm::DoCreate();
}

void TFrmFindText::DoShow()
{
    TKvxTitleForm::DoShow();
    // The box takes the keys from the start: a window not up yet to be given the focus now
    // focuses its active control when it becomes active.
    SetActiveControl(Combo);
    FocusTarget(Combo);
}

void TFrmFindText::KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r')) {
        // The key is used up here, so the combo does not handle Enter as well. The search then
        // goes on from the current position and the dialog stays open.
        key = QChar();
        bFindNextAll->Click();
        return;
    }
    TKvxTitleForm::KeyPress(key);
}

bool TFrmFindText::EndShown() const
{
    return PEOF->Visible();
}

// The end mark's visibility is itself the state that EndShown reports; no separate flag is kept.
void TFrmFindText::ShowEnd(bool show)
{
    PEOF->SetVisible(show);
}

void TFrmFindText::AddSuplimentare(const QString &fldName)
{
    // Names are not checked here. ExtraFieldMatches looks them up in the data set and passes over
    // those it does not have.
    FSuplimentare->Add(fldName);
}

// Run before a target is set and after the run, so that no more than one pointer is set and none
// outlives the call that supplied it.
void TFrmFindText::ClearTargets()
{
    FRich = nullptr;
    FColGrid = nullptr;
    FGrid = nullptr;
    FTree = nullptr;
    FSGrid = nullptr;
}

// The order of the tests would matter only with several targets set, which ClearTargets in OpenFor
// and RepeatFor prevents.
TFrmFindText::TTarget TFrmFindText::Target() const
{
    if (FGrid)
        return TTarget::Grid;
    if (FColGrid)
        return TTarget::ColGrid;
    if (FSGrid)
        return TTarget::SGrid;
    if (FTree)
        return TTarget::Tree;
    if (FRich)
        return TTarget::Rich;
    return TTarget::None;
}

// ---------------------------------------------------------------------------------------------
// Class methods

TFrmFindText *TFrmFindText::Instance()
{
    return Dialog().get();
}

// The next Execute call makes a fresh dialog; until then the Next functions find none and do
// nothing.
void TFrmFindText::FreeInstance()
{
    Dialog().reset();
    FSearchTextMode = false;
}

TFrmFindText *TFrmFindText::EnsureInstance()
{
    if (!Dialog())
        Dialog().reset(TForm::Create<TFrmFindText>(nullptr));
    return Dialog().get();
}

// OpenFor and RepeatFor both do their work inside this. The flag is raised before the body and
// covers a whole modal run, not just one pass over the data; a call that finds it raised returns
// without running its own body.
template<typename Body>
void TFrmFindText::Guarded(Body &&body)
{
    // A call that comes while a search runs only ends the running one.
    if (FSearchTextMode) {
        FSearchTextMode = false;
        return;
    }
    FSearchTextMode = true;
    const TRunningScope scope{FSearchTextMode};
    body();
}

void TFrmFindText::TakeGridExtras(TKvxDBCustomGrid *grid)
{
    TStringList *extras = FSuplimentare.get();
    // The grid receives the pointer variable and may point it at another list. In that case the
    // dialog takes ownership and deletes its former list; a null answer is replaced by an empty
    // list, so FSuplimentare can be used without a test.
    grid->AddSuplimentare(extras);
    // A grid that answers a list of its own hands it over.
    if (extras != FSuplimentare.get())
        FSuplimentare.reset(extras ? extras : new TStringList);
}

void TFrmFindText::CopyRichText(TRichEdit *edit)
{
    FCurrentPos = 0;
    FRichSec = std::make_unique<TRichEdit>(nullptr);
    // FindRich searches this upper-case copy and applies the offsets to the real edit, which
    // relies on the conversion keeping the length of the text.
    FRichSec->SetText(FindTextRules::UpperCase(edit->Text()));
    // Remembered for comparison, so that FindRichNext can tell whether the copy belongs to the
    // edit it is given.
    FRichSecSource = edit;
}

void TFrmFindText::RunModal(TComponent *parentFrm, TWinControl *target, const QString &defText)
{
    QString text = defText.isEmpty() ? g_NextFindText : defText;
    // Good for one opening: the stored text is dropped even when defText took precedence over it.
    g_NextFindText.clear();
    if (!text.isEmpty())
        Combo->SetText(FindTextRules::UpperCase(text));
    ShowEnd(false);
    // A tree with a text given is searched at once, without showing the dialog. FindNode reads the
    // text from Combo through TakeText, so Combo has to be filled before this point.
    if (Target() == TTarget::Tree && !text.isEmpty()) {
        FText = FindTextRules::UpperCase(text);
        FindNode(true);
    } else {
        ShowModal();
    }
    // The focus goes back while the target is still known; after that the data set and the target
    // pointers are let go.
    FocusTarget(target);
    DetachDataSet();
    ClearTargets();
    if (auto *form = qobject_cast<TKvxForm *>(parentFrm))
        form->SetBackgroundMoveEnabled(false);
}

// Works in screen coordinates. A target at y = 400 and a dialog 110 high give 400 - 110 - 30 =
// 260. At y = 100 the result would be -40, so the dialog moves down to 30 pixels above the
// target's lower edge.
void TFrmFindText::PlaceAbove(TWinControl *target, bool keepInMainForm)
{
    const QPoint origin = Screen->ClientOriginOf(target);
    int top = origin.y() - Height() - 30;
    int left = origin.x();
    if (top < 0)
        top = origin.y() + target->Height() - 30;
    if (!keepInMainForm) {
        // When neither place fits on the screen, the dialog covers the top of the target.
        if (top + Height() > Screen->Height())
            top = origin.y();
        if (left + Width() > Screen->Width())
            left = Screen->Width() - Width();
    } else {
        const TCustomForm *main = Application->MainForm();
        const int mainHeight = main ? main->Height() : Screen->Height();
        // Here the main form's height is the limit. A dialog that would pass it goes to the left
        // of the target, with its lower edge at that limit.
        if (top + Height() > mainHeight) {
            top = mainHeight - Height();
            left = origin.x() - Width();
        }
        if (left + Width() > Screen->Width())
            left -= target->Width();
    }
    SetBounds(left, top, Width(), Height());
}

void TFrmFindText::PlaceForTree(TTreeView *tree)
{
    const QPoint origin = Screen->ClientOriginOf(tree);
    // Measured by the tree's own height: a tree 300 high at y = 400 gives 70. At y = 200 it gives
    // -130, and the top becomes 200 - 30 = 170.
    int top = origin.y() - tree->Height() - 30;
    int left = origin.x() + tree->ClientWidth();
    if (top < 0)
        top = origin.y() - 30;
    // No room to the right of the tree, so the dialog goes to its left.
    if (left + Width() > Screen->Width())
        left = origin.x() - Width();
    SetBounds(left, top, Width(), Height());
}

void TFrmFindText::OpenFor(TComponent *parentFrm, TWinControl *target, const QString &defText,
                           bool repeatButtons, const std::function<void(TFrmFindText &)> &prepare)
{
    Guarded([&] {
        // Tested before prepare is called, so the callbacks may use their target without a test of
        // their own.
        if (!target)
            return;
        TFrmFindText *dialog = EnsureInstance();
        dialog->ClearTargets();
        // Sets the target and places the window; it has to follow ClearTargets, which would undo
        // it.
        prepare(*dialog);
        dialog->BFindNext->SetVisible(repeatButtons);
        dialog->bFindNextAll->SetVisible(repeatButtons);
        dialog->RunModal(parentFrm, target, defText);
    });
}

// Repeats with the text still standing in the dialog's combo, so nothing happens before a first
// Execute has made the dialog. A prepare that returns false means there is nothing left to search;
// the clean-up below runs all the same.
void TFrmFindText::RepeatFor(TWinControl *target,
                             const std::function<bool(TFrmFindText &)> &prepare)
{
    Guarded([&] {
        TFrmFindText *dialog = Instance();
        if (!dialog || !target)
            return;
        dialog->ClearTargets();
        if (prepare(*dialog)) {
            dialog->FindNextAllClick();
            FocusTarget(target);
        }
        dialog->DetachDataSet();
        dialog->ClearTargets();
    });
}

void TFrmFindText::Execute(TComponent *parentFrm, TKvxDBCustomGrid *aGrid, const QString &defText)
{
    OpenFor(parentFrm, aGrid, defText, true, [aGrid](TFrmFindText &dialog) {
        dialog.TakeGridExtras(aGrid);
        dialog.FGrid = aGrid;
        dialog.PlaceAbove(aGrid, false);
        // The column of the last match, from which a repeated search goes on.
        dialog.FCurrentCol = aGrid->FindedColumn();
    });
}

void TFrmFindText::ExecuteCol(TComponent *parentFrm, TKvxDBCustomGrid *aGrid,
                              const QString &defText)
{
    OpenFor(parentFrm, aGrid, defText, true, [aGrid](TFrmFindText &dialog) {
        dialog.TakeGridExtras(aGrid);
        dialog.FColGrid = aGrid;
        dialog.PlaceAbove(aGrid, false);
        dialog.FCurrentCol = aGrid->SelectedIndex();
    });
}

void TFrmFindText::ExecuteString(TComponent *parentFrm, TStringGrid *aSGrid, const QString &defText)
{
    OpenFor(parentFrm, aSGrid, defText, true, [aSGrid](TFrmFindText &dialog) {
        dialog.FSGrid = aSGrid;
        dialog.PlaceAbove(aSGrid, true);
        // For a string grid the position is a row, not a column.
        dialog.FCurrentCol = aSGrid->Row();
    });
}

void TFrmFindText::ExecuteTree(TComponent *parentFrm, TTreeView *aTree, const QString &defText)
{
    OpenFor(parentFrm, aTree, defText, true, [aTree](TFrmFindText &dialog) {
        dialog.FTree = aTree;
        dialog.PlaceForTree(aTree);
        TTreeNode *selected = aTree->Selected();
        // For a tree the position is the node's index in the whole tree; with nothing selected it
        // is 0.
        dialog.FCurrentCol = selected ? selected->AbsoluteIndex() : 0;
    });
}

void TFrmFindText::ExecuteRich(TComponent *parentFrm, TRichEdit *aREdit, const QString &defText)
{
    // The positions run only forward through one text: no repeat buttons.
    OpenFor(parentFrm, aREdit, defText, false, [aREdit](TFrmFindText &dialog) {
        dialog.FRich = aREdit;
        dialog.PlaceAbove(aREdit, true);
        dialog.CopyRichText(aREdit);
    });
}

void TFrmFindText::FindNext(TComponent *, TKvxDBCustomGrid *aGrid)
{
    RepeatFor(aGrid, [aGrid](TFrmFindText &dialog) {
        TDataSet *dataSet = aGrid->DataSource() ? aGrid->DataSource()->DataSet() : nullptr;
        // Past the last record there is nothing to go on to, so the position is left as it is.
        if (dataSet && dataSet->Eof())
            return false;
        dialog.TakeGridExtras(aGrid);
        dialog.FGrid = aGrid;
        dialog.FCurrentCol = aGrid->FindedColumn();
        return true;
    });
}

void TFrmFindText::FindNextCol(TComponent *, TKvxDBCustomGrid *aGrid)
{
    RepeatFor(aGrid, [aGrid](TFrmFindText &dialog) {
        // The last column has no successor. A grid without columns stops here too, as its limit is
        // -1.
        if (aGrid->SelectedIndex() >= aGrid->Columns()->Count() - 1)
            return false;
        dialog.FColGrid = aGrid;
        dialog.FCurrentCol = aGrid->SelectedIndex();
        return true;
    });
}

void TFrmFindText::FindStringNext(TComponent *, TStringGrid *aSGrid)
{
    RepeatFor(aSGrid, [aSGrid](TFrmFindText &dialog) {
        dialog.FSGrid = aSGrid;
        dialog.FCurrentCol = aSGrid->Row();
        return true;
    });
}

void TFrmFindText::FindTreeNext(TComponent *, TTreeView *aTree)
{
    RepeatFor(aTree, [aTree](TFrmFindText &dialog) {
        dialog.FTree = aTree;
        TTreeNode *selected = aTree->Selected();
        dialog.FCurrentCol = selected ? selected->AbsoluteIndex() : 0;
        return true;
    });
}

void TFrmFindText::FindRichNext(TComponent *, TRichEdit *aREdit)
{
    RepeatFor(aREdit, [aREdit](TFrmFindText &dialog) {
        dialog.FRich = aREdit;
        // The stored position belongs to the edit the copy was taken from.
        if (dialog.FRichSecSource != aREdit)
            dialog.CopyRichText(aREdit);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Searches

void TFrmFindText::TakeText()
{
    const QString typed = FindTextRules::UpperCase(Combo->Text());
    // An empty box searches for nothing, so it finds nothing.
    FText = typed;
    // An unchanged text is already on top of the history, so the list stays as it is.
    if (typed.isEmpty() || typed == FLastText)
        return;
    TStrings *history = Combo->Items();
    // Runs backwards so that a deletion does not shift entries still to be visited. With A, B, C
    // in the list, typing B leaves A, C and then gives B, A, C.
    for (int i = history->Count() - 1; i >= 0; --i) {
        if (history->Strings(i) == typed)
            history->Delete(i);
    }
    FLastText = typed;
    history->Insert(0, typed);
    Combo->SetText(typed);
}

// The one place that maps the target to its search. With fromStart false, each search begins
// behind the position it holds.
void TFrmFindText::RunSearch(bool fromStart)
{
    switch (Target()) {
    case TTarget::Grid:
        FindText(fromStart);
        break;
    case TTarget::ColGrid:
        FindCol(fromStart);
        break;
    case TTarget::SGrid:
        FindString(fromStart);
        break;
    case TTarget::Tree:
        FindNode(fromStart);
        break;
    case TTarget::Rich:
        FindRich(fromStart);
        break;
    case TTarget::None:
        break;
    }
}

void TFrmFindText::FindNextAllClick()
{
    RunSearch(false);
}

bool TFrmFindText::AttachDataSet()
{
    TDataSource *source = FGrid ? FGrid->DataSource() : nullptr;
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    // A closed data set cannot be walked, so the search ends before it starts.
    if (!dataSet || !dataSet->Active())
        return false;
    // This is the grid's own data set: the search moves the record the user sees.
    FDataSet = dataSet;
    FCursorCloned = true;
    return true;
}

void TFrmFindText::DetachDataSet()
{
    FDataSet = nullptr;
    FCursorCloned = false;
}

void TFrmFindText::AdvanceGridPosition(TDataSet *dataSet)
{
    // Past the last column (or after a match in an extra field) the next record starts; a grid
    // without columns moves record by record.
    if (FCurrentCol < 0 || FCurrentCol >= FGrid->Columns()->Count() - 1) {
        FCurrentCol = 0;
        dataSet->Next();
    } else {
        ++FCurrentCol;
    }
}

bool TFrmFindText::ColumnMatches(TDataSet *dataSet)
{
    // FCurrentCol may be -1 after a match in an extra field, or lie past the end in a grid without
    // columns.
    if (FCurrentCol < 0 || FCurrentCol >= FGrid->Columns()->Count())
        return false;
    TKvxDBColumn *column = FGrid->Column(FCurrentCol);
    // Selector and hidden columns are passed over, as the user could not see a match there.
    if (column->IsSelector() || !column->Visible())
        return false;
    TField *field = dataSet->FindField(column->FieldName());
    if (!field)
        return false;
    QString text;
    try {
        // Compares what the column displays rather than the stored value: a translated value
        // through its pick list, a lookup column through its lookup text, others through the
        // field's text.
        if (column->GetTranslateValue())
            KvxDBGridRoutines::LookupDisplayText(field, text, column->PickList());
        else if (column->IsLookupBtn())
            text = column->GetLookupText(field->AsLargeInt());
        else
            text = field->Text();
    } catch (const std::exception &) {
        // A value its list or lookup cannot read is compared as it stands.
        text = field->Text();
    }
    return TextContains(FindTextRules::UpperCase(text), FText);
}

bool TFrmFindText::ExtraFieldMatches(TDataSet *dataSet)
{
    for (int i = 0; i < FSuplimentare->Count(); ++i) {
        TField *field = dataSet->FindField(FSuplimentare->Strings(i));
        if (field && TextContains(FindTextRules::UpperCase(field->Text()), FText)) {
            // No column holds this match. Being below the column range, -1 makes the next
            // AdvanceGridPosition go straight to the following record.
            FCurrentCol = -1;
            return true;
        }
    }
    return false;
}

void TFrmFindText::FindText(bool fromStart)
{
    TakeText();
    FTextFound = false;
    if (!FGrid || !AttachDataSet())
        return;
    TDataSet *dataSet = FDataSet;
    // The loop walks the real cursor, and bound controls would otherwise follow it through the
    // records.
    WithControlsDisabled(dataSet, [&] {
        if (fromStart) {
            FCurrentCol = 0;
            dataSet->First();
        } else {
            // Steps off the last match first, or a repeated search would find the same cell again.
            AdvanceGridPosition(dataSet);
        }
        // The extra fields are tested once per record, after its last column. Without columns this
        // is -1 and the test passes for every record.
        const int lastCol = FGrid->Columns()->Count() - 1;
        while (!dataSet->Eof()) {
            if (ColumnMatches(dataSet) || (FCurrentCol >= lastCol && ExtraFieldMatches(dataSet))) {
                FTextFound = true;
                break;
            }
            AdvanceGridPosition(dataSet);
        }
    });
    // Without a match the cursor stays at the end of the data set and the end mark comes up.
    if (!FTextFound) {
        if (dataSet->Eof())
            ShowEnd(true);
        return;
    }
    // A match in an extra field selects the first column, since it has no column of its own.
    const int found = FCurrentCol >= 0 ? FCurrentCol : 0;
    FGrid->SetFindedColumn(found);
    FGrid->SetSelectedIndex(found);
}

// Searches the field names of the columns, not the data: the text is parsed into a pattern and the
// first column whose name fits is selected. No record is moved.
void TFrmFindText::FindCol(bool fromStart)
{
    TakeText();
    FTextFound = false;
    if (!FColGrid || !FColGrid->DataSource())
        return;
    const FindTextRules::TNamePattern pattern = FindTextRules::ParseNamePattern(FText);
    const int start = fromStart ? 0 : FColGrid->SelectedIndex() + 1;
    ShowEnd(false);
    const int count = FColGrid->Columns()->Count();
    for (int i = std::max(start, 0); i < count; ++i) {
        if (!FindTextRules::NameMatches(pattern,
                                        FindTextRules::UpperCase(FColGrid->Column(i)->FieldName())))
            continue;
        FCurrentCol = i;
        FTextFound = true;
        FColGrid->SetFindedColumn(i);
        FColGrid->SetSelectedIndex(i);
        // The grid's raw column numbers include the indicator: with an offset of 1, column 4 is
        // raw column 5. It becomes the leftmost column only if it lies in the scrolling part,
        // beyond the fixed columns.
        const int raw = i + FColGrid->IndicatorOffset();
        if (raw >= FColGrid->FixedCols() && raw < FColGrid->ColCount())
            FColGrid->SetLeftCol(raw);
        return;
    }
    ShowEnd(true);
}

void TFrmFindText::FindString(bool fromStart)
{
    TakeText();
    FTextFound = false;
    if (!FSGrid)
        return;
    // Title rows are not searched: the current row cannot stand on them.
    int row = std::max(fromStart ? 0 : FCurrentCol + 1, FSGrid->FixedRows());
    // Only column 1, the second, is searched; a grid with a single column goes straight to the end
    // mark.
    if (FSGrid->ColCount() > 1) {
        for (; row < FSGrid->RowCount(); ++row) {
            if (TextContains(FindTextRules::UpperCase(FSGrid->Cells(1, row)), FText)) {
                FCurrentCol = row;
                FTextFound = true;
                FSGrid->SetRow(row);
                return;
            }
        }
    }
    ShowEnd(true);
}

// Walks the nodes by index over the whole tree, including those inside collapsed branches. After a
// match at index 7 a repeated search starts at 8.
void TFrmFindText::FindNode(bool fromStart)
{
    TakeText();
    FTextFound = false;
    if (!FTree)
        return;
    TTreeNodes *nodes = FTree->Items();
    for (int i = std::max(fromStart ? 0 : FCurrentCol + 1, 0); i < nodes->Count(); ++i) {
        TTreeNode *node = nodes->Item(i);
        if (TextContains(FindTextRules::UpperCase(node->Text()), FText)) {
            FCurrentCol = i;
            FTextFound = true;
            // Opens the branches above the match before it is selected.
            node->MakeVisible();
            FTree->SetSelected(node);
            return;
        }
    }
    ShowEnd(true);
}

void TFrmFindText::FindRich(bool fromStart)
{
    TakeText();
    FTextFound = false;
    if (!FRich || !FRichSec)
        return;
    if (fromStart)
        FCurrentPos = 0;
    // Case has to match, yet the user's case does not matter: the copy and the text are both in
    // upper case. An empty text is turned into no match without asking the edit.
    const int at = FText.isEmpty() ? -1 : FRichSec->FindText(FText, FCurrentPos, -1, stMatchCase);
    if (at < 0) {
        ShowEnd(true);
        return;
    }
    FTextFound = true;
    TStrings *lines = FRich->Lines();
    lines->BeginUpdate();
    try {
        FocusTarget(FRich);
        FRich->SetSelStart(at);
        FRich->SetSelLength(int(FText.size()));
    } catch (...) {
        lines->EndUpdate();
        throw;
    }
    lines->EndUpdate();
    // Goes on behind the match, so hits do not overlap: one at 10 with four characters continues
    // at 14.
    FCurrentPos = at + int(FText.size());
}

// Returns the target to its beginning without searching; the dialog stays open, and a repeated
// search then goes on from there.
void TFrmFindText::Home()
{
    FCurrentCol = 0;
    switch (Target()) {
    case TTarget::Grid:
        if (AttachDataSet()) {
            FDataSet->First();
            // For an empty data set the beginning is also the end, so the mark shows at once.
            ShowEnd(FDataSet->IsEmpty());
            FGrid->SetSelectedIndex(0);
            FGrid->SetFindedColumn(-1);
        }
        break;
    case TTarget::ColGrid:
        ShowEnd(false);
        FColGrid->SetSelectedIndex(0);
        FColGrid->SetFindedColumn(-1);
        break;
    case TTarget::Tree:
        ShowEnd(false);
        if (FTree->Items()->Count() > 0)
            FTree->SetSelected(FTree->Items()->Item(0));
        break;
    case TTarget::SGrid:
        ShowEnd(false);
        // A grid with nothing but title rows has no row to stand on.
        if (FSGrid->RowCount() > FSGrid->FixedRows())
            FSGrid->SetRow(FSGrid->FixedRows());
        break;
    case TTarget::Rich:
        ShowEnd(false);
        FCurrentPos = 0;
        break;
    case TTarget::None:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void FindTextInit()
{
    static std::once_flag once;
    // A repeated start-up call does not register the class again.
    std::call_once(once, [] { RegisterClass<TFrmFindText>(); });
}

void FindTextDone()
{
    // Frees the dialog at shutdown instead of leaving it to the destruction of static objects.
    TFrmFindText::FreeInstance();
}

// Serves both the first search, which opens the dialog, and its repetition, which needs the dialog
// to exist already.
void FindInList(TKvxListDialogFrm &form, bool next)
{
    if (next)
        TFrmFindText::FindStringNext(&form, form.Grid);
    else
        TFrmFindText::ExecuteString(&form, form.Grid);
}

void FindInTreeNodes(TComponent *parentForm, TTreeView *tree, bool next)
{
    if (next)
        TFrmFindText::FindTreeNext(parentForm, tree);
    else
        TFrmFindText::ExecuteTree(parentForm, tree);
}
