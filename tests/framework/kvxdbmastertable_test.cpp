// Master and detail tables on the server's invoice document (FACT with its lines FACTLIN): the
// detail list, temporary keys and the key copied from the master, whole documents appended,
// given lines, saved, reloaded, locked (seen from a second session) and deleted, 64-bit codes,
// and the edit-form routines answered through the scripted modal runner.

#include "KvxInvoiceFixture.h"
#include "KvxScriptedBoxes.h"
#include "WideCodes.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxToolbars.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxErrors.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "support/PgCommitProxy.h"
#include "tests/framework/StartupModules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <signal.h>

using namespace KvxDBTables;

namespace {

class KvxMasterTableTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        Lines->OnMasterChange = [this](QObject *, qint64 cod) { MasterCodes << cod; };
    }

    void TearDown() override
    {
        g_EditedTables = nullptr;
        g_AppClosing = false;
        KvxInvoiceTest::TearDown();
    }

    // Edits the open document: its number, and the quantity of its first line.
    void TypeEdit(const QString &number, double quantity)
    {
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(number);
        Lines->First();
        Lines->Edit();
        Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(quantity);
        Lines->Post();
    }

    QList<qint64> MasterCodes;
};

// --- The detail list --------------------------------------------------------------------------

TEST(KvxMasterDetailList, WiringAndReleaseLeaveNilEntries)
{
    TKvxDBMasterTable first(nullptr);
    TKvxDBMasterTable second(nullptr);
    auto *a = new TKvxDBDetailTable(nullptr);
    TKvxDBDetailTable b(nullptr);
    a->SetMasterTable(&first);
    b.SetMasterTable(&first);
    first.AddDetail(&b);
    first.AddDetail(nullptr);
    ASSERT_EQ(first.DetailCount(), 2);
    EXPECT_EQ(first.GetDetail(0), a);
    EXPECT_EQ(first.GetDetail(2), nullptr);

    // Moving to another master leaves the old list.
    b.SetMasterTable(&second);
    EXPECT_EQ(first.DetailCount(), 1);
    EXPECT_EQ(second.GetDetail(0), &b);
    first.RemoveDetail(quint16(5));
    EXPECT_EQ(first.DetailCount(), 1);

    // Released: freed, its place stays as nil, and the loops pass over it.
    const QPointer<TKvxDBDetailTable> released = a;
    first.ReleaseDetail(quint16(0));
    EXPECT_FALSE(released);
    ASSERT_EQ(first.DetailCount(), 1);
    EXPECT_EQ(first.GetDetail(0), nullptr);
    EXPECT_FALSE(first.GlobalChanged());
    EXPECT_FALSE(first.ObjectChanged());
    first.CloseDetails();
    first.RefreshDetailsClone();
    first.RemoveDetail(quint16(0));
    EXPECT_EQ(first.DetailCount(), 0);

    // Both classes are known by name from the module's start-up on.
    KvxDBTables::Initialize();
    for (const char *tableClass : {"TKvxDBMasterTable", "TKvxDBDetailTable"})
        EXPECT_NE(GetClass(QLatin1String(tableClass)), nullptr) << tableClass;
    KvxDBTables::Finalize();
}

// --- On the server ----------------------------------------------------------------------------

