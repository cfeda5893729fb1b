// The SQL editor's completion and alias tracking, on texts alone: a plain memo view, a
// completion view that records its items, and a catalog that answers from fixed tables and
// records every query it is given.

#include "framework/sqltools/SQLEditor.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Drives a TSQLEditor through three in-memory fakes, so no window or database is needed. The
// Editor helper puts a text in the memo, triggers completion and hands back the items that reached
// the popup, or feeds the text key by key to build the alias list. Tests then compare the items,
// the name=source alias entries and the queries the catalog recorded. Two process-wide flags steer
// the code under test, so the fixture puts them back around the tests.
struct TTextMemo : ISQLEditorMemo
{
    QString Body;
    int Caret = -1; // -1: at the end
    bool IsReadOnly = false;
    QString Text() const override { return Body; }
    // With Caret at -1 the position is worked out at each call, so it follows Body as Type appends
    // to it.
    int SelStart() const override { return Caret < 0 ? int(Body.size()) : Caret; }
    bool ReadOnly() const override { return IsReadOnly; }
    QString DataField() const override { return QStringLiteral("SQLTEXT"); }
};

struct TRecordingCompletion : ISQLEditorCompletion
{
    QStringList Items;
    // Counts SetItems calls only. Clearing the list does not add to it, so it tells a refill from
    // a list left as it was.
    int Fills = 0;
    // Starts true, so false can only come from ClearEditorLink.
    bool Linked = true;
    void ClearItems() override { Items.clear(); }
    void SetItems(const QStringList &items) override
    {
        Items = items;
        ++Fills;
    }
    QStringList InsertList() const override { return {QStringLiteral("Select"), "From"}; }
    void ClearEditorLink() override { Linked = false; }
};

// ARTICOLE (COD, DENUMIRE) and CLIENTI (COD); a sub-select answers with its first column.
struct TRecordingCatalog : ISQLCatalog
{
    QStringList Queries;
    // Gives the same two tables whatever the query says, so a test of the table query has to look
    // at its recorded text.
    QStringList FirstColumn(const QString &sql) override
    {
        Queries << sql;
        return {QStringLiteral("ARTICOLE"), QStringLiteral("CLIENTI")};
    }
    // The order of the checks matters. A probe such as "select * from (SELECT COD FROM ARTICOLE)
    // aPG" also contains ARTICOLE, so the sub-select is tested first, else it would answer with
    // two columns instead of COD alone. Names it does not know also get COD, so an empty
    // completion list means the editor itself turned the name down.
    QStringList FieldNames(const QString &sql) override
    {
        Queries << sql;
        // The query is logged before this throw, so a failing one still shows up in Queries.
        if (sql.contains(QStringLiteral("FAILS")))
            throw EDatabaseError(QStringLiteral("relation does not exist"));
        if (sql.contains(QStringLiteral("SELECT COD FROM")))
            return {QStringLiteral("COD")};
        if (sql.contains(QStringLiteral("ARTICOLE"), Qt::CaseInsensitive))
            return {QStringLiteral("COD"), QStringLiteral("DENUMIRE")};
        if (sql.contains(QStringLiteral("TMP_LISTA")))
            return {QStringLiteral("ID")};
        return {QStringLiteral("COD")};
    }
};

struct Editor
{
    explicit Editor(const QString &tmp = QStringLiteral("?"))
        : Sql(Memo, Completion, Catalog, nullptr, tmp)
    {}
    QStringList Complete(const QString &text)
    {
        Memo.Body = text;
        // Drops the table-list query that the editor's constructor sent, and those of earlier
        // completions, leaving only what this one asks.
        Catalog.Queries.clear();
        Sql.CompletionExecute();
        return Completion.Items;
    }
    // Types text character by character, as the keyboard would: each blank and comma is
    // seen before it enters the text.
    void Type(const QString &text)
    {
        // MemoChange is not called here, so an alias that appears comes from the key presses and
        // not from a rescan.
        for (QChar c : text) {
            Sql.MemoKeyPress(c);
            Memo.Body += c;
        }
    }
    TTextMemo Memo;
    TRecordingCompletion Completion;
    TRecordingCatalog Catalog;
    // Declared last on purpose: members are built in declaration order, and the constructor
    // already queries the catalog.
    TSQLEditor Sql;
};

