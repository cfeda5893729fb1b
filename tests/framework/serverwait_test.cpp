// A user's wait for the server (a save, a lock, a delete, a cancel) on the invoice document
// while the form's backend is stopped: the wait notice shows, the wait ends within the
// connection's time-out, and nothing but drawing runs meanwhile: events, posted messages,
// queued calls, timers, other threads' calls and sockets wait for the answer and then all run,
// in their order; a read on the waiting connection and a change of the document are refused.

#include "KvxInvoiceFixture.h"
#include "framework/data/KvxErrors.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/Threads.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "tests/framework/StartupModules.h"
#include "toolkit/WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace KvxDBTables;

namespace {

QString NoticeText()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("WaitNotice") && window->isVisible())
            return window->findChild<QLabel *>()->text();
    return {};
}

// Stands before the program's waiter: tells what the notice said, and runs once, in the middle
// of the wait, what a test gives it (code that runs while the user waits).
class TWaiterProbe : public TServerWaiter
{
public:
    TWaiterProbe()
        : FInner(ServerWait::Waiter.Installed())
    {
        ServerWait::Waiter.Install(*this);
    }
    ~TWaiterProbe() override
    {
        if (FInner)
            ServerWait::Waiter.Install(*FInner);
        else
            ServerWait::Waiter.Restore();
    }

    void Waiting(std::chrono::milliseconds elapsed) override
    {
        FInner->Waiting(elapsed);
        if (Notice.isEmpty())
            Notice = NoticeText();
        if (During && !Notice.isEmpty())
            std::exchange(During, nullptr)();
    }
    void Answered() override { FInner->Answered(); }

    QString Notice;
    std::function<void()> During;

private:
    TServerWaiter *FInner;
};

// Whether the navigator shows its edit layout ("Salvez", "Renunt") rather than the browse one.
bool EditLayout(TComponent &navigator)
{
    const auto shown = [&](const char *name) {
        const auto *button = dynamic_cast<TControl *>(navigator.FindComponent(QLatin1String(name)));
        return button && button->Visible();
    };
    return shown("BSave") && shown("BCancel") && !shown("BClose") && !shown("BEdit");
}

// Logs the user message it receives.
class TMessageTarget : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    std::function<void()> OnMessage;
    void WndProc(TMessage &message) override
    {
        if (message.Msg == WM_USER + 7 && OnMessage)
            OnMessage();
        TCustomControl::WndProc(message);
    }
};

class KvxServerWaitTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        StartModule(QStringLiteral("KvxMessageBox"));
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (80, 7, 'DOC', current_date, 0)"));
        Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (nextval('firma1.factlin_seq'), "
                            "80, 1, 100, 1, 2.5)"));
        Conn->SetStatementTimeOut(1000);
    }

    void TearDown() override
    {
        Resume();
        if (!IsSkipped())
            StopModule(QStringLiteral("KvxMessageBox"));
        KvxInvoiceTest::TearDown();
    }

    void Stop()
    {
        Backend = Scalar(*Conn, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        ASSERT_EQ(::kill(pid_t(Backend), SIGSTOP), 0);
    }
    void Resume()
    {
        if (Backend)
            ::kill(pid_t(std::exchange(Backend, 0)), SIGCONT);
    }

    qint64 Backend = 0;
};

} // namespace