TEST_F(KvxMasterTableTest, DetailKeysCountDownPerEditAndCopyTheMastersCode)
{
    AddDocument(BigCode, QStringLiteral("MARE"), {1});
    // A second detail of a higher level opens first; released, it leaves a nil entry that
    // every loop of the master passes over.
    auto *other = new TKvxDBDetailTable(nullptr);
    other->SetTableName(QStringLiteral("TMP_FACTLIN"));
    other->SetLevel(2);
    other->SetMasterTable(Master.get());
    EXPECT_EQ(Lines->Level(), 0);
    OpenOn(BigCode);
    EXPECT_EQ(Master->GetDetail(0), other);
    EXPECT_EQ(Master->GetDetail(1), Lines.get());
    EXPECT_TRUE(other->Active());
    Master->ReleaseDetail(other);
    EXPECT_EQ(Master->GetDetail(0), nullptr);
    EXPECT_EQ(Lines->StoredProc(tspCLEAR)->ProcName(), QStringLiteral("FIRMA1.SP_CLEARTABLE"));
    EXPECT_EQ(Lines->NetState(), dsNetBrowse);
    EXPECT_EQ(Lines->RecordCount(), 1);

    // Lines of a browsing document are refused, before anything changes.
    for (const bool insert : {true, false}) {
        try {
            insert ? Lines->Append() : Lines->Edit();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(
                error.Message().contains(QStringLiteral("Master table not in edit/insert mode!")))
                << qPrintable(error.Message());
        }
        EXPECT_EQ(Lines->State(), dsBrowse);
    }

    Master->NetEdit();
    EXPECT_EQ(Lines->NetState(), dsNetEdit);
    AppendLine(1, 1);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("codfactlin"))->AsLargeInt(), -1);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), BigCode);
    EXPECT_EQ(Lines->NetState(), dsNetInsert);
    AppendLine(2, 1);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("codfactlin"))->AsLargeInt(), -2);
    EXPECT_TRUE(Master->GlobalChanged());
    Master->NetCancel();
    EXPECT_EQ(Lines->RecordCount(), 1);
    EXPECT_FALSE(Master->GlobalChanged());

    Master->NetEdit();
    AppendLine(3, 1);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("codfactlin"))->AsLargeInt(), -1);
    Master->NetCancel();

    // The lines' own refresh swallows its error, and the console keeps it.
    Conn->ExecDirect(QStringLiteral("DROP TABLE tmp_factlin"));
    Console.clear();
    EXPECT_NO_THROW(Lines->Refresh());
    EXPECT_TRUE(Console.join(QLatin1Char('\n')).contains(QStringLiteral("FactLin : ")))
        << qPrintable(Console.join(QLatin1Char('\n')));
    EXPECT_EQ(Lines->RecordCount(), 1);
}

// The details' work tables are emptied by the package's procedure when one is named, else by a
// block of deletes; a procedure that fails is passed over.
TEST_F(KvxMasterTableTest, ClearDetailsThroughTheProcedureOrADeleteBlock)
{
    AddDocument(1, QStringLiteral("F-1"), {1, 2});
    OpenOn(1);
    for (const QString &procedure :
         {QStringLiteral("SP_CLEARTEMPS"), QString(), QStringLiteral("SP_NOSUCH")}) {
        SCOPED_TRACE(qPrintable(procedure));
        Master->NetRefresh();
        ASSERT_EQ(Scalar(*Conn, QStringLiteral("SELECT count(*) FROM tmp_factlin")).toInt(), 2);
        Master->SetClearTempsName(procedure);
        EXPECT_NO_THROW(Master->ClearDetails());
        EXPECT_EQ(Scalar(*Conn, QStringLiteral("SELECT count(*) FROM tmp_factlin")).toInt(),
                  procedure == QStringLiteral("SP_NOSUCH") ? 2 : 0);
        EXPECT_FALSE(Conn->InTransaction());
    }
}

TEST_F(KvxMasterTableTest, WholeDocumentAppendedSavedReloadedLockedAndDeleted)
{
    TStringList edited;
    g_EditedTables = &edited;
    OpenOn(0);
    Master->SetClearTempsName(QStringLiteral("SP_CLEARTEMPS"));

    Master->NetAppend();
    ASSERT_EQ(Master->NetState(), dsNetInsert);
    EXPECT_EQ(edited.Count(), 1);
    EXPECT_EQ(edited.IndexOf(QStringLiteral("TMP_FACT")), 0);
    const qint64 code = Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt();
    EXPECT_GT(code, 0);
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("F-100"));
    AppendLine(11, 2);
    AppendLine(12, 3);
    EXPECT_TRUE(Master->GlobalChanged());
    Master->NetPost();
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(edited.Count(), 0);
    EXPECT_TRUE(Props->MustResetCache);

    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = %1").arg(code)),
              QStringLiteral("F-100"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE codfact = %1 AND "
                                   "codfactlin > 0")
                        .arg(code)),
              2);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT total::float8 FROM firma1.fact WHERE codfact = %1").arg(code))
            .toDouble(),
        50.0);

    // Reloaded through the view: the head, its lines with their real keys.
    MasterCodes.clear();
    OpenOn(code);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("F-100"));
    EXPECT_EQ(MasterCodes, QList<qint64>{code});
    ASSERT_EQ(Lines->RecordCount(), 2);
    Lines->First();
    EXPECT_GT(Lines->FieldByName(QStringLiteral("codfactlin"))->AsLargeInt(), 0);

    // Edited: locked for the session, and a second session is refused with the holder's name.
    Master->NetEdit();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks WHERE lockname = "
                                   "'FACT' AND cod = %1")
                        .arg(code)),
              1);
    try {
        Value(QStringLiteral("SELECT firma1.lockdoceditat('FACT', 'CODFACT', %1, 0)").arg(code));
        ADD_FAILURE() << "the second session took the lock";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(
            QStringLiteral("Inregistrarea este editata de un alt utilizator")));
    }
    Lines->Last();
    Lines->Edit();
    Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(4);
    Lines->Post();
    Master->NetPost();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT total::float8 FROM firma1.fact WHERE codfact = %1").arg(code))
            .toDouble(),
        60.0);

    // Deleted with its lines.
    Master->NetDelete();
    EXPECT_EQ(
        Count(QStringLiteral("SELECT count(*) FROM firma1.fact WHERE codfact = %1").arg(code)), 0);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE codfact = %1").arg(code)),
        0);
}

