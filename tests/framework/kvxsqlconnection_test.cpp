/*
 * Checks how a TKvxSQLConnection prepares its session, fills its session record VS and recovers
 * when a session is lost. Most tests make a connection for a schema, open it, and then compare the
 * statements traced in Console, the fields of VS and what the server itself answers through
 * Scalar. Admin is a separate connection, used to change the server's data behind the tested
 * session and to see what was really committed. The Oracle tests use a recording fake driver
 * instead of a server. Settings that steer the set-up, such as the skip flags and the session SQL,
 * have to be in place before Open.
 */
#include "KvxConnectionFixture.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {} // namespace

// The statements are compared by position, since the later ones rely on the search path and work
// tables that the first ones establish.
TEST_F(KvxPgConnectionTest, ConnectSetsTheSessionUpInOrder)
{
    // Tracing is on before Open, otherwise the set-up statements would be missing from Console.
    TraceSqlOnConsole();
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    // Left from an earlier use; opening has to empty the list, as the count of 0 further down
    // shows.
    connection->KX_Params()->Add(QStringLiteral("stale=1"));
    connection->Open();

    // Copied right after Open, before the queries below run more statements on the same
    // connection.
    const QStringList sql = Console;
    ASSERT_EQ(sql.size(), 7) << sql.join(u'\n').toStdString();
    EXPECT_EQ(sql[0], QStringLiteral("SET SEARCH_PATH TO PUBLIC, FIRMA1,VurEvero"));
    EXPECT_EQ(sql[1], QStringLiteral("CALL FIRMA1.CREATE_KX_TEMPS()"));
    // The locale settings travel in one DO block. Just its start and end are compared, which
    // leaves the list of settings inside it free to change.
    EXPECT_TRUE(sql[2].startsWith(QStringLiteral("DO $$ \nBEGIN \n  BEGIN SET LC_MESSAGES="
                                                 "\"Romanian_Romania.1250\"; ")));
    EXPECT_TRUE(sql[2].endsWith(QStringLiteral("\nEND$$;")));
    // A statement ends at the connection's statement time-out, set after the company's set-up;
    // lock waits are bounded by the locks and saves themselves, not for the whole session.
    EXPECT_EQ(sql.mid(3),
              QStringList({"SET datestyle TO GERMAN", "SET plan_cache_mode TO auto",
                           "SET cursor_tuple_fraction =  1.0", "SET statement_timeout = 60000"}));
    // PostgreSQL shows a time in its largest whole unit, so 60000 milliseconds read back as 1min.
    EXPECT_EQ(Scalar(*connection, "SHOW statement_timeout").toString(), QStringLiteral("1min"));
    EXPECT_EQ(Scalar(*connection, "SHOW lock_timeout").toString(), QStringLiteral("0"));

    EXPECT_EQ(connection->KX_Params()->Count(), 0);
    // The count is 0 in a new session; the query would throw if CREATE_KX_TEMPS had not made the
    // table.
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM kx_session_temp").toInt(), 0)
        << "the work table exists";
    EXPECT_TRUE(Scalar(*connection, "SHOW datestyle").toString().startsWith("German"));
    // The program announces itself to the server under the file name of its executable.
    EXPECT_EQ(Scalar(*connection, "SHOW application_name").toString(),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    const TVariabileSesiune &vs = connection->VS;
    // From here on the record is checked against the row of company FIRMA1 in the admin schema.
    // Texts without a known value read as a question mark, as the user does, or as empty, as
    // SysBanca2 does.
    EXPECT_EQ(vs.g_FirmaCurenta, 1);
    EXPECT_EQ(vs.g_DenFirmaPresc, QStringLiteral("FIRMA1"));
    EXPECT_EQ(vs.g_sUser, QStringLiteral("?"));
    EXPECT_EQ(vs.g_Subunitate, 1);
    EXPECT_EQ(vs.SysNumeFirma, QStringLiteral("Firma Unu SRL"));
    EXPECT_EQ(vs.SysAdmin, QStringLiteral("Pop Ion"));
    EXPECT_EQ(vs.SysNrRegCom, QStringLiteral("J40/1/2020"));
    // A postal code is text: as a number it would lose its leading zeros.
    EXPECT_EQ(vs.SysCodPostal, QStringLiteral("000123"));
    // The address is put together from its parts, with the postal code appended behind CP.
    EXPECT_EQ(vs.SysAdresa, QStringLiteral("Str. Lunga 10 B1 A 2 7 CP.000123"));
    // For Bucharest the sector becomes part of the town, in capitals; CompanyRecordVariants shows
    // that another town stays as it is.
    EXPECT_EQ(vs.SysOras, QStringLiteral("BUCURESTI SECTOR 3"));
    EXPECT_EQ(vs.SysJudet, QStringLiteral("B"));
    EXPECT_EQ(vs.SysTara, QStringLiteral("RO"));
    // The expected text comes from the same formatting routine, so the check holds whatever
    // separators the routine uses.
    EXPECT_EQ(vs.SysCapitalSocial, FormatFloat(QStringLiteral("#,##0.##"), 12345.5));
    EXPECT_EQ(vs.SysAdresaWeb, QStringLiteral("www.unu.ro"));
    EXPECT_EQ(vs.SysTipReprezentant, 2);
    EXPECT_EQ(vs.SysCodReprezentant, 77);
    EXPECT_EQ(vs.SysContBanca, QStringLiteral("?"));
    EXPECT_EQ(vs.SysBanca2, QString());

    EXPECT_TRUE(connection->GetNestedLoop());
    connection->SetNestedLoop(false);
    EXPECT_FALSE(connection->GetNestedLoop());
}

// Covers the admin schema itself, each of the two skip flags, and a connection without a schema,
// where the company set-up falls away altogether.
TEST_F(KvxPgConnectionTest, WhatTheSchemaAndSwitchesLeaveOut)
{
    // User is the value expected in VS.g_sUser after opening. It is a question mark where the
    // company record was read and empty where that step was left out.
    struct Case
    {
        QString Admin;
        bool SkipTemps, SkipSkema;
        QStringList FirstStatements; // before the session settings
        QString User;
    };
    const Case cases[] = {
        {"FIRMA1", true, false, {"SET SEARCH_PATH TO PUBLIC, FIRMA1,VurEvero"}, "?"},
        {"vurevero", true, false, {"SET SEARCH_PATH TO PUBLIC, vurevero,VurEvero"}, ""},
        {"FIRMA1",
         false,
         true,
         {"SET SEARCH_PATH TO PUBLIC, FIRMA1,VurEvero", "CALL FIRMA1.CREATE_KX_TEMPS()"},
         ""},
    };
    TraceSqlOnConsole();
    for (const Case &c : cases) {
        Console.clear();
        auto connection = NewConnection(c.Admin);
        // Both flags are read while the session is set up, so they must be set before Open.
        connection->SkipCreateTemps = c.SkipTemps;
        connection->SkipGetDateSkema = c.SkipSkema;
        connection->Open();
        QStringList sql = Console;
        // The totals follow from this: the first case has 1 + 4 + 1 = 6 statements, vurevero 1 + 2
        // + 1 = 4, and the third 2 + 2 + 1 = 5. The two that remain without a user are the locale
        // block and the date style.
        const int first = static_cast<int>(c.FirstStatements.size());
        EXPECT_EQ(sql.mid(0, first), c.FirstStatements) << c.Admin.toStdString();
        // Without a user the planner settings are left out; the statement time-out is always
        // set.
        EXPECT_EQ(sql.size(), first + (c.User.isEmpty() ? 2 : 4) + 1) << c.Admin.toStdString();
        // The time-out comes last, so the set-up statements before it are not bounded by it.
        EXPECT_EQ(sql.value(sql.size() - 1), QStringLiteral("SET statement_timeout = 60000"));
        EXPECT_EQ(connection->VS.g_sUser, c.User);
    }

    // No schema: nothing of a company is set up and the record is left alone; the session's
    // statements are bounded all the same, by the time-out the connection was given.
    Console.clear();
    auto bare = NewConnection(QString());
    // Marks the record, so that any filling of it during Open would be noticed.
    bare->VS.SysNumeFirma = QStringLiteral("kept");
    bare->SetStatementTimeOut(2500);
    bare->Open();
    EXPECT_TRUE(bare->Connected());
    EXPECT_EQ(Console, QStringList{QStringLiteral("SET statement_timeout = 2500")});
    // 2500 milliseconds are no whole number of seconds, so the server shows them unrounded.
    EXPECT_EQ(Scalar(*bare, "SHOW statement_timeout").toString(), QStringLiteral("2500ms"));
    EXPECT_EQ(bare->VS.SysNumeFirma, QStringLiteral("kept"));
}

// The schema name selects the company row, in either letter case; firma2 is given in small letters
// on purpose.
TEST_F(KvxPgConnectionTest, CompanyRecordVariants)
{
    // The code and the representative are 64 bits wide here, so that a value such as 5000000001 is
    // compared without being cut.
    struct Case
    {
        QString Admin;
        qint64 Code;
        QString Town, Address, PostalCode, Name;
        qint64 Representative;
    };
    const Case cases[] = {
        // Elsewhere a sector keeps the town; no postal code adds nothing.
        {"firma2", 2, "Cluj-Napoca", "Str. Scurta 5", "", "Firma Doi SRL", 0},
        // Codes beyond 32 bits are kept whole.
        {"FIRMA3", 5000000000LL, "", "", "", "Firma Mare SA", 5000000001LL},
        // A company missing from the admin schema gives empty values.
        {"FIRMAX", 0, "", "", "", "", 0},
    };
    for (const Case &c : cases) {
        auto connection = NewConnection(c.Admin);
        // Opening would otherwise call CREATE_KX_TEMPS in every one of these schemas, which has
        // nothing to do with reading the company record.
        connection->SkipCreateTemps = true;
        connection->Open();
        const TVariabileSesiune &vs = connection->VS;
        EXPECT_EQ(vs.g_FirmaCurenta, c.Code) << c.Admin.toStdString();
        EXPECT_EQ(vs.SysOras, c.Town) << c.Admin.toStdString();
        EXPECT_EQ(vs.SysAdresa, c.Address) << c.Admin.toStdString();
        EXPECT_EQ(vs.SysCodPostal, c.PostalCode) << c.Admin.toStdString();
        EXPECT_EQ(vs.SysNumeFirma, c.Name) << c.Admin.toStdString();
        EXPECT_EQ(vs.SysTipReprezentant, c.Representative) << c.Admin.toStdString();
        // The country is RO even for FIRMAX, which has no row to take it from.
        EXPECT_EQ(vs.SysTara, QStringLiteral("RO")) << c.Admin.toStdString();
        EXPECT_EQ(vs.g_sUser, QStringLiteral("?"));
    }
}

TEST_F(KvxPgConnectionTest, FailedSetUpClosesTheSessionAndTheNextUseStartsAfresh)
{
    // Replaces the set-up procedure by one that raises an error, so Open fails halfway, after the
    // session itself has been made.
    Admin->ExecuteDirect(QStringLiteral(
        "CREATE OR REPLACE PROCEDURE firma1.create_kx_temps() LANGUAGE plpgsql AS $p$ "
        "BEGIN RAISE EXCEPTION 'no temps'; END $p$"));
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    EXPECT_THROW(connection->Open(), EDBEngineError);
    // A session that is only partly set up must not stay open, or later commands would run without
    // the work tables and settings.
    EXPECT_FALSE(connection->Connected());
    ASSERT_FALSE(Console.isEmpty());
    EXPECT_TRUE(Console.last().contains(QStringLiteral("no temps")));
    // The last console line carries the server's message and ends with the name of the method that
    // failed.
    EXPECT_TRUE(Console.last().endsWith(QStringLiteral("ExecuteDirect ")));

    Admin->ExecuteDirect(QStringLiteral(
        "CREATE OR REPLACE PROCEDURE firma1.create_kx_temps() LANGUAGE plpgsql AS $p$ "
        "BEGIN CREATE TEMP TABLE IF NOT EXISTS kx_session_temp (id integer); END $p$"));
    // A command on the closed connection connects and sets the session up first.
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM kx_session_temp").toInt(), 0);
    // The record was filled by that implicit opening too, not only the session's tables.
    EXPECT_EQ(connection->VS.g_DenFirmaPresc, QStringLiteral("FIRMA1"));
}

// PostgreSQL does not let an ordinary role change LC_MESSAGES, so the locale block has to absorb
// the refusal; if the error escaped, Open would fail like the broken set-up in the previous test.
// The date style, set afterwards, proves that the set-up went on.
TEST_F(KvxPgConnectionTest, OrdinaryRoleConnectsDespiteTheLocaleSettings)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"), QStringLiteral("kx_ordinary"));
    ASSERT_NO_THROW(connection->Open());
    EXPECT_EQ(Scalar(*connection, "SELECT current_user").toString(), QStringLiteral("kx_ordinary"));
    EXPECT_EQ(connection->VS.g_FirmaCurenta, 1);
    EXPECT_TRUE(Scalar(*connection, "SHOW datestyle").toString().startsWith("German"));
}