// Must match what TRecordingCompletion::InsertList returns.
const QStringList kKeywords{QStringLiteral("Select"), QStringLiteral("From")};
const QStringList kTables{QStringLiteral("ARTICOLE"), QStringLiteral("CLIENTI")};
const QStringList kArticole{QStringLiteral("COD"), QStringLiteral("DENUMIRE")};

class SQLEditorTest : public testing::Test
{
protected:
    // The designer, once opened in this process, leaves it set.
    void SetUp() override { SQLEditor::g_NoSQLProposal = false; }
    // TableListByDialect switches the dialect flag on; left set, it would change the table query
    // of later tests in the same process.
    void TearDown() override
    {
        SQLEditor::g_NoSQLProposal = false;
        KvxDBRoutines::g_IsPostgreSQL = false;
    }
};

} // namespace

TEST_F(SQLEditorTest, TheWordBeforeTheCaretChoosesTheList)
{
    Editor editor;
    // The two kinds of entry: a table name, or "Local" followed by the columns themselves, each
    // ended by a comma. The catalog never answers DEN, so "r." can only take it from the entry.
    editor.Sql.Aliases() << QStringLiteral("A=ARTICOLE") << QStringLiteral("R=LocalCOD,DEN,");
    const struct
    {
        const char *text;
        QStringList items;
    } cases[] = {
        {"", kKeywords},
        {"   ", kKeywords},
        {"select * from ", kTables},
        {"select *\r\nfrom\r\n", kTables},
        {"select * from\t", kTables},
        {"select * from ta", kKeywords},
        {"select * from a inner join ", kKeywords}, // the word is JOIN
        {"select articole.", kArticole},
        {"select a.", kArticole},
        {"select x.", {}},
        {"select r.", {QStringLiteral("COD"), QStringLiteral("DEN")}},
        {"select 1+a.", kArticole},
        {"select lista.", {}}, // no temporary table: Lista is no table
    };
    // One editor serves all the cases, so where two neighbours want the same list the second may
    // show the items left by the first.
    for (const auto &c : cases)
        EXPECT_EQ(editor.Complete(QString::fromUtf8(c.text)), c.items) << c.text;
}

// An alias offers its columns wherever a column may stand, also where typing never declared it:
// after a line break, further on in the text (the caret before it), in a text read whole.
TEST_F(SQLEditorTest, AnAliasOffersItsColumnsInEveryClause)
{
    const QStringList cod{QStringLiteral("COD")};
    // Caret 9 in "select m. from articole m" is just behind the dot (seven characters, then "m"
    // and "."), so the alias is declared only after the caret.
    const struct
    {
        const char *text;
        int caret; // -1: at the end
        QStringList items;
    } cases[] = {
        {"select m.cod from articole m\r\norder by m.", -1, kArticole},
        {"select m. from articole m", 9, kArticole},
        {"select * from articole m where m.", -1, kArticole},
        {"select * from firma1.articole m where m.", -1, kArticole},
        {"select m.cod from articole m group by m.", -1, kArticole},
        {"select m.cod from articole m group by m.cod having count(m.", -1, kArticole},
        {"select * from articole m order by m.cod,m.", -1, kArticole},
        {"select * from articole m join clienti c on c.", -1, cod},
        {"select * from (select cod from articole) s order by s.", -1, cod},
        {"select * from articole \"M\" order by \"M\".", -1, kArticole},
        {"select * from articole m order by x.", -1, {}},
    };
    for (const auto &c : cases) {
        // A fresh editor for each case keeps an alias found in one from serving the next. Nothing
        // is typed or rescanned, so completion has to find the alias by itself.
        Editor editor;
        editor.Memo.Caret = c.caret;
        EXPECT_EQ(editor.Complete(QString::fromUtf8(c.text)), c.items) << c.text;
    }
}

