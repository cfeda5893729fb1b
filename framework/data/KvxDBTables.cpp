#include "framework/data/KvxDBTables.h"

#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/ProcTimeContor.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

TMemTable *MakeCursorClone(TMemTable *source, bool cachedUpdates)
{
    auto clone = std::make_unique<TMemTable>(source);
    if (cachedUpdates)
        clone->SetCachedUpdates(true);
    clone->CloneCursor(source, false, true);
    return clone.release();
}

void ForgetIndexDefs(TMemTable &table)
{
    table.IndexDefs().Update();
    if (!table.IndexName().isEmpty() && table.IndexDefs().Find(table.IndexName()))
        table.SetIndexName(QString());
    table.IndexDefs().Clear();
}

void FreeCursorClone(QPointer<TMemTable> &clone)
{
    if (!clone)
        return;
    TMemTable *const table = clone;
    clone = nullptr;
    if (table->Active())
        table->Close();
    delete table;
}

TKvxDBMemTable::TKvxDBMemTable(TComponent *owner)
    : TMemTable(owner)
{}

TKvxDBMemTable::~TKvxDBMemTable()
{
    FreeCursorClone(FClone);
}

TMemTable *TKvxDBMemTable::Clone()
{
    if (!FClone)
        FClone = MakeCursorClone(this);
    return FClone;
}

void TKvxDBMemTable::SetProvider(TDataSet *source)
{
    if (!source->Active())
        source->Open();
    source->FetchAll();
    SetData(DataOf(source));
}

void TKvxDBMemTable::DoAfterClose()
{
    ForgetIndexDefs(*this);
    FreeCursorClone(FClone);
}

// --- TKXDateTimeField --------------------------------------------------------------------------

TKXDateTimeField::TKXDateTimeField(TComponent *owner)
    : TDateTimeField(owner)
{}

TKXDateTimeField::TKXDateTimeField(TComponent *owner, TFieldType type)
    : TDateTimeField(owner, type)
{}

void TKXDateTimeField::SetAsDateTime(double value)
{
    // The zero date is tested before anything is stored: storing it first would fail on a
    // browsing dataset before the edit state is ever set.
    auto *const table = qobject_cast<TMemTable *>(DataSet());
    if (value != 0 || !table) {
        TDateTimeField::SetAsDateTime(value);
        return;
    }
    if (table->State() != dsSetKey)
        KvxDBCtrl32Global::EnsureEditMode(table);
    Clear();
}

// --- TFieldDefList -----------------------------------------------------------------------------

TFieldDef &TFieldDefList::AddField(const QString &fieldName, TFieldType fieldType, int size,
                                   int precision)
{
    TFieldDef &def = Add(fieldName, fieldType, size);
    def.Precision = precision;
    return def;
}

// --- Dictionary providers ----------------------------------------------------------------------