TEST_F(KvxPgConnectionTest, UnreachableServerLeavesTheConnectionClosedAndTheRecordAlone)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    // No server is expected on port 1, so the attempt fails before there is any session.
    connection->Params()->SetValues(QStringLiteral("Port"), QStringLiteral("1"));
    connection->VS.SysNumeFirma = QStringLiteral("kept");
    EXPECT_THROW(connection->Open(), EDBEngineError);
    EXPECT_FALSE(connection->Connected());
    // The record is not cleared ahead of the attempt, so a failed opening keeps what was known
    // before.
    EXPECT_EQ(connection->VS.SysNumeFirma, QStringLiteral("kept"));
}

// GetDateSubunitH remembers the last sub-unit it read in Old_g_Subunitate and goes to the server
// only for a different one.
TEST_F(KvxPgConnectionTest, HoldingDataOncePerSubunit)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->Open();
    TVariabileSesiune &vs = connection->VS;

    // Sub-units 0 and 1 read nothing and are not remembered either, so the H fields stay empty.
    for (const qint64 ignored : {0LL, 1LL}) {
        connection->GetDateSubunitH(ignored, false, false);
        EXPECT_EQ(vs.Old_g_Subunitate, 0);
        EXPECT_EQ(vs.SysNumeFirmaH, QString());
    }

    connection->GetDateSubunitH(2, false, false);
    EXPECT_EQ(vs.Old_g_Subunitate, 2);
    EXPECT_EQ(vs.SysNumeFirmaH, QStringLiteral("Punct de lucru Sud"));
    EXPECT_EQ(vs.SysSubNumePrescH, QStringLiteral("PLSUD"));
    EXPECT_EQ(vs.SysAdresaH, QStringLiteral("Bd. Sudului 12"));
    // The sub-unit's town follows the same sector rule as the company's.
    EXPECT_EQ(vs.SysOrasH, QStringLiteral("BUCURESTI SECTOR 4"));
    EXPECT_EQ(vs.SysJudetH, QStringLiteral("B"));
    EXPECT_EQ(vs.SysTaraH, QStringLiteral("RO"));
    EXPECT_EQ(vs.SysGLNH, QStringLiteral("5940000000001"));
    EXPECT_EQ(vs.SysContBancaH, QStringLiteral("RO49AAAA1B31007593840000"));
    EXPECT_EQ(vs.SysDenBancaHTrez, QStringLiteral("Trezoreria"));
    EXPECT_EQ(vs.SysCodSwiftHTrez, QStringLiteral("TREZROBU"));
    EXPECT_TRUE(vs.SysSTATCOMUNITARH);
    EXPECT_TRUE(vs.SysSubunitEFact);

    // The same sub-unit again is not read again.
    Admin->ExecuteDirect(QStringLiteral("UPDATE firma1.nsubunit SET den_subunit = 'Nou'"));
    // The update through Admin renamed every sub-unit, yet 2 equals the remembered number, so the
    // old name is still served. A change on the server shows only after another sub-unit has been
    // read.
    connection->GetDateSubunitH(2, false, false);
    EXPECT_EQ(vs.SysNumeFirmaH, QStringLiteral("Punct de lucru Sud"));

    // A new number forces a read, which brings the changed name. Both flags must fall back to
    // false here and not keep the true values of sub-unit 2.
    connection->GetDateSubunitH(3, false, false);
    EXPECT_EQ(vs.SysNumeFirmaH, QStringLiteral("Nou"));
    EXPECT_EQ(vs.SysOrasH, QStringLiteral("Zurich"));
    EXPECT_EQ(vs.SysTaraH, QStringLiteral("CH"));
    EXPECT_FALSE(vs.SysSTATCOMUNITARH);
    EXPECT_FALSE(vs.SysSubunitEFact);
}

