#include "framework/grid/KvxDBDataViewProps.h"

#include "framework/base/KvxColorsNames.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchTable.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"

#include <optional>

namespace {

constexpr QChar KeyEmptyFilter = QChar(1);

void SetHelpContextOf(QObject *object, int value)
{
    object->setProperty("HelpContext", value);
}

qint64 FirstFieldCode(const TDataSet *dataSet)
{
    const int index = KvxDBSearchTable::g_CodeFieldIndex;
    if (!dataSet || !dataSet->Active() || dataSet->Fields().Count() <= index)
        return 0;
    return dataSet->Fields()[index]->AsLargeInt();
}

// A view's order as a grid sorted it: the rows read anew come without the indexes made on
// the loaded ones, so the index is made again and chosen once more after the new read.
class TKeptSort
{
public:
    explicit TKeptSort(const TKvxDBDirectSearchTable &view)
        : FName(view.IndexName())
    {
        if (FName.isEmpty())
            return;
        if (const TIndexDef *const def = view.IndexDefs().Find(FName)) {
            FIndex = *def;
            if (const TField *const field = view.FindField(def->Fields)) {
                FFieldName = field->FieldName();
                FValue = field->Value();
            }
        }
    }

    // Chooses the index again on the reopened view and, with nearest, goes back near the
    // value its field had.
    void Restore(TKvxDBDirectSearchTable &view, bool nearest) const
    {
        if (FIndex && !view.IndexDefs().Find(FName))
            view.AddIndex(FIndex->Name, FIndex->Fields, FIndex->Options, FIndex->DescFields,
                          FIndex->CaseInsFields);
        view.SetIndexName(FName);
        if (nearest && !FFieldName.isEmpty())
            view.FindNearest({FValue});
    }

private:
    QString FName;
    std::optional<TIndexDef> FIndex;
    QString FFieldName;
    QVariant FValue;
};

} // namespace

TKvxDBDataViewProps *GetDataViewProps(const QObject *dataSet)
{
    const auto *const view = dynamic_cast<const IKvxDBGenericDataView *>(dataSet);
    return view ? view->GetProps() : nullptr;
}

void KvxDBDataViewProps::PushPositionText(TStringList *list, const QString &text)
{
    if (!list)
        return;
    while (list->Count() >= MaxPositionTexts)
        list->Delete(list->Count() - 1);
    list->Insert(0, text);
}

TKvxDBDataViewProps::TKvxDBDataViewProps(TComponent *owner)
    : TComponent(owner)
    , FXView(qobject_cast<TKvxDBSQLTable *>(owner))
{
    if (owner)
        FGrandpa = owner->Owner();
    // The dataset is still being built here, so a description that owns it is only recorded;
    // binding (which opens the view) waits for an explicit SetInfo.
    FInfo = qobject_cast<TKvxDBDataViewInfo *>(FGrandpa.data());
}

TKvxDBDataViewProps::~TKvxDBDataViewProps()
{
    if (FTable && FTable->CurrentView() == this) {
        try {
            FTable->ClearCurrentView();
        } catch (...) {
        }
    }
    FSearchForm = nullptr;
}

quint32 TKvxDBDataViewProps::FormIdent() const
{
    return static_cast<quint32>(Tag());
}

TForm *TKvxDBDataViewProps::EditForm() const
{
    auto *const form = dynamic_cast<IKvxDBSearchForm *>(FSearchForm.data());
    return form ? form->EditForm() : nullptr;
}

TKvxDBViewMode TKvxDBDataViewProps::ViewMode() const
{
    return FInfo ? FInfo->ViewMode() : vmUnknown;
}

TKvxDBEditMode TKvxDBDataViewProps::EditMode() const
{
    return FInfo ? FInfo->EditMode() : TKvxDBEditMode();
}

std::optional<QString> TKvxDBDataViewProps::PackageName() const
{
    if (!FInfo)
        return std::nullopt;
    return FInfo->Package;
}

void TKvxDBDataViewProps::SetEditMode(TKvxDBEditMode value)
{
    if (FInfo)
        FInfo->SetEditMode(value);
}

void TKvxDBDataViewProps::SetSearchForm(TForm *value)
{
    if (FSearchForm != value)
        FSearchForm = value;
}

