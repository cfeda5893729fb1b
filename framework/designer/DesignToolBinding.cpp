// The factory's data-binding routines: data sources and lookup sources by name, the field
// dictionary's used marks and the display formats of bound fields.

#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

namespace {

const QString DictionaryIndex = QStringLiteral("TBL_FLD");

// The dictionary on its (table, field) index for the length of one search.
class TDictionaryIndex
{
public:
    explicit TDictionaryIndex(TMemTable *dictionary)
        : FDictionary(dictionary)
        , FSaved(dictionary->IndexName())
    {
        if (FSaved != DictionaryIndex)
            FDictionary->SetIndexName(DictionaryIndex);
    }
    ~TDictionaryIndex()
    {
        try {
            if (FSaved != DictionaryIndex)
                FDictionary->SetIndexName(FSaved);
        } catch (...) {
            // The index stays on the table and field; nothing more to do here.
        }
    }
    TDictionaryIndex(const TDictionaryIndex &) = delete;
    TDictionaryIndex &operator=(const TDictionaryIndex &) = delete;

private:
    TMemTable *FDictionary;
    QString FSaved;
};

constexpr int UsedColumn = 19;
constexpr int DecimalsColumn = 10;
constexpr int ReadOnlyColumns[] = {20, 18};

// The dictionary's key of a bound dataset: its table name after "TMP_", upper-cased.
QString DictionaryTable(TDataSource *source)
{
    TDataSet *set = source ? source->DataSet() : nullptr;
    if (!set)
        return {};
    const QString table = set->property("TableName").toString().toUpper();
    const qsizetype at = table.indexOf(QStringLiteral("TMP_"));
    return at < 0 ? QString() : table.mid(at + 4);
}

TField *BoundField(TDataSource *source, const QString &name)
{
    TDataSet *set = source ? source->DataSet() : nullptr;
    return set ? set->FindField(name) : nullptr;
}

} // namespace

TDataSource *TDesignTool::ExtDatasource(int j, const QString &DSName)
{
    const QString name = DSName.toUpper();
    if (name == QStringLiteral("BASEDS")) {
        PutString(j, QStringLiteral("BaseDS"));
        return SourceFrm ? SourceFrm->MainSource.data() : nullptr;
    }
    if (!SourceFrm || !SourceFrm->DSDesignList)
        return nullptr;
    for (int n = 0; n < SourceFrm->DSDesignList->Count(); ++n) {
        TDataSource *ds = SourceFrm->DSDesignList->Items(n);
        if (ds && ds->Name().toUpper() == name) {
            PutString(j, ds->Name());
            return ds;
        }
    }
    return nullptr;
}

TKvxDBDataConnection *TDesignTool::LookupDatasource(int j, const QString &DSName)
{
    if (const int number = LookupSourceNumber(DSName)) {
        TKvxDBDataConnection *connection = KvxDBDataView::CallDataConnectionProvider(number);
        PutString(j, LookupSourceName(number));
        if (connection)
            return connection;
    }
    const qsizetype cut = DSName.indexOf(u'_');
    if (cut < 0)
        return nullptr;
    bool ok = false;
    const int number = DSName.mid(cut + 1).trimmed().toInt(&ok);
    return ok ? KvxDBDataView::CallDataConnectionProvider(number) : nullptr;
}

bool TDesignTool::IndexOfDSDesign(TDataSource *DX, int &IndexDS) const
{
    IndexDS = -1;
    if (!DX || !SourceFrm || !SourceFrm->DSDesignList)
        return false;
    for (int n = 0; n < SourceFrm->DSDesignList->Count(); ++n) {
        TDataSource *ds = SourceFrm->DSDesignList->Items(n);
        if (ds == DX && ds->Tag() >= 1 && ds->Tag() <= 3) {
            IndexDS = n;
            return true;
        }
    }
    return false;
}

bool TDesignTool::SetUsedField(TDataSource *X, const QString &Datafield)
{
    if (!X || Datafield.isEmpty())
        return false;
    const QString table = DictionaryTable(X);
    TMemTable *dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (table.isEmpty() || !dictionary || dictionary->Fields().Count() <= 20)
        return false;
    TDictionaryIndex index(dictionary);
    if (!dictionary->FindKey({table, Datafield.toUpper()}))
        return false;
    dictionary->Edit();
    dictionary->Fields().Fields(UsedColumn)->SetAsInteger(1);
    ZECIMALE = dictionary->Fields().Fields(DecimalsColumn)->AsInteger();
    dictionary->Post();
    for (int column : ReadOnlyColumns)
        if (dictionary->Fields().Fields(column)->AsInteger() == 1)
            return true;
    return false;
}

void TDesignTool::SetUsedGridFields(TDataSource *X)
{
    TDataSet *set = X ? X->DataSet() : nullptr;
    if (!set)
        return;
    for (int n = 2; n < set->Fields().Count(); ++n)
        SetUsedField(X, set->Fields().Fields(n)->FieldName());
}

void TDesignTool::SetDisplayFormat(TDataSource *DS, const QString &Fld, int ZECIMALE)
{
    try {
        TField *field = BoundField(DS, Fld);
        if (!field)
            return;
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
            field->SetDisplayFormat(QStringLiteral("###0"));
            break;
        case ftFloat:
        case ftFMTBcd:
        case ftBCD: {
            QString format = QStringLiteral("#,##0");
            if (ZECIMALE > 0)
                format += u'.' + QString(ZECIMALE, u'#');
            field->SetDisplayFormat(format);
            break;
        }
        case ftDate:
        case ftTime:
        case ftDateTime:
            field->SetEditMask(QStringLiteral("99.99.9999"));
            break;
        default:
            break;
        }
    } catch (...) {
        // A format the field refuses leaves it as it was.
    }
}

void TDesignTool::ClearEditMask(TDataSource *DS, const QString &Fld)
{
    try {
        TField *field = BoundField(DS, Fld);
        if (!field)
            return;
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftFloat:
        case ftFMTBcd:
        case ftBCD:
            field->SetDisplayFormat({});
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            field->SetEditMask({});
            break;
        default:
            break;
        }
    } catch (...) {
        // As above.
    }
}

int TDesignTool::GetFieldValPredef(const QString &aFieldName)
{
    return ::GetFieldValPredef(aFieldName);
}
