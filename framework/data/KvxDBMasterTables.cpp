// The master and detail tables of a document, and the edit-form routines around them.

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxButtonBarFace.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/SqLiteDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QScopeGuard>

namespace {

bool IsEditingState(TKvxDBNetState state)
{
    return state < dsNetBrowse;
}

// The first field of a dataset as a 64-bit code; 0 for a dataset without fields or rows.
qint64 FirstFieldCode(const TDataSet &dataSet)
{
    if (dataSet.FieldCount() == 0)
        return 0;
    return dataSet.Fields()[0]->AsLargeInt();
}

// A change log that is still there is taken as applied, unless the old commit rule keeps it.
void DropAppliedChanges(TKvxDBTable &table)
{
    if (!KvxDBRoutines::g_OldCommitUpdate && table.ChangeCount() > 0)
        table.CommitUpdates();
}

QString MlText(TmlText *text, const char *fallback)
{
    return text ? text->Text() : QString::fromUtf8(fallback);
}

} // namespace

// --- Master --------------------------------------------------------------------------------

TKvxDBMasterTable::TKvxDBMasterTable(TComponent *owner)
    : TKvxDBTable(owner)
{}

TKvxDBMasterTable::~TKvxDBMasterTable()
{
    // The details are not ours: they only drop out of the list.
    FLocalSQLMod.reset();
    ResetReplaceFldList();
    FDetails.clear();
}

void TKvxDBMasterTable::AddDetail(TKvxDBDetailTable *detail)
{
    if (!detail)
        return;
    for (const QPointer<TKvxDBDetailTable> &listed : FDetails)
        if (listed == detail)
            return;
    FDetails.emplace_back(detail);
}

void TKvxDBMasterTable::RemoveDetail(TKvxDBDetailTable *detail)
{
    if (!detail)
        return;
    for (auto it = FDetails.begin(); it != FDetails.end(); ++it)
        if (*it == detail) {
            FDetails.erase(it);
            return;
        }
}

void TKvxDBMasterTable::RemoveDetail(quint16 index)
{
    if (index < FDetails.size())
        FDetails.erase(FDetails.begin() + index);
}

void TKvxDBMasterTable::ReleaseDetail(TKvxDBDetailTable *detail)
{
    if (!detail)
        return;
    for (QPointer<TKvxDBDetailTable> &listed : FDetails)
        if (listed == detail) {
            ReleaseDetail(static_cast<quint16>(&listed - FDetails.data()));
            return;
        }
}

void TKvxDBMasterTable::ReleaseDetail(quint16 index)
{
    if (index >= FDetails.size() || !FDetails[index])
        return;
    TKvxDBDetailTable *const detail = FDetails[index];
    FDetails[index] = nullptr;
    detail->FMasterTable = nullptr;
    delete detail;
}

TKvxDBDetailTable *TKvxDBMasterTable::GetDetail(quint16 index) const
{
    return index < FDetails.size() ? FDetails[index].data() : nullptr;
}

std::vector<QPointer<TKvxDBDetailTable>> TKvxDBMasterTable::ListedDetails() const
{
    return FDetails;
}

void TKvxDBMasterTable::OpenDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
        if (!detail)
            continue;
        detail->FPackageName = FPackageName;
        detail->SetConnection(Connection());
        // Opened for append: a detail reads its rows when its master's refresh reaches it.
        const bool old = std::exchange(detail->FOpenForAppend, true);
        try {
            detail->Open();
        } catch (...) {
            detail->FOpenForAppend = old;
            throw;
        }
        detail->FOpenForAppend = old;
    }
}

void TKvxDBMasterTable::CloseDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->Close();
}

void TKvxDBMasterTable::RefreshDetailsClone()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->RefreshClone();
}

void TKvxDBMasterTable::PostDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->NetPost();
}

void TKvxDBMasterTable::ApplyDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->ApplyCachedChanges();
}

void TKvxDBMasterTable::DeleteDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->NetDelete();
}