void TKvxDBDataViewProps::SetInfo(TKvxDBDataViewInfo *value)
{
    if (value == FInfo)
        return;
    FInfo = value;
    if (!value) {
        SetTable(nullptr);
        CopyEvents(nullptr);
        return;
    }
    TSQLConnection *const connection = value->SQLConnection();
    if (FXView)
        WinOpenDlg::SetConnectionProperty(FXView, QStringLiteral("Connection"), connection);
    SetTable(value->Table());
    if (FTable)
        FTable->SetConnection(connection);
    CopyEvents(value);
    SetAllocated(true);
}

void TKvxDBDataViewProps::CopyEvents(const TKvxDBDataViewInfo *info)
{
    if (!info) {
        OnChoose = {};
        OnInfo = {};
        OnEkiv = {};
        OnObj = {};
        OnShowArhivaDoc = {};
        AfterChoose = {};
        BeforeShowSearch = {};
        AfterShowSearch = {};
        OnCustomizeSearchGridProps = {};
        return;
    }
    OnChoose = info->OnChoose;
    OnInfo = info->OnInfo;
    OnEkiv = info->OnEkiv;
    OnObj = info->OnObj;
    OnShowArhivaDoc = info->OnShowArhivaDoc;
    AfterChoose = info->AfterChoose;
    BeforeShowSearch = info->BeforeShowSearch;
    AfterShowSearch = info->AfterShowSearch;
    OnCustomizeSearchGridProps = info->OnCustomizeSearchGridProps;
}

void TKvxDBDataViewProps::DropSearchForm()
{
    TForm *const form = FSearchForm;
    FSearchForm = nullptr;
    if (form && !(form->ComponentState() & csDestroying))
        delete form;
}

void TKvxDBDataViewProps::SetAllocated(bool value)
{
    if (value == FAllocated)
        return;
    FAllocated = value;
    if (!value || (FInfo && FInfo->GetViewClosed())) {
        DropSearchForm();
        return;
    }
    if (!FXView)
        return;
    try {
        FXView->Open();
        FXView->FetchAll();
    } catch (...) {
        FAllocated = false;
        throw;
    }
}

void TKvxDBDataViewProps::SetSQLFilterText(const QString &value)
{
    if (value != FSQLFilterText)
        FSQLFilterText = value;
    if (FInfo && FInfo->SQLFiltered())
        if (auto *const view = qobject_cast<TKvxDBFilteredDirectSearchTable *>(FXView.data()))
            view->SetSimpleSQLFilter(FSQLFilterText);
}

void TKvxDBDataViewProps::SetSQLFilteringEnabled(bool value)
{
    if (value == FSQLFilteringEnabled)
        return;
    FSQLFilteringEnabled = value;
    // A filtered view keeps its SQL filtering on: its first open shows no rows until a filter
    // is set, whatever the search form chose for itself.
    if (FInfo && FInfo->SQLFiltered())
        if (auto *const view = qobject_cast<TKvxDBFilteredDirectSearchTable *>(FXView.data()))
            view->SetSQLFilteringEnabled(true);
}

qint64 TKvxDBDataViewProps::CrtRecCod() const
{
    if (FTable && FTable->NetState() == dsNetInsert)
        return 0;
    try {
        if (!FXView)
            return 0;
        if (!FXView->Active())
            FXView->Open();
        if (FXView->RecNo() < 1)
            return 0;
        return FirstFieldCode(FXView);
    } catch (...) {
        return 0;
    }
}

void TKvxDBDataViewProps::SetCrtRecCod(qint64 code)
{
    if (!FXView || FXView->RecNo() < 1)
        return;
    if (CrtRecCod() != code)
        SetToPos(KvxDBDataViewProps::PositionKey, code);
}

bool TKvxDBDataViewProps::IsBof() const
{
    if (!FXView)
        return true;
    if (const auto *const table = qobject_cast<const TKvxDBSearchTable *>(FXView.data()))
        return table->IsBOF();
    return FXView->Bof() || FXView->RecNo() == 1;
}

bool TKvxDBDataViewProps::IsEof() const
{
    if (!FXView)
        return true;
    if (const auto *const table = qobject_cast<const TKvxDBSearchTable *>(FXView.data()))
        return table->IsEOF();
    return FXView->Eof() || FXView->RecNo() == FXView->RecordCount();
}

