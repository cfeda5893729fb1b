// The roads of a document's save that meet a lost connection, on the server's invoice document
// (FACT with its lines FACTLIN): what is typed after a save whose commit's answer was lost, a
// connection cut right after the commit's answer, a new document whose session ended, and a
// line column the server stamps to the microsecond. Each road ends with the server holding what
// the user was told.

#include "KvxInvoiceFixture.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxErrors.h"
#include "framework/data/KvxErrorsText.h"
#include "support/PgCommitProxy.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <signal.h>

using namespace KvxDBTables;

namespace {

class KvxSaveRoadsTest : public KvxInvoiceTest
{
protected:
    void TearDown() override
    {
        Proxy.reset();
        KvxInvoiceTest::TearDown();
    }

    // The document's connection goes through a relay that can lose or cut at a COMMIT.
    void ThroughProxy()
    {
        Proxy = std::make_unique<TPgCommitProxy>(
            PgFixture::ConnectionParams().value(QStringLiteral("Port")).toInt());
        ASSERT_NE(Proxy->Port(), 0);
        Conn->Params()->SetValues(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        Conn->Params()->SetValues(QStringLiteral("Port"), QString::number(Proxy->Port()));
    }

    // A save whose COMMIT's answer is lost, the server out of reach from then on: the user
    // hears that the server may have kept it; the server can be reached again afterwards. Only
    // the save's own COMMIT is meant (not that of the lock a save may take first).
    void SaveWithTheCommitsAnswerLost()
    {
        Proxy->DropNextCommitAnswer(true, "pkg_fact_sp_postrecords(");
        try {
            Master->NetPost();
            ADD_FAILURE() << "a save whose end is not known was reported as done";
        } catch (const ESQLError &error) {
            EXPECT_EQ(error.Code(), TSQLErrorCode::CommitUnknown) << error.Message().toStdString();
        }
        EXPECT_TRUE(Proxy->CommitAnswerDropped()) << "the save did not reach its commit";
        Proxy->SetRefusing(false);
        EXPECT_TRUE(Master->NetState() == dsNetInsert || Master->NetState() == dsNetEdit);
    }

    // A new document in the edit, or document `code` written with these line quantities and
    // opened for edit.
    void StartDocument(bool newRecord, qint64 code, const QList<int> &quantities)
    {
        if (newRecord) {
            OpenOn(0);
            Master->NetAppend();
            return;
        }
        AddDocument(code, QStringLiteral("DOC"), quantities);
        OpenOn(code);
        Master->NetEdit();
    }

    void SetNumber(const QString &number)
    {
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(number);
    }

    // The line of an article: its quantity set, or (quantity < 0) the line deleted.
    void ChangeLine(int article, double quantity)
    {
        ASSERT_TRUE(Lines->Locate(QStringLiteral("codarticol"), article, {}));
        if (quantity < 0) {
            Lines->Delete();
            return;
        }
        Lines->Edit();
        Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(quantity);
        Lines->Post();
    }

    // The saved documents with this number: "count:lines" with the lines "articlexquantity"
    // in article order.
    QString Saved(const QString &number) const
    {
        return Value(QStringLiteral("SELECT count(DISTINCT f.codfact) || ':' || coalesce("
                                    "string_agg(l.codarticol || 'x' || l.cantitate::float8, ' ' "
                                    "ORDER BY l.codarticol, l.cantitate), '') FROM firma1.fact f "
                                    "LEFT JOIN firma1.factlin l USING (codfact) WHERE f.nrdoc = "
                                    "'%1'")
                         .arg(number))
            .toString();
    }

    void EndSession()
    {
        const QString pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toString();
        ASSERT_TRUE(
            Value(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(pid)).toBool());
    }

    std::unique_ptr<TPgCommitProxy> Proxy;
};

// After "the server may have kept it" the form stays editable; what is typed then (the number,
// a line sent changed, a line sent deleted, a line added) is saved as an edit of the record the
// server kept, for a new and an edited document, also after a second lost answer in a row.
// The line deleted since was added by the lost save: the change log no longer has it, yet the
// server does.
TEST_F(KvxSaveRoadsTest, WhatIsTypedAfterALostCommitAnswerIsSavedOntoTheKeptRecord)
{
    ThroughProxy();
    const struct
    {
        const char *Name;
        bool NewRecord;
        bool SecondLoss;
        QString Lines; // the saved lines
    } cases[] = {
        {"new record", true, false, QStringLiteral("6x1 9x5")},
        {"edited record", false, false, QStringLiteral("6x1 9x5 100x2 100x7")},
        {"new record, the next answer lost too", true, true, QStringLiteral("6x4 9x5")},
        {"edited record, the next answer lost too", false, true,
         QStringLiteral("6x4 9x5 100x2 100x7")},
    };
    qint64 code = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString number = QStringLiteral("K%1").arg(++code);
        StartDocument(c.NewRecord, code, {1, 2});
        if (!c.NewRecord)
            ChangeLine(100, 7); // the first line
        SetNumber(number);
        AppendLine(9, 2);
        AppendLine(8, 3);
        SaveWithTheCommitsAnswerLost();

        QString last = number + QStringLiteral("-2");
        SetNumber(last);
        ChangeLine(9, 5);
        ChangeLine(8, -1);
        AppendLine(6, 1);
        if (c.SecondLoss) {
            SaveWithTheCommitsAnswerLost();
            last = number + QStringLiteral("-3");
            SetNumber(last);
            ChangeLine(6, 4);
        }
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), last);
        EXPECT_EQ(Saved(last), QStringLiteral("1:") + c.Lines);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.fact WHERE nrdoc LIKE '%1%'")
                            .arg(number)),
                  1)
            << "the document was saved twice";
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Master->Close();
    }
}