namespace KvxDBTables {
namespace {

TDictionaryModeProvider DictionaryModeProvider;
TDictionaryProvider FieldsDictionaryProvider;
TDictionaryProvider FieldValuesDictionaryProvider;
TDictionaryProvider LookupsDictionaryProvider;
TActionsDictionaryProvider ActionsDictionaryProvider;
TDictionaryProvider DocTypesDictionaryProvider;
// The classes the start-up replaced, given back at shut-down.
TFieldClass PlatformDateTimeClass;
TFieldClass PlatformTimeStampClass;

template<typename TProvider>
auto Ask(const TProvider &provider, bool kind) -> decltype(provider(kind))
{
    return provider ? provider(kind) : nullptr;
}

} // namespace

void SetDictionaryModeProvider(TDictionaryModeProvider provider)
{
    DictionaryModeProvider = std::move(provider);
}

void SetFieldsDictionaryProvider(TDictionaryProvider provider)
{
    FieldsDictionaryProvider = std::move(provider);
}

void SetFieldValuesDictionaryProvider(TDictionaryProvider provider)
{
    FieldValuesDictionaryProvider = std::move(provider);
}

void SetLookupsDictionaryProvider(TDictionaryProvider provider)
{
    LookupsDictionaryProvider = std::move(provider);
}

void SetActionsDictionaryProvider(TActionsDictionaryProvider provider)
{
    ActionsDictionaryProvider = std::move(provider);
}

void SetDocTypesDictionaryProvider(TDictionaryProvider provider)
{
    DocTypesDictionaryProvider = std::move(provider);
}

int GetDictionaryMode()
{
    return DictionaryModeProvider ? DictionaryModeProvider() : 0;
}

TMemTable *GetFieldsDictionary(bool kind)
{
    return Ask(FieldsDictionaryProvider, kind);
}

TMemTable *GetFieldValuesDictionary(bool kind)
{
    return Ask(FieldValuesDictionaryProvider, kind);
}

TMemTable *GetLookupsDictionary(bool kind)
{
    return Ask(LookupsDictionaryProvider, kind);
}

TKvxDBSQLTable *GetActionsDictionary(bool kind)
{
    return Ask(ActionsDictionaryProvider, kind);
}

TMemTable *GetDocTypesDictionary(bool kind)
{
    return Ask(DocTypesDictionaryProvider, kind);
}

void Initialize()
{
    RegisterClass<TKXDateTimeField>();
    RegisterClass<TKvxDBMemTable>();
    RegisterClass<TKvxDBMasterTable>();
    RegisterClass<TKvxDBDetailTable>();
    if (!PlatformDateTimeClass)
        PlatformDateTimeClass = DefaultFieldClass(ftDateTime);
    if (!PlatformTimeStampClass)
        PlatformTimeStampClass = DefaultFieldClass(ftTimeStamp);
    SetDefaultFieldClass(ftDateTime, [](TComponent *owner) { return new TKXDateTimeField(owner); });
    SetDefaultFieldClass(
        ftTimeStamp, [](TComponent *owner) { return new TKXDateTimeField(owner, ftTimeStamp); });
}

void Finalize()
{
    if (PlatformDateTimeClass)
        SetDefaultFieldClass(ftDateTime, std::exchange(PlatformDateTimeClass, nullptr));
    if (PlatformTimeStampClass)
        SetDefaultFieldClass(ftTimeStamp, std::exchange(PlatformTimeStampClass, nullptr));
}

} // namespace KvxDBTables

// --- TKvxDBTable --------------------------------------------------------------------------------

const std::array<TKvxDBTableSPStruc, 6> KvxDBTableSPs = {{
    {QStringLiteral("SP_GOTORECORD"), 1},
    {QStringLiteral("SP_CLEARTABLE"), 1},
    {QStringLiteral("SP_LOCKRECORD"), 1},
    {QStringLiteral("SP_DELETERECORD"), 1},
    {QStringLiteral("SP_INSERTRECORD"), 0},
    {QStringLiteral("SP_POSTRECORDS"), 2},
}};

TKvxDBTable::TKvxDBTable(TComponent *owner)
    : TKvxDBSQLTable(owner)
{
    for (int kind = tspGOTO; kind <= tspPOST; ++kind) {
        FSQLProcs[kind] = new TKvxDBStoredProc(nullptr);
        FSQLProcs[kind]->SetProcName(KvxDBTableSPs[kind].SPName);
    }
    SetCachedUpdates(true);
    OnReconcileError = [this](TDataSet *dataSet, const Exception &error,
                              TMemTable::TUpdateKind kind, TMemTable::TReconcileAction &action) {
        ApplyUpdatesError(dataSet, error, kind, action);
    };
}

TKvxDBTable::~TKvxDBTable()
{
    for (TKvxDBStoredProc *&proc : FSQLProcs) {
        delete proc;
        proc = nullptr;
    }
    FreeCursorClone(FClone);
    FreeCursorClone(FClone1);
}

void TKvxDBTable::SetAutoNumbering(bool value)
{
    if (!Active())
        FAutoNumbering = value;
}

void TKvxDBTable::SetAutoNumberingFieldName(const QString &value)
{
    if (!Active() && !value.isEmpty())
        FAutoNumberingFieldName = value;
}

QString TKvxDBTable::NumeTabla()
{
    if (FNumeTabla.isEmpty()) {
        QString name = FTableName.toUpper();
        name = name.mid(name.indexOf(u'.') + 1);
        if (name.startsWith(QStringLiteral("TMP_")))
            FNumeTabla = name.mid(4);
    }
    return FNumeTabla;
}

int TKvxDBTable::Level() const
{
    if (FLevel == -1 && MasterSource()) {
        if (const auto *master = qobject_cast<TKvxDBTable *>(MasterSource()->DataSet()))
            return master->Level() + 1;
    }
    return FLevel;
}

void TKvxDBTable::SetTblExtensie(TKvxDBTable *value)
{
    if (FTblExtensie)
        FTblExtensie->isCustomTable = false;
    FTblExtensie = value;
    if (value)
        value->isCustomTable = true;
}