// When a current connection exists in an interactive program, Open takes the session record from
// it and not from the company row.
TEST_F(KvxPgConnectionTest, CloneFromTheCurrentConnectionEvenItself)
{
    KvxDBCtrl32Global::g_Interactive = true;
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->VS.g_sUser = QStringLiteral("ana");
    connection->VS.SysNumeFirma = QStringLiteral("Din sesiune");
    connection->VS.SysCodSwift = QStringLiteral("SW");
    // The connection is made current before it is opened, so it is asked to copy its record from
    // itself.
    KvxMent32Global::g_CurrentConnection = connection.get();
    connection->Open();
    EXPECT_EQ(connection->VS.g_sUser, QStringLiteral("ana"));
    // Reading the company row would have given Firma Unu SRL, so the preset name shows that the
    // record survived the copy.
    EXPECT_EQ(connection->VS.SysNumeFirma, QStringLiteral("Din sesiune"));

    auto other = NewConnection(QStringLiteral("FIRMA1"));
    // A value of its own, set before Open, tells a field that is left alone from one that is
    // copied.
    other->VS.SysCodSwift = QStringLiteral("own");
    other->Open();
    EXPECT_EQ(other->VS.SysNumeFirma, QStringLiteral("Din sesiune"));
    EXPECT_EQ(other->VS.g_sUser, QStringLiteral("ana"));
    EXPECT_EQ(other->VS.SysCodSwift, QStringLiteral("own")) << "SWIFT codes are not cloned";

    // Frees the connection that the program-wide pointer still names; the pointer must notice this
    // and not dangle.
    connection.reset();
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, nullptr) << "a freed connection reads nil";
    EXPECT_EQ(KvxSQLConnection::GetDenFirmaPresc(nullptr), QString());
    EXPECT_EQ(KvxSQLConnection::GetDenFirmaPresc(other.get()), QString());
}