void TKvxDBMasterTable::CancelDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->NetCancel();
}

void TKvxDBMasterTable::LockDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->LockRecord(false);
}

void TKvxDBMasterTable::UnlockDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->UnlockRecord();
}

void TKvxDBMasterTable::EditDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->NetEdit();
}

void TKvxDBMasterTable::DoDetailsOpened()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->DoDetailsOpened();
}

void TKvxDBMasterTable::DoDetailsCarried(quint64 session)
{
    // The master's reading filled the details' work tables in that session too.
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->Active())
            detail->SetRowsSessionId(session);
}

bool TKvxDBMasterTable::RowsAsStarted()
{
    if (!TKvxDBTable::RowsAsStarted())
        return false;
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->Active() && !detail->RowsAsStarted())
            return false;
    return true;
}

bool TKvxDBMasterTable::RebaseTyped(bool ontoKept)
{
    // Every table is checked before any is changed: the document is carried whole or not at
    // all. The head goes first, so that the lines added take its code.
    struct TPlan
    {
        TKvxDBTable *Table;
        std::vector<TTypedRow> Typed;
        std::vector<TRowValues> Server;
        std::vector<int> Match;
    };
    std::vector<TPlan> plans;
    plans.push_back({this, TypedRows(ontoKept ? &FSentRows : nullptr), ServerRows(), {}});
    if (!CanRebase(plans.back().Typed, plans.back().Server, ontoKept, plans.back().Match))
        return false;
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
        if (!detail || !detail->Active())
            continue;
        plans.push_back({detail,
                         detail->TypedRows(ontoKept ? &detail->FSentRows : nullptr),
                         detail->ServerRows(),
                         {}});
        if (!detail->CanRebase(plans.back().Typed, plans.back().Server, ontoKept,
                               plans.back().Match))
            return false;
    }
    Rebase(plans.front().Typed, plans.front().Server, plans.front().Match);
    FSentRows.clear();
    for (size_t i = 1; i < plans.size(); ++i) {
        auto *const detail = static_cast<TKvxDBDetailTable *>(plans[i].Table);
        detail->Rebase(plans[i].Typed, plans[i].Server, plans[i].Match);
        detail->FSentRows.clear();
    }
    return true;
}

void TKvxDBMasterTable::NoteSentRows()
{
    TKvxDBTable::NoteSentRows();
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            detail->NoteSentRows();
}

bool TKvxDBMasterTable::TypedSinceSent()
{
    if (TKvxDBTable::TypedSinceSent())
        return true;
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->Active() && detail->TypedSinceSent())
            return true;
    return false;
}

void TKvxDBMasterTable::ClearDetails()
{
    if (!FClearTempsName.isEmpty()) {
        // Emptying the work tables is best effort: rows left behind are reported by the
        // append's refresh of the details.
        try {
            TTableTransaction transaction(this);
            transaction.Run([this] {
                TKvxDBStoredProc proc(nullptr);
                proc.SetSqlConnection(Connection());
                proc.SetProcName(KvxDBCtrl32Global::ApplyOwnerPrefix(Schema(), FPackageName) +
                                 QLatin1Char('.') + FClearTempsName);
                proc.ExecProc();
            });
            transaction.Commit();
        } catch (const std::exception &) {
        }
        return;
    }
    QString block;
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail)
            block += QStringLiteral("Delete FROM ") + detail->TableName() + QStringLiteral(";\r");
    if (block.isEmpty())
        return;
    auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    if (!connection)
        throw Exception(QStringLiteral("DBConnection not initialized!"));
    connection->ExecuteDirect(QStringLiteral("Begin\r") + block + QStringLiteral("End;"));
}

