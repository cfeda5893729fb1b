#include "framework/grid/KvxDBNavigatorToolBar.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/rtl/CheckedCast.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <cmath>
#include <mutex>

namespace {

// The record's code as the first field holds it: 64-bit, so that codes past 2^32 compare whole.
qint64 FirstFieldCode(TDataSet *dataSet)
{
    return dataSet && dataSet->FieldCount() > 0 ? dataSet->Fields()[0]->AsLargeInt() : 0;
}

// An edit form in a multi-document set: its set's search form, nullptr outside a set.
TKvxDBSearchBaseForm *MultiDocumentSearchForm(TForm *form)
{
    auto *editForm = dynamic_cast<TKvxDBEditForm *>(form);
    if (!editForm || editForm->Modal() || !editForm->MultiFormItem)
        return nullptr;
    const TMultiFormsObj *set = editForm->MultiFormItem->Owner;
    return set ? qobject_cast<TKvxDBSearchBaseForm *>(set->SearchForm.data()) : nullptr;
}

// The screen cursor goes back to the default however the operation ends.
class TDefaultCursorOnExit
{
public:
    TDefaultCursorOnExit() = default;
    ~TDefaultCursorOnExit() { Screen->SetCursor(crDefault); }
    TDefaultCursorOnExit(const TDefaultCursorOnExit &) = delete;
    TDefaultCursorOnExit &operator=(const TDefaultCursorOnExit &) = delete;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBParentDataLink

void TKvxDBParentDataLink::ActiveChanged()
{
    TDataLink::ActiveChanged();
    if (OnActiveChanged)
        OnActiveChanged(this);
}

void TKvxDBParentDataLink::DataSetChanged()
{
    TDataLink::DataSetChanged();
    if (OnDataSetChanged)
        OnDataSetChanged(this);
}

void TKvxDBParentDataLink::EditingChanged()
{
    TDataLink::EditingChanged();
    if (OnEditingChanged)
        OnEditingChanged(this);
}

// ---------------------------------------------------------------------------------------------
// TKvxDBNavigatorToolbar

TKvxDBNavigatorToolbar::TKvxDBNavigatorToolbar(TComponent *owner)
    : TKvxDBNavigatorToolbar(owner, &staticMetaObject)
{}

TKvxDBNavigatorToolbar::TKvxDBNavigatorToolbar(TComponent *owner, const QMetaObject *realClass)
    : TKvxBtnToolbar(owner)
    , FDataLink(std::make_unique<TKvxDBParentDataLink>())
{
    FDataLink->OnActiveChanged = [this](TKvxDBParentDataLink *) { ActiveChanged(); };
    FDataLink->OnDataSetChanged = [this](TKvxDBParentDataLink *) { DataSetChanged(); };
    FDataLink->OnEditingChanged = [this](TKvxDBParentDataLink *) { EditingChanged(); };
    if (ComponentState() & csDesigning)
        return;
    if (const TKvxGlobalCustomizersManager *manager = KvxCustomizers::GlobalCustomizersManager())
        for (const TKvxCustomizerClass make : manager->GetCustomizers(realClass))
            AddCustomizer(make().release());
}

TKvxDBNavigatorToolbar::~TKvxDBNavigatorToolbar()
{
    if (!(ComponentState() & csDesigning))
        RemoveAll(true);
    // The link goes first and silently: no state change reaches a navigator being destroyed.
    FDataLink->OnActiveChanged = nullptr;
    FDataLink->OnDataSetChanged = nullptr;
    FDataLink->OnEditingChanged = nullptr;
    FDataLink.reset();
}

TDataSource *TKvxDBNavigatorToolbar::DataSource() const
{
    return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TKvxDBNavigatorToolbar::SetDataSource(TDataSource *value)
{
    FDataLink->SetDataSource(value);
}

void TKvxDBNavigatorToolbar::SetNavigateOptions(TKvxDBNavigateOptions value)
{
    FNavigateOptions = value;
    UpdateButtons();
}

TKvxCustomizer *TKvxDBNavigatorToolbar::GetCustomizer(int index) const
{
    return FCustomizers.GetCustomizer(index);
}

void TKvxDBNavigatorToolbar::AddCustomizer(TKvxCustomizer *customizer)
{
    FCustomizers.AddCustomizer(customizer);
}

void TKvxDBNavigatorToolbar::RemoveCustomizer(TKvxCustomizer *customizer)
{
    FCustomizers.RemoveCustomizer(customizer);
}

void TKvxDBNavigatorToolbar::RemoveAll(bool freeOnRemove)
{
    FCustomizers.RemoveAll(freeOnRemove);
}

void TKvxDBNavigatorToolbar::RunCustomizers()
{
    FCustomizers.Customize(this);
}

TForm *TKvxDBNavigatorToolbar::ParentForm() const
{
    return dynamic_cast<TForm *>(GetParentForm(const_cast<TKvxDBNavigatorToolbar *>(this)));
}

bool TKvxDBNavigatorToolbar::ParentIsModal() const
{
    const TForm *form = ParentForm();
    return form && form->Modal();
}

TKvxDBMasterTable *TKvxDBNavigatorToolbar::MasterTable() const
{
    return CheckedCast<TKvxDBMasterTable>(FDataLink ? FDataLink->DataSet() : nullptr);
}

bool TKvxDBNavigatorToolbar::IsNetInsert() const
{
    const TKvxDBMasterTable *table = MasterTable();
    return table && table->NetState() == dsNetInsert;
}

TKvxDBEditMode TKvxDBNavigatorToolbar::ViewEditMode() const
{
    const TKvxDBMasterTable *table = MasterTable();
    const IKvxDBCurrentView *view = table ? table->CurrentView() : nullptr;
    return view ? view->EditMode() : TKvxDBEditMode();
}

// --- State handlers ---------------------------------------------------------------------------

void TKvxDBNavigatorToolbar::ActiveChanged()
{
    const bool active = FDataLink->Active();
    SetEnabled(active);
    if (active) {
        SetButtonIsCancel(mkCancel, true);
        UpdateButtons();
        EditingChanged();
    }
    if (!(ComponentState() & csDesigning))
        RunCustomizers();
    SetBorderStyle(bsNone);
    ClosingStateFix(true);
}

void TKvxDBNavigatorToolbar::DataSetChanged()
{
    if (!FDataLink->Active() || !Enabled())
        return;
    TKvxDBMasterTable *table = MasterTable();
    const TKvxDBEditMode mode = ViewEditMode();
    const bool navigate = FNavigateOptions.testFlag(noNavigate);
    SetButtonEnabled(mkEdit,
                     DataSource() && mode.testFlag(eoEdit) && FNavigateOptions.testFlag(noEdit));
    const bool bof = table->IsBOF();
    const bool eof = table->IsEOF();
    SetButtonEnabled(mkFirst, !bof);
    SetButtonEnabled(mkLast, !eof);
    SetButtonEnabled(mkPrev, !bof && mode.testFlag(eoView) && navigate);
    SetButtonEnabled(mkNext, !eof && mode.testFlag(eoView) && navigate);
    SetButtonEnabled(mkDelete, mode.testFlag(eoDelete) && !(bof && eof));
    if (!(ComponentState() & csDesigning))
        RunCustomizers();
    ClosingStateFix(false);
    // A save ends with the record read again, not with a change of the data set's state.
    if (RecordEdited() != FEditLayout)
        EditingChanged();
}

bool TKvxDBNavigatorToolbar::RecordEdited() const
{
    const TKvxDBMasterTable *table = MasterTable();
    return table && (table->State() == dsEdit || table->State() == dsInsert ||
                     table->NetState() == dsNetEdit || table->NetState() == dsNetInsert);
}

void TKvxDBNavigatorToolbar::EditingChanged()
{
    if (!FDataLink->Active() || !Enabled())
        return;
    const bool editing = RecordEdited();
    SetButtonEnabled(mkSave, editing);
    SetButtonEnabled(mkCancel, editing);
    SetButtonEnabled(mkEdit, !editing && ViewEditMode().testFlag(eoEdit) &&
                                 FNavigateOptions.testFlag(noEdit));
    if (editing)
        Edit();
    else
        View();
    ClosingStateFix(false);
}

void TKvxDBNavigatorToolbar::ClosingStateFix(bool blockView)
{
    if (!g_AppClosing)
        return;
    SetEnabled(true);
    SetButtonEnabled(mkClose, true);
    SetButtonEnabled(mkEdit, false);
    SetButtonEnabled(mkSave, eMesagerie);
    if (blockView)
        BlockViewControls();
}

void TKvxDBNavigatorToolbar::UpdateButtons()
{
    const bool insert = FNavigateOptions.testFlag(noInsert);
    const bool edit = FNavigateOptions.testFlag(noEdit);
    const bool navigate = FNavigateOptions.testFlag(noNavigate);
    SetButtonEnabled(mkAdd, insert);
    SetButtonEnabled(mkPlus, insert);
    SetButtonEnabled(mkEdit, edit);
    SetButtonEnabled(mkPrev, navigate);
    SetButtonEnabled(mkNext, navigate);

    TKvxDBMasterTable *table = MasterTable();
    // A closed table has no record to place the buttons by.
    if (!table || !table->Active())
        return;
    const bool bof = table->IsBOF();
    const bool eof = table->IsEOF();
    const TKvxDBEditMode mode = ViewEditMode();
    const bool enabled = Enabled();
    SetButtonEnabled(mkAdd, enabled && mode.testFlag(eoAdd) && insert);
    SetButtonEnabled(mkPlus, enabled && mode.testFlag(eoAdd) && insert);
    SetButtonEnabled(mkEdit, enabled && mode.testFlag(eoEdit) && edit);
    SetButtonEnabled(mkPrev, enabled && mode.testFlag(eoView) && navigate && !bof);
    SetButtonEnabled(mkNext, enabled && mode.testFlag(eoView) && navigate && !eof);
    SetButtonEnabled(mkFirst, !bof);
    SetButtonEnabled(mkLast, !eof);

    // A cancelled or blocked record is not edited; the flags read before an error still count.
    bool locked = false;
    try {
        for (const QString &name : {QStringLiteral("Anulat"), QStringLiteral("Blocat")}) {
            const TField *field = table->FindField(name);
            if (field && field->AsInteger() != 0) {
                locked = true;
                break;
            }
        }
    } catch (...) {
        FailureHook();
    }
    if (locked)
        SetButtonEnabled(mkEdit, false);
}

// --- Layouts ---------------------------------------------------------------------------------

void TKvxDBNavigatorToolbar::Edit()
{
    const TForm *form = ParentForm();
    const auto *kvxForm = dynamic_cast<const TKvxForm *>(form);
    const bool skipNavigate = kvxForm && kvxForm->SkipNavigate;
    SetButtonVisible(mkSave, true);
    eMesagerie = form && QString::fromLatin1(form->metaObject()->className())
                             .toUpper()
                             .startsWith(QLatin1String("TFRMMESAJE"));
    SetButtonVisible(mkPlus, !skipNavigate);
    SetButtonEnabled(mkPlus, ViewEditMode().testFlag(eoAdd) && FNavigateOptions.testFlag(noInsert));
    SetButtonVisible(mkPrev, !skipNavigate);
    SetButtonVisible(mkNext, !skipNavigate);
    SetButtonVisible(mkClose, false);
    SetButtonVisible(mkCancel, true);
    SetButtonVisible(mkEdit, false);
    FEditLayout = true;
}

void TKvxDBNavigatorToolbar::View()
{
    const auto *kvxForm = dynamic_cast<const TKvxForm *>(ParentForm());
    const bool skipNavigate = kvxForm && kvxForm->SkipNavigate;
    SetButtonVisible(mkPlus, !skipNavigate);
    SetButtonEnabled(mkPlus, ViewEditMode().testFlag(eoAdd) && FNavigateOptions.testFlag(noInsert));
    SetButtonVisible(mkPrev, !skipNavigate);
    SetButtonVisible(mkNext, !skipNavigate);
    SetButtonVisible(mkClose, true);
    SetButtonVisible(mkSave, false);
    SetButtonVisible(mkEdit, FNavigateOptions.testFlag(noEdit));
    SetButtonVisible(mkCancel, false);
    FEditLayout = false;
}

// --- Clicks and operations ---------------------------------------------------------------------

void TKvxDBNavigatorToolbar::RecordClick(TKvxButtonKind kind)
{
    if (!ScriptRecorderOn || FaraAddWiz || RecorderFormName(this).isEmpty())
        return;
    RecorderAddLine(RecorderExecuteFormLine(this) + Name() + QStringLiteral("', '") +
                    KindDefaults(kind).Name + QStringLiteral("', '');"));
}

void TKvxDBNavigatorToolbar::ClickMe(TKvxButtonKind kind)
{
    if (FDataLink->Active()) {
        RecordClick(kind);
        switch (kind) {
        case mkPrev:
            if (!g_AppClosing)
                DoOperation(nopPrev);
            break;
        case mkNext:
            if (!g_AppClosing)
                DoOperation(nopNext);
            break;
        case mkPlus:
            if (!g_AppClosing)
                DoOperation(nopAppend);
            break;
        case mkDelete:
            DoOperation(nopDelete);
            break;
        case mkCancel:
            DoOperation(nopCancel);
            break;
        case mkClose:
            // A modal form is closed by the button's modal result.
            if (ParentForm() && !ParentIsModal())
                CloseForm();
            break;
        case mkEdit:
            if (g_AppClosing) {
                SetButtonEnabled(mkEdit, false);
                BlockViewControls();
            } else {
                DoOperation(nopEdit);
            }
            break;
        case mkSave:
            if (g_AppClosing) {
                SetButtonEnabled(mkSave, eMesagerie);
                if (eMesagerie)
                    DoOperation(nopPost);
            } else {
                const QString timing = QStringLiteral("TotalPOST ") + FDataLink->DataSet()->Name();
                KvxDBRoutines::StartProcTiming(timing);
                DoOperation(nopPost);
                KvxDBRoutines::StopProcTiming(timing);
            }
            break;
        default:
            break;
        }
    } else if (kind == mkClose) {
        CloseForm();
    }
    if (OnClick)
        OnClick(this);
}

void TKvxDBNavigatorToolbar::DoOperation(TKvxDBNavigatorOperation op)
{
    if (g_AppClosing)
        BlockViewControls();
    CancelAborted = false;
    WasCloseForm = false;
    Screen->SetCursor(crHourGlass);
    const TDateTime now = HolderNow();
    g_TimingStart = now - std::floor(now);
    const TDefaultCursorOnExit restoreCursor;
    try {
        if (auto *form = dynamic_cast<TKvxForm *>(ParentForm())) {
            form->ClearGridsSelections();
            if (auto *titled = dynamic_cast<TKvxTitleForm *>(form))
                titled->SetCommonInfo();
        }
    } catch (...) {
        FailureHook();
    }
    if (FBeforeOp && !SkipAfterBeforOp)
        FBeforeOp(this, op);
    const bool wasNew = IsNetInsert();
    if (!RunOperation(op, wasNew))
        return;
    if (!ParentForm())
        return;
    KvxMessageBox::ShowReadyInAutoTest();
    if (FAfterOp && !SkipAfterBeforOp)
        FAfterOp(this, op == nopCancel && wasNew ? nopCancelAppend : op);
}

bool TKvxDBNavigatorToolbar::RunOperation(TKvxDBNavigatorOperation op, bool wasNew)
{
    TKvxDBMasterTable *table = MasterTable();
    if (!table)
        return true;
    switch (op) {
    case nopCancel: {
        // A new record whose save lost its answer and was kept exists: "Renunt" leaves the
        // form on it, as the save would have, instead of closing it as a record dropped.
        const qint64 newCode = wasNew ? FirstFieldCode(table) : 0;
        table->SkipCancelMess = table->SkipCancelMess || AutoTestMode;
        if (!KvxDBTables::AskCancelChanges(table)) {
            CancelAborted = true;
        } else if (wasNew && newCode > 0 && table->MasterRecord() == newCode) {
            UpdateViewIF_MultiDocument(true);
        } else if (wasNew) {
            CloseForm();
        }
        break;
    }
    case nopDelete:
        if (table->State() == dsInsert) {
            DoOperation(nopCancel);
        } else {
            table->NetDelete();
            CloseForm();
        }
        break;
    case nopAppend:
        if (KvxDBTables::AskSaveChanges(table))
            table->NetAppend();
        break;
    case nopNext:
    case nopPrev:
        if (KvxDBTables::AskSaveChanges(table)) {
            if (op == nopNext)
                table->NetNext();
            else
                table->NetPrev();
        }
        break;
    case nopEdit: {
        const qint64 code = FirstFieldCode(table);
        table->NetRefresh();
        if (FirstFieldCode(table) != code) {
            KvxMessageBox::ShowOKMessage(
                MLCtrl32Text(&TMLCtrl32::mlInregistrareaCurentaNuEsteDisponibilaPentruEditare),
                QString(), mtWarning);
            CloseForm();
            return false;
        }
        table->NetEdit();
        break;
    }
    case nopPost:
        table->NetPost();
        if (table->CurrCodeIsLost) {
            KvxMessageBox::ShowOKMessage(
                MLCtrl32Text(&TMLCtrl32::mlInregistrareaCurentaNuEsteDisponibilaPentruEditare),
                QString(), mtWarning);
            CloseForm();
            return false;
        }
        UpdateViewIF_MultiDocument(wasNew);
        break;
    case nopCancelAppend:
        // Only reported, never requested.
        break;
    }
    return true;
}

void TKvxDBNavigatorToolbar::CloseForm()
{
    if (WasCloseForm)
        return;
    WasCloseForm = true;
    TForm *form = ParentForm();
    if (!form)
        return;
    if (TKvxDBMasterTable *table = MasterTable())
        table->CloseDetails();
    View();
    form->Close();
}

void TKvxDBNavigatorToolbar::ForceCancel()
{
    if (TKvxDBMasterTable *table = MasterTable())
        table->NetCancel();
}

void TKvxDBNavigatorToolbar::BlockViewControls()
{
    if (TKvxDBSearchBaseForm *searchForm = MultiDocumentSearchForm(ParentForm()))
        searchForm->BlockControls();
}

void TKvxDBNavigatorToolbar::UpdateViewIF_MultiDocument(bool isNewRecord)
{
    if (g_AppClosing)
        return;
    auto *editForm = dynamic_cast<TKvxDBEditForm *>(ParentForm());
    TKvxDBSearchBaseForm *searchForm = MultiDocumentSearchForm(editForm);
    if (!searchForm)
        return;
    const TDataSource *source = editForm->MainSource;
    const qint64 code = FirstFieldCode(source ? source->DataSet() : nullptr);
    if (TKvxDBDataViewProps *view = searchForm->View())
        view->RefreshCrtRecord(code, isNewRecord);
    if (auto *browse = dynamic_cast<IKvxDBBrowseForm *>(searchForm))
        browse->EnableButtons();
}

// ---------------------------------------------------------------------------------------------
// TKvxDBDefNavigatorToolbar

namespace {

struct TNavButtonSpec
{
    QPointer<TKvxGlassButton> TKvxDBDefNavigatorToolbar::*Field;
    const char *Name;
    TKvxButtonKind Kind;
    int Left, Top, Width, Height;
    TModalResult ModalResult;
    TmlText *TMLCtrl32::*Caption;
    const char *ShortCaption;
    TmlText *TMLCtrl32::*Hint;
    bool Cancel;
    bool SendToBack;
};

} // namespace

TKvxDBDefNavigatorToolbar::TKvxDBDefNavigatorToolbar(TComponent *owner)
    : TKvxDBNavigatorToolbar(owner, &staticMetaObject)
{
    KX_ForceKeepAlive = nullptr;
    SetName(QStringLiteral("Toolbar"));
    SetColor(cl3);
    SetBorderStyle(bsNone);
    SetBorderWidth(0);
    SetBevelOuter(bvLowered);
    Font()->SetStyle(Font()->Style() | fsBold);
    SetCaption(QString());
    const auto *ownerControl = dynamic_cast<const TControl *>(owner);
    SetBounds(ownerControl ? ownerControl->Width() - 152 - 10 : Left(), 25, 152, 66);

    const TNavButtonSpec specs[] = {
        {&TKvxDBDefNavigatorToolbar::FBtnSave, "BSave", mkSave, 4, 4, 116, 28, mrNone,
         &TMLCtrl32::mlSalvez, nullptr, nullptr, false, true},
        {&TKvxDBDefNavigatorToolbar::FBtnEdit, "BEdit", mkEdit, 4, 35, 116, 28, mrNone,
         &TMLCtrl32::mlModific, nullptr, nullptr, false, false},
        {&TKvxDBDefNavigatorToolbar::FBtnIesire, "BClose", mkClose, 4, 4, 116, 28, mrCancel,
         &TMLCtrl32::mlIesire, nullptr, nullptr, true, false},
        {&TKvxDBDefNavigatorToolbar::FBtnRenunt, "BCancel", mkCancel, 4, 35, 116, 28, mrNone,
         &TMLCtrl32::mlRenunt, nullptr, nullptr, true, true},
        {&TKvxDBDefNavigatorToolbar::FBtnPrev, "BPrev", mkPrev, 123, 4, 21, 19, mrNone, nullptr,
         "&p", &TMLCtrl32::mlPrecedentaaltP, false, false},
        {&TKvxDBDefNavigatorToolbar::FBtnAdd, "BAdd", mkPlus, 123, 24, 21, 19, mrNone, nullptr,
         "&a", &TMLCtrl32::mlAdaugaaltA, false, false},
        {&TKvxDBDefNavigatorToolbar::FBtnNext, "BNext", mkNext, 123, 44, 21, 19, mrNone, nullptr,
         "&u", &TMLCtrl32::mlUrmatoareaaltU, false, false},
    };
    for (const TNavButtonSpec &spec : specs) {
        auto *button = new TKvxGlassButton(this);
        this->*spec.Field = button;
        button->SetParent(this);
        button->SetName(QLatin1String(spec.Name));
        button->Font()->SetStyle(Font()->Style());
        button->FaraAddWiz = true;
        button->FreeNotification(this);
        button->SetKind(spec.Kind);
        button->SetBounds(spec.Left, spec.Top, spec.Width, spec.Height);
        button->SetModalResult(spec.ModalResult);
        if (spec.Caption) {
            button->SetCaption(MLCtrl32Text(spec.Caption));
            button->IsNavBtn = true;
        } else {
            button->SetCaption(QLatin1String(spec.ShortCaption));
            button->SetCaptionVisible(false);
            button->SetHint(MLCtrl32Text(spec.Hint));
            button->SetShowHint(true);
        }
        button->SetCancel(spec.Cancel);
        if (spec.SendToBack)
            button->SendToBack();
    }
    OnResize = [this](QObject *) { ArrangeButtons(); };
}

TKvxDBDefNavigatorToolbar::~TKvxDBDefNavigatorToolbar() = default;

void TKvxDBDefNavigatorToolbar::ArrangeButtons()
{
    const TBitmap *face = GlobalImageSource && GlobalImageSource->FacesImg()
                              ? GlobalImageSource->FacesImg()->FacesGetImage(faceButton)
                              : nullptr;
    // Without the faces (no image source yet) the constructor's layout stays.
    if (!face)
        return;
    const int h = face->Height();
    const int top = (Height() - 3 - 2 * h) / 2;
    const auto place = [](TKvxGlassButton *button, int left, int top, int width, int height) {
        if (!button)
            return;
        button->SetBounds(left, top, width, height);
        button->SetCentered(true);
        button->SkipAutoDisableParent();
    };
    const auto leftOf = [](const TKvxGlassButton *button) { return button ? button->Left() : 0; };
    place(FBtnIesire, leftOf(FBtnIesire), top, 90, h);
    place(FBtnEdit, leftOf(FBtnEdit), top + h + 3, 90, h);
    place(FBtnSave, leftOf(FBtnSave), top, 90, h);
    place(FBtnRenunt, leftOf(FBtnRenunt), top + h + 3, 90, h);
    const int x = leftOf(FBtnSave) + 90 + 5;
    const int smallWidth = FBtnAdd ? FBtnAdd->Width() : 21;
    place(FBtnAdd, x, (Height() - 19) / 2, smallWidth, 19);
    place(FBtnPrev, x, top, FBtnPrev ? FBtnPrev->Width() : 21, 19);
    place(FBtnNext, x, top + h + 3 + h - 19, FBtnNext ? FBtnNext->Width() : 21, 19);
}

void TKvxDBDefNavigatorToolbar::Loaded()
{
    TKvxDBNavigatorToolbar::Loaded();
    ArrangeButtons();
    SetParentColor(true);
    if (auto *panel = dynamic_cast<TPanel *>(Parent()))
        panel->SetParentColor(true);
}

void TKvxDBDefNavigatorToolbar::ClickMe(TKvxButtonKind kind)
{
    if (kind == mkSave) {
        if (KX_ForceKeepAlive)
            KX_ForceKeepAlive();
        try {
            if (FBtnSave && FBtnSave->CanFocus())
                FBtnSave->SetFocus();
        } catch (...) {
            FailureHook();
        }
    }
    TKvxDBNavigatorToolbar::ClickMe(kind);
}

void TKvxDBDefNavigatorToolbar::RunCustomizers()
{
    TKvxDBNavigatorToolbar::RunCustomizers();
}

// ---------------------------------------------------------------------------------------------

namespace KvxDBNavigatorToolBar {

void Initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxDBNavigatorToolbar>();
        RegisterClass<TKvxDBDefNavigatorToolbar>();
    });
}

void Finalize() {}

} // namespace KvxDBNavigatorToolBar