void TKvxDBDataViewProps::PrepareSearchForm()
{
    if (!FInfo)
        return;
    QString suplimentCaption;
    if (!FInfo->InitDrepturi(suplimentCaption))
        return;
    if (!FSearchForm) {
        TForm *form = nullptr;
        using KvxGridHooks::TSearchFormKind;
        if (!FInfo->SearchFormName().isEmpty()) {
            const TComponentClass &cls = FindClass(u'T' + FInfo->SearchFormName());
            TComponent *const made = cls.Create(Application);
            form = qobject_cast<TForm *>(made);
            if (!form) {
                delete made;
                throw Exception(QStringLiteral("%1 is not a form").arg(cls.ClassName()));
            }
        } else if (FInfo->Detailed()) {
            form = KvxGridHooks::CreateSearchForm(TSearchFormKind::Browse, Application);
        } else {
            form = KvxGridHooks::CreateSearchForm(TSearchFormKind::Search, Application);
            if (form) {
                if (FInfo->NoTitle())
                    if (auto *const search = dynamic_cast<IKvxDBSearchForm *>(form))
                        search->HideTitle();
                const auto *const module = FInfo->Owner();
                form->SetName(UniqueGlobalName(QStringLiteral("V_") +
                                               (module ? module->Name() : QString()) + u'_' +
                                               FInfo->Name()));
            }
        }
        SetSearchForm(form);
        if (auto *const search = dynamic_cast<IKvxDBSearchForm *>(form)) {
            search->SetView(this);
            // The description may gain its handlers later: the form's events read them at
            // each call.
            QPointer<TKvxDBDataViewInfo> info = FInfo;
            search->SetDrawEvents(
                [info](QObject *sender, TCanvas *canvas, TBitmap *bitmap, TColumn *column, int aCol,
                       int aRow, bool isLeaf, int level, bool &painted) {
                    if (info && info->OnDrawTreeIcon)
                        info->OnDrawTreeIcon(sender, canvas, bitmap, column, aCol, aRow, isLeaf,
                                             level, painted);
                },
                [info](QObject *sender, TColumn *column, int aCol, int aRow, bool &isLeaf,
                       int &level) {
                    if (info && info->OnCheckNodeType)
                        info->OnCheckNodeType(sender, column, aCol, aRow, isLeaf, level);
                },
                [info](QObject *sender, TCanvas *canvas, const QRect &rect, int dataCol,
                       TColumn *column, TGridDrawState state, bool &painted) {
                    if (info && info->OnDrawACell)
                        info->OnDrawACell(sender, canvas, rect, dataCol, column, state, painted);
                });
        }
    }
    if (FInfo->OnGetHints)
        FInfo->OnGetHints(this);
    if (FSearchForm && !(FSearchForm->Visible() && AutoTestMode))
        FSearchForm->SetCaption(suplimentCaption + FInfo->Caption());
}

TModalResult TKvxDBDataViewProps::ShowSearch(QChar &key, TControl *control, int hiddenColl,
                                             qint64 initCode, int helpContext)
{
    MustResetCache = false;
    FCurrentAlignControl = control;
    PrepareSearchForm();
    if (key == KeyEmptyFilter) {
        key = KvxDBDataViewProps::PositionKey;
        if (FInfo)
            FInfo->FiltruVid = true;
    }
    TForm *const form = FSearchForm;
    if (!form)
        return mrNone;
    if (helpContext != -1)
        SetHelpContextOf(form, helpContext);
    if (KvxDBDataViewProps::HelpContextOf(form) == 0)
        SetHelpContextOf(form, control && KvxDBDataViewProps::HelpContextOf(control) > 0
                                   ? KvxDBDataViewProps::HelpContextOf(control)
                                   : KvxDBDataViewProps::g_DefaultHelpContext);
    TModalResult result = mrNone;
    try {
        if (auto *const search = dynamic_cast<IKvxDBSearchForm *>(form)) {
            search->SetSkipSQLParams(FInfo && FInfo->SkipSQLParams);
            search->SetHiddenColl(hiddenColl);
            search->SetSearchStart(key);
            search->SetSearchInitCode(initCode);
            if (TKvxDBCustomGrid *const grid = search->SearchGrid();
                grid && OnCustomizeSearchGridProps)
                OnCustomizeSearchGridProps(grid, FXView);
            result =
                search->ShowForm(control, FInfo ? FInfo->Width() : 0, FInfo ? FInfo->Height() : 0);
            if (AfterShowSearch)
                AfterShowSearch(FInfo, FXView);
        } else {
            form->Show();
        }
    } catch (...) {
        DropSearchForm();
        throw;
    }
    Application->ProcessMessages();
    key = KvxDBDataViewProps::PositionKey;
    return result;
}