void TKvxDBTable::SetTblExtensieSec(TKvxDBTable *value)
{
    if (FTblExtensieSec)
        FTblExtensieSec->isCustomTable = false;
    FTblExtensieSec = value;
    if (value)
        value->isCustomTable = true;
}

quint32 TKvxDBTable::ParentFormIdent() const
{
    return CurrentView() ? CurrentView()->FormIdent() : 1;
}

TForm *TKvxDBTable::CurrentEditForm() const
{
    return CurrentView() ? CurrentView()->EditForm() : nullptr;
}

void TKvxDBTable::SetCurrentView(QObject *value)
{
    FCurrentViewDataset = nullptr;
    if (!value)
        return; // the old view stays, as the callers expect
    auto *const view = dynamic_cast<IKvxDBCurrentView *>(value);
    if (!view)
        throw Exception(QStringLiteral("Dataset is not a TKvxDBDataViewProps!"));
    if (view != CurrentView())
        FSavedOutsideView = 0;
    FCurrentViewObject = value;
    FCurrentView = view;
    FCurrentViewDataset = view->View();
    if (const std::optional<QString> package = view->PackageName())
        FPackageName = *package;
}

void TKvxDBTable::ClearCurrentView()
{
    FSavedOutsideView = 0;
    FCurrentViewObject = nullptr;
    FCurrentView = nullptr;
    FCurrentViewDataset = nullptr;
}

bool TKvxDBTable::GetChanged()
{
    if (State() == dsEdit || State() == dsInsert)
        UpdateRecord();
    return ChangeCount() > 0 || Modified();
}

bool TKvxDBTable::GetObjectChanged()
{
    return Modified();
}

qint64 TKvxDBTable::GetMasterRecord()
{
    return -1;
}

// --- Clones ---------------------------------------------------------------------------------

TMemTable *TKvxDBTable::Clone()
{
    if (!FClone) {
        FClone = MakeCursorClone(this, true);
        FClone->AfterInsert = [this](TDataSet *dataSet) { CloneAfterInsert(dataSet); };
    }
    return FClone;
}

TMemTable *TKvxDBTable::Clone1()
{
    if (!FClone1)
        FClone1 = MakeCursorClone(this, true);
    return FClone1;
}

void TKvxDBTable::CloneAfterInsert(TDataSet *) {}

void TKvxDBTable::SaveStateClone()
{
    FCloneAlocat = FClone;
    if (FClone) {
        FCloneIndexname = FClone->IndexName();
        FCloneFilter = FClone->Filter();
        FCloneFiltered = FClone->Filtered();
    }
    FClone1Alocat = FClone1;
    if (FClone1) {
        FClone1Indexname = FClone1->IndexName();
        FClone1Filter = FClone1->Filter();
        FClone1Filtered = FClone1->Filtered();
    }
}

void TKvxDBTable::ReleaseClone()
{
    FreeCursorClone(FClone);
    FreeCursorClone(FClone1);
}

void TKvxDBTable::RealocaClone()
{
    if (FCloneAlocat)
        Clone();
    if (FClone1Alocat)
        Clone1();
}

void TKvxDBTable::RestoreStateClone()
{
    if (FClone) {
        FClone->SetIndexName(FCloneIndexname);
        FClone->SetFilter(FCloneFilter);
        FClone->SetFiltered(FCloneFiltered);
    }
    if (FClone1) {
        FClone1->SetIndexName(FClone1Indexname);
        FClone1->SetFilter(FClone1Filter);
        FClone1->SetFiltered(FClone1Filtered);
    }
}

// --- Opening and closing ------------------------------------------------------------------------

QString TKvxDBTable::Schema() const
{
    const auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    return connection ? connection->Admin() : QString();
}