// The server ends the session of a document being edited, as a restart does: the save goes on
// in a new session set up like the first, takes the lock again there and writes what was typed,
// head and lines. When another user took the lock while the session was gone, the save is
// refused with the holder's name, the document stays in edit with what was typed, and "Renunt"
// shows the database's values.
TEST_F(KvxMasterTableTest, AnEditWhoseSessionEndedIsSavedInTheNextSession)
{
    AddDocument(5, QStringLiteral("DOC"), {1, 2});
    OpenOn(5);
    const auto endSession = [&] {
        const QString pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toString();
        ASSERT_TRUE(
            Value(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid)).toBool());
    };
    const auto nrdoc = [&] { return Master->FieldByName(QStringLiteral("nrdoc"))->AsString(); };

    TypeEdit(QStringLiteral("DOC-2"), 7);
    AppendLine(9, 1);
    endSession();
    ASSERT_NO_THROW(Master->NetPost());
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 5")),
              QStringLiteral("DOC-2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) || ':' || sum(cantitate)::int FROM "
                                   "firma1.factlin WHERE codfact = 5")),
              QStringLiteral("3:10"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);

    // Edited again; while the session is gone, user 7 takes the document.
    Master->NetEdit();
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("DOC-3"));
    endSession();
    Value(QStringLiteral("SELECT firma1.lockdoceditat('FACT', 'CODFACT', 5, 7)"));
    try {
        Master->NetPost();
        ADD_FAILURE() << "the save took the lock of another user";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().startsWith(
            QStringLiteral("Inregistrarea este editata de un alt utilizator")))
            << error.Message().toStdString();
    }
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(nrdoc(), QStringLiteral("DOC-3"));
    EXPECT_EQ(Value(QStringLiteral("SELECT userid::int FROM firma1.kx_doclocks")).toInt(), 7);
    Master->NetCancel();
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(nrdoc(), QStringLiteral("DOC-2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT userid::int FROM firma1.kx_doclocks")).toInt(), 7)
        << "the cancel let go of another user's lock";
}

// A save that did not reach its commit keeps every typed row, head and lines, and the save
// after it writes them all, also in the new session of a server that ended the old one: when
// the package refused the save and the session ended while the user corrected it, and when the
// session ended in the middle of the save (the server's own end, as a restart).
TEST_F(KvxMasterTableTest, ASaveThatDidNotCommitKeepsTheTypedLinesForTheNextSession)
{
    // The lines' writer ends its own session, the first time only.
    Exec(QStringLiteral("CREATE SEQUENCE firma1.ends_once"));
    Exec(QStringLiteral(
        "CREATE FUNCTION firma1.end_session_once() RETURNS "
        "trigger LANGUAGE plpgsql AS $$ BEGIN IF nextval('firma1.ends_once') = 1 THEN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF; RETURN NULL; END "
        "$$"));
    const struct
    {
        const char *name;
        QString firstNumber; // the number of the first save, corrected to "DOC-2" for the next
        bool endsInTheSave;
    } cases[] = {
        {"refused, then the session ends", QStringLiteral("EROARE"), false},
        {"the session ends in the save", QStringLiteral("DOC-2"), true},
    };
    qint64 code = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++code;
        AddDocument(code, QStringLiteral("DOC"), {1, 2});
        if (c.endsInTheSave)
            Exec(QStringLiteral("CREATE TRIGGER ends AFTER INSERT OR UPDATE ON firma1.factlin "
                                "FOR EACH STATEMENT EXECUTE FUNCTION firma1.end_session_once()"));
        OpenOn(code);
        TypeEdit(c.firstNumber, 7);
        AppendLine(9, 1);
        EXPECT_THROW(Master->NetPost(), std::exception);
        ASSERT_EQ(Master->NetState(), dsNetEdit);
        if (!c.endsInTheSave) {
            const QString pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toString();
            ASSERT_TRUE(
                Value(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid)).toBool());
        }
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("DOC-2"));
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(
            Value(QStringLiteral("SELECT nrdoc || ':' || total FROM firma1.fact WHERE codfact = %1")
                      .arg(code)),
            QStringLiteral("DOC-2:32.50")); // 7 and 2 at 2.50, 1 at 10
        EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(codarticol || 'x' || cantitate::int, ' ' "
                                       "ORDER BY nrcrt) FROM firma1.factlin WHERE codfact = %1")
                            .arg(code)),
                  QStringLiteral("100x7 100x2 9x1"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
    }
}

