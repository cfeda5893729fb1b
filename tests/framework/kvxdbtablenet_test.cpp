/*
 * Checks that a document table's edit, save, cancel, append and delete calls move its state and
 * its record lock together. Most cases run against a live PostgreSQL server: they add a document,
 * open a table on it, often open a second table on another session, and then read the lock rows
 * and saved values back with plain queries. The Oracle case runs on a scripted connection and
 * inspects the recorded calls instead. Refusals are compared as message text, so raised exceptions
 * are turned into strings first. A failed save leaves a process-wide saving flag set, and the
 * cases that provoke one clear it themselves.
 */
#include "KvxDBTableFixture.h"
#include "toolkit/WaitFor.h"

#include <QElapsedTimer>

using KvxDBTables::LockName;
using KvxDBTables::LockRefusalMessage;

namespace {

// The fixed part of a refusal. The holder's name follows it after a space when it is known, so a
// refusal that names nobody is exactly this string.
const QString Phrase = QStringLiteral("Inregistrarea este editata de un alt utilizator");

// The message a call raised; empty when it did not raise.
template<class F>
QString Raised(F &&call)
{
    // Only Exception and what derives from it is turned into text; anything else passes through
    // and fails the test. An exception with an empty message would look the same as a call that
    // did not raise.
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

} // namespace

// The refusal is cut out of the server's text from the phrase up to the first CR or LF, so the
// "ERROR:  " prefix and the context lines go while the holder's name stays. A text without the
// phrase, such as a deadlock error or an empty string, gives the bare phrase with no name.
TEST(KvxDBTableLocks, RefusalMessageAndLockName)
{
    const std::pair<QString, QString> messages[] = {
        {"ERROR:  " + Phrase + " ana\nDocument FACT CODFACT=5\nCONTEXT:  PL/pgSQL",
         Phrase + " ana"},
        {Phrase + " ana\r\nmore", Phrase + " ana"},
        {Phrase + " ana\rmore", Phrase + " ana"},
        {Phrase + " ana", Phrase + " ana"},
        {"ERROR:  deadlock detected\nDETAIL: ...", Phrase},
        {QString(), Phrase},
    };
    for (const auto &[server, reported] : messages)
        EXPECT_EQ(LockRefusalMessage(server), reported) << server.toStdString();

    // A lock name is the table name in upper case without one leading TMP_ and without a trailing
    // _2. So tmp_nparttr_2 and NPARTTR_2 share the lock NPARTTR, while TMP_TMP_X loses only its
    // first prefix and becomes TMP_X.
    const std::pair<const char *, const char *> names[] = {
        {"TMP_FACT", "FACT"},     {"tmp_nparttr_2", "NPARTTR"}, {"NPARTTR_2", "NPARTTR"},
        {"ARTICOLE", "ARTICOLE"}, {"TMP_TMP_X", "TMP_X"},
    };
    for (const auto &[table, lock] : names)
        EXPECT_EQ(LockName(table), QString::fromLatin1(lock)) << table;
}

// One table walks through its states in a single run, so each step starts from what the step
// before left, and the event and console counts add up over the whole test. A step inserted in the
// middle shifts the totals expected after it.
TEST_F(KvxDBTablePgTest, NetStateTransitions)
{
    AddDocument(21, QStringLiteral("F21"));
    AddDocument(22, QStringLiteral("F22"));
    // The lock and save counts below are taken from the traced SQL, so tracing has to be on before
    // the first edit.
    TraceSqlOnConsole();
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), 21);
    TNetEventLog events(*table);
    table->Open();
    ASSERT_EQ(table->NetState(), dsNetBrowse);
    // The word PERFORM keeps the two counts apart: "UNLOCKDOCEDITAT(" itself contains
    // "LOCKDOCEDITAT(", so a shorter filter would count unlock calls as locks.
    auto lockBlocks = [&] {
        return Console.filter(QStringLiteral("PERFORM LOCKDOCEDITAT(")).size();
    };
    auto unlockBlocks = [&] { return Console.filter(QStringLiteral("UNLOCKDOCEDITAT(")).size(); };

    // Post while browsing.
    EXPECT_EQ(Raised([&] { table->NetPost(); }),
              QStringLiteral("Doc1: Database not in edit/insert mode"));

    // Edit twice locks once; the lock is seen from the server.
    table->NetEdit();
    table->NetEdit();
    // The second call still raises the edit event although the table is already in edit state;
    // only the lock block is not sent again.
    EXPECT_EQ(events.Edits, 2);
    EXPECT_EQ(table->NetState(), dsNetEdit);
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(lockBlocks(), 1);
    EXPECT_EQ(HeldLocks(21), 1);
    // The lock row carries the name without the TMP_ of the work table, so everyone who edits the
    // document meets at the same row. upper() makes the check independent of the letter case in
    // which the key field was stored.
    EXPECT_EQ(
        ServerValue("SELECT lockname || ' ' || upper(keyfield) FROM firma1.kx_doclocks").toString(),
        QStringLiteral("FACT CODFACT"));

    // A locked record is not deleted.
    EXPECT_EQ(Raised([&] { table->NetDelete(); }), QStringLiteral("Doc1: Record Locked"));
    EXPECT_EQ(ServerValue("SELECT count(*) FROM firma1.fact WHERE codfact = 21").toInt(), 1);

    // Cancel from edit reads the record again and lets the lock go.
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("X"));
    // Earlier steps may have refreshed too, so only the difference from here on is checked.
    const int refreshes = events.Refreshes;
    table->NetCancel();
    EXPECT_EQ(table->NetState(), dsNetBrowse);
    EXPECT_EQ(events.Refreshes, refreshes + 1);
    // The typed X is gone because the cancel read the stored number back.
    EXPECT_EQ(table->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("F21"));
    EXPECT_EQ(HeldLocks(21), 0);

    // Edit and save.
    table->NetEdit();
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("F21b"));
    table->NetPost();
    EXPECT_EQ(table->NetState(), dsNetBrowse);
    EXPECT_EQ(ServerValue("SELECT nrdoc FROM firma1.fact WHERE codfact = 21").toString(),
              QStringLiteral("F21b"));
    EXPECT_EQ(table->LastRecId(), 21);
    EXPECT_EQ(HeldLocks(21), 0);
    EXPECT_EQ(events.Posts, 1);
    // The save has to end its own transaction; one left open would keep its changes and its row
    // locks from the other sessions.
    EXPECT_FALSE(Connection->InTransaction());
    // The trace brackets the save procedure with one start and one end line, so a single pair
    // shows that it ran once and ran to its end.
    EXPECT_EQ(Console.filter(QStringLiteral(" Start SP_Post")).size(), 1);
    EXPECT_EQ(Console.filter(QStringLiteral(" end SP_Post")).size(), 1);

    // Append: a new record in the work table, a local lock only; cancel reads nothing again.
    table->Code = 0; // a master table without a view
    table->NetAppend();
    EXPECT_EQ(table->NetState(), dsNetInsert);
    EXPECT_EQ(table->State(), dsEdit) << "the new record already is in the work table";
    EXPECT_TRUE(table->IsLocked());
    // Both lock blocks come from the two edits of record 21 that took a lock. The append added
    // none, and the server's lock table is empty although IsLocked answers true.
    EXPECT_EQ(lockBlocks(), 2);
    EXPECT_EQ(ServerValue("SELECT count(*) FROM firma1.kx_doclocks").toInt(), 0);
    const int beforeCancel = events.Refreshes;
    table->NetCancel();
    EXPECT_EQ(events.Refreshes, beforeCancel);
    EXPECT_FALSE(table->IsLocked());

    // Append and save: without a view (record 0) AfterNetPost stays quiet.
    table->NetAppend();
    // The new record has its code before it is saved. It is read now so that the row can be found
    // on the server afterwards and compared with LastRecId.
    const qint64 code = table->FieldByName(QStringLiteral("CODFACT"))->AsLargeInt();
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("NOU"));
    table->NetPost();
    EXPECT_EQ(table->LastRecId(), code);
    EXPECT_EQ(
        ServerValue(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = %1").arg(code))
            .toString(),
        QStringLiteral("NOU"));
    // This is still the post counted for the edit of record 21; the save of the appended record
    // raised none.
    EXPECT_EQ(events.Posts, 1);

    // Delete the saved record.
    table->Code = code;
    // Setting Code only names the record; the refresh brings it into the table, so that the delete
    // acts on the record just saved.
    table->NetRefresh();
    table->NetDelete();
    EXPECT_EQ(
        ServerValue(QStringLiteral("SELECT count(*) FROM firma1.fact WHERE codfact = %1").arg(code))
            .toInt(),
        0);

    // SkipLockRecord: edit and save without any lock call.
    table->Code = 22;
    table->NetRefresh();
    table->SkipLockRecord = true;
    // The console still holds the blocks of the earlier steps, so the counts are compared with
    // these values and not with zero.
    const qsizetype locks = lockBlocks();
    const qsizetype unlocks = unlockBlocks();
    table->NetEdit();
    // With SkipLockRecord the table counts itself as locked while the server holds no row for 22.
    // IsLocked therefore does not prove that other users are kept out.
    EXPECT_TRUE(table->IsLocked());
    EXPECT_EQ(HeldLocks(22), 0);
    table->NetCancel();
    EXPECT_FALSE(table->IsLocked());
    EXPECT_EQ(lockBlocks(), locks);
    EXPECT_EQ(unlockBlocks(), unlocks);

    table->Close();
    EXPECT_EQ(table->NetState(), dsNetInactive);
    EXPECT_EQ(Raised([&] { table->NetRefresh(); }),
              QStringLiteral("Doc1: Cannot perform this operation on a closed dataset"));
}

