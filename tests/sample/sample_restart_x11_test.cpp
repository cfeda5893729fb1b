// The sample database application while its PostgreSQL server restarts or stays down: the
// program runs as a process on this test's X display against a server of the test's own, which
// the test restarts, stops and starts under it (pg_ctl), driven only with xdotool's pointer and
// keys. A record being edited is saved or cancelled afterwards, other records open, each
// failure while the server is down is told once in the framework's words, and the program
// closes. The rows are read back from the database through libpq.

#include "sample/SampleDriver.h"
#include "support/PgCluster.h"
#include "support/PgCommitProxy.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace SampleDriver;

namespace {

// Places, from the windows' top-left corners: the customer form's name and "Plafon" (fields
// stand one under another); the main window's close button, from its top-right corner.
const QPoint NameField = NumberField;
const QPoint PlafonField(197, 236);
const QPoint MainCloseFromRight(-25, 17);

QString CustomerValue(const QString &code, const QString &column)
{
    return DbValue(
        QStringLiteral("SELECT %1 FROM firma1.clienti WHERE codclient = %2").arg(column, code));
}

// The customer's locks held by a live session (the server hands over one whose session ended).
QString LockCount(const QString &code)
{
    return DbValue(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks WHERE lockname = "
                                  "'CLIENTI' AND cod = %1 AND "
                                  "firma1.doclock_session_lives(pid, started)")
                       .arg(code));
}

// Text the framework never shows a user: the server's and the driver's own words.
bool Raw(const QString &message)
{
    for (const char *word : {"relation", "does not exist", "could not connect", "refused",
                             "terminating connection", "The connection", "ERROR:"})
        if (message.contains(QLatin1String(word)))
            return true;
    return false;
}

class SampleRestart : public testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        ASSERT_TRUE(X11::Available());
        ASSERT_TRUE(Cluster.Create()) << Cluster.Error.toStdString();
        // The test database is made on the test's own server.
        SharedDsn = PgFixture::ServerDsn();
        PgFixture::FreshDatabase();
        qputenv("KX_PG_DSN", Cluster.Dsn().toUtf8());
        ASSERT_EQ(CustomerValue(Code, QStringLiteral("denumire")), QStringLiteral("Popescu Maria"));
        if (ThroughRelay) {
            // The program's connections go through a relay that can lose a COMMIT's answer.
            static const QRegularExpression port(QStringLiteral("port=(\\d+)"));
            Relay = std::make_unique<TPgCommitProxy>(port.match(Cluster.Dsn()).captured(1).toInt());
            ASSERT_NE(Relay->Port(), 0);
            Program.Dsn = PgFixture::DatabaseDsn().replace(
                port, QStringLiteral("port=%1").arg(Relay->Port()));
        }
        Main = StartMainWindow(Program);
        ASSERT_NE(Main, 0u) << "the main window did not show";
        MainRect = Geometry(Main);
    }

    void TearDown() override
    {
        SavePicture(QStringLiteral("sample-restart-end.png"));
        PgFixture::FreshDatabase();
        if (!SharedDsn.isNull())
            qputenv("KX_PG_DSN", SharedDsn.toUtf8());
    }

    // Date > Clienti and a customer's code in the filter row: the search form (the customer's
    // form opened over it), 0 when a step failed.
    WId OpenSearch(const QString &code)
    {
        const WId search = OpenCustomerSearch(Program.Pid(), MainRect);
        if (search != 0)
            OpenFoundCustomer(Program.Pid(), search, code);
        return search;
    }

    // The customer's form opened from the search form and put into the edit state: the search
    // form and the customer's form, the latter 0 when a step failed.
    std::pair<WId, WId> EditCustomer()
    {
        const WId search = OpenSearch(Code);
        const WId edit =
            search != 0 ? WaitForWindow(Program.Pid(), QStringLiteral("Client"), 0, true) : 0;
        if (edit == 0 || !ClickAndWait(Geometry(edit).topLeft() + ModifyButton))
            return {search, 0};
        return {search, edit};
    }

    // The program's framework message boxes until none follows: their texts.
    QStringList Messages(const QString &picture)
    {
        QStringList texts;
        for (QString text = TakeMessage(Program.Pid(), picture); !text.isEmpty();
             text = WaitForMessageBox(Program.Pid(), 2000) ? TakeMessage(Program.Pid(), picture)
                                                           : QString())
            texts << text;
        return texts;
    }

    // Closes the program as a user does: the customer form's upper button (out of the edit
    // state it closes the form), Escape on the search form, the main window's close button.
    void CloseProgram(WId edit, WId search)
    {
        Click(Geometry(edit).topLeft() + SaveButton);
        EXPECT_TRUE(WaitUntilGone(edit)) << "the customer form did not close";
        WaitForStill();
        Keys({QStringLiteral("Escape")});
        EXPECT_TRUE(WaitUntilGone(search)) << "the search form did not close";
        WaitForStill();
        Click(QPoint(MainRect.right(), MainRect.top()) + MainCloseFromRight);
        EXPECT_TRUE(Program.Process.waitForFinished(WindowWaitMs)) << "the program did not end";
    }

    const QString Code = QStringLiteral("1002");
    TPgCluster Cluster;
    bool ThroughRelay = false;
    std::unique_ptr<TPgCommitProxy> Relay; // outlives the program, which is stopped first
    QString SharedDsn;
    TSampleProgram Program;
    WId Main = 0;
    QRect MainRect;
};

