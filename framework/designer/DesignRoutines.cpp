/*
 * Answers the designer's questions about document types, component names and dictionary fields.
 * The type and name functions compute from their arguments, while the others read in-memory
 * dictionaries handed out by KvxDBTables. Those reads move the dictionaries' cursor, and
 * FieldPredefinedValues also changes an index and a range, so a caller must not count on the
 * current row staying put. A missing dictionary or an unmatched code gives an empty string or 0
 * rather than an error.
 */
#include "framework/designer/DesignRoutines.h"

#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Column numbers of the field dictionary read here.
constexpr int DictMarker = 8;
// Counted from 0, so a dictionary needs at least 23 columns before this one may be read; both
// readers check that first.
constexpr int DictPredefCount = 22;

const QString FieldIndexName = QStringLiteral("TBL_FLD");

QString FamilyOfOffset(int t)
{
    struct TFamily
    {
        std::initializer_list<int> Offsets;
        const char *Name;
    };
    static const TFamily families[] = {
        {{1, 2, 3, 4, 5, 6, 7, 9}, "Intrari"},
        {{8, 18, 43, 44, 53, 92, 94}, "Comanda"},
        {{10, 27}, "Contract"},
        {{12, 13}, "Transf"},
        {{14, 15, 16, 19, 20, 21, 23, 24, 26}, "Iesiri"},
        {{28}, "Compens"},
        {{29, 30, 31}, "Trezor"},
        {{35}, "NC"},
        {{36}, "mifix"},
        {{82}, "Oportunitati"},
        {{89}, "FAZ"},
    };
    for (const TFamily &family : families)
        if (std::find(family.Offsets.begin(), family.Offsets.end(), t) != family.Offsets.end())
            return QString::fromLatin1(family.Name);
    return {};
}

// The largest number that follows `upper` in a component name of owner (0 when none), and
// whether a component bears `upper` itself.
void ScanNames(TComponent *owner, const QString &upper, bool &taken, qint64 &largest)
{
    if (!owner)
        return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        const QString name = owner->Components(i)->Name().toUpper();
        if (name == upper)
            taken = true;
        if (!name.startsWith(upper))
            continue;
        bool ok = false;
        // Only a purely numeric rest counts: for "EDIT", the name "EDIT7" gives 7, while "EDITBOX"
        // and "EDIT" itself do not convert and are skipped.
        const int number = name.mid(upper.size(), 255).toInt(&ok);
        if (ok)
            largest = std::max<qint64>(largest, number);
    }
}

} // namespace

// Types 101 to 300 are looked up by their offset from 100, so 114 becomes 14 and gives "Iesiri";
// 503 and 998 lie outside that range and are answered first.
QString DocTypeFamily(int docType)
{
    if (docType == 503)
        return QStringLiteral("Certif");
    if (docType == 998)
        return QStringLiteral("Inventar");
    if (docType <= 100 || docType > 300)
        return {};
    return FamilyOfOffset(docType - 100);
}

QString UniqueComponentName(TComponent *form, const QString &name, TComponent *other)
{
    if (!form) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Eroare de verificare nume unic pe forma!"), QString(), mtError, 0,
            {mbOK}, mbOK, 0);
        return name;
    }
    const QString upper = name.toUpper();
    bool taken = false;
    qint64 largest = 0;
    ScanNames(form, upper, taken, largest);
    ScanNames(other, upper, taken, largest);
    if (!taken)
        return name;
    // The number follows the largest one in use and does not fill gaps: with Edit, Edit1 and Edit5
    // present, "Edit" becomes "Edit6". A free name is returned as it is, even if numbered ones
    // exist.
    return name + QString::number(largest + 1);
}

QString DictionaryLookupKeyField(qint64 code)
{
    TMemTable *lookups = KvxDBTables::GetLookupsDictionary(false);
    if (!lookups || lookups->Fields().Count() == 0 ||
        !lookups->Locate(lookups->Fields().Fields(0)->FieldName(), QVariant::fromValue(code), {}))
        return {};
    return QStringLiteral("Cod") + lookups->FieldByName(QStringLiteral("TBLMASTER"))->AsString();
}