TEST_F(KvxDBTablePgTest, AnotherSessionIsRefusedWhileTheRecordIsEdited)
{
    // Both tables open the same record before either asks for a lock, so it is the edit that is
    // refused and not the opening.
    AddDocument(31, QStringLiteral("F31"));
    TTestDocTable *const mine = DocTable(QStringLiteral("TMP_FACT"), 31);
    TTestDocTable *const theirs = DocTable(QStringLiteral("TMP_FACT"), 31, Session());
    mine->Open();
    theirs->Open();
    mine->NetEdit();

    EXPECT_EQ(Raised([&] { theirs->NetEdit(); }), Phrase + u' ' + HolderName());
    EXPECT_EQ(theirs->NetState(), dsNetBrowse);
    EXPECT_FALSE(theirs->IsLocked());
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back. Without the rollback this session could not ask for the lock again below.
    EXPECT_FALSE(Sessions.back()->InTransaction()) << "the refused lock rolled back";

    // The save gives the lock up, so the same call that was refused a moment ago now goes through
    // on the other session.
    mine->NetPost();
    theirs->NetEdit();
    EXPECT_EQ(theirs->NetState(), dsNetEdit);
}

// A lock outlives its holder's program only as a row: once the session that took it has
// ended (the program died or lost its connection), the next user takes the record over; while
// it lives, another user is refused with the holder's name.
TEST_F(KvxDBTablePgTest, ALockWhoseSessionEndedIsTakenOver)
{
    AddDocument(61, QStringLiteral("F61"));
    TTestDocTable *const mine = DocTable(QStringLiteral("TMP_FACT"), 61);
    mine->Open();
    TKvxSQLConnection *const holder = Session();
    // The lock is taken by calling the server function directly on the second session, which gives
    // a holder that this test can end at will.
    SessionValue(
        QStringLiteral("SELECT count(*) FROM firma1.lockdoceditat('FACT', 'CODFACT', 61, 7)"),
        holder);
    // The backend's process id has to be read while the session still lives; after the close there
    // is nobody left to ask.
    const QString holderPid =
        SessionValue(QStringLiteral("SELECT pg_backend_pid()"), holder).toString();
    EXPECT_EQ(Raised([&] { mine->NetEdit(); }), Phrase + QStringLiteral(" ana"));
    EXPECT_EQ(mine->NetState(), dsNetBrowse);

    holder->Close();
    // The server ends a backend some time after the client has closed its connection. Until the
    // process id has left pg_stat_activity the lock still counts as held, and an edit tried too
    // early would be refused.
    ASSERT_TRUE(WaitFor(
        [&] {
            return ServerValue(
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ") +
                       holderPid)
                       .toInt() == 0;
        },
        15000));
    mine->NetEdit();
    EXPECT_EQ(mine->NetState(), dsNetEdit);
    // The takeover rewrites the lock row: it now carries the process id of this table's own
    // session in place of the ended one.
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT userid || ' ' || pid FROM firma1.kx_doclocks "
                                         "WHERE cod = 61"))
                  .toString(),
              QStringLiteral("0 ") +
                  SessionValue(QStringLiteral("SELECT pg_backend_pid()")).toString());
    mine->NetCancel();
    EXPECT_EQ(HeldLocks(61), 0);
}