void TKvxDBTable::DoBeforeOpen()
{
    TraceSQL(QStringLiteral("****PackageName: ") + FPackageName);
    if (g_ProcTimer)
        StartProcAnaliza(g_ProcTimer.get(), QStringLiteral("TKvxDBTable.Open"));
    if (!Connection())
        throw Exception(QStringLiteral("DBConnection not initialized!"));
    BeforeTableOpen();
    DisableControls();
    try {
        if (KvxDBRoutines::g_IsPostgreSQL) {
            UpdateOptions().UpdateTableName = FTableName;
        } else if (FTableName.contains(u'.')) {
            UpdateOptions().UpdateTableName = FTableName;
        } else {
            FTableName = Schema() + u'.' + FTableName;
            UpdateOptions().UpdateTableName = FTableName;
        }
        SQL()->SetText(QStringLiteral("SELECT * FROM ") + FTableName);
        if (!Connection()->Connected())
            Connection()->Open();
        LoadProcParams();
        TKvxDBSQLTable::DoBeforeOpen();
        if (OnAddFields) {
            ClearAllFields();
            FieldDefs().Clear();
            FieldDefs().Update();
            TFieldDefList list;
            OnAddFields(list);
            if (list.Count() > 0) {
                for (int i = 0; i < FieldDefs().Count(); ++i) {
                    const TFieldDef &def = FieldDefs()[i];
                    const TFieldClass fieldClass = DefaultFieldClass(def.DataType);
                    if (!fieldClass)
                        continue;
                    TField *const field = fieldClass(this);
                    field->SetFieldName(def.Name);
                    field->SetSize(def.Size);
                    field->SetPrecision(def.Precision);
                    field->SetDataSet(this);
                }
                AddListFields(list);
                list.Clear();
            } else {
                ClearAllFields();
                FieldDefs().Clear();
            }
        }
        if (OnCreateIndex)
            OnCreateIndex(this);
    } catch (...) {
        EnableControls();
        throw;
    }
}

void TKvxDBTable::ClearAllFields()
{
    while (Fields().Count() > 0) {
        TField *const field = Fields()[0];
        if (field->Owner() == this)
            delete field;
        else
            field->SetDataSet(nullptr);
    }
}

void TKvxDBTable::AddListFields(TFieldDefList &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TFieldDef &item = list[i];
        TField *field = nullptr;
        switch (item.DataType) {
        case ftString:
        case ftWideString:
            field = new TStringField(this);
            field->SetSize(item.Size);
            break;
        case ftSmallint:
        case ftInteger:
            field = new TIntegerField(this);
            break;
        case ftFloat:
            field = new TFloatField(this);
            break;
        case ftDate:
        case ftDateTime:
        case ftTimeStamp:
            field = DefaultFieldClass(ftDateTime)(this);
            break;
        case ftFMTBcd:
            field = new TFMTBCDField(this);
            break;
        default:
            continue;
        }
        field->SetFieldName(item.Name);
        field->SetFieldKind(fkInternalCalc);
        field->SetReadOnly(false);
        field->SetDataSet(this);
    }
}

void TKvxDBTable::InternalOpen()
{
    try {
        if (FAutoNumbering)
            FieldDefs().Update();
        TKvxDBSQLTable::InternalOpen();
    } catch (...) {
        // The open stops here, before the after-open step that would enable the controls and
        // the after-close step that would take the schema off the name again.
        EnableControls();
        RemoveSchemaPrefix();
        throw;
    }
}

void TKvxDBTable::RemoveSchemaPrefix()
{
    const QString schema = Schema();
    const qsizetype prefix = schema.isEmpty() ? -1 : FTableName.indexOf(schema + u'.');
    if (prefix >= 0)
        FTableName.remove(prefix, schema.size() + 1);
}

void TKvxDBTable::DoAfterOpen()
{
    IndexDefs().Update();
    IndexDefs().Clear();
    try {
        SetNetState(dsNetBrowse);
        if (!FOpenForAppend)
            NetRefresh();
        AfterTableOpen();
    } catch (...) {
        TKvxDBSQLTable::DoAfterOpen();
        EnableControls();
        // A record that cannot be read leaves the table closed, not open on an empty one.
        Close();
        throw;
    }
    TKvxDBSQLTable::DoAfterOpen();
    EnableControls();
    AfterTableOpen();
    if (g_ProcTimer)
        StopProcAnaliza(g_ProcTimer.get(), QStringLiteral("TKvxDBTable.Open"));
}

void TKvxDBTable::CheckNetActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    if (FNetState == dsNetInactive)
        throw Exception(QStringLiteral("NetDatasetClosed"));
}

void TKvxDBTable::DoAfterClose()
{
    IndexDefs().Update();
    IndexDefs().Clear();
    SetTblExtensie(nullptr);
    SetTblExtensieSec(nullptr);
    RemoveSchemaPrefix();
    FSavedOutsideView = 0;
    FreeCursorClone(FClone);
    FreeCursorClone(FClone1);
    for (TKvxDBStoredProc *proc : FSQLProcs)
        proc->Unprepare();
    SetNetState(dsNetInactive);
    TKvxDBSQLTable::DoAfterClose();
    Unprepare();
}