class SampleLostAnswer : public SampleRestart
{
protected:
    SampleLostAnswer() { ThroughRelay = true; }
};

} // namespace

// The server restarts while a customer is edited: "Salvez" saves what was typed, in a session
// set up like the first, and the lock is taken again there. Edited again, the server stops:
// "Salvez" says once that the server cannot be reached and keeps the typed values; once it is
// back, "Renunt" shows the database's values, another customer opens, and the program closes.
TEST_F(SampleRestart, AnEditOutlivesTheServersRestartAndEveryFormReopens)
{
    const auto [search, edit] = EditCustomer();
    ASSERT_NE(edit, 0u) << "the customer form did not show or enter the edit state";
    const QPoint at = Geometry(edit).topLeft();
    Retype(at + NameField, QStringLiteral("Ionescu Maria"));
    Retype(at + PlafonField, QStringLiteral("777"));

    ASSERT_TRUE(Cluster.Restart()) << Cluster.Error.toStdString();
    Click(at + SaveButton);
    EXPECT_TRUE(WaitFor(
        [&] { return CustomerValue(Code, QStringLiteral("denumire")) == u"Ionescu Maria"; }, 15000))
        << "the typed name was not saved after the restart";
    EXPECT_EQ(CustomerValue(Code, QStringLiteral("plafon")), QStringLiteral("777.00"));
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "the save after the restart was refused";
    EXPECT_EQ(LockCount(Code), QStringLiteral("0")) << "the saved record stayed locked";

    // Edited again; the server stops.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the save";
    EXPECT_EQ(LockCount(Code), QStringLiteral("1")) << "the record in edit holds no lock";
    Retype(at + NameField, QStringLiteral("De aruncat"));
    ASSERT_TRUE(Cluster.Stop()) << Cluster.Error.toStdString();
    Click(at + SaveButton);
    const QStringList told = Messages(QStringLiteral("sample-restart-down.png"));
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_FALSE(Raw(told.first())) << told.first().toStdString();
    EXPECT_EQ(FieldText(at + NameField), QStringLiteral("De aruncat")) << "the typed name is gone";

    // Back again: "Renunt" and "Da" show the database's values.
    ASSERT_TRUE(Cluster.Start()) << Cluster.Error.toStdString();
    Click(at + ModifyButton);
    const WId question = WaitForMessageBox(Program.Pid());
    ASSERT_NE(question, 0u) << "Renunt asked nothing";
    WaitForStill();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone(question));
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "Renunt was refused";
    EXPECT_EQ(CustomerValue(Code, QStringLiteral("denumire")), QStringLiteral("Ionescu Maria"));
    EXPECT_EQ(LockCount(Code), QStringLiteral("0")) << "the cancelled record stayed locked";
    // The field is copied as a user copies it, in the edit state: "Modific", then "Renunt" with
    // nothing changed.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the cancel";
    EXPECT_EQ(FieldText(at + NameField), QStringLiteral("Ionescu Maria"))
        << "Renunt did not show the database's values";
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Renunt did nothing";

    // Another customer opens and edits; then the program closes.
    Click(at + SaveButton);
    ASSERT_TRUE(WaitUntilGone(edit)) << "the customer form did not close";
    WaitForStill();
    const WId other = OpenFoundCustomer(Program.Pid(), search, QStringLiteral("1003"));
    ASSERT_NE(other, 0u) << "another customer did not open";
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "opening another customer was refused";
    ASSERT_TRUE(ClickAndWait(Geometry(other).topLeft() + ModifyButton));
    EXPECT_EQ(FieldText(Geometry(other).topLeft() + NameField),
              CustomerValue(QStringLiteral("1003"), QStringLiteral("denumire")));
    EXPECT_EQ(LockCount(QStringLiteral("1003")), QStringLiteral("1"));
    Click(Geometry(other).topLeft() + ModifyButton); // "Renunt", nothing changed: no question
    WaitForStill();
    CloseProgram(other, search);
}

