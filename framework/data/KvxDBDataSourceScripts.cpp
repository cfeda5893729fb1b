// A data source's work after one field of its dataset changed: the copy of the field into the
// destination table and the field's SQL-on-change script from the host's field dictionary.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBDataSourceText.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/SqLiteDB.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTimeText.h"

#include <QScopedValueRollback>

using namespace KvxDBDataSourceText;

namespace {

// The dictionary's columns, by position.
constexpr int DocTypeColumn = 3;
constexpr int ToBeUpdatedColumn = 21;
// SetActiv_SQLonChange reads this column by its literal position, so the two must stay equal. It
// is also the highest column needed: a dictionary with fewer than 25 fields gets no clone.
constexpr int ScriptColumn = 24;

} // namespace

// For numbers and dates the null state is passed beside the text, so the helpers can tell null
// from an empty value; the text branch passes only the string. Dates go through a day-first text
// down to the minute, so seconds are not carried into the script.
QString KvxDBDataSource::FieldSQLLiteral(const TField &field)
{
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftFMTBcd:
        return NumberLiteral(field.AsString(), field.IsNull());
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return DateLiteral(
            KvxDBRoutines::GetSQLToTimestamp(),
            field.IsNull() ? QString()
                           : FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), field.AsDateTime()),
            field.IsNull());
    default:
        return TextLiteral(field.AsString());
    }
}

void TKvxDBDataSource::ProcessFieldChange(TField *field)
{
    if (NumeTablaMaster().isEmpty())
        return;
    TraceMessage(field->FieldName(), QStringLiteral("In"));
    // Copying takes the place of scripts: while Activ_ToBeUPDATED is on no script runs, even for a
    // field the dictionary does not mark for copying.
    if (Activ_ToBeUPDATED)
        CopyToDestination(field);
    else if (Activ_SQLonChange)
        RunFieldScript(field);
}

TMemTable *TKvxDBDataSource::DictionaryClone(TMemTable *dictionary)
{
    // The clone is kept between changes and built again when the dictionary is another object or
    // the clone has closed. A failed build leaves it empty, so the next call tries again.
    if (FDictionarySource != dictionary || !FDictionaryClone || !FDictionaryClone->Active()) {
        FDictionaryClone.reset();
        FDictionarySource = dictionary;
        const TIndexDef *const main = dictionary->IndexDefs().Find(QStringLiteral("TBL_FLD"));
        if (!main || dictionary->Fields().Count() <= ScriptColumn)
            return nullptr;
        auto clone = std::make_unique<TMemTable>(nullptr);
        clone->CloneCursor(dictionary, true);
        // The document type comes first, then the main index's own fields: a type column A before
        // main fields B;C gives A;B;C. The key in CopyToDestination follows this order.
        clone->SetIndexFieldNames(dictionary->Fields()[DocTypeColumn]->FieldName() + u';' +
                                  main->Fields);
        FDictionaryClone = std::move(clone);
    }
    return FDictionaryClone.get();
}

void TKvxDBDataSource::CopyToDestination(TField *field)
{
    TMemTable *const dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (!dictionary || !DestTbl)
        return;
    TMemTable *const clone = DictionaryClone(dictionary);
    if (!clone)
        return;
    const QVariantList key{TipDocDS, NumeTablaMaster(), field->FieldName().toUpper()};
    // The range is set on the clone, so the dictionary's own range and index are left as they are.
    clone->SetRange(key, key);
    const bool marked = !clone->IsEmpty() && clone->Fields()[ToBeUpdatedColumn]->AsInteger() == 1;
    clone->CancelRange();
    if (!marked)
        return;
    TDataSet *const dataSet = DataSet();
    if (Activ_SincWithExt) {
        // Only into the destination's row of this record: its positioning may have failed.
        const QString name = SyncFieldName();
        TField *const own = dataSet->FindField(name);
        TField *const dest = DestTbl->FindField(name);
        // With the record at code 15 and DestTbl still at 12, a write would change row 12, so the
        // field is left out and traced.
        if (!own || !dest || DestTbl->IsEmpty() || dest->AsLargeInt() != own->AsLargeInt()) {
            TraceMessage(QStringLiteral("DestTbl"), QStringLiteral("not on the record; ") +
                                                        field->FieldName() +
                                                        QStringLiteral(" not copied"));
            return;
        }
    }
    KvxDBCtrl32Global::EnsureEditMode(DestTbl);
    DestTbl->FieldByName(field->FieldName())->SetValue(field->Value());
}

