// The save's validation of a master table: the required fields of the field dictionary, then
// the configured rules of the document type, run on local copies of the document and on the
// server.

#include "framework/base/KvxHooks.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBMasterRules.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/SqLiteDB.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace {

// The kinds the version form shows a validation message with.
constexpr int ErrorKind = 0;
constexpr int WarningKind = 2;
// The version form's answer when the user chose to ignore a warning.
constexpr int WarningIgnored = 1;

// Document types below this one keep their own fields in extension tables.
constexpr int FirstPlainDocType = 1001;

// What the field dictionary says of one field of a checked table.
struct TRequiredField
{
    TField *Field = nullptr;
    bool IsDate = false;
    QString Caption;
};

// The fields of table, from the third on (the first two are the key and the link to the
// master), that the dictionary marks as required under the table's name.
std::vector<TRequiredField> RequiredFields(TKvxDBTable &table, const QString &name,
                                           TMemTable &dictionary)
{
    TField *const required = dictionary.FieldByName(QStringLiteral("Obligatoriu"));
    TField *const caption = dictionary.FieldByName(QStringLiteral("Caption"));
    TField *const kind = dictionary.FieldByName(QStringLiteral("Tip"));
    std::vector<TRequiredField> fields;
    for (int i = 2; i < table.FieldCount(); ++i) {
        TField *const field = table.Fields()[i];
        if (dictionary.FindKey({name, field->FieldName().toUpper()}) && required->AsInteger() == 1)
            fields.push_back({field, kind->AsString() == QLatin1String("D"), caption->AsString()});
    }
    return fields;
}

// Adds the captions of the required fields left empty on table's current row. A date counts
// as empty at 0 too (the zero date).
void AddMissingFields(const std::vector<TRequiredField> &fields, TStringList &captions)
{
    for (const TRequiredField &required : fields)
        if (required.Field->AsString().isEmpty() ||
            (required.IsDate && required.Field->AsFloat() == 0))
            captions.Add(required.Caption);
}

// Runs visit on every row of table with its controls disabled, then puts the cursor back on
// the row it was on (also when visit raises).
template<typename TVisit>
void ForEachRow(TDataSet &table, TVisit &&visit)
{
    const TBookmark start = table.GetBookmark();
    WithControlsDisabled(&table, [&] {
        RunRestoring(
            [&] {
                for (table.First(); !table.Eof(); table.Next())
                    visit();
            },
            [&] {
                try {
                    if (table.BookmarkValid(start))
                        table.GotoBookmark(start);
                } catch (...) {
                    // The walk's own outcome matters more than the row the grid comes back to.
                }
            });
    });
}

// The required fields of one table left empty, shown in the version form; true when any is.
// The master is checked on its current record, any other table on all its rows (a pending
// edit posted first). A closed table has nothing to check.
bool ShowMissingFields(TKvxDBTable *table, bool currentRecordOnly, const QString &prefix,
                       TMemTable &dictionary)
{
    if (!table || !table->Active())
        return false;
    const QString name = table->NumeTabla();
    const std::vector<TRequiredField> fields = RequiredFields(*table, name, dictionary);
    TStringList captions;
    captions.SetSorted(true);
    if (currentRecordOnly) {
        AddMissingFields(fields, captions);
    } else {
        if (const TDataSetState state = table->State();
            state == dsEdit || state == dsInsert || state == dsSetKey)
            table->Post();
        ForEachRow(*table, [&] { AddMissingFields(fields, captions); });
    }
    if (captions.Count() == 0)
        return false;
    KvxHooks::ShowRulesReport(prefix + QStringLiteral("( ") + name + QStringLiteral(" ) ") +
                                  QStringLiteral("``Nu ai completat campurile:\r\n") +
                                  captions.Text(),
                              QStringLiteral("Error: ExtensionValidate"), ErrorKind);
    return true;
}

// Adds one message per row of result: the template with every "<" + field name + ">" of the
// result's fields replaced by that row's value.
void AddFilledMessages(TDataSet &result, const QString &message, TStringList &messages)
{
    for (result.First(); !result.Eof(); result.Next()) {
        QString text = message;
        for (int i = 0; i < result.FieldCount(); ++i) {
            TField *const field = result.Fields()[i];
            text.replace(u'<' + field->FieldName() + u'>', field->AsString(), Qt::CaseInsensitive);
        }
        messages.Add(text);
    }
}

