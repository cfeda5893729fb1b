// The posted-message queue, registered message numbers and the shortest timer period.
#include "WaitFor.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Logs the user messages it receives as "name:offset".
class Recorder : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    QStringList *Log = nullptr;
    std::function<void(unsigned msg)> OnMessage;

    void WndProc(TMessage &message) override
    {
        if (message.Msg >= WM_USER && message.Msg < WM_APP) {
            *Log << QStringLiteral("%1:%2").arg(Name()).arg(message.Msg - WM_USER);
            if (OnMessage)
                OnMessage(message.Msg);
        }
        TCustomControl::WndProc(message);
    }
};

struct Queue : testing::Test
{
    void SetUp() override
    {
        Form.reset(new TForm(nullptr));
        for (auto [control, name] : {std::pair{&A, "a"}, std::pair{&B, "b"}}) {
            *control = new Recorder(Form.get());
            (*control)->SetName(QString::fromLatin1(name));
            (*control)->Log = &Log;
        }
    }
    void TearDown() override
    {
        // Nothing of one test may arrive in the next.
        Form.reset();
        EXPECT_TRUE(WaitFor([] { return PendingMessageCount() == 0; }));
    }
    std::unique_ptr<TForm> Form;
    Recorder *A = nullptr;
    Recorder *B = nullptr;
    QStringList Log;
};

} // namespace

TEST_F(Queue, DiscardTakesOneMessageAndTheRestKeepTheirOrder)
{
    PostMessage(A, WM_USER + 1);
    PostMessage(A, WM_USER + 2);
    PostMessage(B, WM_USER + 2);
    PostMessage(A, WM_USER + 3);
    PostMessage(A, WM_USER + 2);

    EXPECT_TRUE(DiscardMessage(A, WM_USER + 2)) << "the oldest of A's two";
    EXPECT_FALSE(DiscardMessage(A, WM_USER + 9));
    EXPECT_FALSE(DiscardMessage(nullptr, WM_USER + 1)) << "a discard names its control";
    EXPECT_TRUE(Log.isEmpty()) << "nothing arrives before the event loop runs";
    ASSERT_TRUE(WaitFor([&] { return Log.size() == 4; }));
    EXPECT_EQ(Log, (QStringList{"a:1", "b:2", "a:3", "a:2"}));
}

TEST_F(Queue, PeekFindsByControlAndRangeAndLeavesThePendingOneUnlessTold)
{
    PostMessage(A, WM_USER + 1, 11, 12);
    PostMessage(B, WM_USER + 5, 51);
    PostMessage(A, WM_USER + 7, 71);

    TMessage seen;
    ASSERT_TRUE(PeekMessage(seen, B, 0, 0));
    EXPECT_EQ(seen.Msg, WM_USER + 5);
    EXPECT_EQ(seen.WParam, 51);
    ASSERT_TRUE(PeekMessage(seen, A, WM_USER + 2, WM_USER + 9));
    EXPECT_EQ(seen.Msg, WM_USER + 7);
    ASSERT_TRUE(PeekMessage(seen, nullptr, 0, 0)) << "any control";
    EXPECT_EQ(seen.Msg, WM_USER + 1);
    EXPECT_EQ(seen.LParam, 12);
    EXPECT_FALSE(PeekMessage(seen, B, WM_USER + 6, WM_USER + 9));
    EXPECT_EQ(PendingMessageCount(), 3) << "peeking leaves the messages pending";

    ASSERT_TRUE(PeekMessage(seen, A, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(PendingMessageCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return Log.size() == 2; }));
    EXPECT_EQ(Log, (QStringList{"b:5", "a:7"}));
}

TEST_F(Queue, MessagesOfAFreedControlAreDroppedAndHandlersMayPostOrRemove)
{
    // A's first message posts another for A and discards B's pending one; the new message
    // comes after everything that was already queued.
    A->OnMessage = [&](unsigned msg) {
        if (msg == WM_USER + 1) {
            PostMessage(A, WM_USER + 4);
            DiscardMessage(B, WM_USER + 2);
        }
    };
    auto *gone = new Recorder(Form.get());
    gone->Log = &Log;
    PostMessage(A, WM_USER + 1);
    PostMessage(gone, WM_USER + 9);
    PostMessage(B, WM_USER + 2);
    PostMessage(B, WM_USER + 3);
    delete gone;
    ASSERT_TRUE(WaitFor([&] { return Log.size() == 3; }));
    EXPECT_EQ(Log, (QStringList{"a:1", "b:3", "a:4"}));
}

TEST_F(Queue, MessagesStillArriveInsideAModalLoopStartedByAHandler)
{
    auto *dialog = new TForm(Form.get());
    A->OnMessage = [&](unsigned msg) {
        if (msg == WM_USER + 1)
            dialog->ShowModal();
    };
    B->OnMessage = [&](unsigned msg) {
        if (msg == WM_USER + 2)
            dialog->SetModalResult(mrOk);
    };
    PostMessage(A, WM_USER + 1);
    PostMessage(B, WM_USER + 2);
    ASSERT_TRUE(WaitFor([&] { return Log.size() == 2 && !dialog->Modal(); }));
    EXPECT_EQ(Log, (QStringList{"a:1", "b:2"}));
}

TEST(RegisteredMessages, OneNumberPerNameFromC000)
{
    const unsigned first = RegisterWindowMessage(QStringLiteral("KxTestMessageOne"));
    const unsigned second = RegisterWindowMessage(QStringLiteral("KxTestMessageTwo"));
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("KxTestMessageOne")), first);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("KXTESTMESSAGEONE")), first)
        << "names are compared without regard to case";
}

TEST(Timers, IntervalsBelowTenMillisecondsTickEveryTenOnTheManualClock)
{
    SetManualTimerClock(true);
    TTimer fast(nullptr);
    TTimer exact(nullptr);
    fast.SetInterval(1);
    exact.SetInterval(15);
    int fastTicks = 0;
    int exactTicks = 0;
    fast.OnTimer = [&](QObject *) { ++fastTicks; };
    exact.OnTimer = [&](QObject *) { ++exactTicks; };
    AdvanceTimerClock(9);
    EXPECT_EQ(fastTicks, 0);
    AdvanceTimerClock(91);
    EXPECT_EQ(fastTicks, 10);
    EXPECT_EQ(exactTicks, 6);
    EXPECT_EQ(fast.Interval(), 1) << "the interval reads as set";
    SetManualTimerClock(false);
}

TEST(Timers, WindowTimersBelowTenMillisecondsTickNoFasterThanTen)
{
    TForm form(nullptr);
    int ticks = 0;
    struct Ticking : TCustomControl
    {
        using TCustomControl::TCustomControl;
        int *Ticks = nullptr;
        void WndProc(TMessage &message) override
        {
            if (message.Msg == WM_TIMER)
                ++*Ticks;
            TCustomControl::WndProc(message);
        }
    };
    auto *control = new Ticking(&form);
    control->Ticks = &ticks;
    QElapsedTimer clock;
    clock.start();
    control->SetTimer(1, 1);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 5; }));
    control->KillTimer(1);
    // Five ticks of a 1 ms timer take at least 50 ms when the period is raised to 10 ms.
    EXPECT_GE(clock.elapsed(), 45);
}