bool TKvxDBDataViewProps::SetToPos(QChar key, qint64 code)
{
    if (FForceRefresh && FXView)
        FXView->Refresh();
    if (key != KvxDBDataViewProps::PositionKey)
        return false;
    auto *const view = dynamic_cast<IKvxDBGenericDataView *>(FXView.data());
    return view && view->MoveToPK(code);
}

bool TKvxDBDataViewProps::DeleteCode(qint64 code)
{
    PrepareSearchForm();
    if (!FSearchForm)
        return false;
    auto *const browse = dynamic_cast<IKvxDBBrowseForm *>(FSearchForm.data());
    if (!browse)
        return false;
    try {
        browse->AddCustomizers();
        browse->EnableButtons();
        if (FTable && FirstFieldCode(FTable) == code && browse->DeleteEnabled())
            return browse->DeleteGridRecord();
        return false;
    } catch (...) {
        DropSearchForm();
        throw;
    }
}

void TKvxDBDataViewProps::RefreshCrtRecord(qint64 code, bool forceAppend)
{
    if (FInfo && FInfo->OnCustomizeSqlText)
        FInfo->OnCustomizeSqlText(FInfo);
    if (auto *const search = qobject_cast<TKvxDBSearchTable *>(FXView.data())) {
        if (code >= 0)
            search->LocateByPK(code);
    } else if (qobject_cast<TKvxDBFilteredDirectSearchTable *>(FXView.data())) {
        RefreshFilteredView(code, forceAppend);
    } else if (qobject_cast<TKvxDBDirectSearchTable *>(FXView.data())) {
        RefreshDirectView(code);
    }
    RecordPositionText(code);
}

void TKvxDBDataViewProps::RefreshFilteredView(qint64 code, bool forceAppend)
{
    auto *const view = static_cast<TKvxDBFilteredDirectSearchTable *>(FXView.data());
    const bool onRecord = code >= 0 && FInfo && FInfo->SQLFiltered();
    if (onRecord && !FInfo->SQLFilteredByPK()->Text().trimmed().isEmpty()) {
        view->RefreshAtPK(FInfo->SQLFilteredByPK(), code,
                          FTable ? FTable->NetState() : dsNetInactive, forceAppend);
        return;
    }
    // Reopen and come back near the value of the index's field.
    const TKeptSort sort(*view);
    view->Close();
    view->Open();
    sort.Restore(*view, true);
    // A description without a by-key text cannot merge the one record: the view was read
    // anew under its filter, so the saved record shows its values and stays current.
    if (onRecord)
        view->LocateByPK(code);
}

void TKvxDBDataViewProps::RefreshDirectView(qint64 code)
{
    auto *const view = static_cast<TKvxDBDirectSearchTable *>(FXView.data());
    const int recNo = view->RecNo();
    const TKeptSort sort(*view);
    view->Close();
    view->Open();
    sort.Restore(*view, false);
    const TKvxDBNetState state = FTable ? FTable->NetState() : dsNetInactive;
    if (code < 0 || state == dsNetBrowse || state == dsNetInactive) {
        if (recNo >= 1 && recNo <= view->RecordCount())
            view->SetRecNo(recNo);
    } else {
        view->LocateByPK(code);
    }
}

void TKvxDBDataViewProps::RecordPositionText(qint64 code)
{
    try {
        auto *const search = dynamic_cast<IKvxDBSearchForm *>(FSearchForm.data());
        if (!search || !FXView || FXView->Tag() <= 0 || !FTable)
            return;
        const TKvxDBNetState state = FTable->NetState();
        if (state != dsNetInsert && state != dsNetEdit)
            return;
        if (FirstFieldCode(FXView) != code)
            return;
        const QString text = search->GetTextFromGrid() + u'\x00BB' + QString::number(code) + u'/' +
                             QString::number(FXView->Tag()) + u'\x00AB';
        KvxDBDataViewProps::PushPositionText(state == dsNetInsert
                                                 ? KvxMent32Global::g_AddedRecordsList
                                                 : KvxMent32Global::g_EditedRecordsList,
                                             text);
    } catch (...) {
    }
}

TKvxDBTable *TKvxDBDataViewProps::Table() const
{
    return FTable;
}

void TKvxDBDataViewProps::SetTable(TKvxDBTable *value)
{
    FTable = value;
}

// Help contexts are read by name: a form or control without the property reads 0.
int KvxDBDataViewProps::HelpContextOf(const QObject *object)
{
    return object ? object->property("HelpContext").toInt() : 0;
}