void TKvxDBTable::DoAfterPost()
{
    TKvxDBSQLTable::DoAfterPost();
    if (FMaxCachedChanges > 0 && ChangeCount() > 0 && ChangeCount() >= FMaxCachedChanges)
        ApplyCachedChanges();
}

// --- Cached changes -----------------------------------------------------------------------------

void TKvxDBTable::ApplyCachedChanges()
{
    if (ChangeCount() == 0)
        return;
    FApplyFailure.clear();
    const bool batched = !UpdateOptions().KeyFields.isEmpty() && KvxDBRoutines::g_FastApplyUpdates;
    TTableTransaction transaction(this);
    const int errors = transaction.Run([this, batched] {
        CheckWorkTableSession();
        return batched ? FastApplyUpdates() : ApplyUpdates(-1);
    });
    if (KvxDBRoutines::g_IsPostgreSQL) {
        if (errors > 0) {
            try {
                transaction.Rollback();
            } catch (const std::exception &) {
                // A session that ended took its transaction with it; the apply's own error
                // says that the connection was lost.
                if (Connection() && Connection()->Connected())
                    throw;
            }
            throw Exception(QStringLiteral("NetUpdateRecord error") + FApplyFailure);
        }
        // The log goes only once the server has kept the rows: a commit it refuses (a
        // deferred constraint) leaves them for the caller to correct and apply again.
        transaction.Commit();
        TSQLConnection *const connection = Connection();
        if (connection && connection->InTransaction()) {
            // The apply was a savepoint in the caller's transaction: the rows are the caller's
            // until its outermost commit, which takes them out of the log, and come back for
            // the next apply when that transaction ends otherwise. The platform's apply marked
            // its rows so as it wrote them; the batched one sent every row still waiting.
            if (batched) {
                DeferLoggedRows(connection->TransactionDepth());
                connection->RegisterApplied(this);
            }
        } else {
            CommitUpdates();
        }
    } else {
        if (errors > 0)
            throw Exception(QStringLiteral("NetUpdateRecord error") + FApplyFailure);
        if (KvxDBRoutines::g_OldCommitUpdate)
            CommitUpdates();
    }
    if (Active()) {
        for (TMemTable *clone : {FClone.data(), FClone1.data()}) {
            if (clone && clone->Active())
                clone->Refresh();
        }
    }
}

void TKvxDBTable::ApplyUpdatesError(TDataSet *, const Exception &error, TMemTable::TUpdateKind,
                                    TMemTable::TReconcileAction &action)
{
    // The change stays in the log: the user's values are kept for the retry. Once the session
    // is gone every later row would fail the same way, so the apply stops there.
    NoteApplyFailure(error);
    const bool lost = Connection() && !Connection()->Connected();
    action = lost ? TMemTable::raAbort : TMemTable::raSkip;
    const QString text = MLCtrl32 ? MLCtrl32->mlEroareApplyupdatesSSS->Text()
                                  : QStringLiteral("Eroare ApplyUpdates ## %s : %s ... %s");
    const QString fieldName = FieldCount() > 0 ? Fields()[0]->FieldName() : QString();
    const QString value = FieldCount() > 0 ? Fields()[0]->AsString() : QString();
    KvxUserTalk::Ask(Format(text, {fieldName, value, error.Message()}), QString(), mtError, {mbOK},
                     mbOK, 0);
}

void TKvxDBTable::NoteApplyFailure(const std::exception &error)
{
    if (!FApplyFailure.isEmpty())
        return;
    // A row no longer as it was read: another user's save came first.
    const auto *const sqlError = dynamic_cast<const ESQLError *>(&error);
    if (sqlError && sqlError->Code() == TSQLErrorCode::RowNotFound) {
        FApplyFailure = QStringLiteral(": ") + KvxDBTables::ChangedByAnotherUserMessage(FTableName);
        return;
    }
    const auto *const engine = dynamic_cast<const EDBEngineError *>(&error);
    const bool lost = Connection() && !Connection()->Connected();
    FApplyFailure = QStringLiteral(": ") + KvxDBTables::ApplyFailureText(
                                               QString::fromUtf8(error.what()),
                                               engine ? engine->SQLState() : QString(),
                                               engine ? engine->ConstraintName() : QString(), lost);
}

