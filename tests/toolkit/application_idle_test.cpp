// The application's idle step: OnIdle when the loop has nothing left, the update of the actions
// of shown forms that their menu items follow, and another step asked for by OnIdle.

#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs a real event loop (one that waits, as the program's does) until done or the deadline.
template<class Predicate>
bool RunLoopUntil(Predicate done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class ApplicationIdleTest : public testing::Test
{
protected:
    void TearDown() override { Application->OnIdle = nullptr; }
};

TEST_F(ApplicationIdleTest, IdleUpdatesTheActionsOfShownFormsAndTheirItemsFollow)
{
    std::unique_ptr<TForm> shown(TForm::Create<TForm>(nullptr));
    std::unique_ptr<TForm> hidden(TForm::Create<TForm>(nullptr));
    auto *list = new TActionList(shown.get());
    auto *listed = new TAction(shown.get());
    listed->SetActionList(list);
    auto *loose = new TAction(shown.get());
    auto *elsewhere = new TAction(hidden.get());
    auto *menu = new TMainMenu(shown.get());
    auto *item = new TMenuItem(shown.get());
    menu->Items()->Add(item);
    item->SetAction(listed);

    int updates = 0, looseUpdates = 0, hiddenUpdates = 0;
    bool ready = false;
    listed->OnUpdate = [&](QObject *) {
        ++updates;
        listed->SetEnabled(ready);
    };
    loose->OnUpdate = [&](QObject *) { ++looseUpdates; };
    elsewhere->OnUpdate = [&](QObject *) { ++hiddenUpdates; };
    int idles = 0;
    Application->OnIdle = [&](QObject *, bool &) { ++idles; };

    shown->Show();
    ASSERT_TRUE(RunLoopUntil([&] { return updates > 0 && !item->Enabled(); }));
    EXPECT_GT(idles, 0);
    EXPECT_GT(looseUpdates, 0);
    EXPECT_EQ(hiddenUpdates, 0);
    // A change the update reads reaches the item on the next idle step.
    ready = true;
    QTimer::singleShot(0, [] {});
    ASSERT_TRUE(RunLoopUntil([&] { return item->Enabled(); }));
}

// A loop with nothing to do but end after 100 ms.
void IdleStepsIn100Ms()
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(ApplicationIdleTest, OnIdleThatIsNotDoneRunsAgainWithoutEvents)
{
    int idles = 0;
    bool keepGoing = true;
    Application->OnIdle = [&](QObject *, bool &done) {
        ++idles;
        done = !keepGoing;
    };
    IdleStepsIn100Ms();
    EXPECT_GT(idles, 20);
    // Done: the loop waits for its next event instead of spinning.
    keepGoing = false;
    IdleStepsIn100Ms();
    idles = 0;
    IdleStepsIn100Ms();
    EXPECT_LE(idles, 5);
}

} // namespace