TEST_F(KvxDBTablePgTest, AFailedSaveKeepsTheRecordLocked)
{
    AddDocument(51, QStringLiteral("F51"));
    TTestDocTable *const mine = DocTable(QStringLiteral("TMP_FACT"), 51);
    TTestDocTable *const theirs = DocTable(QStringLiteral("TMP_FACT"), 51, Session());
    mine->Open();
    theirs->Open();
    mine->NetEdit();
    // EROARE is the number whose save the server refuses, as the message checked next shows. It
    // makes the save fail on the server and not in the table's own checks.
    mine->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("EROARE"));

    EXPECT_TRUE(Raised([&] { mine->NetPost(); }).contains("Documentul EROARE nu poate fi salvat"));
    EXPECT_TRUE(KvxDBTables::g_SavingRecord) << "left for the error formatter";
    // The flag is process-wide. Nothing here formats the error, so the test clears it itself lest
    // it reach the tests that follow.
    KvxDBTables::g_SavingRecord = false;
    EXPECT_EQ(mine->NetState(), dsNetEdit);
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_TRUE(mine->IsLocked());
    EXPECT_EQ(HeldLocks(51), 1);
    EXPECT_EQ(SessionValue("SELECT nrdoc FROM tmp_fact").toString(), QStringLiteral("F51"))
        << "the change log's apply went back with the save";
    EXPECT_EQ(mine->ChangeCount(), 1) << "and its row waits in the log for the next save";
    EXPECT_FALSE(Connection->InTransaction());
    // The failed save must not have let the lock go, or another user could change the record while
    // this one is still correcting it.
    EXPECT_EQ(Raised([&] { theirs->NetEdit(); }), Phrase + u' ' + HolderName());

    // The user mends the number and saves.
    mine->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("F51b"));
    // No new NetEdit is needed: the table stayed in edit state with its lock, so correcting the
    // field and posting again is enough.
    mine->NetPost();
    EXPECT_EQ(ServerValue("SELECT nrdoc FROM firma1.fact WHERE codfact = 51").toString(),
              QStringLiteral("F51b"));
    EXPECT_EQ(HeldLocks(51), 0);
}