void TKvxDBMasterTable::RefreshDetails()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
        if (!detail)
            continue;
        try {
            DropAppliedChanges(*detail);
            detail->Refresh();
            detail->FetchAll();
        } catch (const ESQLError &error) {
            if (error.Code() != TSQLErrorCode::BookmarkNotFound)
                throw;
            TraceMessage(detail->Name() + QStringLiteral(" : ") + error.Message(),
                         QStringLiteral("Eroare RefreshDetails"));
        }
        if (inAppend && MasterRecord() == 0 && !FClearTempsName.isEmpty() &&
            detail->RecordCount() > 0) {
            const QString text =
                MlText(MLCtrl32 ? MLCtrl32->mlEroareAppendTabelaTemporaraSNuAFostCuratata : nullptr,
                       "Eroare append : Tabela temporara %s nu a fost curatata");
            KvxUserTalk::Ask(Format(text, {detail->TableName()}), QString(), mtError, {mbOK}, mbOK,
                             0);
        }
    }
}

void TKvxDBMasterTable::OrderDetailsByLevel()
{
    const auto levelOf = [this](std::size_t i) { return FDetails[i] ? FDetails[i]->Level() : 0; };
    for (std::size_t position = 0; position + 1 < FDetails.size(); ++position) {
        std::size_t best = position;
        int bestLevel = 0;
        for (std::size_t i = position; i < FDetails.size(); ++i)
            if (levelOf(i) > bestLevel) {
                best = i;
                bestLevel = levelOf(i);
            }
        if (bestLevel > 0 && best != position) {
            QPointer<TKvxDBDetailTable> moved = FDetails[best];
            FDetails.erase(FDetails.begin() + best);
            FDetails.insert(FDetails.begin() + position, moved);
        }
    }
}

void TKvxDBMasterTable::DoAfterOpen()
{
    OrderDetailsByLevel();
    OpenDetails();
    TKvxDBTable::DoAfterOpen();
    DoDetailsOpened();
}

void TKvxDBMasterTable::DoBeforeClose()
{
    TKvxDBTable::DoBeforeClose();
    CloseDetails();
}

void TKvxDBMasterTable::SetNetState(TKvxDBNetState value)
{
    const bool wasEditing = IsEditingState(NetState());
    const bool willEdit = IsEditingState(value);
    const QString name = TableName().toUpper();
    if (wasEditing && !willEdit && KvxDBTables::g_EditedTables) {
        const int index = KvxDBTables::g_EditedTables->IndexOf(name);
        if (index >= 0)
            KvxDBTables::g_EditedTables->Delete(index);
    }
    TKvxDBTable::SetNetState(value);
    if (!wasEditing && willEdit && KvxDBTables::g_EditedTables &&
        KvxDBTables::g_EditedTables->IndexOf(name) < 0)
        KvxDBTables::g_EditedTables->Add(name);
}

void TKvxDBMasterTable::NetEdit()
{
    TKvxDBTable::NetEdit();
    EditDetails();
}

void TKvxDBMasterTable::NetRefresh()
{
    TKvxDBTable::NetRefresh();
    if (MasterRecord() == 0)
        return;
    const qint64 code = FirstFieldCode(*this);
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->Active())
            detail->MasterChanged(code);
}

void TKvxDBMasterTable::WithHourGlass(void (TKvxDBTable::*move)())
{
    FTmpCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    try {
        // Called through the pointer, a virtual move would come back to this class's override
        // (and round again): the base's move runs by name.
        if (move == &TKvxDBTable::NetFirst)
            TKvxDBTable::NetFirst();
        else if (move == &TKvxDBTable::NetLast)
            TKvxDBTable::NetLast();
        else if (move == &TKvxDBTable::NetNext)
            TKvxDBTable::NetNext();
        else if (move == &TKvxDBTable::NetPrev)
            TKvxDBTable::NetPrev();
    } catch (...) {
        Screen->SetCursor(FTmpCursor);
        throw;
    }
    Screen->SetCursor(FTmpCursor);
}

void TKvxDBMasterTable::NetFirst()
{
    WithHourGlass(&TKvxDBTable::NetFirst);
}

void TKvxDBMasterTable::NetLast()
{
    WithHourGlass(&TKvxDBTable::NetLast);
}

void TKvxDBMasterTable::NetNext()
{
    WithHourGlass(&TKvxDBTable::NetNext);
}