TEST_F(KvxPgConnectionTest, AutonomousBlockCommitsOrRollsBack)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->Open();
    // The block is written the Oracle way. The connection has to run it on PostgreSQL as a
    // transaction of its own, with the company's schema in place of <owner>.
    connection->ExecuteDirect(QStringLiteral(
        "DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO <owner>.kx_log VALUES ('ok'); "
        "COMMIT; END;"));
    EXPECT_FALSE(connection->InTransaction());
    // Admin is another session, so it sees the row only if the block really committed.
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'ok'").toInt(), 1);

    // The division by zero comes after the insert, so the row existed inside the block and has to
    // be rolled back with it.
    EXPECT_THROW(connection->ExecuteDirect(QStringLiteral(
                     "DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO <owner>.kx_log "
                     "VALUES ('lost'); PERFORM 1/0; COMMIT; END;")),
                 EDBEngineError);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'lost'").toInt(), 0);
    // The session is usable afterwards.
    EXPECT_EQ(Scalar(*connection, "SELECT 1").toInt(), 1);
}

TEST_F(KvxPgConnectionTest, AnAutonomousBlockWhoseSessionEndsBeforeItsCommitEndsOnlyItsLevel)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->Open();
    // The server process is noted now, because Admin needs its number to end exactly this session
    // later.
    const QString pid = Scalar(*connection, QStringLiteral("SELECT pg_backend_pid()")).toString();
    connection->StartTransaction(); // the caller's own level
    // The session ends after the block ran and before its level is committed: between the
    // two, the console shows the block's time.
    TraceSqlOnConsole();
    bool ended = false;
    // The hook runs at each change of the console and waits for a last line that starts with
    // TIME=, which is written between the end of the block and its commit.
    g_MsgHolder->MsgMemo->OnChange = [&](QObject *) {
        const TStrings *lines = g_MsgHolder->MsgMemo->Lines();
        if (ended || lines->Count() == 0 || !(*lines)[lines->Count() - 1].startsWith("TIME="))
            return;
        // Set before the session is ended, so that a console change caused by that query cannot
        // run the hook a second time.
        ended = true;
        // With a time given, pg_terminate_backend waits for the process to be gone, here up to 60
        // seconds, so the commit that follows meets an ended session for certain.
        Scalar(*Admin, QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid));
    };
    try {
        connection->ExecuteDirect(
            QStringLiteral("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO "
                           "<owner>.kx_log VALUES ('gone'); COMMIT; END;"));
        ADD_FAILURE() << "a commit in an ended session succeeded";
    } catch (const ESQLError &error) {
        // The commit has to report a lost connection, so that the caller can tell it from a
        // failing statement.
        EXPECT_EQ(error.Code(), TSQLErrorCode::ConnectionLost);
    }
    // The hook refers to local variables of this test and must not outlive them.
    g_MsgHolder->MsgMemo->OnChange = nullptr;
    ASSERT_TRUE(ended);
    // The caller's level is still there to end, and ending it says that its work is gone.
    EXPECT_TRUE(connection->Lost());
    // The outer level is not dropped silently: its commit has to fail once, so the caller learns
    // that its work is gone, and only that clears Lost.
    try {
        connection->Commit();
        ADD_FAILURE() << "the caller's commit succeeded";
    } catch (const ESQLError &error) {
        EXPECT_EQ(error.Code(), TSQLErrorCode::ConnectionLost);
    }
    EXPECT_FALSE(connection->Lost());
    // The block itself had run without error, but its commit never reached the server, so no row
    // may be left.
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'gone'").toInt(), 0);
    EXPECT_EQ(Scalar(*connection, "SELECT 1").toInt(), 1) << "a new session serves";
}

