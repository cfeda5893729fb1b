/*
 * Follows a dataset along two paths: a record data link reports whole-record changes, and the
 * base's forwarded events report single-field ones. A record change fires its handler and then
 * locates the same code in the destination table. A field change goes to its handler and then to
 * ProcessFieldChange, which copies the field or runs its script by the Activ_ flags. The two
 * SetActiv_ methods work those flags out from the dataset, the master-table name and the field
 * dictionary, so the dataset has to be assigned before they are called.
 */
#include "framework/data/KvxDBDataSource.h"

#include "framework/base/KvxAppState.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Updating.h"

namespace {

// RunFieldScript sets a (table, field) range on the dictionary without choosing an index first, so
// this one has to be current whenever no search is under way.
const QString MainIndex = QStringLiteral("TBL_FLD");

// Runs work on the dictionary under another index or range and puts its main index back
// however the work ends.
template<class Work>
decltype(auto) UnderOtherIndex(TMemTable *dictionary, Work &&work)
{
    return RunRestoring(work, [dictionary] {
        dictionary->CancelRange();
        dictionary->SetIndexName(MainIndex);
    });
}

} // namespace

// --- Record data link ----------------------------------------------------------------------

void TKvxDBRecordDataLink::DataSetChanged()
{
    TDataSet *const dataSet = DataSet();
    if (!dataSet || !Owner)
        return;
    // A closed dataset has no record to report, and in dsSetKey the fields hold search values
    // rather than a record's.
    const TDataSetState state = dataSet->State();
    if (state != dsInactive && state != dsSetKey)
        Owner->RecordChanged();
}

void TKvxDBRecordDataLink::RecordChanged(TField *field)
{
    // A single field's change is the data-change path's business.
    if (!field)
        DataSetChanged();
}

// --- Data source ---------------------------------------------------------------------------

TKvxDBDataSource::TKvxDBDataSource(TComponent *owner)
    : TDataSource(owner)
    , FDataLink(std::make_unique<TKvxDBRecordDataLink>(this))
{
    FDataLink->SetDataSource(this);
    // While the application closes itself nothing more is told to the handlers.
    TDataSource::OnStateChange = [this](QObject *sender) {
        if (g_AppClosing)
            return;
        if (const TNotifyEvent handler = GetOnStateChange())
            handler(sender);
    };
    TDataSource::OnUpdateData = [this](QObject *sender) {
        if (g_AppClosing)
            return;
        if (const TNotifyEvent handler = GetOnUpdateData())
            handler(sender);
    };
    TDataSource::OnDataChange = [this](QObject *sender, TField *field) {
        // The skip flag is up while a script's result is copied into the record, so those
        // assignments neither reach the handler nor start another script.
        if (g_AppClosing || LocalSkipDataChange)
            return;
        if (const TDataChangeEvent handler = GetOnDataChange())
            handler(sender, field);
        if (field && DataSet())
            ProcessFieldChange(field);
    };
}

TKvxDBDataSource::~TKvxDBDataSource()
{
    FDataLink.reset();
}

void TKvxDBDataSource::RecordChanged()
{
    // Positioning DestTbl sits behind this handler: with none assigned, or when it throws, DestTbl
    // is not moved.
    const TNotifyEvent handler = GetOnRecordChanged();
    if (!handler)
        return;
    TDataSet *const dataSet = DataSet();
    // A detail reports nothing while its master's inNetRefresh is set, so neither the handler nor
    // DestTbl follows the rows passing by.
    if (const auto *detail = qobject_cast<TKvxDBDetailTable *>(dataSet)) {
        if (detail->MasterTable() && detail->MasterTable()->inNetRefresh)
            return;
    }
    try {
        handler(this);
        if (Activ_SincWithExt && DestTbl && dataSet) {
            const QString name = SyncFieldName();
            // Codes are 64-bit: a lower-width read would find another record's row.
            const qint64 code = dataSet->FieldByName(name)->AsLargeInt();
            if (!DestTbl->Locate(name, code))
                TraceMessage(QStringLiteral("DestTbl"),
                             name + QStringLiteral(" not found: ") + QString::number(code));
        }
    } catch (...) {
        // The record change goes on whatever its listeners and the destination make of it.
    }
}

QString TKvxDBDataSource::SyncFieldName() const
{
    if (!CampCodTablaMaster.isEmpty())
        return CampCodTablaMaster;
    const TDataSet *const dataSet = DataSet();
    return dataSet && dataSet->Fields().Count() > 0 ? dataSet->Fields()[0]->FieldName() : QString();
}

QString TKvxDBDataSource::NumeTablaMaster()
{
    // An empty name is not kept as an answer but looked up again on the next call, so storing an
    // empty name makes the table's own name be derived afresh.
    if (FNumeTablaMaster.isEmpty()) {
        if (auto *table = qobject_cast<TKvxDBTable *>(DataSet()))
            FNumeTablaMaster = table->NumeTabla();
    }
    return FNumeTablaMaster;
}