// Every kind of work that can reach the program's thread, started while a save waits for a
// stopped server, runs only once the save has its answer (here its failure), and then all of it
// runs, the queued kinds in the order they were queued. Code that does run in the wait (a
// window's drawing) can neither read on the waiting connection nor change the document. Once the
// server goes on, the next save writes what was typed.
TEST_F(KvxServerWaitTest, NothingButDrawingRunsWhileASaveWaits)
{
    // The save's procedure run as the caller's call, and one the application asked to run on a
    // worker thread, which would otherwise keep the caller's messages pumped.
    const struct
    {
        const char *Name;
        bool OnWorker;
        QString Typed;
    } roads[] = {{"the procedure on the caller's thread", false, QStringLiteral("WAITED")},
                 {"the procedure asked to run on a worker", true, QStringLiteral("ON WORKER")}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.Name);
        const QString &typed = road.Typed;
        TForm form(nullptr);
        auto *target = new TMessageTarget(&form);
        auto *navigator = new TKvxDBDefNavigatorToolbar(&form);
        navigator->SetParent(&form);
        navigator->SetDataSource(MasterSource.get());
        QObject receiver;
        QStringList ran;
        bool saveEnded = false;
        QStringList early;
        const auto run = [&](const char *kind) {
            ran << QLatin1String(kind);
            if (!saveEnded)
                early << QLatin1String(kind);
        };
        target->OnMessage = [&] { run("PostMessage"); };
        struct TEventProbe : QObject
        {
            std::function<void()> Ran;
            bool event(QEvent *event) override
            {
                if (event->type() != QEvent::User)
                    return QObject::event(event);
                Ran();
                return true;
            }
        } posted;
        posted.Ran = [&] { run("posted event"); };
        int sockets[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        const auto closeSockets = qScopeGuard([&] {
            ::close(sockets[0]);
            ::close(sockets[1]);
        });
        QSocketNotifier notifier(sockets[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char byte;
            if (::read(sockets[0], &byte, 1) == 1)
                run("socket");
        });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] { run("timer"); });
        std::thread worker;
        const auto joinWorker = qScopeGuard([&] {
            if (worker.joinable())
                worker.join();
        });
        QString busyRead, headChange, lineChange;
        bool editLayoutInWait = false;
        TWaiterProbe probe;
        probe.During = [&] {
            editLayoutInWait = EditLayout(*navigator);
            QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
            PostMessage(target, WM_USER + 7);
            QMetaObject::invokeMethod(
                &receiver, [&] { run("queued call"); }, Qt::QueuedConnection);
            QTimer::singleShot(0, &receiver, [&] { run("single shot"); });
            worker = std::thread([&] {
                TThread::Queue([&] { run("Queue"); });
                TThread::Synchronize([&] { run("Synchronize"); });
            });
            (void)::write(sockets[1], "x", 1);
            try {
                Scalar(*Conn, QStringLiteral("SELECT 1"));
                busyRead = QStringLiteral("read");
            } catch (const ESQLError &error) {
                busyRead = error.Code() == TSQLErrorCode::Busy
                               ? error.Message()
                               : QStringLiteral("another error: ") + error.Message();
            }
            for (auto [change, told] :
                 {std::pair<std::function<void()>, QString *>{[&] { Master->Edit(); }, &headChange},
                  {[&] { Lines->Append(); }, &lineChange}}) {
                try {
                    change();
                    *told = QStringLiteral("changed");
                } catch (const Exception &error) {
                    *told = error.Message();
                }
            }
        };

        Master->Close();
        OpenOn(80);
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(typed);
        ASSERT_TRUE(EditLayout(*navigator));
        Master->RemotePostRecord = true;
        Master->OnRemotePostRecord = [&](QObject *, TKvxDBStoredProc *proc, qint64 &id) {
            // A worker's call is what waits: the procedure is described while the server
            // answers.
            proc->SetRunOnThread(road.OnWorker);
            if (road.OnWorker)
                proc->PrepareProc();
            Stop();
            timer.start(0);
            proc->ExecProc();
            id = 80;
        };
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            Master->NetPost();
            ADD_FAILURE() << "the save went through a stopped server";
        } catch (const Exception &error) {
            EXPECT_TRUE(KvxErrors::ServerUnreachable(error)) << error.Message().toStdString();
        }
        saveEnded = true;
        EXPECT_LT(elapsed.elapsed(), 8000);
        EXPECT_TRUE(probe.Notice.startsWith(
            QStringLiteral("Se asteapta raspunsul serverului bazei de date (")))
            << probe.Notice.toStdString();
        EXPECT_TRUE(NoticeText().isEmpty()) << "the notice stayed after the save ended";
        EXPECT_TRUE(early.isEmpty())
            << "ran in the middle of the save: " << early.join(u", ").toStdString();
        EXPECT_TRUE(busyRead.contains(QStringLiteral("still waits for the answer")))
            << busyRead.toStdString();
        EXPECT_TRUE(editLayoutInWait) << "the navigator showed the record as saved while it waited";
        EXPECT_TRUE(EditLayout(*navigator)) << "the refused save left the edit layout";
        for (const QString *told : {&headChange, &lineChange})
            EXPECT_TRUE(told->contains(QStringLiteral("while the program waits")))
                << told->toStdString();

        const QStringList kinds = {"posted event", "PostMessage", "queued call", "single shot",
                                   "Queue",        "Synchronize", "socket",      "timer"};
        EXPECT_TRUE(WaitFor([&] { return ran.size() >= kinds.size(); }, 10000))
            << ran.join(u", ").toStdString();
        for (const QString &kind : kinds)
            EXPECT_EQ(ran.count(kind), 1)
                << kind.toStdString() << " in " << ran.join(u", ").toStdString();
        // The queued kinds keep the order they were queued in.
        QStringList queued;
        for (const QString &kind : ran)
            if (kind != QLatin1String("socket") && kind != QLatin1String("timer") &&
                kind != QLatin1String("Synchronize"))
                queued << kind;
        EXPECT_EQ(queued, QStringList({"posted event", "PostMessage", "queued call", "single shot",
                                       "Queue"}));

        Resume();
        EXPECT_EQ(Master->NetState(), dsNetEdit);
        EXPECT_EQ(Master->FieldByName(QStringLiteral("nrdoc"))->AsString(), typed);
        Master->RemotePostRecord = false;
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_FALSE(EditLayout(*navigator)) << "the saved record kept the edit layout";
        EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 80")), typed);
    }
}

