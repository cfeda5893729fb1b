// The configured rules' table side and the design SQL of a master table: the list of the
// fields that server rules name, the filling of an SQL text from the document, the test run of
// one configured action and the design SQL that answers a result table.

#include "framework/data/KvxDBMasterRules.h"

#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/SqLiteDB.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"

namespace {

using KvxDBMasterRules::ActionId;
using KvxDBMasterRules::ActionKind;
using KvxDBMasterRules::ActionMessage;
using KvxDBMasterRules::ActionSQL;
using KvxDBMasterRules::ActionType;

QString ActionText(TDataSet &actions, int position)
{
    // Callers pass fixed column positions, so a table with fewer columns reads as an empty text
    // instead of being indexed past its end.
    return position < actions.FieldCount() ? actions.Fields()[position]->AsString() : QString();
}

int ActionNumber(TDataSet &actions, int position)
{
    // A missing column reads as 0, which TestSQLValidare takes for a type that has nothing to run.
    return position < actions.FieldCount()
               ? static_cast<int>(actions.Fields()[position]->AsLargeInt())
               : 0;
}

// The address text that keys a table's entry in the replace-field list.
QString TableKey(const TKvxDBTable *table)
{
    return QString::number(reinterpret_cast<quintptr>(table));
}

// Appends every row of source to target by field position; target takes source's field
// definitions when it is not yet open.
void AppendRowsByPosition(TMemTable &target, TDataSet &source)
{
    // Only the first source shapes the target. Later calls find it open and add their rows below,
    // which is how RunDesignOnServer gathers one result from several runs.
    if (!target.Active()) {
        target.FieldDefs().Assign(source.FieldDefs());
        target.CreateDataSet();
    }
    // The sources need not have the same width: with 5 target and 7 source columns the last 2 are
    // dropped, and with 7 and 5 the last 2 target columns are not set.
    const int count = std::min(target.FieldCount(), source.FieldCount());
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        for (int i = 0; i < count; ++i)
            target.Fields()[i]->SetValue(source.Fields()[i]->Value());
        target.Post();
    }
}

} // namespace

// --- A field's value as SQL text ---------------------------------------------------------------

QString KvxDBMasterRules::SQLValueText(const TField &field)
{
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: {
        // A null must still leave an operand in the SQL text, so it becomes 0 here and the 1900
        // date below; an empty string would break the statement around it.
        if (field.IsNull())
            return QStringLiteral("0");
        QString text = field.AsString();
        const qsizetype comma = text.indexOf(u',');
        if (comma >= 0)
            text[comma] = u'.';
        return text;
    }
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        if (field.IsNull())
            return QStringLiteral(" to_date ('01.01.1900','dd.mm.yyyy') ");
        // The two masks describe the same text: "nn" is the minutes here and "mi" on the server. A
        // value of 14:30:45 is written as 14:30, so its seconds are lost.
        return u' ' + KvxDBRoutines::GetSQLToTimestamp() + QStringLiteral("('") +
               FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), field.AsDateTime()) +
               QStringLiteral("', 'DD.MM.YYYY hh24:mi') ");
    default:
        // Types not listed above are written as quoted text.
        return SQLTextLiteral(field.AsString());
    }
}

// --- The configured actions ----------------------------------------------------------------

TKvxDBMasterTable::TActionsRange::TActionsRange(int tipDoc, int kind, int type)
{
    // Each early return leaves FCursor empty, so users of the range have to test Cursor() before
    // walking it.
    TKvxDBSQLTable *const actions = KvxDBTables::GetActionsDictionary(false);
    if (!actions)
        return;
    if (!actions->Active())
        actions->Open();
    if (actions->FieldCount() <= ActionMessage)
        return;
    auto cursor = std::make_unique<TMemTable>(nullptr);
    cursor->CloneCursor(actions, false, true);
    // The index fields stand in the order in which the key below is filled, because the range
    // compares them from the left. Index and range are set on the clone, not on the actions table
    // that others use.
    cursor->SetIndexFieldNames(actions->Fields()[1]->FieldName() + u';' +
                               actions->Fields()[ActionKind]->FieldName() + u';' +
                               actions->Fields()[ActionType]->FieldName());
    // The key may be shorter than the index: document type 12 alone selects all its actions, and
    // {12, 2} only those of kind 2. A type counts only together with a kind, since a key cannot
    // skip its middle part.
    QVariantList key{tipDoc};
    if (kind > 0) {
        key << kind;
        if (type > 0)
            key << type;
    }
    cursor->SetRange(key, key);
    FCursor = std::move(cursor);
}