// The only change after "the server may have kept it" is a line that save added, deleted: the
// next save deletes it from the kept record instead of ending as already saved.
TEST_F(KvxSaveRoadsTest, ALineDeletedAloneAfterALostCommitAnswerIsDeletedFromTheKeptRecord)
{
    ThroughProxy();
    qint64 code = 600;
    for (const bool newRecord : {true, false}) {
        SCOPED_TRACE(newRecord ? "new record" : "edited record");
        const QString number = QStringLiteral("S%1").arg(++code);
        StartDocument(newRecord, code, {1});
        SetNumber(number);
        AppendLine(9, 2);
        AppendLine(8, 3);
        SaveWithTheCommitsAnswerLost();
        ChangeLine(8, -1);
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Saved(number),
                  newRecord ? QStringLiteral("1:9x2") : QStringLiteral("1:9x2 100x1"));
        EXPECT_EQ(Lines->RecordCount(), newRecord ? 1 : 2);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Master->Close();
    }
}

// "Renunt" after a save whose commit's answer was lost, with a change typed since: the form
// leaves the edit with no error and shows the database's values (the record as the lost save
// kept it, a new one included), the server holds that save once and no lock, and nothing is
// left typed for the closing form to ask about again.
TEST_F(KvxSaveRoadsTest, RenuntAfterALostCommitAnswerShowsTheDatabasesValues)
{
    ThroughProxy();
    qint64 code = 500;
    for (const bool newRecord : {true, false}) {
        SCOPED_TRACE(newRecord ? "new record" : "edited record");
        const QString number = QStringLiteral("R%1").arg(++code);
        StartDocument(newRecord, code, {1});
        SetNumber(number);
        AppendLine(9, 2);
        SaveWithTheCommitsAnswerLost();
        SetNumber(number + QStringLiteral("-2"));
        AppendLine(6, 1);
        ASSERT_NO_THROW(Master->NetCancel());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_FALSE(TypedIntoRecord(Master.get()));
        // The kept record, a new one too (not the record shown before it was added).
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), number);
        EXPECT_EQ(Lines->RecordCount(), newRecord ? 1 : 2);
        EXPECT_EQ(
            Master->FieldByName(QStringLiteral("codfact"))->AsString(),
            Value(QStringLiteral("SELECT codfact FROM firma1.fact WHERE nrdoc = '%1'").arg(number))
                .toString());
        EXPECT_EQ(Saved(number),
                  newRecord ? QStringLiteral("1:9x2") : QStringLiteral("1:9x2 100x1"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Master->Close();
    }
}