// The server stops answering while a customer is saved: the wait notice shows over the forms.
// A click on the main window meanwhile raises nothing over the search and customer forms (nor
// over the notice) and the customer form keeps its edit buttons; once the server goes on, the
// save ends as saved and the forms stand over the main window as before.
TEST_F(SampleRestart, AClickOnTheMainWindowDuringAWaitLeavesTheFormsOnTop)
{
    const auto [search, edit] = EditCustomer();
    ASSERT_NE(edit, 0u) << "the customer form did not show or enter the edit state";
    const QPoint at = Geometry(edit).topLeft();
    Retype(at + NameField, QStringLiteral("Asteptat Ion"));
    // The navigator's lower button as the edit state shows it ("Renunt"; "Modific" in the
    // browse state), with the pointer away from it.
    const QRect navigator(at + ModifyButton - QPoint(50, 10), QSize(100, 20));
    Xdo({QStringLiteral("mousemove"), QString::number(at.x() + 60), QString::number(at.y() + 300)});
    WaitForStill();
    const QImage editButtons = ScreenPicture().copy(navigator);

    // Every session of the program stops (the server's processes of its database).
    QList<pid_t> stopped;
    const auto resume = qScopeGuard([&] {
        for (const pid_t backend : stopped)
            ::kill(backend, SIGCONT);
    });
    const QString backends = DbValue(QStringLiteral(
        "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'"));
    for (const QString &backend : backends.split(u',', Qt::SkipEmptyParts)) {
        const pid_t pid = backend.toInt();
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        stopped << pid;
    }
    ASSERT_FALSE(stopped.isEmpty());
    Click(at + SaveButton);
    const WId notice = WaitForWindow(Program.Pid(), QStringLiteral("Asteptare"), 10000, true);
    ASSERT_NE(notice, 0u) << "no wait notice: " << WindowsNow().toStdString();
    // A click on the main window, away from the forms.
    const QRect formsArea = Geometry(search).united(Geometry(edit)).united(Geometry(notice));
    QPoint onMain(MainRect.right() - 30, MainRect.bottom() - 30);
    ASSERT_FALSE(formsArea.contains(onMain)) << "the forms cover the main window";
    Click(onMain);
    WaitForStill();
    SavePicture(QStringLiteral("sample-wait-click.png"));
    const QList<WId> during = Stacking();
    EXPECT_GT(during.indexOf(notice), during.indexOf(edit)) << WindowsNow().toStdString();
    EXPECT_GT(during.indexOf(edit), during.indexOf(search));
    EXPECT_GT(during.indexOf(search), during.indexOf(Main))
        << "the main window rose over the forms";
    EXPECT_EQ(ScreenPicture().copy(navigator), editButtons)
        << "the navigator showed Modific before the server answered";
    EXPECT_EQ(CustomerValue(Code, QStringLiteral("denumire")), QStringLiteral("Popescu Maria"));

    for (const pid_t backend : std::exchange(stopped, {}))
        ::kill(backend, SIGCONT);
    EXPECT_TRUE(WaitFor(
        [&] { return CustomerValue(Code, QStringLiteral("denumire")) == u"Asteptat Ion"; }, 15000))
        << "the save did not end once the server went on";
    EXPECT_TRUE(WaitUntilGone(notice)) << "the notice stayed";
    WaitForStill();
    SavePicture(QStringLiteral("sample-wait-answered.png"));
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "the save was refused";
    const QList<WId> after = Stacking();
    EXPECT_GT(after.indexOf(edit), after.indexOf(search));
    EXPECT_GT(after.indexOf(search), after.indexOf(Main))
        << "the main window stayed over the forms";
    EXPECT_NE(ScreenPicture().copy(navigator), editButtons) << "the saved record kept Renunt";
    Program.Process.kill();
    Program.Process.waitForFinished(WindowWaitMs);
}