// A save keeps the record's lock until it commits: another user who asks for the record
// meanwhile waits no longer than the connection's lock time-out and is told who holds it (the
// save writes the lock's row in a savepoint of its transaction). While a session of another
// server user also has rows of the lock table in its running transaction, either may hold the
// row, and none is named. Once the save has committed, the lock and the saved record are
// theirs; a refused save keeps both with the user who saves.
TEST_F(KvxDBTablePgTest, ASaveKeepsItsLockUntilItCommits)
{
    // One run of the test. Refused makes the save fail after its procedure has run;
    // AnotherUserInTheLockTable adds a second server user with an open transaction on the lock
    // table, which decides whether the refusal can name the holder.
    struct TCase
    {
        const char *Name;
        qint64 Code;
        bool Refused;
        bool AnotherUserInTheLockTable;
    };
    // FOR UPDATE needs the UPDATE privilege as well as SELECT, even when the query finds no row.
    Exec(QStringLiteral("GRANT SELECT, UPDATE ON firma1.kx_doclocks TO kx_ordinary"));
    for (const TCase &run : {TCase{"saved", 53, false, false}, TCase{"refused", 54, true, false},
                             TCase{"saved beside another user", 56, false, true}}) {
        SCOPED_TRACE(run.Name);
        AddDocument(run.Code, QStringLiteral("F"));
        std::unique_ptr<TKvxSQLConnection> bystander;
        if (run.AnotherUserInTheLockTable) {
            bystander = NewConnection(QStringLiteral("FIRMA1"), QStringLiteral("kx_ordinary"));
            bystander->Open();
            bystander->StartTransaction();
            // No row has the code -1, so no row is locked, but the query leaves its lock on the
            // table itself until the transaction ends. That makes this session a possible holder
            // without standing in anybody's way.
            Scalar(*bystander, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM "
                                              "firma1.kx_doclocks WHERE cod = -1 FOR UPDATE) l"));
            // A transaction that has changed nothing has no id of its own; this call gives it one,
            // as a transaction that writes rows would have.
            Scalar(*bystander, QStringLiteral("SELECT pg_current_xact_id()"));
        }
        TTestDocTable *const mine = DocTable(QStringLiteral("TMP_FACT"), run.Code);
        TKvxSQLConnection *const other = Session();
        // The other session asks for the lock from inside the running save, on the same thread.
        // The save cannot commit until that request returns, so without a time-out the wait would
        // never end.
        other->SetLockTimeOut(300);
        TTestDocTable *const theirs = DocTable(QStringLiteral("TMP_FACT"), run.Code, other);
        mine->Open();
        theirs->Open();
        mine->NetEdit();
        mine->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("NOU"));
        QString refusal;
        qint64 waited = 0;
        mine->RemotePostRecord = true;
        // The handler stands in for the save call and runs inside its transaction. It first
        // executes the procedure, so that the record is written and the lock given up without a
        // commit, then tries the other session's edit, and last decides whether the save fails.
        mine->OnRemotePostRecord = [&](QObject *, TKvxDBStoredProc *proc, qint64 &id) {
            proc->ExecProc();
            id = run.Code;
            // The save has written the record and given up its lock, but not committed.
            QElapsedTimer timer;
            timer.start();
            refusal = Raised([&] { theirs->NetEdit(); });
            waited = timer.elapsed();
            if (run.Refused)
                throw Exception(QStringLiteral("save refused"));
        };

        const QString saveError = Raised([&] { mine->NetPost(); });
        EXPECT_EQ(refusal, run.AnotherUserInTheLockTable ? Phrase : Phrase + u' ' + HolderName());
        // The bystander's transaction has to end here, before the record is edited again below, so
        // that it no longer counts as a possible holder.
        if (bystander)
            bystander->Rollback();
        // The lower bound shows that the request really waited for the lock and was not turned
        // down at once; it lies a little under the time-out of 300 to allow for timer rounding.
        EXPECT_GE(waited, 250);
        EXPECT_LT(waited, 5000);
        EXPECT_EQ(theirs->NetState(), dsNetBrowse);
        EXPECT_FALSE(other->InTransaction());
        EXPECT_EQ(HeldLocks(run.Code), run.Refused ? 1 : 0);
        if (run.Refused) {
            EXPECT_EQ(saveError, QStringLiteral("save refused"));
            EXPECT_EQ(mine->NetState(), dsNetEdit);
            EXPECT_TRUE(mine->IsLocked());
            // The procedure had already written NOU when the handler threw, so finding F shows
            // that the rollback took the record back as well as the lock.
            EXPECT_EQ(ServerValue(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = ") +
                                  QString::number(run.Code))
                          .toString(),
                      QStringLiteral("F"));
            // Now that no save is running, the lock row is visible again and the refusal names the
            // holder without a wait.
            EXPECT_EQ(Raised([&] { theirs->NetEdit(); }), Phrase + u' ' + HolderName());
            mine->NetCancel();
        } else {
            EXPECT_EQ(saveError, QString());
            EXPECT_FALSE(mine->IsLocked());
            // The edit reads the record again once it holds the lock, so it shows NOU although
            // this table was opened while the number was still F.
            theirs->NetEdit();
            EXPECT_EQ(theirs->NetState(), dsNetEdit);
            EXPECT_EQ(theirs->FieldByName(QStringLiteral("NRDOC"))->AsString(),
                      QStringLiteral("NOU"));
            theirs->NetCancel();
        }
        // Either branch ends with a cancel by whoever held the lock, so the next run starts with
        // no lock left.
        EXPECT_EQ(HeldLocks(run.Code), 0);
        KvxDBTables::g_SavingRecord = false;
    }
}