TKvxDBMasterTable::TActionsRange::~TActionsRange() = default;

// --- The replace-field list ------------------------------------------------------------------

TStringList *TKvxDBMasterTable::ReplaceFldList()
{
    if (FReplaceFldList)
        return FReplaceFldList.get();
    // Assigned before it is filled, because FilterFieldsToReplaceFldList calls back into this
    // method. With a local list filled first, that call would start building again without end.
    FReplaceFldList = std::make_unique<TStringList>();
    FReplaceFldList->SetSorted(true);
    try {
        const TActionsRange actions(TipDocTbl, 2);
        if (TMemTable *const cursor = actions.Cursor())
            for (cursor->First(); !cursor->Eof(); cursor->Next())
                FilterFieldsToReplaceFldList(ReplaceUserMarkers(ActionText(*cursor, ActionSQL)));
    } catch (...) {
        // Half a list would leave rules unfilled; the next read tries again.
        ResetReplaceFldList();
        throw;
    }
    return FReplaceFldList.get();
}

void TKvxDBMasterTable::FilterFieldsToReplaceFldList(const QString &SQL)
{
    // Builds the list from the configured rules first when there is none yet, so the markers of
    // SQL are added to those and do not stand alone.
    TStringList *const list = ReplaceFldList();
    for (const KvxDBMasterRules::TFieldMarker &marker :
         KvxDBMasterRules::ScanFieldMarkers(SQL, markStart, markStop)) {
        TKvxDBTable *table = nullptr;
        // Names are compared exactly, case included, and this table wins over a detail of the same
        // name. A marker that names neither is skipped and so gets no value later.
        if (marker.Table == NumeTabla()) {
            table = this;
        } else {
            for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
                if (detail && detail->NumeTabla() == marker.Table) {
                    table = detail;
                    break;
                }
        }
        if (!table)
            continue;
        const QString key = TableKey(table);
        int index = -1;
        // One entry per table, with a sorted list of field names as its object. The casts here and
        // in ReplaceFieldMarkers rely on that type.
        if (!list->Find(key, index)) {
            auto fields = std::make_unique<TStringList>();
            fields->SetSorted(true);
            index = list->AddObject(key, fields.release());
        }
        static_cast<TStringList *>(list->Objects(index))->Add(marker.Field);
    }
}

TKvxDBTable *TKvxDBMasterTable::ReplaceFldTable(int index) const
{
    // The entry names the table by address: only a table that is still here is answered.
    const QString key = FReplaceFldList->Strings(index);
    if (key == TableKey(this))
        return const_cast<TKvxDBMasterTable *>(this);
    // The stored address is compared as text and not followed, so an entry whose table is gone
    // gives nullptr and ReplaceFieldMarkers passes over it.
    for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails())
        if (detail && key == TableKey(detail))
            return detail;
    return nullptr;
}

// --- The text steps ------------------------------------------------------------------------

QString TKvxDBMasterTable::ReplaceUserMarkers(const QString &S) const
{
    return KvxDBMasterRules::FillUserMarkers(
        KvxDBRoutines::TrimText(S), KvxDBTables::g_CurrentUserID, KvxDBTables::g_CurrentUserGroup);
}

QString TKvxDBMasterTable::ReplaceFieldMarkers(const QString &S)
{
    // Only fields in this list get a value. A text from outside the kind 2 actions has to go
    // through FilterFieldsToReplaceFldList first, as TestSQLValidare does.
    TStringList *const list = ReplaceFldList();
    QHash<QString, QString> values;
    for (int i = 0; i < list->Count(); ++i) {
        TKvxDBTable *const table = ReplaceFldTable(i);
        if (!table)
            continue;
        // Caught per table, so that one failure does not cost the other tables their values. Those
        // of the same table read before the failure stay in the hash.
        try {
            const QString prefix = u'<' + table->NumeTabla() + u'.';
            const auto *fields = static_cast<const TStringList *>(list->Objects(i));
            for (int f = 0; f < fields->Count(); ++f)
                values.insert(
                    prefix + fields->Strings(f) + u'>',
                    KvxDBMasterRules::SQLValueText(*table->FieldByName(fields->Strings(f))));
        } catch (const Exception &) {
            // A table that cannot give its values (closed, a field gone) leaves its markers
            // as they are; the server then reports the text.
        }
    }
    // Field markers go first, so that a bracket query is run with the record's values already in
    // it.
    return ReplaceBracketQueries(KvxDBMasterRules::FillFieldMarkers(S, values));
}