void TKvxDBMasterTable::NetPrev()
{
    WithHourGlass(&TKvxDBTable::NetPrev);
}

void TKvxDBMasterTable::ClearTable()
{
    ClearDetails();
    TKvxDBTable::ClearTable();
}

void TKvxDBMasterTable::Post()
{
    if (FInsidePost)
        TDataSet::Post();
    else
        NetPost();
}

qint64 TKvxDBMasterTable::GetMasterRecord()
{
    return CurrentView() ? CurrentView()->CrtRecCod() : 0;
}

bool TKvxDBMasterTable::IsBOF()
{
    return CurrentView() ? CurrentView()->IsBof() : Bof();
}

bool TKvxDBMasterTable::IsEOF()
{
    return CurrentView() ? CurrentView()->IsEof() : Eof();
}

bool TKvxDBMasterTable::IsEmpty()
{
    return IsEOF() && IsBOF();
}

bool TKvxDBMasterTable::GetObjectChanged()
{
    if (Modified())
        return true;
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->ObjectChanged())
            return true;
    return false;
}

bool TKvxDBMasterTable::GetChanged()
{
    return TKvxDBTable::GetChanged() || NetState() == dsNetInsert;
}

bool TKvxDBMasterTable::GlobalChanged()
{
    return Changed() || DetailsChanged();
}

bool TKvxDBMasterTable::UserChanged()
{
    return TKvxDBTable::GetChanged() || DetailsChanged();
}

bool TKvxDBMasterTable::DetailsChanged()
{
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && detail->Changed())
            return true;
    return false;
}

void TKvxDBMasterTable::InternalRefresh()
{
    DropAppliedChanges(*this);
    TKvxDBTable::InternalRefresh();
    RefreshDetails();
}

void TKvxDBMasterTable::NetPost()
{
    CurrCodeIsLost = false;
    bool canPost = true;
    if (!KvxDBTables::g_SkipNetEvents && OnValidatePost) {
        const QString validate = QStringLiteral("Validate ") + Name();
        KvxDBRoutines::StartProcTiming(validate);
        OnValidatePost(this, canPost);
        KvxDBRoutines::StopProcTiming(validate);
        const QString extensions = QStringLiteral("ValidExtens ") + Name();
        KvxDBRoutines::StartProcTiming(extensions);
        ValidateExtensii();
        KvxDBRoutines::StopProcTiming(extensions);
    }
    if (!canPost)
        Abort();
    if (KvxDBRoutines::g_TestNetPost)
        WriteNetPostJournal();

    TDataSet *const viewDataset = CurrentViewDataset();
    const bool hasViewRow = viewDataset && viewDataset->Active() && viewDataset->FieldCount() > 0;
    const qint64 viewCode = hasViewRow ? FirstFieldCode(*viewDataset) : 0;
    const bool wasInsert = NetState() == dsNetInsert;

    // Saved but not read back: the record's cached texts are dropped all the same, and the
    // user hears that it was saved.
    std::exception_ptr notShown;
    try {
        TKvxDBTable::NetPost();
    } catch (const ESavedNotShown &) {
        notShown = std::current_exception();
    }

    if (KvxDBRoutines::g_TestNetPost && !notShown)
        CompareNetPostJournal();
    if (!wasInsert && hasViewRow && CurrentViewDataset() == viewDataset)
        CurrCodeIsLost = FirstFieldCode(*viewDataset) != viewCode;

    try {
        const QString upper = TableName().toUpper();
        const int tmp = upper.indexOf(QStringLiteral("TMP_"));
        if (tmp >= 0)
            KvxDBCtrl32Global::ForgetServerText(TableName().mid(tmp + 4).left(255),
                                                FirstFieldCode(*this));
        if (CurrentView())
            CurrentView()->MarkCachesStale();
    } catch (...) {
        // Dropping cached texts only saves a later read; the save itself has succeeded.
    }
    if (notShown)
        std::rethrow_exception(notShown);
}