// The answer of the lock's own COMMIT is lost: while a save after a lost answer takes the lock
// again (the rebase onto the kept record) and while "Modific" takes it. The user hears the
// lock's sentence, not the save's; the typed values stay, and once the server is back the next
// save writes them onto the kept record, once and with no lock left.
TEST_F(KvxSaveRoadsTest, ALostAnswerOfTheLocksCommitIsToldAsTheLocks)
{
    ThroughProxy();
    qint64 code = 700;
    for (const bool duringRebase : {true, false}) {
        SCOPED_TRACE(duringRebase ? "the rebase after a lost save" : "Modific");
        const QString number = QStringLiteral("L%1").arg(++code);
        QString last = number;
        if (duringRebase) {
            StartDocument(true, code, {});
            SetNumber(number);
            AppendLine(9, 2);
            SaveWithTheCommitsAnswerLost();
            last = number + QStringLiteral("-2");
            SetNumber(last);
        } else {
            AddDocument(code, number, {1});
            OpenOn(code);
        }
        Proxy->DropNextCommitAnswer(true, "LOCKDOCEDITAT(");
        try {
            if (duringRebase)
                Master->NetPost();
            else
                Master->NetEdit();
            ADD_FAILURE() << "a lock whose commit lost its answer went on";
        } catch (const Exception &error) {
            EXPECT_EQ(dynamic_cast<const ESQLError *>(&error), nullptr)
                << "told as the save's CommitUnknown";
            EXPECT_EQ(error.Message(), KvxErrorsText::LockCommitUnknownText());
            EXPECT_FALSE(KvxErrors::ServerUnreachable(error));
        }
        EXPECT_TRUE(Proxy->CommitAnswerDropped()) << "the lock did not reach its commit";
        Proxy->SetRefusing(false);
        if (duringRebase) {
            EXPECT_EQ(Master->NetState(), dsNetEdit);
            EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), last);
        } else {
            EXPECT_EQ(Master->NetState(), dsNetBrowse);
            Master->NetEdit();
            last = number + QStringLiteral("-2");
            SetNumber(last);
        }
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Saved(last), duringRebase ? QStringLiteral("1:9x2") : QStringLiteral("1:100x1"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Master->Close();
    }
}

// Another user changes the kept record before the next save: a field the user typed since is
// refused with the framework's sentence and the typed values stay ("Renunt" shows the other
// user's); a field the user left alone keeps the other user's value beside the typed ones.
TEST_F(KvxSaveRoadsTest, AnotherUsersChangeOfTheKeptRecordIsNeverWrittenOver)
{
    ThroughProxy();
    const struct
    {
        const char *Name;
        QString Other; // the other user's change of document %1
        bool Refused;
    } cases[] = {
        {"the number the user typed since",
         QStringLiteral("UPDATE firma1.fact SET nrdoc = 'ALTUL' WHERE codfact = %1"), true},
        {"a field the user left alone",
         QStringLiteral("UPDATE firma1.fact SET codpart = 3 WHERE codfact = %1"), false},
    };
    qint64 code = 200;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ++code;
        AddDocument(code, QStringLiteral("DOC"), {1});
        OpenOn(code);
        Master->NetEdit();
        SetNumber(QStringLiteral("PRIMA"));
        SaveWithTheCommitsAnswerLost();
        Exec(c.Other.arg(code));
        const QString other = Value(QStringLiteral("SELECT nrdoc || ':' || coalesce(codpart, 0) "
                                                   "FROM firma1.fact WHERE codfact = %1")
                                        .arg(code))
                                  .toString();
        SetNumber(QStringLiteral("A-DOUA"));
        if (c.Refused) {
            try {
                Master->NetPost();
                ADD_FAILURE() << "another user's change was written over";
            } catch (const EDatabaseError &error) {
                EXPECT_EQ(error.Message(), ChangedByAnotherUserMessage(QStringLiteral("TMP_FACT")));
            }
            EXPECT_EQ(Master->NetState(), dsNetEdit);
            EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(),
                      QStringLiteral("A-DOUA"));
            EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc || ':' || coalesce(codpart, 0) FROM "
                                           "firma1.fact WHERE codfact = %1")
                                .arg(code))
                          .toString(),
                      other);
            Master->NetCancel();
            EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(),
                      QStringLiteral("ALTUL"));
        } else {
            ASSERT_NO_THROW(Master->NetPost());
            EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc || ':' || coalesce(codpart, 0) FROM "
                                           "firma1.fact WHERE codfact = %1")
                                .arg(code))
                          .toString(),
                      QStringLiteral("A-DOUA:3"));
        }
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
    }
}