using KvxDBMasterRules::ActionMessage;
using KvxDBMasterRules::ActionSQL;

} // namespace

void TKvxDBMasterTable::ValidateExtensii()
{
    // The rules see the document as it is now.
    ResetLocalSQLMod();
    TMemTable *const dictionary = KvxDBTables::GetFieldsDictionary(false);
    if (!dictionary || !dictionary->Active())
        return;

    bool stop = false;
    try {
        const auto check = [&](TKvxDBTable *table, bool currentRecordOnly, const char *prefix) {
            if (ShowMissingFields(table, currentRecordOnly, QString::fromLatin1(prefix),
                                  *dictionary))
                stop = true;
        };
        const std::vector<QPointer<TKvxDBDetailTable>> details = ListedDetails();
        if (TipDocTbl < FirstPlainDocType) {
            check(TblExtensie(), false, "EXTMaster: ");
            check(TblExtensieSec(), false, "EXTMaster: ");
            for (const QPointer<TKvxDBDetailTable> &detail : details)
                if (detail && detail->Active()) {
                    check(detail->TblExtensie(), false, "EXTDetail: ");
                    check(detail->TblExtensieSec(), false, "EXTDetail: ");
                }
        } else {
            check(this, true, "Master: ");
            for (const QPointer<TKvxDBDetailTable> &detail : details)
                if (detail && detail->Active())
                    check(detail, false, "Detail: ");
        }
    } catch (const std::exception &) {
        // A dictionary or table that cannot be read must not block the save.
        KvxUserTalk::Ask(QStringLiteral("ExtensionValidate error..."), QString(), mtError, {mbOK},
                         mbOK, 0);
    }

    if (!stop) {
        TMemTable *const docTypes = KvxDBTables::GetDocTypesDictionary(false);
        if (docTypes && docTypes->Active() && docTypes->FindKey({TipDocTbl})) {
            // Local warnings, local errors, server warnings, server errors.
            constexpr std::array<std::pair<int, int>, 4> passes{{{1, 1}, {1, 2}, {2, 1}, {2, 2}}};
            for (const auto &[kind, type] : passes)
                if (RulePass(kind, type)) {
                    stop = true;
                    break;
                }
        }
    }
    if (stop)
        Abort();
}

bool TKvxDBMasterTable::RulePass(int kind, int type)
{
    const bool local = kind == 1;
    TStringList *const tables = local ? nullptr : ReplaceFldList();
    TStringList messages;
    {
        const TActionsRange range(TipDocTbl, kind, type);
        TMemTable *const actions = range.Cursor();
        if (!actions)
            return false;
        if (local) {
            for (actions->First(); !actions->Eof(); actions->Next()) {
                const QString sql = ReplaceUserMarkers(actions->Fields()[ActionSQL]->AsString());
                if (!sql.isEmpty())
                    AddFilledMessages(*RunLocalSQL(sql),
                                      actions->Fields()[ActionMessage]->AsString(), messages);
            }
        } else {
            // Only the tables the rules' markers name are walked: the master once, a detail
            // once per row, its current row giving the markers' values.
            for (int i = 0; i < tables->Count(); ++i) {
                TKvxDBTable *const table = ReplaceFldTable(i);
                if (table == this)
                    RunServerActions(*actions, messages);
                else if (table)
                    ForEachRow(*table, [&] { RunServerActions(*actions, messages); });
            }
        }
    }
    if (messages.Count() == 0)
        return false;
    const QString text = QStringLiteral("\r\n") + messages.Text();
    if (type == 1)
        return KvxHooks::ShowRulesReport(text, QStringLiteral("Warning!"), WarningKind) !=
               WarningIgnored;
    KvxHooks::ShowRulesReport(text, QStringLiteral("Error!"), ErrorKind);
    return true;
}

void TKvxDBMasterTable::RunServerActions(TMemTable &actions, TStringList &messages)
{
    for (actions.First(); !actions.Eof(); actions.Next()) {
        QString sql = ReplaceUserMarkers(actions.Fields()[ActionSQL]->AsString());
        if (sql.isEmpty())
            continue;
        sql = ReplaceFieldMarkers(sql);
        const std::unique_ptr<TKvxDBSQLTable> result = OpenServerSQL(sql);
        AddFilledMessages(*result, actions.Fields()[ActionMessage]->AsString(), messages);
    }
}