TLocalSQLMod *TKvxDBMasterTable::LocalSQLMod()
{
    if (FLocalSQLMod)
        return FLocalSQLMod.get();
    // Made as a data module, so that its connection and query are built.
    std::unique_ptr<TLocalSQLMod> module(TDataModule::Create<TLocalSQLMod>(nullptr));
    module->CloneCursor(this, NumeTabla());
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
        if (!detail)
            continue;
        const TDataSetState state = detail->State();
        detail->DisableControls();
        try {
            module->AddCursor(detail, detail->NumeTabla());
        } catch (...) {
            detail->EnableControls();
            throw;
        }
        detail->EnableControls();
        if (state == dsEdit || state == dsInsert || state == dsSetKey)
            KvxDBCtrl32Global::EnsureEditMode(detail);
    }
    FLocalSQLMod = std::move(module);
    return FLocalSQLMod.get();
}

void TKvxDBMasterTable::ResetLocalSQLMod()
{
    FLocalSQLMod.reset();
}

void TKvxDBMasterTable::ResetReplaceFldList()
{
    if (!FReplaceFldList)
        return;
    // The entries' objects are the field lists of each table; the list owns them.
    for (int i = 0; i < FReplaceFldList->Count(); ++i)
        delete FReplaceFldList->Objects(i);
    FReplaceFldList.reset();
}

// --- Detail --------------------------------------------------------------------------------

TKvxDBDetailTable::TKvxDBDetailTable(TComponent *owner)
    : TKvxDBTable(owner)
{}

TKvxDBDetailTable::~TKvxDBDetailTable() = default;

void TKvxDBDetailTable::SetMasterTable(TKvxDBMasterTable *value)
{
    if (FMasterTable == value)
        return;
    if (FMasterTable)
        FMasterTable->RemoveDetail(this);
    FMasterTable = value;
    if (value)
        value->AddDetail(this);
}

void TKvxDBDetailTable::MasterChanged(qint64 cod)
{
    if (OnMasterChange)
        OnMasterChange(this, cod);
}

void TKvxDBDetailTable::RefreshClone()
{
    SetFiltered(false);
    for (TMemTable *clone : {FClone.data(), FClone1.data()})
        if (clone)
            clone->SetFiltered(false);
    for (TMemTable *clone : {FClone.data(), FClone1.data()})
        if (clone && clone->Active())
            clone->Refresh();
}

qint64 TKvxDBDetailTable::NextPKValue()
{
    return --FPKValue;
}

void TKvxDBDetailTable::LoadProcParams()
{
    if (FAlreadyLoaded)
        return;
    FAlreadyLoaded = true;
    TKvxDBStoredProc *const clear = FSQLProcs[tspCLEAR];
    clear->SetProcName(Schema() + QStringLiteral(".SP_CLEARTABLE"));
    clear->Close();
    clear->SetSqlConnection(Connection());
    clear->Unprepare();
    SetClearParams();
}

void TKvxDBDetailTable::NetEdit()
{
    FPKValue = 0;
    SetNetState(dsNetEdit);
}

void TKvxDBDetailTable::NetPost()
{
    // The rows go into the change log only: the master's save applies them inside its own
    // transaction, so that they stay in the log until the server kept the whole document.
    if (State() == dsEdit || State() == dsInsert) {
        UpdateRecord();
        // A row appended that nobody typed into (a Tab past the last cell) goes unsaved: it
        // holds nothing of the user's, and the package would refuse it as an empty line.
        if (State() == dsInsert && !Modified())
            Cancel();
        else
            Post();
    }
    RenumberRows();
    SetNetState(dsNetBrowse);
}

void TKvxDBDetailTable::NetCancel()
{
    Cancel();
    CancelUpdates();
}

void TKvxDBDetailTable::NetRefresh()
{
    Refresh();
}

qint64 TKvxDBDetailTable::GetMasterRecord()
{
    return FMasterTable && FMasterTable->Active() ? FirstFieldCode(*FMasterTable) : -1;
}