// A new customer typed while the server restarts: "Salvez" makes the record again in the new
// session and saves what was typed, without a message; the customer is in the database once.
TEST_F(SampleRestart, ANewCustomerOutlivesTheServersRestart)
{
    const WId search = OpenCustomerSearch(Program.Pid(), MainRect);
    ASSERT_NE(search, 0u);
    Click(Geometry(search).topLeft() + QPoint(665, 21)); // the search form's "+"
    const WId edit = WaitForWindow(Program.Pid(), QStringLiteral("Client"), WindowWaitMs, true);
    ASSERT_NE(edit, 0u) << "the new customer's form did not show";
    WaitForStill();
    const QPoint at = Geometry(edit).topLeft();
    Click(at + QPoint(307, 167)); // "Denumire"
    Type(QStringLiteral("Client Dupa Repornire"));
    WaitForStill();

    ASSERT_TRUE(Cluster.Restart()) << Cluster.Error.toStdString();
    Click(at + SaveButton);
    const QString saved = QStringLiteral(
        "SELECT count(*) FROM firma1.clienti WHERE denumire = 'Client Dupa Repornire'");
    EXPECT_TRUE(WaitFor([&] { return DbValue(saved) == u"1"; }, 15000))
        << "the new customer was not saved after the restart";
    WaitForStill();
    SavePicture(QStringLiteral("sample-restart-new-saved.png"));
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "the save after the restart was refused";
    EXPECT_EQ(DbValue(saved), QStringLiteral("1"));
}

// The answer to a customer's save is lost on its way back and the server stays out of reach:
// "Salvez" says the server may have kept it and the typed values stay. Once the server is
// back, a name typed then is saved onto the customer the server kept, without a message and
// without another user's refusal; the customer holds both changes and no lock.
TEST_F(SampleLostAnswer, WhatIsTypedAfterALostAnswerIsSaved)
{
    const auto [search, edit] = EditCustomer();
    ASSERT_NE(edit, 0u) << "the customer form did not show or enter the edit state";
    const QPoint at = Geometry(edit).topLeft();
    Retype(at + PlafonField, QStringLiteral("555"));

    Relay->DropNextCommitAnswer(true, "pkg_clienti_sp_postrecords(");
    Click(at + SaveButton);
    const QStringList told = Messages(QStringLiteral("sample-lost-answer.png"));
    EXPECT_TRUE(Relay->CommitAnswerDropped()) << "the save did not reach its commit";
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QLatin1String("serverul poate sa o fi pastrat")))
        << told.first().toStdString();
    EXPECT_EQ(CustomerValue(Code, QStringLiteral("plafon")), QStringLiteral("555.00"))
        << "the server did not keep the save whose answer was lost";
    EXPECT_TRUE(FieldText(at + PlafonField).startsWith(QLatin1String("555")))
        << "the typed value is gone";

    Relay->SetRefusing(false);
    Retype(at + NameField, QStringLiteral("Dupa Pierdere"));
    Click(at + SaveButton);
    EXPECT_TRUE(WaitFor(
        [&] { return CustomerValue(Code, QStringLiteral("denumire")) == u"Dupa Pierdere"; }, 15000))
        << "what was typed after the lost answer was not saved";
    WaitForStill();
    SavePicture(QStringLiteral("sample-lost-answer-saved.png"));
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u)
        << "the save after the lost answer was refused";
    EXPECT_EQ(CustomerValue(Code, QStringLiteral("plafon")), QStringLiteral("555.00"));
    EXPECT_EQ(LockCount(Code), QStringLiteral("0")) << "the saved record stayed locked";
    CloseProgram(edit, search);
}