// A copy read before another user's save is read again when its edit starts, so that its own
// save keeps that user's change.
TEST_F(KvxDBTablePgTest, AnEditOfACopyReadBeforeAnotherSaveStartsFromTheSavedRecord)
{
    AddDocument(55, QStringLiteral("F55"));
    TTestDocTable *const theirs = DocTable(QStringLiteral("TMP_FACT"), 55, Session());
    TTestDocTable *const mine = DocTable(QStringLiteral("TMP_FACT"), 55);
    // This copy is read first and still holds F55 when the other table saves F55b.
    theirs->Open();
    mine->Open();
    mine->NetEdit();
    mine->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("F55b"));
    mine->NetPost();

    theirs->NetEdit();
    EXPECT_EQ(theirs->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("F55b"));
    // Only CODPART is changed here. Had the edit started from the old copy, the save could have
    // put F55 back over F55b; the expected "F55b 8" holds one change of each user.
    theirs->FieldByName(QStringLiteral("CODPART"))->SetAsInteger(8);
    theirs->NetPost();
    EXPECT_EQ(ServerValue(QStringLiteral(
                              "SELECT nrdoc || ' ' || codpart FROM firma1.fact WHERE codfact = 55"))
                  .toString(),
              QStringLiteral("F55b 8"));
}