bool TKvxDBDetailTable::GetObjectChanged()
{
    return Modified();
}

bool TKvxDBDetailTable::CheckMasterEditing(TKvxDBNetState state)
{
    if (!FMasterTable)
        return false;
    if (!IsEditingState(FMasterTable->NetState()))
        DatabaseError(QStringLiteral("Master table not in edit/insert mode!"), this);
    SetNetState(state);
    return true;
}

void TKvxDBDetailTable::DoBeforeEdit()
{
    // With a master, the rows follow its editing and the edit step's own event is not fired.
    if (!CheckMasterEditing(dsNetEdit))
        TKvxDBTable::DoBeforeEdit();
}

void TKvxDBDetailTable::DoBeforeInsert()
{
    if (!CheckMasterEditing(dsNetInsert))
        TKvxDBTable::DoBeforeInsert();
}

void TKvxDBDetailTable::FillNewRowKeys(TDataSet &dataSet)
{
    if (dataSet.FieldCount() == 0)
        return;
    dataSet.Fields()[0]->SetAsLargeInt(NextPKValue());
    TDataSource *const source = MasterSource();
    const QString masterFields = MasterFields();
    const QString indexFields = IndexFieldNames();
    if (!source || !source->DataSet() || masterFields.isEmpty() || indexFields.isEmpty())
        return;
    dataSet.FieldByName(indexFields)
        ->SetAsLargeInt(source->DataSet()->FieldByName(masterFields)->AsLargeInt());
}

void TKvxDBDetailTable::DoAfterInsert()
{
    FillNewRowKeys(*this);
    TKvxDBTable::DoAfterInsert();
}

void TKvxDBDetailTable::CloneAfterInsert(TDataSet *dataSet)
{
    Q_UNUSED(dataSet);
    if (FClone)
        FillNewRowKeys(*FClone);
}

void TKvxDBDetailTable::DoAfterOpen()
{
    TKvxDBTable::DoAfterOpen();
    FetchAll();
    Clone();
}

void TKvxDBDetailTable::DoAfterClose()
{
    TKvxDBTable::DoAfterClose();
    FPKValue = 0;
}

void TKvxDBDetailTable::DoBeforeRefresh()
{
    TKvxDBTable::DoBeforeRefresh();
    SaveStateClone();
    ReleaseClone();
}

void TKvxDBDetailTable::DoAfterRefresh()
{
    TKvxDBTable::DoAfterRefresh();
    RealocaClone();
    RestoreStateClone();
}

void TKvxDBDetailTable::InternalRefresh()
{
    try {
        TKvxDBTable::InternalRefresh();
    } catch (const Exception &error) {
        // The rows keep what they showed; the console keeps why they were not re-read.
        TraceMessage(Name() + QStringLiteral(" : ") + error.Message(),
                     QStringLiteral("Eroare Refresh"));
    }
}

// --- Edit-form routines --------------------------------------------------------------------

