#include "framework/sqltools/SQLEditor.h"

#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"

#include <exception>
#include <utility>

namespace {

bool IsWordSeparator(QChar c)
{
    return c == u'\r' || c == u' ' || c == u'*' || c == u'+' || c == u',' || c == u'/' || c == u'=';
}

void TrimTrailingBlanks(QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
}

// The characters back to the previous blank, removed from text with that blank.
QString TakeLastWord(QString &text)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    const QString word = text.mid(blank + 1);
    text.truncate(blank < 0 ? 0 : blank);
    return word;
}

// The text of the parenthesis that closes text, removed from it with both parentheses.
QString TakeParenthesised(QString &text)
{
    text.chop(1);
    int depth = 1;
    qsizetype i = text.size();
    while (i > 0) {
        const QChar c = text.at(i - 1);
        if (c == u')')
            ++depth;
        else if (c == u'(' && --depth == 0)
            break;
        --i;
    }
    const QString inner = text.mid(i);
    text.truncate(i > 0 ? i - 1 : 0);
    return inner;
}

// The text as the alias scan sees it: line breaks as two blanks, so that positions stay.
QString BlankedText(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    result.replace(u'\t', u' ');
    return result;
}

qsizetype IndexOfName(const QStringList &entries, const QString &name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0 && QStringView(entry).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

class TConnectionCatalog : public ISQLCatalog
{
public:
    QStringList FirstColumn(const QString &sql) override
    {
        auto query = Open(sql);
        QStringList values;
        for (query->First(); !query->Eof(); query->Next())
            values << query->Fields().Fields(0)->AsString();
        return values;
    }

    QStringList FieldNames(const QString &sql) override { return Open(sql)->FieldNames(); }

private:
    static std::unique_ptr<TKvxDBSQLTable> Open(const QString &sql)
    {
        auto query = std::make_unique<TKvxDBSQLTable>(nullptr);
        query->SetConnection(KvxMent32Global::g_CurrentConnection.data());
        query->SQL()->SetText(sql);
        query->Open();
        return query;
    }
};

} // namespace

std::unique_ptr<ISQLCatalog> CurrentConnectionCatalog()
{
    return std::make_unique<TConnectionCatalog>();
}

QString SubSelectProbe(const QString &subSelect)
{
    const QString head = subSelect.trimmed().left(6).toUpper();
    if (!head.startsWith(QStringLiteral("SELECT")) && !head.startsWith(QStringLiteral("WITH")))
        return QString();
    return QStringLiteral("select * from (") + subSelect + QStringLiteral(") aPG where 1=0");
}

TSQLEditor::TSQLEditor(ISQLEditorMemo &memo, ISQLEditorCompletion &completion, ISQLCatalog &catalog,
                       TDataSet *table, const QString &tmpTableName)
    : FMemo(memo)
    , FCompletion(completion)
    , FCatalog(catalog)
    , FTable(table)
    , FSQLField(memo.DataField())
    , FTmpTableName(tmpTableName)
{
    if (SQLEditor::g_NoSQLProposal)
        FCompletion.ClearEditorLink();
    const QString admin = KvxMent32Global::g_CurrentConnection
                              ? KvxMent32Global::g_CurrentConnection->Admin()
                              : QString();
    // "_" is a wildcard of LIKE: escaped, so that only the journal and temporary tables
    // (J_..., TMP_...) are left out, not every table whose second letter happens to follow.
    const QString sql =
        KvxDBRoutines::g_IsPostgreSQL
            ? QStringLiteral("select Upper(TABLE_NAME) from information_schema.tables where "
                             "table_type = 'BASE TABLE' and table_schema = '") +
                  admin.toLower() +
                  QStringLiteral("' and not TABLE_NAME like 'j\\_%' ESCAPE '\\' and not "
                                 "TABLE_NAME like 'tmp\\_%' ESCAPE '\\' ORDER BY TABLE_NAME")
            : QStringLiteral("select Upper(TABLE_NAME) from all_tables where TEMPORARY = 'N'  "
                             "AND OWNER = '") +
                  admin.toUpper() +
                  QStringLiteral("' AND SEGMENT_CREATED = 'YES' and not TABLE_NAME like "
                                 "'J\\_%' ESCAPE '\\' and not TABLE_NAME like 'TMP\\_%' "
                                 "ESCAPE '\\' ORDER BY TABLE_NAME");
    FTables = FCatalog.FirstColumn(sql);
    if (FTmpTableName != QStringLiteral("?"))
        FTables << QStringLiteral("Lista");
}