int TKvxDBTable::FastApplyUpdates(bool autonomous)
{
    if (Filtered())
        SetFiltered(false);
    CancelRange();
    DisableControls();
    int result = 1;
    try {
        QString name = FTableName;
        const QString schema = Schema();
        if (!schema.isEmpty()) {
            const int prefix = name.indexOf(schema + u'.', 0, Qt::CaseInsensitive);
            if (prefix >= 0)
                name.remove(prefix, schema.size() + 1);
        }
        try {
            bool ok = FastApplyKind(TMemTable::ukDelete, autonomous, name);
            ok = ok && FastApplyKind(TMemTable::ukInsert, autonomous, name);
            ok = ok && FastApplyKind(TMemTable::ukModify, autonomous, name);
            result = ok ? 0 : 1;
        } catch (...) {
            result = 1;
        }
        SetFilterChanges({rtModified, rtInserted, rtUnmodified});
    } catch (...) {
        result = 1;
    }
    EnableControls();
    return result;
}

QStringList TKvxDBTable::ServerFieldNames() const
{
    // As the statements name them: a column called "order" or "user" is quoted.
    TSQLDriver &driver = Connection()->Driver();
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields()[i]->FieldKind() == fkData)
            names << driver.QuoteName(Fields()[i]->FieldName());
    }
    return names;
}

bool TKvxDBTable::FastApplyKind(TMemTable::TUpdateKind kind, bool autonomous, QString &name)
{
    switch (kind) {
    case TMemTable::ukDelete:
        SetFilterChanges({rtDeleted});
        break;
    case TMemTable::ukInsert:
        SetFilterChanges({rtInserted});
        break;
    case TMemTable::ukModify:
        // A new row that an earlier apply wrote into the caller's transaction, still open,
        // and that changed since, is changed there.
        SetFilterChanges({rtModified, rtInserted});
        break;
    }
    std::vector<TField *> fields;
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields()[i]->FieldKind() == fkData)
            fields.push_back(Fields()[i]);
    }
    // An update or delete finds its row only while the row still holds the values this table
    // read (or wrote last): a row another session changed meanwhile is not overwritten. The
    // columns are compared as the platform's apply compares them (long texts included).
    std::vector<int> checked;
    std::vector<int> definitions;
    std::vector<bool> asText(fields.size(), false);
    for (size_t i = 0; i < fields.size(); ++i) {
        definitions.push_back(FieldDefs().IndexOf(fields[i]->FieldName()));
        TSQLColumn read{fields[i]->FieldName(), fields[i]->DataType()};
        for (const TSQLColumn &column : ServerColumns())
            if (column.Name.compare(read.Name, Qt::CaseInsensitive) == 0)
                read.ServerType = column.ServerType;
        const PgTypes::TAsReadCheck check = PgTypes::AsReadCheck(read);
        asText[i] = check == PgTypes::TAsReadCheck::Text;
        if (i > 0 && kind != TMemTable::ukInsert && definitions.back() >= 0 &&
            check != PgTypes::TAsReadCheck::None)
            checked.push_back(int(i));
    }
    // The rows to send, read before anything goes: a row an earlier apply wrote into the
    // caller's transaction, still open, is already there unless it changed since.
    std::vector<QVariantList> rows;
    for (First(); !Eof(); Next()) {
        if (CurrentRowApplied())
            continue;
        const std::optional<TRowValues> applied = AppliedValues();
        const bool inserted = UpdateStatus() == usInserted;
        if (kind == TMemTable::ukInsert ? applied.has_value()
                                        : kind == TMemTable::ukModify && inserted && !applied)
            continue;
        QVariantList values;
        for (TField *field : fields)
            values << field->AsVariant();
        const std::optional<TRowValues> original = applied ? applied : OriginalValues();
        for (const int i : checked) {
            const QVariant read =
                original ? (*original)[size_t(definitions[size_t(i)])] : values[i];
            values << read;
        }
        rows.push_back(std::move(values));
    }
    if (rows.empty())
        return true;
    QStringList names = ServerFieldNames();
    QStringList checkedNames;
    for (const int i : checked)
        checkedNames << names[i] + (asText[size_t(i)] ? QStringLiteral("::text") : QString());
    const QString sql = KvxDBTables::FastApplySQL(kind, KvxDBRoutines::g_IsPostgreSQL, autonomous,
                                                  Schema(), name, names, checkedNames);
    const size_t batch = KvxDBRoutines::g_IsPostgreSQL ? 1000 : 10000;
    bool ok = true;
    for (size_t first = 0; first < rows.size(); first += batch) {
        const size_t count = std::min(batch, rows.size() - first);
        ok =
            FastApplyBatch(kind, sql, fields, checked, std::span(rows).subspan(first, count)) && ok;
    }
    return ok;
}