// The session of a document being edited ends, another user takes the lapsed lock, saves a
// change and lets go: the save of the copy in hand is refused with the framework's message,
// keeps what was typed, and the server keeps the other user's save.
TEST_F(KvxMasterTableTest, ASaveCarriedPastAnotherUsersSaveIsRefused)
{
    const struct
    {
        const char *name;
        QString change; // the other user's save, of document %1
    } cases[] = {
        {"lines' prices", QStringLiteral("UPDATE firma1.factlin SET pret = 3 WHERE codfact = %1")},
        {"a line added", QStringLiteral("INSERT INTO firma1.factlin VALUES "
                                        "(nextval('firma1.factlin_seq'), %1, 3, 100, 1, 3)")},
        {"a line deleted", QStringLiteral("DELETE FROM firma1.factlin WHERE codfact = %1 AND "
                                          "nrcrt = 2")},
        {"the head", QStringLiteral("UPDATE firma1.fact SET codpart = 3 WHERE codfact = %1")},
    };
    qint64 code = 50;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++code;
        AddDocument(code, QStringLiteral("DOC"), {1, 2});
        const QString saved =
            QStringLiteral("SELECT f.nrdoc || ':' || coalesce(f.codpart, 0) || ':' || "
                           "(SELECT string_agg(cantitate::int || 'x' || pret, ' ' ORDER BY "
                           "nrcrt) FROM firma1.factlin l WHERE l.codfact = f.codfact) FROM "
                           "firma1.fact f WHERE f.codfact = %1")
                .arg(code);
        OpenOn(code);
        TypeEdit(QStringLiteral("A"), 5);
        const QString pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toString();
        ASSERT_TRUE(
            Value(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid)).toBool());
        Value(QStringLiteral("SELECT firma1.lockdoceditat('FACT', 'CODFACT', %1, 7)").arg(code));
        Exec(c.change.arg(code));
        Value(QStringLiteral("SELECT firma1.unlockdoceditat('FACT', %1, 7)").arg(code));
        const QString other = Value(saved).toString();

        try {
            Master->NetPost();
            ADD_FAILURE() << "the stale copy was saved";
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.Message(), ChangedByAnotherUserMessage(QStringLiteral("TMP_FACT")));
        }
        EXPECT_EQ(Value(saved).toString(), other);
        EXPECT_EQ(Master->NetState(), dsNetEdit);
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("A"));
        Lines->First();
        EXPECT_EQ(Lines->FieldByName(QStringLiteral("cantitate"))->AsFloat(), 5);
        Master->NetCancel();
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("DOC"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
    }
}