TEST_F(SQLEditorTest, ListsAreRebuiltOnlyWhenAnotherShowed)
{
    Editor editor;
    editor.Complete(QStringLiteral("from "));
    editor.Complete(QStringLiteral("from "));
    EXPECT_EQ(editor.Completion.Fills, 1);
    editor.Complete(QStringLiteral("s"));
    editor.Complete(QStringLiteral("x"));
    // "s" replaces the table list with the keywords, and "x" finds them already showing.
    EXPECT_EQ(editor.Completion.Fills, 2);
    editor.Complete(QStringLiteral("articole."));
    editor.Complete(QStringLiteral("articole."));
    // Column lists are filled at each request, even for the same table twice running: 2 + 2 = 4.
    EXPECT_EQ(editor.Completion.Fills, 4);
    EXPECT_EQ(editor.Sql.LastList(), TSQLCompletionList::Columns);
}

TEST_F(SQLEditorTest, ColumnQueriesFetchNoRows)
{
    Editor withTemp(QStringLiteral("TMP_LISTA"));
    // The temporary table is offered as Lista, after the catalog's own tables, while the query
    // below uses its real name.
    EXPECT_EQ(withTemp.Sql.Tables().last(), QStringLiteral("Lista"));
    EXPECT_EQ(withTemp.Complete(QStringLiteral("lista.")), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(withTemp.Catalog.Queries,
              QStringList{QStringLiteral("select * from <OWNER>.TMP_LISTA WHERE 1=0")});

    // A stored sub-select is probed as a derived table with an alias, as PostgreSQL needs.
    withTemp.Sql.Aliases() << QStringLiteral("S=select cod from articole");
    // The alias is stored as S and asked for as s, so the lookup ignores case. The stored text
    // goes into the probe in upper case.
    withTemp.Complete(QStringLiteral("s."));
    EXPECT_EQ(
        withTemp.Catalog.Queries,
        QStringList{QStringLiteral("select * from (SELECT COD FROM ARTICOLE) aPG where 1=0")});
}

TEST_F(SQLEditorTest, TypingDeclaresAliases)
{
    // In the second case the comma key stores a=articole. The blank after it then sees the word
    // "a," and stores that too, and the later "clienti a" finds a already taken. A loop is
    // recognised in upper case only, and a probe that throws leaves no entry.
    const struct
    {
        const char *typed;
        QStringList aliases;
    } cases[] = {
        {"select * from articole a,", {QStringLiteral("a=articole")}},
        // The comma stays part of the word that follows it; a name keeps its first entry.
        {"from articole a, clienti a ", {"a=articole", "a,=articole"}},
        {"from articole\r\n  a ", {QStringLiteral("a=articole")}},
        {"from (SELECT COD FROM ARTICOLE) R,", {QStringLiteral("R=LocalCOD,")}},
        {"FOR R IN (SELECT COD FROM ARTICOLE) LOOP ", {QStringLiteral("R=LocalCOD,")}},
        {"for r in (select cod from articole) loop ", {}},
        // Only a query is run to learn its columns.
        {"from (DELETE FROM ARTICOLE) X,", {}},
        {"from (SELECT 1 FROM FAILS) X,", {}},
    };
    for (const auto &c : cases) {
        Editor editor;
        editor.Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(editor.Sql.Aliases(), c.aliases) << c.typed;
        // Type does not clear the log, so the constructor's table query, "select Upper...", is
        // still in it and has to be allowed beside the derived-table probes.
        for (const QString &query : editor.Catalog.Queries)
            EXPECT_TRUE(query.startsWith(QStringLiteral("select * from (")) ||
                        query.startsWith(QStringLiteral("select Upper")))
                << query.toStdString();
    }
}

TEST_F(SQLEditorTest, RescanReadsTheWholeText)
{
    Editor editor;
    editor.Memo.Body = QStringLiteral("FROM ARTICOLE A, CLIENTI C");
    editor.Sql.Aliases() << QStringLiteral("OLD=ARTICOLE");
    editor.Sql.CheckAliases();
    // OLD is gone because a rescan starts from an empty list. C is found although the text ends
    // right behind it.
    EXPECT_EQ(editor.Sql.Aliases(), (QStringList{"A,=ARTICOLE", "C=CLIENTI"}));

    editor.Memo.Body = QStringLiteral("FOR R IN (SELECT COD FROM ARTICOLE) LOOP");
    editor.Sql.CheckAliases();
    EXPECT_EQ(editor.Sql.Aliases(), QStringList{"R=LocalCOD,"});

    // A read-only memo is not scanned, and the entries already there are kept rather than cleared.
    editor.Memo.IsReadOnly = true;
    editor.Memo.Body = QStringLiteral("FROM CLIENTI X ");
    editor.Sql.CheckAliases();
    EXPECT_EQ(editor.Sql.Aliases(), QStringList{"R=LocalCOD,"});
}

TEST_F(SQLEditorTest, PasteKeysRescanOnTheNextChange)
{
    const struct
    {
        WORD key;
        TShiftState shift;
        bool rescans;
    } cases[] = {
        {86, ssCtrl, true},  {86, TShiftState(ssCtrl) | ssShift, true},
        {45, ssShift, true}, {86, {}, false},
        {45, ssCtrl, false}, {65, ssCtrl, false},
    };
    for (const auto &c : cases) {
        Editor editor;
        editor.Memo.Body = QStringLiteral("from articole a ");
        // The key only marks that a rescan is due; MemoChange carries it out.
        editor.Sql.MemoKeyDown(c.key, c.shift);
        editor.Sql.MemoChange();
        EXPECT_EQ(editor.Sql.Aliases().size(), c.rescans ? 1 : 0) << c.key;
        // Emptied so that a second rescan would show by putting the alias back.
        editor.Sql.Aliases().clear();
        editor.Sql.MemoChange(); // one rescan per paste
        EXPECT_TRUE(editor.Sql.Aliases().isEmpty());
    }
}

TEST_F(SQLEditorTest, DesignerVariantAsksItsOwnerAndUnlinksCompletion)
{
    TTextMemo memo;
    TRecordingCompletion completion;
    TRecordingCatalog catalog;
    // Set before the editor is built, since the unlinking is checked straight after construction.
    SQLEditor::g_NoSQLProposal = true;
    TSQLEditorX editor(memo, completion, catalog, nullptr, QStringLiteral("?"));
    EXPECT_FALSE(completion.Linked);
    int calls = 0;
    // The handler takes the place of the editor's own scan: K survives and the memo's alias a is
    // not added.
    editor.OnCheckAliases = [&](TSQLEditor *sender) {
        EXPECT_EQ(sender, &editor);
        ++calls;
    };
    memo.Body = QStringLiteral("from articole a ");
    editor.Aliases() << QStringLiteral("K=CLIENTI");
    editor.MemoKeyDown(86, ssCtrl);
    editor.MemoChange();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(editor.Aliases(), QStringList{"K=CLIENTI"});
}

TEST_F(SQLEditorTest, TableListByDialectLeavesJournalAndTemporaryTablesOut)
{
    TTextMemo memo;
    TRecordingCompletion completion;
    TRecordingCatalog catalog;
    {
        // Building the editor is enough to send the table query, so each block adds one entry to
        // the log.
        TSQLEditor oracle(memo, completion, catalog, nullptr, QStringLiteral("?"));
    }
    KvxDBRoutines::g_IsPostgreSQL = true;
    {
        TSQLEditor pg(memo, completion, catalog, nullptr, QStringLiteral("?"));
    }
    ASSERT_EQ(catalog.Queries.size(), 2);
    // In LIKE a bare underscore matches any character, so 'J_%' would leave out JURNAL as well.
    // The escape limits the match to a real "J_" prefix.
    EXPECT_TRUE(catalog.Queries[0].contains(
        QStringLiteral("not TABLE_NAME like 'J\\_%' ESCAPE '\\' and not TABLE_NAME like "
                       "'TMP\\_%' ESCAPE '\\'")));
    // PostgreSQL folds unquoted names to lower case, so the prefixes have to be in lower case
    // there.
    EXPECT_TRUE(catalog.Queries[1].contains(
        QStringLiteral("not TABLE_NAME like 'j\\_%' ESCAPE '\\' and not TABLE_NAME like "
                       "'tmp\\_%' ESCAPE '\\'")));
}
