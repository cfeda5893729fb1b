// The change journal: the pending rows of one table written to Pass_MODIF in one block, every
// value arriving as written; a failing block keeps its rows and says so.

#include "KvxConnectionFixture.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"

#include <libpq-fe.h>

using namespace KvxDBCtrl32Global;

namespace {

// The members stand in the order of the journal's columns. They only point at their text, which
// must live until Journal has copied it into the table.
struct TPending
{
    const char *User, *Table, *Field, *Old, *New, *Explanation;
};

// The host's journal table, filled with rows.
std::unique_ptr<TMemTable> Journal(std::initializer_list<TPending> rows)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    // The order matters: Tables reads the table name by position as field 1, and AppendRecord
    // fills the columns from left to right.
    for (const char *name : {"PERS", "TABELA", "CAMP", "VECHI", "NOU", "EXPLIC"})
        table->FieldDefs().Add(QLatin1String(name), ftWideString, 200);
    table->CreateDataSet();
    for (const TPending &row : rows)
        table->AppendRecord({QString::fromUtf8(row.User), QString::fromUtf8(row.Table),
                             QString::fromUtf8(row.Field), QString::fromUtf8(row.Old),
                             QString::fromUtf8(row.New), QString::fromUtf8(row.Explanation)});
    return table;
}

// Walks the journal with its own cursor and leaves it at the end, so a caller that needs a
// particular row has to move there again.
QStringList Tables(TDataSet &journal)
{
    QStringList tables;
    for (journal.First(); !journal.Eof(); journal.Next())
        tables << journal.Fields()[1]->AsString();
    return tables;
}

class KvxNotifyModifPgTest : public KvxPgConnectionTest
{
protected:
    // Boxes of the layers below the forms reach the message box this fixture answers.
    TKvxBoxTalkScope BoxTalk;
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // A skip raised in the base set-up returns only from that function, so this one has to
        // stop by itself before it opens a connection.
        if (IsSkipped())
            return;
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Connection.get();
        CurrentUserName = QStringLiteral("ana");
    }
    void TearDown() override
    {
        // The global points at a journal local to the test body, which is already destroyed by
        // now, so it is cleared before anything else can use it.
        NotifyModifTable = nullptr;
        // Puts back the name of a user not logged in; NotifyModifBlockOnOracle expects that
        // question mark in its explanation.
        CurrentUserName = QStringLiteral("?");
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    // The journal's rows as "codmaster|table|field|old|new|explic", oldest first.
    QStringList Written()
    {
        TSQLQuery query(nullptr);
        // Reads through Admin's session and not the one that writes, so only committed rows are
        // seen.
        query.SetConnection(Admin.get());
        // Joining with || gives null as soon as one column is null, so a null stored in place of
        // an empty text would show as a wrong row. The ctid order is the insertion order as long
        // as the table is only appended to.
        query.SQL()->SetText(QStringLiteral(
            "select codmaster || '|' || tablename || '|' || fieldname || '|' || oldvalue || '|' "
            "|| newvalue || '|' || explic, persmodif from firma1.pass_modif order by ctid"));
        query.Open();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next())
            rows << query.Fields()[0]->AsString();
        return rows;
    }

    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxNotifyModifPgTest, WritesOnlyTheSavedTablesRowsWithEveryValueAsWritten)
{
    // The values hold quotes, markers and keywords that mean something in a command; each has to
    // arrive as plain text, the word <NULL> included.
    auto journal = Journal({
        {"7", "ORDERS", "NAME", "O'Brien", "x'); drop table t; --", "it's"},
        {"7", "CUSTOMERS", "CITY", "a", "b", ""},
        {"7", "ORDERS", "NOTE", "<owner> $$ pkg_a.b", "AUTONOMOUS_TRANSACTION; commit;", "<NULL>"},
    });
    NotifyModifTable = journal.get();
    const qint64 code = 5000000001; // above 2^32

    // The schema, the tmp_ prefix and the letter case are all disregarded, so this name selects
    // the rows of ORDERS.
    NotifyModif(QStringLiteral("firma1.tmp_orders"), code);

    EXPECT_EQ(Written(),
              QStringList({"5000000001|ORDERS|NAME|O'Brien|x'); drop table t; --|[ana]it's",
                           "5000000001|ORDERS|NOTE|<owner> $$ pkg_a.b|"
                           "AUTONOMOUS_TRANSACTION; commit;|[ana]<NULL>"}));
    // Rows that were written leave the journal; those of another table wait for their own save.
    EXPECT_EQ(Tables(*journal), QStringList({"CUSTOMERS"}));
    EXPECT_EQ(
        Scalar(*Admin, QStringLiteral("select max(persmodif) from firma1.pass_modif")).toInt(), 7);
}