// The server ends the session while it stands idle (a restart does the same to every session):
// the next statement of the program finds a new session already set up like the first, the
// framework's work tables and settings and the program's own set-up included; the parameter
// script runs again in it.
TEST_F(KvxPgConnectionTest, ASessionTheServerEndedIsReplacedByOneSetUpLikeTheFirst)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    // The program's own statements are kept by the connection and not just sent once, which is
    // what lets a replacement session run them again.
    connection->SetSessionSQL({QStringLiteral("CALL FIRMA1.CREATE_SAMPLE_TEMPS()"),
                               QStringLiteral("SET application_name TO 'kx_program'")});
    connection->Open();
    const QString script = QStringLiteral("INSERT INTO kx_log VALUES ('s');");
    connection->ExecSQLParams(script);
    // SessionId and the server's process number are both noted; after the reconnection both must
    // differ.
    const quint64 first = connection->SessionId();
    const QString pid = Scalar(*connection, QStringLiteral("SELECT pg_backend_pid()")).toString();
    ASSERT_TRUE(
        Scalar(*Admin, QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid)).toBool());

    // Emptied here, so that a CREATE_KX_TEMPS call found later can come only from the second
    // set-up.
    Console.clear();
    TraceSqlOnConsole();
    // This is the first statement after the session was ended. It must not fail, and it reads a
    // work table that the program's own set-up statement has to make anew.
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM tmp_clienti").toInt(), 0)
        << "the program's work table is missing in the new session";
    EXPECT_NE(connection->SessionId(), first);
    EXPECT_NE(Scalar(*connection, QStringLiteral("SELECT pg_backend_pid()")).toString(), pid);
    EXPECT_TRUE(Console.contains(QStringLiteral("CALL FIRMA1.CREATE_KX_TEMPS()")));
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM kx_session_temp").toInt(), 0)
        << "the framework's work table is missing in the new session";
    EXPECT_TRUE(Scalar(*connection, "SHOW datestyle").toString().startsWith("German"));
    // The program's SET replaces the executable's name that a session otherwise carries, so this
    // shows that the second session SQL statement ran as well.
    EXPECT_EQ(Scalar(*connection, "SHOW application_name").toString(),
              QStringLiteral("kx_program"));
    // The remembered script belonged to the ended session. If it stayed, ExecSQLParams would take
    // the same script for current and skip it.
    EXPECT_TRUE(connection->CurrentSQLParams.isEmpty());
    connection->ExecSQLParams(script);
    // One row from each session: the script ran once in the first and once more in the second.
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 's'").toInt(), 2);

    // A pool connection cloned from it sets its sessions up the same way.
    TKvxSQLConnection clone(nullptr);
    clone.CloneProperties(connection.get());
    EXPECT_EQ(clone.SessionSQL(), connection->SessionSQL());
}