QString FieldPredefinedValues(TDataSource *source, const QString &fieldName, bool &isList,
                              int &readOnlyMode)
{
    isList = false;
    // Stays -1 when no predefined values are found; otherwise it ends as 0 or 1.
    readOnlyMode = -1;
    TMemTable *dict = KvxDBTables::GetFieldsDictionary(false);
    if (!dict)
        return {};
    const QString formerIndex = dict->IndexName();
    if (formerIndex != FieldIndexName)
        dict->SetIndexName(FieldIndexName);
    auto *dbSource = qobject_cast<TKvxDBDataSource *>(source);
    const QString table = dbSource ? dbSource->NumeTablaMaster() : QString();
    // The dictionary stays on its field index here, as the callers have always seen it.
    if (table.isEmpty())
        return {};

    QStringList lines;
    const QString field = fieldName.toUpper();
    TMemTable *values = nullptr;
    // The order matters: FindKey places the cursor on the field's row, the count is then read from
    // that row, and the values dictionary is fetched only for a count above 0.
    if (dict->FindKey({table, field}) && dict->FieldCount() > DictPredefCount &&
        dict->Fields().Fields(DictPredefCount)->AsInteger() > 0 &&
        (values = KvxDBTables::GetFieldValuesDictionary(false)) != nullptr) {
        // The range set below is not lifted on return, so one left by an earlier call is cancelled
        // first.
        values->CancelRange();
        values->SetRange({table, field}, {table, field});
        if (!values->IsEmpty()) {
            isList = dict->FieldCount() > DictMarker &&
                     dict->Fields().Fields(DictMarker)->AsString() == QLatin1String("N");
            const TField *valoare = values->FieldByName(QStringLiteral("Valoare"));
            for (values->First(); !values->Eof(); values->Next())
                lines << valoare->AsString();
            // The "N" marker alone does not make a list; at least one line must also contain "==".
            if (isList && !std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                    return line.contains(QLatin1String("=="));
                }))
                isList = false;
            QStringList kept;
            // The READONLY lines are settings, not values: they are taken out of the result, and
            // the last one decides.
            for (const QString &line : lines) {
                if (line == QLatin1String("READONLY=TRUE"))
                    readOnlyMode = 1;
                else if (line == QLatin1String("READONLY=FALSE"))
                    readOnlyMode = 0;
                else
                    kept << line;
            }
            lines = kept;
            if (readOnlyMode == -1)
                readOnlyMode = KvxDBTables::GetDictionaryMode() == 2 ? 0 : 1;
            // A list is read-only even when a line said READONLY=FALSE, so this must come after
            // the lines are read.
            if (isList)
                readOnlyMode = 1;
        }
    }
    if (formerIndex != FieldIndexName)
        dict->SetIndexName(formerIndex);
    return lines.join(QStringLiteral("\r\n"));
}

int GetFieldValPredef(const QString &fieldName)
{
    if (fieldName.isEmpty())
        return 0;
    TMemTable *dict = KvxDBTables::GetFieldsDictionary(false);
    if (!dict || dict->IsEmpty() || dict->FieldCount() <= DictPredefCount)
        return 0;
    const QString name = fieldName.toUpper();
    const TField *current = dict->FindField(QStringLiteral("NUMECAMP"));
    if (!current)
        return 0;
    // A cursor already on a row of this field saves the search. Matching is by field name alone,
    // so the row may belong to any table that has such a field.
    if (current->AsString().compare(name, Qt::CaseInsensitive) != 0 &&
        !dict->Locate(QStringLiteral("NumeCamp"), name, loCaseInsensitive))
        return 0;
    return dict->Fields().Fields(DictPredefCount)->AsInteger();
}
