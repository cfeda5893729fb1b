#include "platform/rtl/StopFlag.h"
#include "platform/rtl/Ticks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes the request back whatever the test did, so that no other test starts stopped.
struct TStopCleared
{
    TStopCleared() { StopFlag::ClearStop(); }
    ~TStopCleared() { StopFlag::ClearStop(); }
};

} // namespace

TEST(StopFlag, ASleepRunsItsTimeUnlessAStopComes)
{
    const TStopCleared cleared;
    uint64_t start = GetTickCount64();
    EXPECT_TRUE(StopFlag::SleepUnlessStopped(120));
    EXPECT_GE(GetTickCount64() - start, 120u);

    // Requested from another thread in the middle of a long sleep.
    start = GetTickCount64();
    std::thread stopper([] {
        Sleep(100);
        StopFlag::RequestStop();
    });
    EXPECT_FALSE(StopFlag::SleepUnlessStopped(10000));
    stopper.join();
    // The false answer says the stop was seen; well before half the sleep says it ended it.
    EXPECT_LT(GetTickCount64() - start, 5000u);
    EXPECT_TRUE(StopFlag::StopRequested());
    // Once requested, no sleep begins.
    EXPECT_FALSE(StopFlag::SleepUnlessStopped(10000));
}