// The answer to the save's COMMIT is lost on its way back (a relay drops the connection once
// the server answered): the server is asked whether it kept the save, on a session of its own.
// Within reach, the save is done; out of reach, the user hears that the save may have been
// kept, and the next save asks first. Either way the server holds one copy, with its lines.
TEST_F(KvxMasterTableTest, ASaveWhoseCommitAnswerWasLostIsAskedAfter)
{
    TPgCommitProxy proxy(PgFixture::ConnectionParams().value(QStringLiteral("Port")).toInt());
    ASSERT_NE(proxy.Port(), 0);
    Conn->Params()->SetValues(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    Conn->Params()->SetValues(QStringLiteral("Port"), QString::number(proxy.Port()));
    const struct
    {
        const char *name;
        bool newRecord;
        bool reachable;
    } cases[] = {
        {"new record, server asked at once", true, true},
        {"new record, server out of reach", true, false},
        {"edit, server asked at once", false, true},
        {"edit, server out of reach", false, false},
    };
    qint64 code = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("N%1").arg(++code);
        if (c.newRecord) {
            OpenOn(0);
            Master->NetAppend();
        } else {
            AddDocument(code, QStringLiteral("DOC"), {1});
            OpenOn(code);
            Master->NetEdit();
        }
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(number);
        AppendLine(9, 2);
        proxy.DropNextCommitAnswer();
        proxy.SetRefusing(!c.reachable);
        if (c.reachable) {
            ASSERT_NO_THROW(Master->NetPost());
        } else {
            try {
                Master->NetPost();
                ADD_FAILURE() << "a save whose end is not known was reported as done";
            } catch (const ESQLError &error) {
                EXPECT_EQ(error.Code(), TSQLErrorCode::CommitUnknown)
                    << error.Message().toStdString();
            }
            EXPECT_EQ(Master->NetState(), c.newRecord ? dsNetInsert : dsNetEdit);
            EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), number);
            proxy.SetRefusing(false);
            ASSERT_NO_THROW(Master->NetPost());
        }
        EXPECT_TRUE(proxy.CommitAnswerDropped());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), number);
        EXPECT_EQ(Value(QStringLiteral("SELECT count(DISTINCT f.codfact) || ':' || count(*) FROM "
                                       "firma1.fact f JOIN firma1.factlin l USING (codfact) WHERE "
                                       "f.nrdoc = '%1' AND l.codarticol = 9")
                            .arg(number))
                      .toString(),
                  QStringLiteral("1:1"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Master->Close(); // the next case opens its record afresh, not the one saved here
    }
}

// A server that stops answering in the middle of a save (its backend stopped) holds the program
// no longer than the connection's statement time-out and a few seconds: the save ends with the
// framework's sentence for a server that does not answer, the typed values stay, and the next
// save, once the server goes on, writes them. (What runs during the wait: serverwait_test.cpp.)
TEST_F(KvxMasterTableTest, ASaveOnAStoppedServerEndsWithinTheTimeOut)
{
    AddDocument(70, QStringLiteral("DOC"), {1});
    Conn->SetStatementTimeOut(1000);
    OpenOn(70);
    EXPECT_EQ(Scalar(*Conn, QStringLiteral("SHOW statement_timeout")).toString(),
              QStringLiteral("1s"));
    Master->NetEdit();
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("STOP"));
    const qint64 pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    bool stopped = false;
    const auto resume = qScopeGuard([&] {
        if (stopped)
            ::kill(pid_t(pid), SIGCONT);
    });
    Master->RemotePostRecord = true;
    Master->OnRemotePostRecord = [&](QObject *, TKvxDBStoredProc *proc, qint64 &id) {
        stopped = ::kill(pid_t(pid), SIGSTOP) == 0;
        proc->ExecProc();
        id = 70;
    };
    QElapsedTimer timer;
    timer.start();
    try {
        Master->NetPost();
        ADD_FAILURE() << "the save went through a stopped server";
    } catch (const Exception &error) {
        EXPECT_TRUE(KvxErrors::ServerUnreachable(error)) << error.Message().toStdString();
    }
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 8000);
    ASSERT_TRUE(stopped);
    ::kill(pid_t(pid), SIGCONT);
    stopped = false;
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("STOP"));

    Master->RemotePostRecord = false;
    ASSERT_NO_THROW(Master->NetPost());
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 70")),
              QStringLiteral("STOP"));
}