// Moving and appending save a pending edit first. When that save fails, the error goes to the
// application's handler, the call returns without raising, and the table stays on its record with
// the typed value.
TEST_F(KvxDBTablePgTest, AFailedPendingSaveStopsTheMoveAndIsReportedOnce)
{
    AddDocument(61, QStringLiteral("F61"));
    AddDocument(62, QStringLiteral("F62"));
    TKvxDBSQLTable viewData(nullptr);
    viewData.SetConnection(Connection);
    viewData.SQL()->SetText(QStringLiteral("SELECT codfact FROM firma1.fact ORDER BY codfact"));
    viewData.Open();
    auto *const view = new TKvxDBDataViewProps(&viewData);
    // The table is given the code -1 and still opens on 61, because the view's first row decides
    // which record is shown.
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), -1);
    table->SetCurrentView(view);
    view->SetTable(table);
    table->Open();
    ASSERT_EQ(table->FieldByName(QStringLiteral("CODFACT"))->AsLargeInt(), 61);
    QStringList reported;
    Application->OnException = [&](QObject *, const Exception &e) { reported << e.Message(); };

    table->NetEdit();
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("EROARE"));
    table->NetNext();
    // The count is asserted before the text, since reading the first entry of an empty list would
    // crash the test.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("nu poate fi salvat")))
        << reported[0].toStdString();
    EXPECT_EQ(viewData.RecNo(), 1) << "nothing moved";
    EXPECT_EQ(table->NetState(), dsNetEdit);
    EXPECT_EQ(table->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("EROARE"));

    // Append stops the same way: no new record.
    table->NetAppend();
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(table->NetState(), dsNetEdit);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODFACT"))->AsLargeInt(), 61);
    KvxDBTables::g_SavingRecord = false;

    // Once the save goes, the move goes.
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("F61b"));
    table->NetNext();
    // A save that succeeds reports nothing, so the count stays at the two failures from above.
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(viewData.RecNo(), 2);
    EXPECT_EQ(table->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("F62"));
    // Going back reads record 61 again and shows the number that the move had saved on its way
    // out.
    table->NetFirst();
    EXPECT_EQ(table->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("F61b"));
    table->Close();
}