// "Renunt", a delete and a record's lock on a stopped server show the notice and end within
// the time-out; nothing queued meanwhile runs before they end, and all of it runs after.
TEST_F(KvxServerWaitTest, CancelDeleteAndLockOnAStoppedServerShowTheNoticeAndEnd)
{
    const struct
    {
        const char *name;
        bool editFirst;
        std::function<void(TKvxDBMasterTable &)> act;
    } cases[] = {
        {"Renunt", true, [](TKvxDBMasterTable &table) { table.NetCancel(); }},
        {"delete", false, [](TKvxDBMasterTable &table) { table.NetDelete(); }},
        {"lock", false, [](TKvxDBMasterTable &table) { table.NetEdit(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Master->Close();
        OpenOn(80);
        if (c.editFirst) {
            Master->NetEdit();
            Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("DROPPED"));
        }
        bool ended = false;
        int ranEarly = 0, ranAfter = 0;
        QObject receiver;
        TWaiterProbe probe;
        probe.During = [&] {
            QTimer::singleShot(0, &receiver, [&] { ++(ended ? ranAfter : ranEarly); });
        };
        Stop();
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            c.act(*Master);
        } catch (const Exception &error) {
            EXPECT_TRUE(KvxErrors::ServerUnreachable(error)) << error.Message().toStdString();
        }
        ended = true;
        EXPECT_GE(elapsed.elapsed(), 1000);
        EXPECT_LT(elapsed.elapsed(), 8000);
        EXPECT_TRUE(probe.Notice.startsWith(QStringLiteral("Se asteapta raspunsul serverului")))
            << probe.Notice.toStdString();
        EXPECT_TRUE(NoticeText().isEmpty());
        EXPECT_EQ(ranEarly, 0);
        EXPECT_TRUE(WaitFor([&] { return ranAfter == 1; }, 10000));
        if (c.editFirst) {
            EXPECT_EQ(Master->NetState(), dsNetBrowse) << "Renunt always leaves the edit";
        }
        Resume();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 80")),
              QStringLiteral("DOC"));
}