// A save that waits for a row another session holds gives up at the connection's lock time-out,
// told with the lock's phrase and the holder's name; the typed values stay. Outside the locks
// and saves the session has no lock time-out.
TEST_F(KvxMasterTableTest, ASaveWaitingForAnotherSessionsRowEndsAtTheLockTimeOut)
{
    AddDocument(80, QStringLiteral("DOC"), {1});
    Conn->SetLockTimeOut(300);
    OpenOn(80);
    Master->NetEdit();
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("B"));
    const std::unique_ptr<TKvxSQLConnection> other = NewConnection(QStringLiteral("FIRMA1"));
    other->Open();
    other->StartTransaction();
    Scalar(*other, QStringLiteral("SELECT codfact FROM firma1.fact WHERE codfact = 80 FOR UPDATE"));
    QElapsedTimer timer;
    timer.start();
    try {
        Master->NetPost();
        ADD_FAILURE() << "the save went past another session's row lock";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Inregistrarea este editata de un alt utilizator ") +
                      Value(QStringLiteral("SELECT session_user")).toString());
    }
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("B"));
    EXPECT_EQ(Scalar(*Conn, QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("0"));
    other->Rollback();
    ASSERT_NO_THROW(Master->NetPost());
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 80")),
              QStringLiteral("B"));
}

// Codes above 32 bits travel whole: read, locked, given to the lines and saved, never as the
// document whose code is their low word.
TEST_F(KvxMasterTableTest, SixtyFourBitCodeSavesReloadsAndLocksTheRightDocument)
{
    AddDocument(5, QStringLiteral("MIC"), {1});
    AddDocument(BigCode, QStringLiteral("MARE"), {1, 2});
    OpenOn(BigCode);
    EXPECT_EQ(Master->MasterRecord(), BigCode);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("MARE"));
    EXPECT_EQ(MasterCodes, QList<qint64>{BigCode});
    EXPECT_EQ(Lines->RecordCount(), 2);

    Master->NetEdit();
    EXPECT_EQ(Value(QStringLiteral("SELECT cod::bigint FROM firma1.kx_doclocks")).toLongLong(),
              BigCode);
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("MARE-2"));
    AppendLine(9, 1);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), BigCode);
    Master->NetPost();

    EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(codfact || ':' || nrdoc, ',' ORDER BY "
                                   "codfact) FROM firma1.fact")),
              QStringLiteral("5:MIC,%1:MARE-2").arg(BigCode));
    EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(codfact || ':' || count, ',' ORDER BY "
                                   "codfact) FROM (SELECT codfact, count(*) FROM firma1.factlin "
                                   "GROUP BY codfact) c")),
              QStringLiteral("5:1,%1:3").arg(BigCode));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), BigCode);
}

TEST_F(KvxMasterTableTest, SaveRunsThroughPostValidationAndTheCloneKeepsItsFilter)
{
    AddDocument(1, QStringLiteral("F-1"), {1, 2, 3});
    OpenOn(1);
    TMemTable *clone = Lines->Clone();
    clone->SetFilter(QStringLiteral("nrcrt = 2"));
    clone->SetFiltered(true);
    Lines->Refresh();
    clone = Lines->Clone();
    EXPECT_TRUE(clone->Filtered());
    EXPECT_EQ(clone->Filter(), QStringLiteral("nrcrt = 2"));
    EXPECT_EQ(clone->RecordCount(), 1);

    // A refused validation stops the save silently and the document stays in edit.
    bool allow = false;
    Master->OnValidatePost = [&allow](QObject *, bool &canPost) { canPost = allow; };
    Master->NetEdit();
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("F-1b"));
    EXPECT_THROW(Master->NetPost(), EAbort);
    EXPECT_EQ(Master->NetState(), dsNetEdit);

    // The dataset's own Post outside NetPost is the whole save.
    allow = true;
    Master->Post();
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 1")),
              QStringLiteral("F-1b"));
    EXPECT_FALSE(Master->CurrCodeIsLost);
}