TSQLEditor::~TSQLEditor() = default;

bool TSQLEditor::IsTable(const QString &name) const
{
    return FTables.contains(name, Qt::CaseInsensitive);
}

bool TSQLEditor::HasAlias(const QString &name) const
{
    return IndexOfName(FAliases, name) >= 0;
}

QString TSQLEditor::AliasValue(const QString &name) const
{
    const qsizetype i = IndexOfName(FAliases, name);
    return i < 0 ? QString() : FAliases.at(i).mid(FAliases.at(i).indexOf(u'=') + 1);
}

QString TSQLEditor::WordBeforeCaret(const QString &text, int caret)
{
    QString s = text.left(qMax(caret, 0));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\t', u' ');
    TrimTrailingBlanks(s);
    qsizetype start = s.size();
    while (start > 0 && !IsWordSeparator(s.at(start - 1)))
        --start;
    return s.mid(start);
}

void TSQLEditor::CompletionExecute()
{
    try {
        const QString word = WordBeforeCaret(FMemo.Text(), FMemo.SelStart());
        if (word.size() <= 1) {
            ShowKeywords();
            return;
        }
        const QString w = QString(word).remove(u' ').toUpper();
        if (w.endsWith(u'.'))
            // A name inside a call or a parenthesis ("count(m.") is the one after the last "(".
            ShowColumns(w.chopped(1).section(u'(', -1));
        else if (w == QStringLiteral("FROM") || w == QStringLiteral("INNERJOIN") ||
                 w == QStringLiteral("OUTERJOIN") || w == QStringLiteral("LEFTJOIN"))
            ShowTables();
        else
            ShowKeywords();
    } catch (const std::exception &) {
        // A list that cannot be made leaves the completion as it was: typing goes on.
    }
}

void TSQLEditor::ShowTables()
{
    if (FLastList == TSQLCompletionList::Tables)
        return;
    FCompletion.ClearItems();
    FLastList = TSQLCompletionList::Tables;
    FCompletion.SetItems(FTables);
}

void TSQLEditor::ShowKeywords()
{
    if (FLastList == TSQLCompletionList::Keywords)
        return;
    FCompletion.ClearItems();
    FLastList = TSQLCompletionList::Keywords;
    FCompletion.SetItems(FCompletion.InsertList());
}

void TSQLEditor::ShowColumns(QString name)
{
    FCompletion.ClearItems();
    FLastList = TSQLCompletionList::Columns;
    // An alias that typing did not declare (after a line break, further on in the text, in a
    // text read whole) is looked for in the whole text before the name counts as unknown; the
    // names known already keep their entries.
    if (!IsTable(name) && !HasAlias(name)) {
        const QStringList known = FAliases;
        CheckAliases();
        const QStringList found = std::exchange(FAliases, known);
        for (const QString &entry : found)
            if (!HasAlias(entry.left(entry.indexOf(u'='))))
                FAliases << entry;
    }
    if (!IsTable(name))
        name = AliasValue(name);
    if (name.isEmpty())
        return;
    QStringList items;
    if (name.startsWith(QStringLiteral("Local"))) {
        items = name.mid(5).split(u',');
        items.removeLast(); // the piece after the last comma is no field
    } else if (!name.toUpper().contains(QStringLiteral("SELECT"))) {
        if (name.toUpper().startsWith(QStringLiteral("LISTA")) &&
            FTmpTableName != QStringLiteral("?"))
            name = FTmpTableName;
        items = FCatalog.FieldNames(QStringLiteral("select * from <OWNER>.") + name +
                                    QStringLiteral(" WHERE 1=0"));
    } else {
        const QString probe = SubSelectProbe(FillOwner(name.toUpper()));
        if (probe.isEmpty())
            return;
        items = FCatalog.FieldNames(probe);
    }
    FCompletion.SetItems(items);
}