bool TKvxDBTable::FastApplyBatch(TMemTable::TUpdateKind kind, const QString &sql,
                                 const std::vector<TField *> &fields,
                                 const std::vector<int> &checked,
                                 std::span<const QVariantList> rows)
{
    const auto statement = std::make_unique<TKvxDBSQLTable>(nullptr);
    statement->SetConnection(Connection());
    statement->SQL()->SetText(sql);
    const int count = int(rows.size());
    TParams &params = statement->Params();
    params.SetArraySize(count);
    const int key = kind == TMemTable::ukDelete ? 0 : int(fields.size());
    if (kind != TMemTable::ukDelete) {
        for (size_t i = 0; i < fields.size(); ++i)
            params[int(i)].SetDataType(fields[i]->DataType());
    }
    if (kind != TMemTable::ukInsert)
        params[key].SetDataType(fields[0]->DataType());
    for (size_t i = 0; i < checked.size(); ++i)
        params[key + 1 + int(i)].SetDataType(fields[size_t(checked[i])]->DataType());
    TTableTransaction transaction(nullptr);
    try {
        return transaction.Run([&] {
            for (int row = 0; row < count; ++row) {
                if (kind != TMemTable::ukDelete) {
                    for (size_t i = 0; i < fields.size(); ++i)
                        params[int(i)].SetValues(row, rows[row][int(i)]);
                }
                if (kind != TMemTable::ukInsert)
                    params[key].SetValues(row, rows[row][0]);
                for (size_t i = 0; i < checked.size(); ++i)
                    params[key + 1 + int(i)].SetValues(row, rows[row][int(fields.size() + i)]);
            }
            if (kind == TMemTable::ukInsert)
                transaction.Start(this);
            const qint64 affected = statement->Execute(count);
            // A row to change or delete that is not there, or no longer as it was read, is a
            // failure, not a change written.
            if (kind != TMemTable::ukInsert && affected < count)
                SQLError(TSQLErrorCode::RowNotFound,
                         QStringLiteral("%1 of %2 rows to %3 were not found in %4 as they were "
                                        "read; another user may have changed them")
                             .arg(count - affected)
                             .arg(count)
                             .arg(kind == TMemTable::ukDelete ? QStringLiteral("delete")
                                                              : QStringLiteral("update"),
                                  FTableName));
            transaction.Commit();
            return true;
        });
    } catch (const std::exception &error) {
        // Run rolled the transaction back.
        NoteApplyFailure(error);
        const QString message = QString::fromUtf8(error.what());
        const QString prefix = fields.empty() || rows.empty()
                                   ? message
                                   : fields[0]->FieldName() + QStringLiteral(" : ") +
                                         rows[0][0].toString() + QStringLiteral("...") + message;
        TraceMessage(prefix, QStringLiteral("Eroare Apply updates"));
        return false;
    }
}

void TKvxDBTable::RenumberRows()
{
    if (FAutoNumberingFieldName.compare(QStringLiteral("AutoNumbering"), Qt::CaseInsensitive) ==
            0 ||
        FAutoNumberingFieldName.isEmpty())
        return;
    TField *const field = FindField(FAutoNumberingFieldName);
    if (!field)
        return;
    const QString indexName = IndexName();
    const TBookmark bookmark = GetBookmark();
    SetIndexName(QString());
    DisableControls();
    try {
        First();
        while (!Eof()) {
            Edit();
            field->SetAsInteger(RecNo());
            Next();
        }
        try {
            GotoBookmark(bookmark);
        } catch (...) {
        }
    } catch (...) {
        SetIndexName(indexName);
        EnableControls();
        throw;
    }
    SetIndexName(indexName);
    EnableControls();
}

// --- Statements ---------------------------------------------------------------------------------