// A line appended that nobody typed into (the grid appends one on a Tab past the last cell)
// holds only its keys: it is dropped when it is left or the document saved, and asks nothing
// on "Renunt"; one with a value typed is a line, saved or refused with the others. The server
// sees no empty line.
TEST_F(KvxMasterTableTest, ALineAppendedAndLeftUntouchedIsDroppedNotSaved)
{
    const struct
    {
        const char *Name;
        bool NewRecord;
        bool Typed;    // a quantity typed into the appended line
        bool LeftByUp; // the line left for the one above before the save
        int Saved;     // lines the server holds afterwards
    } cases[] = {
        {"edited, untouched, saved", false, false, false, 1},
        {"edited, untouched, left", false, false, true, 1},
        {"new, untouched, saved", true, false, false, 1},
        {"edited, typed into", false, true, false, 2},
        {"new, typed into and left", true, true, true, 2},
    };
    qint64 edited = 4000; // above the codes the sequence gives new documents
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        qint64 code = ++edited;
        if (c.NewRecord) {
            OpenOn(0);
            Master->NetAppend();
            code = Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt();
            AppendLine(11, 2);
        } else {
            AddDocument(code, QStringLiteral("U"), {1});
            OpenOn(code);
            Master->NetEdit();
        }
        Lines->Last();
        Lines->Append();
        EXPECT_LT(Lines->FieldByName(QStringLiteral("codfactlin"))->AsLargeInt(), 0);
        if (c.Typed)
            Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(5);
        EXPECT_EQ(Lines->Modified(), c.Typed);
        if (c.LeftByUp) {
            Lines->Prior();
            EXPECT_EQ(Lines->RecordCount(), c.Saved);
        }
        // Nothing typed anywhere in an edited document: nothing to ask about.
        if (!c.NewRecord) {
            EXPECT_EQ(Master->UserChanged(), c.Typed);
        }
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(
            Count(
                QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE codfact = %1").arg(code)),
            c.Saved);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE codfact = %1 "
                                       "AND codarticol IS NULL AND cantitate IS NULL")
                            .arg(code)),
                  0);
        EXPECT_EQ(Lines->RecordCount(), c.Saved);
        Master->Close();
    }
}

// --- The edit-form routines -------------------------------------------------------------------

class KvxAskChangesTest : public KvxMasterTableTest
{
protected:
    void SetUp() override
    {
        KvxMasterTableTest::SetUp();
        if (IsSkipped())
            return;
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        Runner = Boxes->Runner;
    }
    void TearDown() override
    {
        if (Runner) {
            EXPECT_EQ(Runner->Pending(), 0u);
        }
        Boxes.reset();
        KvxMasterTableTest::TearDown();
    }

    // Answers the next box with result, keeping its text.
    void Answer(TModalResult result)
    {
        Runner->Answer([this, result](TCustomForm &form) {
            Asked << static_cast<TMessageForm &>(form).CurrentMess;
            form.SetModalResult(result);
        });
    }

    QString NrDoc() const
    {
        return Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 1")).toString();
    }
    void EditNrDoc(const QString &value)
    {
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(value);
    }

    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    TScriptedModalRunner *Runner = nullptr;
    QStringList Asked;
};

TEST_F(KvxAskChangesTest, SaveQuestionAnswersYesNoAndCancel)
{
    AddDocument(1, QStringLiteral("F-1"), {1});
    OpenOn(1);
    // Not a master, or nothing changed: no question.
    EXPECT_FALSE(AskSaveChanges(nullptr));
    EXPECT_FALSE(AskSaveChanges(Lines.get()));
    EXPECT_TRUE(AskSaveChanges(Master.get()));

    EditNrDoc(QStringLiteral("ANULAT"));
    Answer(mrCancel);
    EXPECT_FALSE(AskSaveChanges(Master.get()));
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("ANULAT"));

    Answer(mrNo);
    EXPECT_TRUE(AskSaveChanges(Master.get()));
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(NrDoc(), QStringLiteral("F-1"));

    EditNrDoc(QStringLiteral("F-2"));
    Answer(mrYes);
    EXPECT_TRUE(AskSaveChanges(Master.get()));
    EXPECT_EQ(NrDoc(), QStringLiteral("F-2"));
    ASSERT_EQ(Asked.size(), 3);
    EXPECT_TRUE(Asked[0].contains(QStringLiteral("Scriem modificarile in baza de date")));
}

TEST_F(KvxAskChangesTest, CancelQuestionIsSkippedOnceOrWhileTheApplicationCloses)
{
    AddDocument(1, QStringLiteral("F-1"), {1});
    OpenOn(1);
    EXPECT_FALSE(AskCancelChanges(nullptr));

    EditNrDoc(QStringLiteral("X"));
    Answer(mrNo);
    EXPECT_FALSE(AskCancelChanges(Master.get()));
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    Answer(mrYes);
    EXPECT_TRUE(AskCancelChanges(Master.get()));
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), QStringLiteral("F-1"));

    EditNrDoc(QStringLiteral("Y"));
    Master->SkipCancelMess = true;
    EXPECT_TRUE(AskCancelChanges(Master.get()));
    EXPECT_FALSE(Master->SkipCancelMess);
    EXPECT_EQ(Master->NetState(), dsNetBrowse);

    EditNrDoc(QStringLiteral("Z"));
    g_AppClosing = true;
    EXPECT_TRUE(AskCancelChanges(Master.get()));
    EXPECT_EQ(NrDoc(), QStringLiteral("F-1"));
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Asked[0].contains(QStringLiteral("Renunti la modificarile facute")));
}