QString TKvxDBMasterTable::ReplaceBracketQueries(const QString &S)
{
    return KvxDBMasterRules::FillBracketQueries(S, [this](const QString &query) -> qint64 {
        TDataSet *const result = RunLocalSQL(query);
        // A query without rows or columns counts as 0; otherwise the first column of the first row
        // is the answer.
        if (result->IsEmpty() || result->FieldCount() == 0)
            return 0;
        return result->Fields()[0]->AsLargeInt();
    });
}

TDataSet *TKvxDBMasterTable::RunLocalSQL(const QString &sql)
{
    TLocalSQLMod *const module = LocalSQLMod();
    module->RunSql(sql, false);
    // The dataset stays the module's own. Callers read or copy it at once and must not free it.
    return module->Query;
}

std::unique_ptr<TKvxDBSQLTable> TKvxDBMasterTable::OpenServerSQL(const QString &sql)
{
    // Each call opens a query of its own, which the caller owns. Where the result is ignored, as
    // in TestSQLValidare, it is destroyed at once and only the run itself matters.
    auto query = std::make_unique<TKvxDBSQLTable>(nullptr);
    query->SetConnection(KvxMent32Global::g_CurrentConnection);
    query->SQL()->SetText(sql);
    query->Open();
    return query;
}

// --- Test run and design SQL -----------------------------------------------------------------

void TKvxDBMasterTable::TestSQLValidare(TKvxDBSQLTable *CFGActions)
{
    if (!CFGActions || !CFGActions->Active() || CFGActions->FieldCount() <= ActionMessage)
        return;
    const int kind = ActionNumber(*CFGActions, ActionKind);
    const int type = ActionNumber(*CFGActions, ActionType);
    bool ran = false;
    if (kind == 1 && type >= 1 && type <= 3) {
        // Upper-cased so that the two searches below also find "coalesce" and "nvl". Either one
        // stops the run with a message, and a text holding both gets only the first message.
        const QString s = ReplaceUserMarkers(ActionText(*CFGActions, ActionSQL)).toUpper();
        if (s.contains(QStringLiteral("COALESCE"))) {
            KvxUserTalk::Show(QStringLiteral("Foloseste comparatia cu NULL in loc de COALESCE..."),
                              QString(), mtError);
        } else if (s.contains(QStringLiteral("NVL"))) {
            KvxUserTalk::Show(QStringLiteral("Foloseste comparatia cu NULL in loc de NVL..."),
                              QString(), mtError);
        } else if (!s.isEmpty()) {
            RunLocalSQL(s);
            ran = true;
        }
    } else if (kind != 1 && type >= 1 && type <= 4) {
        const QString raw = ActionText(*CFGActions, ActionSQL);
        QString s = KvxDBRoutines::TrimText(raw);
        // Trimmed again: blanks behind a leading mark stay out of the row too.
        const QString cleaned =
            KvxDBRoutines::TrimText(KvxDBRoutines::RemoveChar(QChar(0xFEFF), s));
        if (raw.contains(QChar(0xFEFF))) {
            // Pasted texts bring byte-order marks the server refuses: the row keeps the clean
            // text.
            CFGActions->Edit();
            // The test writes to the tested row here, and only when a mark was found, so other
            // rows are not posted.
            CFGActions->Fields()[ActionSQL]->SetAsString(cleaned);
            CFGActions->Post();
            s = cleaned;
        }
        s = ReplaceUserMarkers(s);
        // The tested text may name fields that no kind 2 action names, and without this step their
        // markers would stay unfilled.
        FilterFieldsToReplaceFldList(s);
        if (!s.isEmpty()) {
            const int entries = ReplaceFldList()->Count();
            if (entries > 0) {
                for (int i = 0; i < entries; ++i) {
                    s = ReplaceFieldMarkers(s);
                    OpenServerSQL(s);
                }
            } else {
                OpenServerSQL(s);
            }
            // An exception from a run leaves the method before this point, so the closing message
            // appears only after the SQL went through.
            ran = true;
        } else if (type == 4) {
            KvxUserTalk::Show(QStringLiteral("SQL fara \"Select\"..."),
                              QStringLiteral("SQL import linii"), mtError);
        }
    }
    if (ran)
        KvxUserTalk::Current().AskAutoClose(QStringLiteral(" SQL OK!"),
                                            QStringLiteral("Nu sunt erori..."), mtInformation,
                                            {mbOK}, mbOK, 0);
}