// ExecSQLParams compares a script with CurrentSQLParams and runs it only when it differs, but
// writes its trace lines either way.
TEST_F(KvxPgConnectionTest, ParameterScripts)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->SetName(QStringLiteral("Main"));
    connection->Open();
    Console.clear();
    const QString script = QStringLiteral("-- log it\nINSERT INTO kx_log VALUES ('p'); -- once\n");
    // Three console lines for each call: a heading with the connection's name, the script with its
    // comments, and a closing rule.
    const QStringList trace = {"----Main.SQLParams: ", script, "-----------------------"};

    connection->ExecSQLParams(script);
    connection->ExecSQLParams(script);
    // Two calls, one row: the second found its script already current. The trace below is
    // nevertheless there twice, and the timing once.
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'p'").toInt(), 1);
    EXPECT_EQ(Console, trace + trace);
    EXPECT_EQ(TimedCalls(QStringLiteral("SQLPArams")), 1);
    EXPECT_EQ(connection->CurrentSQLParams, script);

    // Comments only: nothing runs, the script is current all the same.
    Console.clear();
    const QString comments = QStringLiteral("-- nothing\n  --here");
    connection->ExecSQLParams(comments);
    EXPECT_EQ(connection->CurrentSQLParams, comments);
    // The three trace lines alone; a statement sent to the server is not among them.
    EXPECT_EQ(Console.size(), 3);

    // A failing script: the trace lines are written, the previous script stays current.
    Console.clear();
    EXPECT_THROW(connection->ExecSQLParams(QStringLiteral("PERFORM 1/0;")), EDBEngineError);
    // The failed script must not become current, or a repeated call would be skipped as if it had
    // succeeded.
    EXPECT_EQ(connection->CurrentSQLParams, comments);
    // Only the tail is compared, as the failure may write lines of its own before the trace.
    EXPECT_EQ(Console.mid(Console.size() - 3),
              QStringList({"----Main.SQLParams: ", "PERFORM 1/0;", "-----------------------"}));

    // In safe mode a script is remembered but not run.
    KvxSQLConnection::SafeMode = true;
    connection->ExecSQLParams(QStringLiteral("INSERT INTO kx_log VALUES ('safe');"));
    EXPECT_EQ(Scalar(*Admin, "SELECT count(*) FROM firma1.kx_log WHERE txt = 'safe'").toInt(), 0);
    EXPECT_EQ(connection->CurrentSQLParams, QStringLiteral("INSERT INTO kx_log VALUES ('safe');"));
}