// A new document nobody typed into goes without the question; one with a typed head or a line
// is asked about, and "Nu" keeps what was typed.
TEST_F(KvxAskChangesTest, CancelOfAnUntouchedNewDocumentAsksNothing)
{
    OpenOn(0);
    Master->NetAppend();
    ASSERT_EQ(Master->NetState(), dsNetInsert);
    EXPECT_TRUE(Master->GlobalChanged()) << "a new record still counts for the save question";
    EXPECT_FALSE(Master->UserChanged());
    EXPECT_TRUE(AskCancelChanges(Master.get()));
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_TRUE(Asked.isEmpty()) << qPrintable(Asked.join('\n'));

    for (const bool line : {false, true}) {
        SCOPED_TRACE(line ? "a line" : "the head");
        Master->NetAppend();
        if (line) {
            Lines->Append();
            Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(1);
            Lines->Post();
        } else {
            Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("NOU"));
        }
        EXPECT_TRUE(Master->UserChanged());
        Answer(mrNo);
        EXPECT_FALSE(AskCancelChanges(Master.get()));
        EXPECT_EQ(Master->NetState(), dsNetInsert);
        Answer(mrYes);
        EXPECT_TRUE(AskCancelChanges(Master.get()));
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
    }
    EXPECT_EQ(Asked.size(), 4);
}

// A work table that the append finds not emptied is reported with the table's name.
TEST_F(KvxAskChangesTest, AppendReportsALineTableThatWasNotCleared)
{
    OpenOn(0);
    Master->SetClearTempsName(QStringLiteral("SP_CLEARTEMPS"));
    Master->BeforeRefresh = [this](TDataSet *) {
        if (Master->inNetRefresh)
            Conn->ExecSQL(
                QStringLiteral("INSERT INTO tmp_factlin (codfactlin, codfact) VALUES (-9, 0)"));
    };
    Answer(mrOk);
    Master->NetAppend();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(
        Asked[0].contains(QStringLiteral("Tabela temporara TMP_FACTLIN nu a fost curatata")))
        << qPrintable(Asked[0]);
    Master->BeforeRefresh = nullptr;
    Master->NetCancel();
}

TEST_F(KvxAskChangesTest, EditFromDataLinkShowsTheNoticeByTheFormsEditButton)
{
    AddDocument(1, QStringLiteral("F-1"), {1});
    OpenOn(1);
    SetManualTimerClock(true);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto *bar = new TKvxBtnToolbar(&form);
    bar->SetParent(&form);
    auto *editBtn = new TButton(bar);
    editBtn->SetName(QStringLiteral("BEdit"));
    editBtn->SetParent(bar);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(150, 20, 120, 24);
    auto *source = new TDataSource(&form);
    source->SetDataSet(Lines.get());
    form.Show();

    TFieldDataLink link;
    link.Control = edit;
    link.SetDataSource(source);
    link.SetFieldName(QStringLiteral("cantitate"));

    EXPECT_FALSE(EditFromDataLink(nullptr));
    // The lines of a browsing document cannot change: the notice stands over the control.
    EXPECT_FALSE(EditFromDataLink(&link));
    ASSERT_TRUE(TimedMessageForm);
    EXPECT_EQ(TimedMessageForm->BoundsRect().topLeft(), edit->ClientOrigin());
    EXPECT_GE(TimedMessageForm->Width(), 140);
    delete TimedMessageForm.data();
    EXPECT_FALSE(EditFromField(Lines->FieldByName(QStringLiteral("cantitate")), edit));
    EXPECT_FALSE(TimedMessageForm); // the lines have no owner, so no edit button
    Application->ProcessMessages();

    Master->NetEdit();
    EXPECT_TRUE(EditFromDataLink(&link));
    EXPECT_EQ(Lines->State(), dsEdit);
    EXPECT_FALSE(TimedMessageForm);
    link.SetDataSource(nullptr);
    Master->NetCancel();
    SetManualTimerClock(false);
}

} // namespace