// The connection is cut right after the server answered the save's COMMIT, and the record
// cannot be read back: the user hears that it was saved, in the framework's words, and the
// form is out of the edit state, so it is not typed and saved a second time.
TEST_F(KvxSaveRoadsTest, ASaveCutRightAfterItsCommitIsToldAsSaved)
{
    MLCtrl32Init();
    const auto textsDone = qScopeGuard([] { MLCtrl32Done(); });
    ThroughProxy();
    qint64 code = 300;
    for (const bool newRecord : {true, false}) {
        SCOPED_TRACE(newRecord ? "new record" : "edited record");
        const QString number = QStringLiteral("T%1").arg(++code);
        StartDocument(newRecord, code, {});
        SetNumber(number);
        AppendLine(9, 2);
        Proxy->CutAfterNextCommitAnswer();
        Proxy->SetRefusing(true);
        try {
            Master->NetPost();
            ADD_FAILURE() << "the read-back went through a cut connection";
        } catch (const ESavedNotShown &error) {
            EXPECT_EQ(error.Message(), MLCtrl32->mlSalvareaAReusitDarNuAPututFiAfisata->Text());
            EXPECT_FALSE(KvxErrors::ServerUnreachable(error));
        }
        EXPECT_TRUE(Proxy->CutAfterCommitAnswer());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Saved(number), QStringLiteral("1:9x2"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")), 0);
        Proxy->SetRefusing(false);
        EXPECT_THROW(Master->NetPost(), EDatabaseError) << "a saved record was saved again";
        Master->NetRefresh();
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), number);
        EXPECT_EQ(Saved(number), QStringLiteral("1:9x2"));
        Master->Close();
    }
}

// A new document (head and lines) whose session ended is saved in the next one: its insert
// procedure runs again there and the typed values go onto the new record, after a save the
// package refused and after a session that ended while it was typed (as a restart ends it).
TEST_F(KvxSaveRoadsTest, ANewDocumentIsSavedAfterItsSessionEnded)
{
    for (const bool refusedFirst : {true, false}) {
        SCOPED_TRACE(refusedFirst ? "refused, then the session ends" : "the session ends");
        const QString number = refusedFirst ? QStringLiteral("NOU-1") : QStringLiteral("NOU-2");
        OpenOn(0);
        Master->NetAppend();
        SetNumber(refusedFirst ? QStringLiteral("EROARE") : number);
        AppendLine(9, 2);
        AppendLine(8, 1);
        if (refusedFirst) {
            EXPECT_THROW(Master->NetPost(), std::exception);
            ASSERT_EQ(Master->NetState(), dsNetInsert);
            SetNumber(number);
        }
        EndSession();
        ChangeLine(8, 3);
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Master->NetState(), dsNetBrowse);
        EXPECT_EQ(Saved(number), QStringLiteral("1:8x3 9x2"));
        EXPECT_EQ(
            Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt(),
            Value(QStringLiteral("SELECT codfact FROM firma1.fact WHERE nrdoc = '%1'").arg(number))
                .toLongLong());
        Lines->First();
        EXPECT_EQ(Lines->RecordCount(), 2);
        Master->Close();
    }
}