// GetDialogSQLParams looks a script up by type and key, and falls back on a program-wide default
// chosen by the type: 1 takes the dialogs' default and 2 the other one.
TEST_F(KvxPgConnectionTest, DialogScriptsFromTheAdminSchemaElseTheDefaults)
{
    auto connection = NewConnection(QStringLiteral("FIRMA1"));
    KvxMent32Global::g_DefaultDialogSQLParams = QStringLiteral("dialogs");
    KvxMent32Global::g_DefaultSQLParams = QStringLiteral("others");
    // Starts with a value that no lookup returns, so an argument left unwritten would show.
    QString script = QStringLiteral("stale");
    KvxSQLConnection::GetDialogSQLParams(connection.get(), 1, QStringLiteral("FrmTest1"), script);
    EXPECT_EQ(script, QStringLiteral("INSERT INTO firma1.kx_log VALUES ('dialog');"));
    KvxSQLConnection::GetDialogSQLParams(connection.get(), 1, QStringLiteral("Nope"), script);
    EXPECT_EQ(script, QStringLiteral("dialogs"));
    KvxSQLConnection::GetDialogSQLParams(connection.get(), 2, QStringLiteral("O'Brien"), script);
    EXPECT_EQ(script, QStringLiteral("others")) << "a quote in the key stays inside the literal";
    // Without a connection there is no lookup, and type 1 still gets its default.
    KvxSQLConnection::GetDialogSQLParams(nullptr, 1, QString(), script);
    EXPECT_EQ(script, QStringLiteral("dialogs"));
    // The defaults are shared by the whole program and would otherwise reach later tests.
    KvxMent32Global::g_DefaultDialogSQLParams.clear();
    KvxMent32Global::g_DefaultSQLParams.clear();
}

TEST_F(KvxPgConnectionTest, ReopenDataSetKeepsTheRecordNumber)
{
    TSQLQuery query(nullptr);
    query.SetConnection(Admin.get());
    // The rows are the numbers 1 to 5 in order, so record 4 holds the value 4; position and
    // content can be checked against each other after reopening.
    query.SQL()->SetText(QStringLiteral("SELECT generate_series(1, 5) AS n"));
    query.Open();
    query.SetRecNo(4);
    KvxDBRoutines::ReopenDataSet(&query);
    EXPECT_EQ(query.RecNo(), 4);
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 4);
}

