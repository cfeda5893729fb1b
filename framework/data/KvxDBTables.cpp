#include "framework/data/KvxDBTables.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBSQLTable.h"
#include "platform/rtl/ClassRegistry.h"

TMemTable *MakeCursorClone(TMemTable *source, bool cachedUpdates)
{
    auto clone = std::make_unique<TMemTable>(source);
    if (cachedUpdates)
        clone->SetCachedUpdates(true);
    clone->CloneCursor(source, false, true);
    return clone.release();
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
    IndexDefs().Update();
    Indexes().Clear();
    IndexDefs().Clear();
    FreeCursorClone(FClone);
}

// --- TKXDateTimeField --------------------------------------------------------------------------

TKXDateTimeField::TKXDateTimeField(TComponent *owner)
    : TDateTimeField(owner)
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
// The class the start-up replaced, given back at shut-down.
TFieldClass PlatformDateTimeClass;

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
    if (!PlatformDateTimeClass)
        PlatformDateTimeClass = DefaultFieldClass(ftDateTime);
    SetDefaultFieldClass(ftDateTime, [](TComponent *owner) { return new TKXDateTimeField(owner); });
}

void Finalize()
{
    if (PlatformDateTimeClass)
        SetDefaultFieldClass(ftDateTime, std::exchange(PlatformDateTimeClass, nullptr));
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