TEST_F(KvxDBTablePgTest, CodesBeyondThirtyTwoBits)
{
    // The code is 8589934597, whose low 32 bits are 5. Cut down to 32 bits anywhere on its way, it
    // would turn into the other document's code and lock, read or overwrite that one.
    const qint64 big = (qint64(1) << 33) + 5;
    AddDocument(5, QStringLiteral("MIC"));
    AddDocument(big, QStringLiteral("MARE"), 1);
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), big);
    table->Open();
    EXPECT_EQ(table->FieldByName(QStringLiteral("NRDOC"))->AsString(), QStringLiteral("MARE"));

    table->NetEdit();
    EXPECT_EQ(HeldLocks(big), 1);
    EXPECT_EQ(HeldLocks(5), 0);
    TTestDocTable *const other = DocTable(QStringLiteral("TMP_FACT"), 5, Session());
    other->Open();
    other->NetEdit(); // the small code is free
    EXPECT_EQ(other->NetState(), dsNetEdit);

    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("MARE2"));
    table->NetPost();
    EXPECT_EQ(table->LastRecId(), big);
    // Ordered by code, MIC comes first. A save that had lost the high bits would have changed
    // document 5 instead.
    EXPECT_EQ(
        ServerValue("SELECT string_agg(nrdoc, ',' ORDER BY codfact) FROM firma1.fact").toString(),
        QStringLiteral("MIC,MARE2"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODFACT"))->AsLargeInt(), big);
    EXPECT_EQ(HeldLocks(big), 0);
    // Saving the big code frees its own lock only; the other session's lock on 5 stays.
    EXPECT_EQ(HeldLocks(5), 1);
}

// --- Oracle: the lock procedure and no transactions of the table's own --------------------------

TEST_F(KvxDBTableFakeTest, OracleLocksThroughTheProcedureAndUnlocksWithoutTheServer)
{
    Connection->Open();
    Table = std::make_unique<TTestDocTable>();
    Table->SetConnection(Connection.get());
    Table->SetTableName(QStringLiteral("TMP_FACT"));
    Table->SetPackageName(QStringLiteral("PKG_FACT"));
    Table->Code = (qint64(1) << 33) + 5;
    // Opening uses up two scripted answers, one line each; they have to be queued before the call
    // that reads them.
    AnswerLines({{1, 5, 1}});
    AnswerLines({{1, 5, 1}});
    Table->Open();
    // The calls made while opening are dropped, so that the searches below see only what the edit
    // sent.
    Script->Calls.clear();
    AnswerLines({{1, 5, 1}}); // the record read again once locked
    Table->NetEdit();
    // Gives the first executed call at or after the given position whose text names the procedure,
    // or the end when there is none. Starting the second search at the lock call is what proves
    // the order: lock first, then read again.
    auto executed = [&](const char *procedure, auto from) {
        return std::find_if(from, Script->Calls.end(), [procedure](auto &call) {
            return call.Kind == TFakeSqlCall::Execute && call.Text.contains(procedure);
        });
    };
    const auto lock = executed("SP_LOCKRECORD", Script->Calls.begin());
    ASSERT_NE(lock, Script->Calls.end());
    EXPECT_TRUE(lock->Text.contains(QStringLiteral("FIRMA1.PKG_FACT.SP_LOCKRECORD")));
    ASSERT_EQ(lock->Params.size(), 1u);
    // The code is bound as a decimal and comes back whole, so its bits above the 32nd survive the
    // way to the server.
    EXPECT_EQ(lock->Params[0].Value.value<TBcd>().ToInt64(), Table->Code);
    EXPECT_TRUE(Table->IsLocked());
    // The edit starts from the record as the server holds it under the lock.
    const auto reread = executed("SP_GOTORECORD", lock);
    ASSERT_NE(reread, Script->Calls.end()) << "the locked record was not read again";
    EXPECT_EQ(reread->Params[0].Value.value<TBcd>().ToInt64(), Table->Code);
    EXPECT_EQ(Table->State(), dsEdit);

    // Clearing the list also ends the life of the two iterators found above; neither may be used
    // from here on.
    Script->Calls.clear();
    AnswerLines({{1, 5, 1}});
    Table->NetCancel();
    EXPECT_FALSE(Table->IsLocked());
    EXPECT_TRUE(Directs().isEmpty()) << "no unlock block on Oracle";
    // The table opens no transaction and sets no savepoint of its own here, unlike on PostgreSQL.
    EXPECT_TRUE(Calls({TFakeSqlCall::Begin, TFakeSqlCall::Savepoint}).isEmpty());
}
