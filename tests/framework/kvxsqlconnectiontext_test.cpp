/*
 * Checks what becomes of SQL command texts on their way to the server. The first tests feed tables
 * of inputs straight to the text functions; the fixture tests then send commands through a fake
 * connection and read back from Script which calls it made. Those tests depend on global switches
 * such as the PostgreSQL flag and the timer, so they set them, and clear recorded calls, before
 * the command being checked.
 */
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxSQLConnectionText.h"

#include "KvxConnectionFixture.h"

#include <gtest/gtest.h>

using namespace KvxSQLConnectionText;

TEST(KvxSQLConnectionText, RewritePackageNames)
{
    // The dot after a package name turns into an underscore and the PKG_ prefix into capitals,
    // while the rest keeps its case: pkg_b.g gives PKG_b_g. The schema's dot stays, as in
    // S.PKG_A_P. A bare PKG_ is no package name, so PKG_.x keeps its dot.
    const std::pair<QString, QString> cases[] = {
        {"vurevero.pkg_list_utils.get_seq_nextval", "vurevero.PKG_list_utils_get_seq_nextval"},
        {"S.PKG_A.P", "S.PKG_A_P"},
        {"x := Pkg_A.F(1) + pkg_b.g(2);", "x := PKG_A_F(1) + PKG_b_g(2);"},
        {"PKG_.x", "PKG_.x"},
        {"PKG_A", "PKG_A"},
        {"SELECT 1.5 FROM t", "SELECT 1.5 FROM t"},
        {"PKG_", "PKG_"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(KvxDBCtrl32Global::RewritePackageNames(text), expected) << text.toStdString();
}

TEST(KvxSQLConnectionText, OnlyATextThatStartsABlockIsOne)
{
    // Blanks, comments and a label may come first, but then the word must follow, and as a whole
    // word: BEGINNING fails, and so does a begin inside a name, a string or a comment. A comment
    // left open swallows the rest of the text.
    const std::pair<QString, bool> cases[] = {
        {"BEGIN x; END;", true},
        {"  \r\n begin x; end;", true},
        {"DECLARE n int; BEGIN x; END;", true},
        {"<<outer>> BEGIN x; END;", true},
        {"-- note\nBEGIN x; END;", true},
        {"/* a */ /* b */ BEGIN x; END;", true},
        {"SELECT data_begin FROM t", false},
        {"INSERT INTO t VALUES ('begin')", false},
        {"/* BEGIN */ SELECT 1", false},
        {"BEGINNING", false},
        {"/* BEGIN", false},
        {"", false},
    };
    for (const auto &[text, block] : cases)
        EXPECT_EQ(StartsProceduralBlock(text), block) << text.toStdString();
}

TEST(KvxSQLConnectionText, AutonomousTransactionIsTakenOut)
{
    struct Case
    {
        QString Text;
        bool Found;
        QString Result;
    };
    const Case cases[] = {
        {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN x; COMMIT; END;", true, " BEGIN x;  END;"},
        {"declare pragma autonomous_transaction; begin x; commit; end;", true, " begin x;  end;"},
        // A DECLARE on a line of its own before the pragma stays.
        {"DECLARE\n  PRAGMA AUTONOMOUS_TRANSACTION;\nBEGIN x; COMMIT; END;", true,
         "DECLARE\n  \nBEGIN x;  END;"},
        // Without a ";" after the word or the COMMIT only the word goes.
        {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN x; COMMIT", true, " BEGIN x; "},
        {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION", true, ""},
        // A pragma at the very start removes nothing before it.
        {"PRAGMA AUTONOMOUS_TRANSACTION; BEGIN x; END;", true, " BEGIN x; END;"},
        {"BEGIN x; COMMIT; END;", false, "BEGIN x; COMMIT; END;"},
    };
    for (const Case &c : cases) {
        // The function edits its argument, so it gets a copy and the case keeps the input for the
        // messages.
        QString text = c.Text;
        EXPECT_EQ(StripAutonomousTransaction(text), c.Found) << c.Text.toStdString();
        EXPECT_EQ(text, c.Result) << c.Text.toStdString();
    }
}

TEST(KvxSQLConnectionText, ParamsScriptCleaning)
{
    // Starts at a value no count can have, so the check proves that the call sets it; the second
    // call must bring it from 2 back to 0.
    int statements = -1;
    // The blank before the trailing comment survives the cut, though the blanks at both ends of a
    // line go. Empty lines and lines starting with a dash, even a single one, are dropped, which
    // leaves two statements.
    EXPECT_EQ(ParamsScriptBlock(QStringLiteral("  a := 1; -- one\r\n\r\n- skipped\n--x\n\tb;\t"),
                                statements),
              QStringLiteral("begin \ra := 1; \r\nb;\r\nend;"));
    EXPECT_EQ(statements, 2);
    EXPECT_EQ(ParamsScriptBlock(QStringLiteral("-- only\n  --comments\n"), statements),
              QStringLiteral("begin \rend;"));
    EXPECT_EQ(statements, 0);
}

// What the server is given for a direct command, in both dialects, through the connection.
TEST_F(KvxConnectionTest, DirectCommandsAsTheServerGetsThem)
{
    struct Case
    {
        bool PostgreSQL;
        bool Skip;
        bool OraSyntax;
        QString Command;
        QString Sent;
        bool Transaction;
    };
    const QString wrapOpen = QStringLiteral(" DO LANGUAGE plpgsql $$ \r");
    const QString wrapClose = QStringLiteral("\r $$; ");
    // The OWNER marker becomes the connection's S in either case of letters. For PostgreSQL the
    // PERFORM marker becomes the word with a blank on both sides and the NULL marker becomes Null
    // with a comma; otherwise both vanish. Skip or OraSyntax leaves the text as it is, without the
    // DO wrapper.
    const Case cases[] = {
        {false, false, false, "select * from <OWNER>.t", "select * from S.t", false},
        {true, false, false, "select * from <owner>.t", "select * from S.t", false},
        {false, false, false, "BEGIN <PERFORM> p(<NULL> 1); END;", "BEGIN  p( 1); END;", false},
        {false, true, false, "BEGIN <PERFORM> p(<NULL> 1); END;",
         "BEGIN <PERFORM> p(<NULL> 1); END;", false},
        {true, false, false, "BEGIN <PERFORM> PKG_A.F(<NULL> 1); END;",
         wrapOpen + "BEGIN  PERFORM  PKG_A_F(Null, 1); END;" + wrapClose, false},
        {true, true, false, "BEGIN <PERFORM> x; END;", "BEGIN <PERFORM> x; END;", false},
        {true, false, true, "BEGIN <PERFORM> PKG_A.F(1); END;", "BEGIN <PERFORM> PKG_A.F(1); END;",
         false},
        {true, false, false, "DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN x; COMMIT; END;",
         wrapOpen + " BEGIN x;  END;" + wrapClose, true},
        {true, false, false, "SELECT data_begin FROM t", "SELECT data_begin FROM t", false},
        {true, false, false, "UPDATE t SET c = 'begin'", "UPDATE t SET c = 'begin'", false},
        {true, false, false, "/* BEGIN */ SELECT 1", "/* BEGIN */ SELECT 1", false},
    };
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    for (const Case &c : cases) {
        KvxDBRoutines::g_IsPostgreSQL = c.PostgreSQL;
        connection->_Ora_Syntax = c.OraSyntax;
        // One connection serves all the cases, and the search for Begin goes through the whole
        // list, so a call left from an earlier case would count for this one.
        Script->Calls.clear();
        EXPECT_EQ(connection->ExecuteDirect(c.Command, c.Skip), 0);
        EXPECT_EQ(Directs(), QStringList{c.Sent}) << c.Command.toStdString();
        const bool began =
            std::any_of(Script->Calls.begin(), Script->Calls.end(),
                        [](const TFakeSqlCall &call) { return call.Kind == TFakeSqlCall::Begin; });
        EXPECT_EQ(began, c.Transaction) << c.Command.toStdString();
    }
}

TEST_F(KvxConnectionTest, DirectCommandTraceTimingAndFailure)
{
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    connection->SetName(QStringLiteral("Main"));
    g_ProcTimer = std::make_unique<TProcTimeContor>();
    TraceSqlOnConsole();
    Console.clear();
    connection->ExecuteDirect(QStringLiteral("UPDATE <owner>.t SET a = 1"));
    EXPECT_EQ(Console, QStringList({"UPDATE S.t SET a = 1"}));
    const TStrings *shown = g_MsgHolder->MsgMemo->Lines();
    ASSERT_EQ(shown->Count(), 3) << "the command, its time and a rule";
    EXPECT_EQ(shown->Strings(0), QStringLiteral("UPDATE S.t SET a = 1"));
    EXPECT_TRUE(shown->Strings(1).startsWith(QStringLiteral("TIME=")))
        << shown->Strings(1).toStdString();
    EXPECT_EQ(TimedCalls(QStringLiteral("TKvxSQLConnection.Execute")), 1);

    // A refusal: the console gets the message and "ExecuteDirect ", the error goes on
    // unchanged, the autonomous transaction is rolled back, the timing is left running.
    Console.clear();
    // A fresh timer, since the old one already holds the finished call counted above and the check
    // for 0 would fail.
    g_ProcTimer = std::make_unique<TProcTimeContor>();
    g_HolderSQL = false;
    g_MsgHolder->SQL->SetChecked(false);
    KvxDBRoutines::g_IsPostgreSQL = true;
    Script->Calls.clear();
    TFakeSqlAnswer refusal;
    // This is a piece of the rewritten text: the command goes out without its DECLARE and COMMIT
    // and inside the DO wrapper.
    refusal.Match = QStringLiteral("BEGIN x;");
    refusal.ErrorText = QStringLiteral("ERROR:  x failed");
    Script->Answer(refusal);
    try {
        connection->ExecuteDirect(
            QStringLiteral("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN x; COMMIT; END;"));
        ADD_FAILURE() << "no error";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("ERROR:  x failed"));
    }
    QStringList kinds;
    for (const TFakeSqlCall &call : Script->Calls)
        kinds << QString::number(call.Kind);
    // Comparing the whole list also shows that no commit is tried and that the rollback comes
    // last.
    EXPECT_EQ(kinds, QStringList({QString::number(TFakeSqlCall::Begin),
                                  QString::number(TFakeSqlCall::Direct),
                                  QString::number(TFakeSqlCall::Rollback)}));
    EXPECT_EQ(Console, QStringList({"ERROR:  x failedExecuteDirect "}));
    EXPECT_EQ(TimedCalls(QStringLiteral("TKvxSQLConnection.Execute")), 0) << "started, not stopped";
    EXPECT_FALSE(connection->InTransaction());

    // A command from the service's code on the main connection is reported first.
    Console.clear();
    KvxSQLConnection::g_InRuviDudadu = true;
    KvxMent32Global::g_CurrentConnection = connection.get();
    connection->ExecuteDirect(QStringLiteral("SELECT 1"));
    EXPECT_EQ(Console, QStringList({"Atentie, apel din RuviDudadu pe conexiunea principala"}));
}