// Oracle on the recording fake driver: the schema statement, the six settings and the server
// trace that "DBParams.ini" asks for.
TEST_F(KvxConnectionTest, OracleSessionSettingsAndServerTrace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // DBParams.ini is looked for in the program folder, so the folder is moved to a temporary one
    // and put back at the end.
    SetProgramFolder(folder.path() + u'/');
    const QStringList settings = {"ALTER SESSION SET CURRENT_SCHEMA = vurevero",
                                  "ALTER SESSION SET NLS_TERRITORY          = \"ROMANIA\"",
                                  "ALTER SESSION SET NLS_LANGUAGE           = \"ROMANIAN\"",
                                  "ALTER SESSION SET NLS_DATE_LANGUAGE      = \"ROMANIAN\"",
                                  "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = \".,\"",
                                  "ALTER SESSION SET NLS_DATE_FORMAT        = \"DD.MM.YYYY\"",
                                  "ALTER SESSION SET NLS_SORT               = \"BINARY\""};
    const QStringList trace = {
        "ALTER SESSION SET TRACEFILE_IDENTIFIER = 'abc'",
        "ALTER SESSION SET TIMED_STATISTICS = TRUE ",
        "ALTER SESSION SET EVENTS ' 10046 trace name context forever, level 12'"};
    struct Case
    {
        QByteArray Ini; // empty: no file
        QStringList Expected;
    };
    // Without a file, with a question mark as the value, or with a damaged file, only the settings
    // are sent. With 12 and abc the trace statements follow, the number as the event's level and
    // the text as the trace file's identifier.
    const Case cases[] = {
        {"", settings},
        {"[ORACLE]\nTRACE_SQL=?\n", settings},
        {"\x01\xff[ORACLE\nTRACE_SQL", settings},
        {"[ORACLE]\nTRACE_SQL=12\nTRACEFILE_EXT=abc\n", settings + trace},
    };
    for (const Case &c : cases) {
        // Removes the previous case's file, so that the case without one really has none.
        QFile::remove(folder.filePath(QStringLiteral("DBParams.ini")));
        if (!c.Ini.isEmpty()) {
            QFile file(folder.filePath(QStringLiteral("DBParams.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Ini);
        }
        // The fake driver records across connections, so without this the statements of earlier
        // cases would be compared too.
        Script->Calls.clear();
        auto connection = FakeConnection(QStringLiteral("vurevero"));
        connection->VS.g_sUser = QStringLiteral("kept");
        connection->Open();
        EXPECT_EQ(Directs(), c.Expected) << c.Ini.toStdString();
        EXPECT_EQ(connection->VS.g_sUser, QStringLiteral("kept"));
    }
    SetProgramFolder(QString());
}

TEST_F(KvxConnectionTest, OracleCompanyQueryText)
{
    auto connection = FakeConnection(QStringLiteral("Firma1"));
    // The fake driver gives this row to the statement that contains the Match text.
    TFakeSqlAnswer company;
    company.Match = QStringLiteral("FROM VUREVERO.FIRMA");
    company.Columns = {{QStringLiteral("CODFIRMA"), ftLargeint},
                       {QStringLiteral("SKEMAFIRMA"), ftWideString, 30},
                       {QStringLiteral("ORAS"), ftWideString, 30},
                       {QStringLiteral("SECTOR"), ftWideString, 5}};
    // The town has blanks around it and small letters. The expected BUCURESTI SECTOR 6 shows that
    // it is trimmed and put in capitals before the sector is added.
    company.Rows = {{QVariant(7), QVariant(QStringLiteral("FIRMA1")),
                     QVariant(QStringLiteral(" Bucuresti ")), QVariant(QStringLiteral("6"))}};
    Script->Answer(company);
    connection->Open();
    const QStringList executed = Script->Texts(TFakeSqlCall::Execute);
    ASSERT_EQ(executed.size(), 1);
    // The query's lines are separated by carriage returns alone, so a single line can be checked
    // by its index.
    const QStringList lines = executed[0].split(u'\r');
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[4], QStringLiteral(" VurEVERO.GetAdresa (f.sector,f.strada,f.nr1,f.nr2,f.bloc,"
                                       "f.scara,f.etaj,f.ap, null) AS ADRESA, "));
    // The schema was given as Firma1; the query compares in capitals on both sides, while the
    // ALTER SESSION statement below keeps the spelling given.
    EXPECT_EQ(lines[11], QStringLiteral("WHERE  UPPER(F.SKEMAFIRMA) = 'FIRMA1'"));
    EXPECT_EQ(connection->VS.g_FirmaCurenta, 7);
    EXPECT_EQ(connection->VS.SysOras, QStringLiteral("BUCURESTI SECTOR 6"));
    EXPECT_EQ(Directs().first(), QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = Firma1"));
    EXPECT_EQ(Directs().size(), 7) << "the planner settings are PostgreSQL's";
}

// The connection is never opened, so its properties can be set ahead of any session. For a name
// that is not a declared property, setProperty returns false, so the true results prove that each
// one is declared.
TEST(KvxSQLConnection, WorkContextPropertiesByName)
{
    TKvxSQLConnection connection(nullptr);
    EXPECT_EQ(connection.Params()->Values(QStringLiteral("CharacterSet")), QStringLiteral("utf8"));
    EXPECT_TRUE(connection.setProperty("KX_Proiect", QStringLiteral("P1")));
    // 2 to the power of 40 does not fit in 32 bits, so a narrower property would lose the value.
    EXPECT_TRUE(connection.setProperty("KX_TipDoc", qint64(1) << 40));
    EXPECT_TRUE(connection.setProperty("KX_Termen", 45000.5));
    EXPECT_TRUE(connection.setProperty("Admin", QStringLiteral("FIRMA1")));
    EXPECT_EQ(connection.VS.KX_Proiect, QStringLiteral("P1"));
    EXPECT_EQ(connection.VS.KX_TipDoc, qint64(1) << 40);
    EXPECT_EQ(connection.VS.KX_Termen, 45000.5);
    EXPECT_EQ(connection.Admin(), QStringLiteral("FIRMA1"));
    // The record refers to the connection's own parameter list, so both ways lead to the same
    // list.
    EXPECT_EQ(connection.VS.KX_Params, connection.KX_Params());
}