QString KvxDBTables::ApplyFailureText(const QString &serverMessage, const QString &sqlState,
                                      const QString &constraint, bool connectionLost)
{
    // The meanings of the states a refused row usually carries.
    static const std::pair<const char *, const char *> meanings[] = {
        {"23502", "lipseste o valoare obligatorie"},
        {"23503", "incalca o cheie straina"},
        {"23505", "dubleaza o cheie unica"},
        {"23514", "incalca o regula CHECK"},
        {"23P01", "incalca o regula de excludere"},
        {"22001", "text prea lung pentru coloana"},
        {"22003", "numar in afara domeniului coloanei"},
        {"40001", "conflict cu o alta tranzactie"},
        {"40P01", "blocaj reciproc cu o alta tranzactie"},
    };
    const bool lost = connectionLost || sqlState.startsWith(QLatin1String("08")) ||
                      sqlState.startsWith(QLatin1String("57P0"));
    QString meaning;
    if (lost) {
        meaning = QStringLiteral("legatura cu serverul s-a pierdut");
    } else {
        for (const auto &[state, text] : meanings) {
            if (sqlState == QLatin1String(state))
                meaning = QString::fromLatin1(text);
        }
    }
    QStringList details;
    if (!meaning.isEmpty())
        details << meaning;
    if (!sqlState.isEmpty())
        details << QStringLiteral("SQLSTATE ") + sqlState;
    if (!constraint.isEmpty())
        details << QStringLiteral("constrangerea ") + constraint;
    QString text = serverMessage.section(u'\n', 0, 0).trimmed();
    if (!details.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' +
                details.join(QStringLiteral("; ")) + u')';
    return text;
}

QString KvxDBTables::FastApplySQL(TMemTable::TUpdateKind kind, bool postgreSQL, bool autonomous,
                                  const QString &schema, QString &name, const QStringList &fields,
                                  const QStringList &checked)
{
    // The checked columns' values as read follow the key's parameter; NULL equals NULL.
    const auto asRead = [&](qsizetype first) {
        QString terms;
        for (qsizetype i = 0; i < checked.size(); ++i) {
            const QString marker = QStringLiteral(":P") + QString::number(first + i);
            terms += postgreSQL ? QStringLiteral(" AND ") + checked[i] +
                                      QStringLiteral(" IS NOT DISTINCT FROM ") + marker
                                : QStringLiteral(" AND DECODE(") + checked[i] +
                                      QStringLiteral(", ") + marker + QStringLiteral(", 1, 0) = 1");
        }
        return terms;
    };
    const QString declare = QStringLiteral("DECLARE PRAGMA AUTONOMOUS_TRANSACTION;\rBEGIN\r  ");
    QStringList markers;
    for (int i = 0; i < fields.size(); ++i)
        markers << QStringLiteral(":P") + QString::number(i);
    const QString list = markers.join(u',');
    switch (kind) {
    case TMemTable::ukInsert:
        if (postgreSQL)
            return QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (") + list +
                   u')';
        if (autonomous)
            return declare + QStringLiteral("INSERT INTO ") + schema + u'.' + name +
                   QStringLiteral(" VALUES (") + list + QStringLiteral("); \r  COMMIT;\rEND; ");
        return QStringLiteral("INSERT INTO ") + schema + u'.' + name + QStringLiteral(" VALUES (") +
               list + u')';
    case TMemTable::ukModify: {
        const QString key = (fields.isEmpty() ? QString() : fields[0]) + QStringLiteral("=:P") +
                            QString::number(fields.size()) + asRead(fields.size() + 1);
        if (postgreSQL) {
            // Each parameter set to its column alone, so that the server gives it the column's
            // declared type (an interval, a json, a uuid, an array): in a row of a sub-select it
            // would be a text, which such a column does not take.
            QStringList sets;
            for (int i = 0; i < fields.size(); ++i)
                sets << fields[i] + u'=' + markers[i];
            return QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + sets.join(u',') +
                   QStringLiteral("\rWHERE \r") + key;
        }
        const QString columns = QStringLiteral("  (  ") + fields.join(u',') + u')';
        const QString values = QStringLiteral(" = (SELECT ") + list + QStringLiteral(" FROM DUAL)");
        if (!name.contains(u'.'))
            name = schema + u'.' + name;
        if (autonomous)
            return declare + QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + columns +
                   values + QStringLiteral("\r  WHERE \r") + key +
                   QStringLiteral("; \r COMMIT;\rEND; ");
        return QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + columns + values +
               QStringLiteral("\rWHERE \r") + key;
    }
    case TMemTable::ukDelete: {
        const QString keyField = fields.isEmpty() ? QString() : fields[0];
        const QString key = keyField + QStringLiteral(" = :P0") + asRead(1);
        if (postgreSQL)
            return QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE ") + key;
        if (autonomous)
            return declare + QStringLiteral("DELETE FROM ") + schema + u'.' + name +
                   QStringLiteral(" WHERE ") + key + QStringLiteral(";\r  COMMIT;\rEND; ");
        return QStringLiteral("DELETE FROM ") + schema + u'.' + name + QStringLiteral(" WHERE ") +
               key;
    }
    }
    return {};
}