// The backend stops in the middle of a new document's save: the save ends at the statement
// time-out with the session given up, and once the server goes on the next save writes the
// typed head and lines in a new session.
TEST_F(KvxSaveRoadsTest, ANewDocumentIsSavedAfterAStoppedServersTimeOut)
{
    Conn->SetStatementTimeOut(1000);
    OpenOn(0);
    Master->NetAppend();
    SetNumber(QStringLiteral("OPRIT"));
    AppendLine(9, 2);
    const qint64 pid = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    bool stopped = false;
    const auto resume = qScopeGuard([&] {
        if (stopped)
            ::kill(pid_t(pid), SIGCONT);
    });
    Master->RemotePostRecord = true;
    Master->OnRemotePostRecord = [&](QObject *, TKvxDBStoredProc *proc, qint64 &) {
        stopped = ::kill(pid_t(pid), SIGSTOP) == 0;
        proc->ExecProc();
    };
    try {
        Master->NetPost();
        ADD_FAILURE() << "the save went through a stopped server";
    } catch (const Exception &error) {
        EXPECT_TRUE(KvxErrors::ServerUnreachable(error)) << error.Message().toStdString();
    }
    ASSERT_TRUE(stopped);
    ::kill(pid_t(pid), SIGCONT);
    stopped = false;
    EXPECT_EQ(Master->NetState(), dsNetInsert);
    Master->RemotePostRecord = false;
    AppendLine(7, 1);
    ASSERT_NO_THROW(Master->NetPost());
    EXPECT_EQ(Saved(QStringLiteral("OPRIT")), QStringLiteral("1:7x1 9x2"));
}

// A line column the server stamps to the microsecond (clock_timestamp()) is read and written
// back to the microsecond: the document saves again and again, its stamps untouched.
TEST_F(KvxSaveRoadsTest, ALineStampedToTheMicrosecondSavesAgainAndAgain)
{
    Exec(QStringLiteral("ALTER TABLE firma1.factlin ADD COLUMN creat timestamp "
                        "DEFAULT clock_timestamp()"));
    Exec(QStringLiteral(
        "CREATE OR REPLACE PROCEDURE firma1.create_kx_temps() LANGUAGE plpgsql AS $$ BEGIN "
        "CREATE TEMP TABLE IF NOT EXISTS kx_session_temp (id integer); "
        "CREATE TEMP TABLE IF NOT EXISTS tmp_fact (codfact bigint, codpart bigint, "
        "nrdoc varchar(20), datadoc date, total numeric(15, 2)) ON COMMIT PRESERVE ROWS; "
        "CREATE TEMP TABLE IF NOT EXISTS tmp_factlin (codfactlin bigint, codfact bigint, "
        "nrcrt integer, codarticol bigint, cantitate numeric(15, 3), pret numeric(15, 2), "
        "creat timestamp DEFAULT clock_timestamp()) ON COMMIT PRESERVE ROWS; END $$"));
    AddDocument(400, QStringLiteral("DOC"), {1, 2});
    const QString stamps = QStringLiteral(
        "SELECT string_agg(creat::text, ' ' ORDER BY nrcrt) FROM firma1.factlin WHERE codfact = "
        "400 AND nrcrt <= 2");
    const QString before = Value(stamps).toString();
    ASSERT_FALSE(before.isEmpty());
    OpenOn(400);
    for (const int quantity : {5, 6}) {
        SCOPED_TRACE(quantity);
        Master->NetEdit();
        ChangeLine(100, quantity);
        AppendLine(9, quantity);
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Value(stamps).toString(), before);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.factlin WHERE codfact = 400")), 4);
}

} // namespace