std::unique_ptr<TMemTable> TKvxDBMasterTable::CursorFromDesignSQL(int aActionID, QString &Mesaj)
{
    ResetLocalSQLMod();
    auto result = std::make_unique<TMemTable>(nullptr);
    // Stays "?" when no action has the wanted number, which lets the caller tell this from an
    // action with an empty message.
    Mesaj = QStringLiteral("?");
    const TActionsRange actions(TipDocTbl);
    TMemTable *const cursor = actions.Cursor();
    if (!cursor)
        return result;
    // Goes on after a match, since several actions may share the number. Mesaj is then the message
    // of the last one, even if that one has no SQL.
    for (cursor->First(); !cursor->Eof(); cursor->Next()) {
        if (ActionNumber(*cursor, ActionId) != aActionID)
            continue;
        // Upper-cased before the user markers are filled, so the filled values keep their case.
        // DesignSQLNamesLines counts on this when it searches for upper-cased names.
        const QString s = ReplaceUserMarkers(ActionText(*cursor, ActionSQL).toUpper());
        Mesaj = ActionText(*cursor, ActionMessage);
        if (s.isEmpty())
            continue;
        if (ActionNumber(*cursor, ActionKind) == 1) {
            // A later local action replaces what an earlier one gave.
            result->CopyDataSet(RunLocalSQL(s), {coStructure, coAppend});
            for (int i = 0; i < result->FieldCount(); ++i)
                result->Fields()[i]->SetReadOnly(false);
        } else {
            // Server rows are added to what the result already holds: 3 rows from a local action
            // and 2 from a later server action make 5.
            RunDesignOnServer(s, *result);
        }
    }
    return result;
}

bool TKvxDBMasterTable::DesignSQLNamesLines(const QString &s) const
{
    TKvxDBDetailTable *const lines = MainDetail;
    if (!lines)
        return false;
    if (TipDocTbl < 1001) {
        // The "<" and the point are part of the search, so "<LINES." is not found in
        // "<LINES2.QTY>".
        if (s.contains(u'<' + lines->Name().toUpper() + u'.'))
            return true;
        TKvxDBTable *const extension = lines->TblExtensie();
        return extension && s.contains(u'<' + extension->Name().toUpper() + u'.');
    }
    return s.contains(u'<' + lines->NumeTabla() + u'.');
}

void TKvxDBMasterTable::RunDesignOnServer(const QString &s, TMemTable &result)
{
    const auto runOnce = [&] {
        // Markers are filled anew in each run because they take the values of the tables' current
        // records; a text filled once would repeat the first line's values.
        AppendRowsByPosition(result, *OpenServerSQL(ReplaceFieldMarkers(s)));
    };
    // Without a marker of the lines each run would give the same rows, so a single one is enough.
    // Past this test MainDetail is set, as DesignSQLNamesLines answers false without it.
    if (!DesignSQLNamesLines(s)) {
        runOnce();
        return;
    }
    TKvxDBDetailTable *const lines = MainDetail;
    WithControlsDisabled(lines, [&] {
        // One run per line, all into the same result: 3 lines with 2 rows each give 6. Without
        // lines nothing is run and the result is left as it was.
        for (lines->First(); !lines->Eof(); lines->Next()) {
            TKvxDBTable *const extension = lines->TblExtensie();
            // Brings the extension to the record of the current line, matched on the first field
            // of both, before its markers are read. The field counts are tested because both first
            // fields are indexed directly.
            if (TipDocTbl < 1000 && extension && extension->Active() &&
                extension->FieldCount() > 0 && lines->FieldCount() > 0)
                extension->Locate(extension->Fields()[0]->FieldName(), lines->Fields()[0]->Value());
            runOnce();
        }
    });
}