void TSQLEditor::SubSelectColumns(const QString &name, const QString &subSelect)
{
    try {
        const QString probe = SubSelectProbe(FillOwner(subSelect.toUpper()));
        if (probe.isEmpty())
            return;
        QString entry = name + QStringLiteral("=Local");
        for (const QString &field : FCatalog.FieldNames(probe))
            entry += field + u',';
        FAliases << entry;
    } catch (const std::exception &) {
        // A sub-select that does not run yet (the user is still typing it) declares nothing.
    }
}

void TSQLEditor::AliasStep(QString p)
{
    TrimTrailingBlanks(p);
    const QString alias = TakeLastWord(p);
    if (IsTable(alias))
        return;
    TrimTrailingBlanks(p);
    if (alias.toUpper() != QStringLiteral("LOOP")) {
        if (p.endsWith(u')')) {
            const QString subSelect = TakeParenthesised(p);
            if (!IsTable(subSelect) && !HasAlias(alias))
                SubSelectColumns(alias, subSelect);
        } else {
            // A table named with its schema ("firma1.comenzi") is the schema's table.
            const QString named = TakeLastWord(p);
            const QString table = IsTable(named) ? named : named.section(u'.', -1);
            if (IsTable(table) && !HasAlias(alias))
                FAliases << alias + u'=' + table;
        }
        return;
    }
    // A cursor loop: FOR r IN (sub-select) LOOP.
    QString subSelect;
    if (p.endsWith(u')'))
        subSelect = TakeParenthesised(p);
    TrimTrailingBlanks(p);
    if (p.size() <= 5 || !p.endsWith(QStringLiteral("IN")))
        return;
    p.chop(2);
    TrimTrailingBlanks(p);
    const QString record = TakeLastWord(p);
    if (p.size() > 2 && p.endsWith(QStringLiteral("FOR")) && !IsTable(subSelect) &&
        !HasAlias(record))
        SubSelectColumns(record, subSelect);
}

void TSQLEditor::ScanAliases(const QString &text)
{
    const QString t = BlankedText(text) + u' ';
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i) == u' ' || t.at(i) == u',')
            AliasStep(t.left(i + 1));
}

void TSQLEditor::CheckAliases()
{
    if (FMemo.ReadOnly())
        return;
    FAliases.clear();
    try {
        ScanAliases(FMemo.Text());
    } catch (const std::exception &) {
        // What the scan found so far stays; completion goes on with it.
    }
}

void TSQLEditor::MemoKeyPress(QChar key)
{
    if (key != u' ' && key != u',')
        return;
    try {
        AliasStep(BlankedText(FMemo.Text()).left(FMemo.SelStart()));
    } catch (const std::exception &) {
        // Alias tracking never stands in the way of typing.
    }
}

void TSQLEditor::MemoKeyDown(WORD key, TShiftState shift)
{
    if ((key == 86 && shift.testFlag(ssCtrl)) || (key == 45 && shift.testFlag(ssShift)))
        FAfterInsert = true;
}

void TSQLEditor::MemoChange()
{
    if (!FAfterInsert)
        return;
    FAfterInsert = false;
    try {
        CheckAliases();
    } catch (const std::exception &) {
        // A pasted text whose aliases cannot be read keeps the aliases typed before.
    }
}

void TSQLEditorX::CheckAliases()
{
    if (OnCheckAliases)
        OnCheckAliases(this);
}
