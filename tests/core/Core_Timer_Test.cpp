/*
 * Checks Core::Timer and the millisecond clock against a fake clock source that the fixture
 * installs. It then checks that nested CoreSystem instances share one memory mutex, which the
 * outermost creates and which disappears when it ends.
 */
#include <gtest/gtest.h>

#include "core/Core_CoreSystem.h"
#include "core/Core_Timer.h"
#include "os/OS_Clock.h"

namespace {

double g_now = 0.0;
double FakeClock() { return g_now; }

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 1000.0;
        // Every clock read returns g_now, so a test moves time forward by changing it; TearDown
        // passes null to restore the default source.
        OS::SetClockSource(&FakeClock);
    }
    void TearDown() override { OS::SetClockSource(nullptr); }
};

TEST_F(TimerTest, ElapsedTimeRunsFromTheFirstStart) {
    Core::Timer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);
    timer.Start();
    g_now += 40.5;
    timer.Start();  // already running: keeps the first start
    g_now += 10.0;
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 50.5);
    timer.Reset();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);
    timer.Start();
    g_now += 2.25;
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 2.25);
}

TEST_F(TimerTest, MillisecondCountClockWrapsAt32Bits) {
    // In millisecond-count mode the value wraps modulo 2^32 and drops its fraction, so 2^32 +
    // 17.75 reads as 17. The high-resolution mode returns the source's value unchanged.
    Core::SelectClock(false);
    g_now = 4294967296.0 + 17.75;  // 2^32 ms + 17.75
    EXPECT_EQ(Core::GetMilliseconds(), 17.0);
    g_now = 3000000000.0;  // above 2^31 stays positive
    EXPECT_EQ(Core::GetMilliseconds(), 3000000000.0);
    Core::SelectClock(true);
    EXPECT_EQ(Core::GetMilliseconds(), 3000000000.0);
}

TEST(CoreSystem, NestedInstancesStartAndStopTheCoreOnce) {
    ASSERT_EQ(Core::CoreSystem::GetNestingCount(), 0);
    EXPECT_EQ(Core::GetMemoryMutex(), nullptr);
    {
        Core::CoreSystem outer;
        EXPECT_TRUE(outer.UsesHighResolutionClock());
        std::mutex* mutex = Core::GetMemoryMutex();
        ASSERT_NE(mutex, nullptr);
        {
            Core::CoreSystem inner;
            EXPECT_FALSE(inner.UsesHighResolutionClock());  // only the starter records the clock
            EXPECT_EQ(Core::CoreSystem::GetNestingCount(), 2);
            EXPECT_EQ(Core::GetMemoryMutex(), mutex);
        }
        // The end of the inner instance leaves the mutex in place, because the outer instance
        // still holds the nesting count at 1.
        EXPECT_EQ(Core::GetMemoryMutex(), mutex);
        double before = Core::GetMilliseconds();
        EXPECT_GE(Core::GetMilliseconds(), before);
    }
    EXPECT_EQ(Core::CoreSystem::GetNestingCount(), 0);
    EXPECT_EQ(Core::GetMemoryMutex(), nullptr);
}

}  // namespace