// The answer of the lock's own COMMIT is lost as "Modific" takes the lock: the user hears the
// lock's sentence (not the save's "may have been kept") and the form stays out of the edit
// state; once the server is back "Modific" takes the lock and a save goes through.
TEST_F(SampleLostAnswer, ALostAnswerOfTheLocksCommitIsToldAsTheLocks)
{
    const WId search = OpenSearch(Code);
    ASSERT_NE(search, 0u);
    const WId edit = WaitForWindow(Program.Pid(), QStringLiteral("Client"), 0, true);
    ASSERT_NE(edit, 0u) << "the customer form did not show";
    WaitForStill();
    const QPoint at = Geometry(edit).topLeft();

    Relay->DropNextCommitAnswer(true, "LOCKDOCEDITAT(");
    Click(at + ModifyButton);
    const QStringList told = Messages(QStringLiteral("sample-lost-lock.png"));
    EXPECT_TRUE(Relay->CommitAnswerDropped()) << "the lock did not reach its commit";
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QLatin1String("poate sa fi pastrat blocarea")))
        << told.first().toStdString();
    EXPECT_FALSE(told.first().contains(QLatin1String("salvarea"))) << told.first().toStdString();

    Relay->SetRefusing(false);
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the lost lock";
    EXPECT_EQ(LockCount(Code), QStringLiteral("1")) << "the record in edit holds no lock";
    Retype(at + NameField, QStringLiteral("Dupa Blocare"));
    Click(at + SaveButton);
    EXPECT_TRUE(WaitFor(
        [&] { return CustomerValue(Code, QStringLiteral("denumire")) == u"Dupa Blocare"; }, 15000))
        << "the save after the lost lock did not go through";
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "the save was refused";
    EXPECT_EQ(LockCount(Code), QStringLiteral("0")) << "the saved record stayed locked";
    CloseProgram(edit, search);
}

// A new customer made with the navigator's "+", whose save's answer is lost, kept by the
// server: once the server is back, "Renunt" ("Da" to its question) leaves the form on the
// customer the database holds, out of the edit state, not on the record it showed before "+";
// "Modific" edits that customer.
TEST_F(SampleLostAnswer, RenuntAfterAKeptLostSaveOfANewCustomerShowsTheKeptCustomer)
{
    const auto [search, edit] = EditCustomer();
    ASSERT_NE(edit, 0u) << "the customer form did not show or enter the edit state";
    const QPoint at = Geometry(edit).topLeft();
    // Back out of the edit; the navigator's "+" makes a new customer in the same form.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Renunt did nothing";
    ASSERT_TRUE(ClickAndWait(at + QPoint(459, 69))) << "the navigator's + did nothing";
    SavePicture(QStringLiteral("sample-lost-new.png"));
    Retype(at + NameField, QStringLiteral("Client Pastrat"));

    Relay->DropNextCommitAnswer(true, "pkg_clienti_sp_postrecords(");
    Click(at + SaveButton);
    const QStringList told = Messages(QStringLiteral("sample-lost-new-answer.png"));
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QLatin1String("serverul poate sa o fi pastrat")));
    const QString kept = DbValue(
        QStringLiteral("SELECT codclient FROM firma1.clienti WHERE denumire = 'Client Pastrat'"));
    ASSERT_FALSE(kept.isEmpty()) << "the server did not keep the save whose answer was lost";

    Relay->SetRefusing(false);
    Click(at + ModifyButton); // "Renunt"
    const WId question = WaitForMessageBox(Program.Pid(), 5000);
    if (question != 0) {
        WaitForStill();
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntilGone(question));
    }
    WaitForStill();
    SavePicture(QStringLiteral("sample-lost-new-cancelled.png"));
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "Renunt was refused";
    // The field is copied as a user copies it, in the edit state.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after Renunt";
    EXPECT_EQ(FieldText(at + NameField), QStringLiteral("Client Pastrat"))
        << "Renunt did not show the kept customer";
    // The record edited is the kept customer: its lock is the one taken.
    EXPECT_EQ(LockCount(kept), QStringLiteral("1")) << "the kept customer in edit holds no lock";
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Renunt did nothing";
    EXPECT_EQ(DbValue(QStringLiteral(
                  "SELECT count(*) FROM firma1.clienti WHERE denumire = 'Client Pastrat'")),
              QStringLiteral("1"));
    EXPECT_EQ(LockCount(kept), QStringLiteral("0"));
}