void TKvxDBDataSource::SetActiv_SQLonChange(bool how, const QString &aNumeTablaMaster)
{
    Activ_SQLonChange = how;
    if (how && qobject_cast<TKvxDBTable *>(DataSet())) {
        SetNumeTablaMaster(aNumeTablaMaster);
        if (NumeTablaMaster().isEmpty())
            Activ_SQLonChange = false;
    } else {
        Activ_SQLonChange = false;
    }
    if (!Activ_SQLonChange)
        return;
    // From here the flag holds the search's answer: it stays off without a dictionary and comes on
    // at the table's first row with a non-empty script column.
    Activ_SQLonChange = false;
    TMemTable *const dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (!dictionary)
        return;
    const QString table = NumeTablaMaster();
    UnderOtherIndex(dictionary, [&] {
        dictionary->SetRange({table}, {table});
        for (dictionary->First(); !dictionary->Eof(); dictionary->Next()) {
            if (!dictionary->Fields()[24]->AsString().isEmpty()) {
                Activ_SQLonChange = true;
                break;
            }
        }
    });
}

void TKvxDBDataSource::SetActiv_ToBeUPDATED(bool how, int aTipDoc, TDataSet *aDestTbl,
                                            bool aSincron, const QString &aNumeTablaMaster)
{
    // Refilled below only for a name passed in: "CLIENT" gives "CodCLIENT", while a name derived
    // from the table leaves it empty and SyncFieldName falls back to the first field.
    CampCodTablaMaster.clear();
    Activ_ToBeUPDATED = how;
    DestTbl = aDestTbl;
    Activ_SincWithExt = aSincron;
    TDataSet *const dataSet = DataSet();
    if (Activ_SincWithExt) {
        if (auto *detail = qobject_cast<TKvxDBDetailTable *>(dataSet)) {
            if (detail->MasterTable())
                detail->MasterTable()->MainDetail = detail;
        }
    }
    auto *table = qobject_cast<TKvxDBTable *>(dataSet);
    // Only the copying is switched off here. DestTbl and Activ_SincWithExt keep their new values,
    // so positioning can work without copying.
    if (!how || !dataSet || !DestTbl || !table) {
        Activ_ToBeUPDATED = false;
        return;
    }
    SetNumeTablaMaster(aNumeTablaMaster);
    if (!aNumeTablaMaster.isEmpty())
        CampCodTablaMaster = QStringLiteral("Cod") + aNumeTablaMaster;
    const QString master = NumeTablaMaster();
    if (master.isEmpty()) {
        Activ_ToBeUPDATED = false;
        return;
    }
    TMemTable *const dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (!dictionary) {
        Activ_ToBeUPDATED = false;
        return;
    }
    int tipDoc = aTipDoc;
    if (tipDoc == 0) {
        tipDoc = UnderOtherIndex(dictionary, [&] {
            dictionary->SetIndexName(QStringLiteral("Master"));
            return dictionary->FindKey({master}) ? dictionary->Fields()[3]->AsInteger() : 0;
        });
    }
    // The normalized type is the key both here and in CopyToDestination: a 26 from the caller is
    // searched as 19.
    TipDocDS = KvxDBDataSource::NormalizeDocType(tipDoc);
    if (TipDocDS == 0) {
        Activ_ToBeUPDATED = false;
        return;
    }
    table->TipDocTbl = TipDocDS;
    Activ_ToBeUPDATED = UnderOtherIndex(dictionary, [&] {
        dictionary->SetIndexName(QStringLiteral("TipMasterFld"));
        dictionary->SetRange({TipDocDS, master}, {TipDocDS, master});
        return !dictionary->IsEmpty();
    });
}

int KvxDBDataSource::NormalizeDocType(int tipDoc)
{
    // No result is itself a case label, so normalizing twice changes nothing: 34 becomes 27 and 27
    // stays 27.
    switch (tipDoc) {
    case 20:
    case 26:
        return 19;
    case 34:
        return 27;
    case 25:
        return 10;
    case 65:
    case 98:
        return 17;
    case 78:
    case 86:
        return 77;
    case 29:
    case 30:
    case 31:
    case 33:
        return 104;
    default:
        return tipDoc;
    }
}

// --- Proxy and registration ----------------------------------------------------------------

void TKvxDBEventProxy::FieldChanged(QObject *sender, TField *field)
{
    if (FStub && FStub->OnFieldChanged)
        FStub->OnFieldChanged(sender, field);
}

void KvxDBDataSource::RegisterClasses()
{
    RegisterClass<TKvxDBDataSource>();
    RegisterClass<TKvxDBNotPersistentDataSource>();
    RegisterClass<TKvxDBEventStub>();
    RegisterClass<TKvxDBEventProxy>();
}