namespace KvxDBTables {

namespace {

// Whether anything was typed into the master or its details, the controls' unwritten texts
// counted without being taken into the records (see g_DiscardingTypedText).
class TTypedChanges
{
public:
    // With userOnly, a new record counts as changed only for what was typed into it: the
    // values it was made with are not the user's.
    explicit TTypedChanges(TKvxDBMasterTable &table, bool userOnly = false)
    {
        g_DiscardingTypedText = true;
        g_DiscardedTypedText.clear();
        const auto end = qScopeGuard([] { g_DiscardingTypedText = false; });
        FChanged = userOnly ? table.UserChanged() : table.GlobalChanged();
        FTexts = std::exchange(g_DiscardedTypedText, {});
        FChanged = FChanged || !FTexts.empty();
    }
    bool Changed() const { return FChanged; }
    // The changes stay: the unwritten texts are marked typed again, for the save or the next
    // exit to take them.
    void Keep() const
    {
        for (const auto &[control, link] : FTexts)
            if (control)
                link->Modify();
    }

private:
    bool FChanged = false;
    std::vector<std::pair<QPointer<TComponent>, TFieldDataLink *>> FTexts;
};

} // namespace

bool AskSaveChanges(TKvxDBTable *table)
{
    auto *const master = qobject_cast<TKvxDBMasterTable *>(table);
    if (!master)
        return false;
    // Asked unchecked, so that "Nu" throws away a text the field would refuse; "Da" checks it
    // in the save.
    const TTypedChanges typed(*master);
    if (!typed.Changed())
        return true;
    const QString text = MlText(
        MLCtrl32 ? MLCtrl32->mlObiectulAFostModificatScriemModificarileInBazaDeDate : nullptr,
        "Obiectul a fost modificat !#Scriem modificarile in baza de date ?");
    switch (KvxUserTalk::Ask(text, QString(), mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes, 0)) {
    case mrYes:
        typed.Keep();
        master->NetPost();
        return true;
    case mrNo:
        master->NetCancel();
        return true;
    default:
        typed.Keep();
        return false;
    }
}

bool TypedIntoRecord(TKvxDBMasterTable *table)
{
    if (!table || !table->Active())
        return false;
    const TTypedChanges typed(*table, true);
    typed.Keep();
    return typed.Changed();
}

bool AskCancelChanges(TKvxDBMasterTable *table)
{
    if (!table)
        return false;
    // A new record nobody typed into loses nothing: it goes without the question.
    const TTypedChanges typed(*table, true);
    if (typed.Changed()) {
        if (g_AppClosing || table->SkipCancelMess) {
            table->SkipCancelMess = false;
        } else {
            const QString text = MlText(
                MLCtrl32 ? MLCtrl32->mlObiectulAFostModificatRenuntiLaModificarileFacute : nullptr,
                "Obiectul a fost modificat !#Renunti la modificarile facute ?");
            if (KvxUserTalk::Ask(text, QString(), mtConfirmation, {mbYes, mbNo}, mbYes, 0) !=
                mrYes) {
                typed.Keep();
                return false;
            }
        }
    }
    table->NetCancel();
    return true;
}

namespace {

// The edit button of a form: the "BEdit" of its button toolbars, the last toolbar deciding. The
// toolbars live above this layer and answer through their face.
TButton *FindEditButton(const TComponent &owner)
{
    TButton *button = nullptr;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (const auto *bar = dynamic_cast<const IKvxButtonBar *>(owner.Components(i)))
            button = bar->EditButton();
    return button;
}

// The notice that the field cannot be changed now, over the control.
void ShowNotEditable(TButton *editBtn, TControl *control)
{
    if (control)
        KvxHooks::ShowNotEditable(editBtn, control);
}

} // namespace

bool EditFromDataLink(TFieldDataLink *link)
{
    bool result = false;
    try {
        if (!link || !link->DataSource() || !link->DataSource()->Owner())
            return false;
        TButton *const editBtn = FindEditButton(*link->DataSource()->Owner());
        result = true;
        if (auto *const detail = qobject_cast<TKvxDBDetailTable *>(link->DataSet())) {
            try {
                detail->Edit();
            } catch (const std::exception &) {
                result = false;
            }
        } else {
            result = link->Edit();
        }
        if (!result)
            ShowNotEditable(editBtn, qobject_cast<TControl *>(link->Control.data()));
    } catch (...) {
        // A control about to change its field must never fail for want of the notice.
    }
    return result;
}

bool EditFromField(TField *field, TWinControl *control)
{
    bool result = false;
    try {
        if (!field || !field->DataSet())
            return false;
        TDataSet *const dataSet = field->DataSet();
        TButton *const editBtn = dataSet->Owner() ? FindEditButton(*dataSet->Owner()) : nullptr;
        result = true;
        try {
            dataSet->Edit();
        } catch (const std::exception &) {
            result = false;
        }
        if (!result && editBtn)
            ShowNotEditable(editBtn, control);
    } catch (...) {
    }
    return result;
}

} // namespace KvxDBTables