void TKvxDBDataSource::RunFieldScript(TField *field)
{
    TMemTable *const dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (!dictionary)
        return;
    const QString table = NumeTablaMaster();
    const QString name = field->FieldName();
    QString script;
    try {
        // This range is on the dictionary itself, so it is cancelled after a failed read too. The
        // cancel has its own try, and its failure does not stop a script already read.
        dictionary->SetRange({table, name}, {table, name});
        if (!dictionary->IsEmpty())
            script = dictionary->Fields()[ScriptColumn]->AsString();
    } catch (...) {
        // An unreadable dictionary runs no script.
    }
    try {
        dictionary->CancelRange();
    } catch (...) {
    }
    TraceMessage(name, QStringLiteral("out"));
    if (script.isEmpty())
        return;
    script = PrepareScript(script, field);
    if (script.isEmpty())
        return;
    try {
        ExecuteScript(script);
    } catch (...) {
        // A failed script leaves the record as the user made it.
    }
}

QString TKvxDBDataSource::PrepareScript(QString script, TField *field)
{
    // The field's own mark is filled before the bracketed names, so text brought in by a named
    // field's value is not searched for that mark. Named values are the dataset's current ones,
    // the field just changed included.
    if (!FillFieldCode(script, field->IsNull() ? QString() : field->AsString())) {
        TraceMessage(field->FieldName(),
                     QStringLiteral("<FIELD> is not a whole number; the script does not run"));
        return QString();
    }
    TDataSet *const dataSet = DataSet();
    return FillFieldPlaceholders(script, [dataSet](const QString &name) -> std::optional<QString> {
        const TField *const named = dataSet->FindField(name);
        if (!named)
            return std::nullopt;
        return KvxDBDataSource::FieldSQLLiteral(*named);
    });
}

void TKvxDBDataSource::ExecuteScript(QString script)
{
    static const QString localMark = QStringLiteral("<SQLITE>");
    TDataSet *const dataSet = DataSet();
    const qsizetype local = script.indexOf(localMark, 0, Qt::CaseInsensitive);
    if (local < 0) {
        // The rollback puts the flag's former value back even when the query throws. It has to
        // cover CopyResultRow, whose assignments raise data changes of their own.
        const QScopedValueRollback<bool> skip(LocalSkipDataChange, true);
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(KvxMent32Global::g_CurrentConnection.data());
        query.SQL()->SetText(script);
        query.Open();
        CopyResultRow(&query);
        return;
    }
    // Only the mark is cut out, wherever it stands; the rest runs on the master's local module. A
    // detail uses its master's module, and without a master nothing runs.
    script.remove(local, localMark.size());
    const QScopedValueRollback<bool> skip(LocalSkipDataChange, true);
    TKvxDBMasterTable *master = qobject_cast<TKvxDBMasterTable *>(dataSet);
    if (!master) {
        if (const auto *detail = qobject_cast<TKvxDBDetailTable *>(dataSet))
            master = detail->MasterTable();
    }
    if (!master)
        return;
    master->ResetLocalSQLMod();
    TLocalSQLMod *const module = master->LocalSQLMod();
    module->RunSql(script, false);
    CopyResultRow(module->Query);
}

void TKvxDBDataSource::CopyResultRow(TDataSet *result)
{
    TDataSet *const dataSet = DataSet();
    KvxDBCtrl32Global::EnsureEditMode(dataSet);
    result->First();
    if (result->Eof())
        return;
    const int count = result->FieldDefs().Count();
    // Columns of the first row are matched by name, not position: A, B and C against a record with
    // only A and C set two fields and skip B.
    for (int i = 0; i < count && i < result->Fields().Count(); ++i) {
        TField *const target = dataSet->FindField(result->FieldDefs()[i].Name);
        if (!target)
            continue;
        try {
            target->SetValue(result->Fields()[i]->Value());
        } catch (...) {
            // A column the record cannot take is left out.
        }
    }
}