// A database that keeps backslash escapes in literals (an old server's default, or a role's
// setting): each session of the layer still reads a doubled quote as the only escape, so a
// stored value holding a backslash before a quote cannot end a literal and run the rest as SQL.
TEST_F(KvxNotifyModifPgTest, HostileStoredValueStaysALiteralOnADatabaseWithBackslashEscapes)
{
    Scalar(*Admin, QStringLiteral("SELECT 1")); // Admin's session predates the setting
    TSQLQuery alter(nullptr);
    alter.SetConnection(Admin.get());
    // A database setting applies to sessions opened after it, so the sessions already open keep
    // what they had.
    alter.SQL()->SetText(
        QStringLiteral("ALTER DATABASE \"%1\" SET standard_conforming_strings = off")
            .arg(PgFixture::DatabaseName()));
    alter.ExecSQL();
    // A session opened directly through libpq, past the layer, shows that the setting is really in
    // force; otherwise the checks below could pass without testing anything.
    PGconn *const raw = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
    EXPECT_STREQ(PQparameterStatus(raw, "standard_conforming_strings"), "off")
        << "the database setting reaches a plain session";
    PQfinish(raw);

    // The value starts with a backslash and a quote. Doubling the quote gives '\'' and so on: with
    // backslash escapes on, \' is a quote character and the next quote closes the literal, while
    // with them off the doubled quote stays inside it.
    const char *const hostile = "\\',',');CREATE TABLE kx_injected(i int);--";
    auto journal = Journal({{"7", "ORDERS", "NAME", hostile, hostile, hostile}});
    NotifyModifTable = journal.get();
    NotifyModif(QStringLiteral("TMP_ORDERS"), 9);
    // A single arg call fills every %1, so the same text is expected as old value, new value and
    // explanation.
    EXPECT_EQ(Written(),
              QStringList(
                  {QStringLiteral("9|ORDERS|NAME|%1|%1|[ana]%1").arg(QString::fromUtf8(hostile))}));
    EXPECT_EQ(
        Scalar(*Connection, QStringLiteral("SELECT current_setting('standard_conforming_strings')"))
            .toString(),
        QStringLiteral("on"));

    // A field's value put into a script as a literal comes back as it was.
    TMemTable record(nullptr);
    record.FieldDefs().Add(QStringLiteral("NUME"), ftWideString, 100);
    record.CreateDataSet();
    record.AppendRecord({QString::fromUtf8(hostile)});
    EXPECT_EQ(Scalar(*Connection,
                     QStringLiteral("SELECT ") + KvxDBDataSource::FieldSQLLiteral(
                                                     *record.FieldByName(QStringLiteral("NUME"))))
                  .toString(),
              QString::fromUtf8(hostile));

    EXPECT_EQ(Scalar(*Admin,
                     QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'kx_injected'"))
                  .toInt(),
              0)
        << "no statement of the value ran";
}

TEST_F(KvxNotifyModifPgTest, FailingBlockKeepsItsRowsShowsItsErrorAndTracesIt)
{
    // This fixture prepares a database but no dialogs, so the test sets up the controls, the
    // interactive flag and the modal runner itself.
    MLCtrl32Init();
    KvxDBCtrl32Global::g_Interactive = true;
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *const boxes = runner.get();
    SetModalRunner(std::move(runner));
    QString shown;
    boxes->Answer([&](TCustomForm &form) {
        shown = static_cast<TMessageForm &>(form).CurrentMess;
        form.SetModalResult(mrOk);
    });
    // The field name is longer than the journal's column takes.
    const QByteArray longName(100, 'F');
    // The first row is valid by itself; that it is not written either shows that the block
    // succeeds or fails as a whole.
    auto journal = Journal({{"7", "ORDERS", "NAME", "a", "b", ""},
                            {"7", "ORDERS", longName.constData(), "a", "b", ""}});
    NotifyModifTable = journal.get();

    NotifyModif(QStringLiteral("TMP_ORDERS"), 1);

    // Installed again as null before the checks; boxes must not be used from here on.
    SetModalRunner(nullptr);
    MLCtrl32Done();
    EXPECT_TRUE(Written().isEmpty());
    EXPECT_EQ(Tables(*journal), QStringList({"ORDERS", "ORDERS"}));
    EXPECT_EQ(shown, QStringLiteral("Eroare la salvare NotifyModif pentru tabela \"ORDERS\"!"));
    EXPECT_TRUE(Console.filter(QStringLiteral("NotifyModif ORDERS")).size() == 1)
        << Console.join('\n').toStdString();

    // The next save, with the faulty row gone, writes the rest.
    journal->Last();
    journal->Delete();
    NotifyModif(QStringLiteral("TMP_ORDERS"), 1);
    EXPECT_EQ(Written().size(), 1);
    EXPECT_TRUE(journal->IsEmpty());
}

TEST_F(KvxConnectionTest, NotifyModifBlockOnOracle)
{
    // Runs without a server: the fake connection's direct commands are collected, and the last one
    // is compared as text.
    auto connection = FakeConnection(QStringLiteral("FIRMA1"));
    connection->SkipGetDateSkema = true;
    KvxMent32Global::g_CurrentConnection = connection.get();
    auto journal = Journal(
        {{"3", "ORDERS", "NAME", "O'Brien", "x", "why"}, {"3", "OTHER", "A", "1", "2", ""}});
    NotifyModifTable = journal.get();

    // The code is exactly 2^32, which would become 0 if it were cut to 32 bits anywhere on the
    // way.
    NotifyModif(QStringLiteral("TMP_ORDERS"), 4294967296);

    // Cleared before the checks because the journal is a local of this test and the pointer is
    // global.
    NotifyModifTable = nullptr;
    EXPECT_EQ(
        Directs().last(),
        QStringLiteral("BEGIN\r"
                       "Insert into Pass_MODIF "
                       "(datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,"
                       "explic)\r"
                       "Values (SysDate, 3,4294967296,'ORDERS','NAME','O''Brien','x','[?]why');\r"
                       "Commit; END;"));
    EXPECT_EQ(Tables(*journal), QStringList({"OTHER"}));
}

TEST(KvxNotifyModifTextTest, JournalLiteralHidesWhatDirectCommandsRewrite)
{
    // Only the character that completes a marker is taken out of the literal: 60 is <, 36 is $ and
    // 95 is the underscore. No empty '' is left before a leading marker or between two adjacent
    // ones, matching ignores case, and an ordinary underscore as in COD_ART stays.
    const struct
    {
        const char *Value, *Literal;
    } cases[] = {
        {"", "''"},
        {"O'Brien", "'O''Brien'"},
        {"<owner>", "CHR(60)||'owner>'"},
        {"a$$b", "'a'||CHR(36)||CHR(36)||'b'"},
        {"Pkg_x.y", "'Pkg'||CHR(95)||'x.y'"},
        {"autonomous_transaction", "'autonomous'||CHR(95)||'transaction'"},
        {"COD_ART", "'COD_ART'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JournalLiteral(QLatin1String(c.Value)), QLatin1String(c.Literal)) << c.Value;
}
