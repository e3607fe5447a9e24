/*
 * Tests the engine's event queue. It covers how a delivered event hands its message buffer to the
 * callback or frees it, and how caller-driven dispatch bounds its work by time budgets read from a
 * replaceable clock. It also covers how threaded dispatch limits and orders callbacks, and when
 * posting is refused. The clock source is state every test here shares: the tests that replace it
 * with FakeClock or StillClock set the system clock back when they finish. The globals
 * g_delivered, g_reposting and g_overlap are reset by each test that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "NetworkTestSupport.h"
#include "network/Network_EventQueue.h"
#include "network/Network_Frame.h"
#include "os/OS_Clock.h"
#include "pal/PAL_ThreadManager.h"

namespace {

using namespace NetworkTest;
using Network::Event;
using Network::EventQueue;

// Socket id 4 and a frame of type and the 7 bytes of "payload"; the test below reads totalLength
// 15, the payload plus an 8-byte frame header.
Event Message(int32_t type, Network::EventCallback callback = nullptr) {
    return Event(Network::EVENT_MESSAGE_RECEIVED, nullptr, callback, 4, nullptr, Network::Address(),
                 Network::MakeFrame(type, "payload", 7), 0);
}

TEST(DeliverEvent, AMessageBufferGoesToWhoeverKeepsIt) {
    struct Case {
        const char* name;
        Network::EventCallback callback;
        bool kept;
    };
    // A callback answering false keeps the buffer and must release it itself; true, or no
    // callback, lets DeliverEvent free it, clear buffer, payload and lengths, and set the type to
    // -1.
    const Case cases[] = {
        {"callback keeps it", [](Event&) { return false; }, true},
        {"callback is done with it", [](Event&) { return true; }, false},
        {"no callback", nullptr, false},
    };
    for (const Case& c : cases) {
        Event event = Message(12, c.callback);
        EXPECT_EQ(event.messageType, 12);
        EXPECT_EQ(event.totalLength, 15);
        EXPECT_EQ(event.payloadLength, 7);
        uint8_t* buffer = event.buffer;
        const bool released = Network::DeliverEvent(event);
        EXPECT_EQ(released, !c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(event.buffer, buffer) << c.name;
            Network::ReleaseMessageBuffer(buffer);
        } else {
            EXPECT_EQ(event.buffer, nullptr) << c.name;
            EXPECT_EQ(event.payload, nullptr) << c.name;
            EXPECT_EQ(event.totalLength, 0) << c.name;
            EXPECT_EQ(event.payloadLength, 0) << c.name;
            EXPECT_EQ(event.messageType, -1) << c.name;
        }
    }
    // Another kind calls its callback and leaves everything else alone.
    static int calls = 0;
    Event opened(Network::EVENT_SOCKET_OPENED, nullptr, [](Event&) { return ++calls, false; }, 3, nullptr,
                 Network::Address(), nullptr, 0);
    // For a kind that carries no buffer, DeliverEvent answers true even though the callback
    // answered false.
    EXPECT_TRUE(Network::DeliverEvent(opened));
    EXPECT_EQ(calls, 1);
}

// A clock that moves a quarter millisecond at every reading: the dispatch
// loop's own readings are what makes time pass.
std::atomic<double> g_fakeNow{0.0};
// Each reading adds 0.25 ms, so a 3 ms budget passes after twelve readings by the dispatch loop.
double FakeClock() { return g_fakeNow.fetch_add(0.25) + 0.25; }

std::atomic<int> g_delivered{0};
// Releases the buffer itself and answers true, so DeliverEvent has no buffer left to free.
bool CountDelivery(Event& event) {
    ++g_delivered;
    event.ReleaseBuffer();
    return true;
}

class Dispatch : public ::testing::Test {
protected:
    // The clock source is process-wide; TearDown restores it even when an assertion in the test
    // fails.
    void SetUp() override {
        g_fakeNow = 1000.0;
        g_delivered = 0;
        OS::SetClockSource(&FakeClock);
    }
    void TearDown() override { OS::SetClockSource(nullptr); }
};

TEST_F(Dispatch, AnEmptyQueueReturnsOnceTheIdleBudgetHasPassed) {
    EventQueue queue;
    // False asks for caller-driven dispatch: events are delivered only inside DispatchEvents.
    ASSERT_TRUE(queue.Start(&CountDelivery, false, 0, 0, 0));
    int32_t delivered = -1, remaining = -1;
    const double before = g_fakeNow;
    // The first budget, 5 ms, bounds delivering; the second, 3 ms, is how long an empty queue is
    // waited on, so the spent time lands between 3 and 5.
    queue.DispatchEvents(5, 3, &delivered, &remaining);
    const double spent = g_fakeNow - before;
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(remaining, 0);
    EXPECT_GE(spent, 3.0);
    EXPECT_LT(spent, 5.0);
}

TEST_F(Dispatch, ALongQueueReturnsAfterTheBudgetWithTheRemainingCount) {
    EventQueue queue;
    ASSERT_TRUE(queue.Start(&CountDelivery, false, 0, 0, 0));
    constexpr int32_t kQueued = 1000;
    for (int32_t i = 0; i < kQueued; ++i) ASSERT_TRUE(queue.Post(Message(i)));
    int32_t delivered = -1, remaining = -1;
    const double before = g_fakeNow;
    queue.DispatchEvents(5, 3, &delivered, &remaining);
    // Each delivery reads the fake clock, so 1000 events outlast the 5 ms budget and the remainder
    // stays queued and reported.
    EXPECT_GE(g_fakeNow - before, 5.0);
    EXPECT_GT(delivered, 0);
    EXPECT_LT(delivered, kQueued);
    EXPECT_EQ(remaining, kQueued - delivered);
    EXPECT_EQ(g_delivered, delivered);
    EXPECT_EQ(queue.GetQueuedCount(), size_t(remaining));
    // The next calls carry on where this one stopped.
    while (g_delivered < kQueued) queue.DispatchEvents(5, 0, &delivered, &remaining);
    EXPECT_EQ(remaining, 0);
}

// A clock that stands still, as a test's fixed clock does: neither budget
// ever shows as passed. The dispatch still ends, after one round per event
// queued at its start and one more; what arrives meanwhile waits for the
// next call, even from a producer that never stops.
double StillClock() { return 5000.0; }

EventQueue* g_reposting = nullptr;
bool CountAndRepost(Event& event) {
    ++g_delivered;
    // When set, every delivery posts a successor, so the queue is never empty while the dispatch
    // runs.
    if (g_reposting) g_reposting->Post(Message(event.messageType + 1));
    event.ReleaseBuffer();
    return true;
}

TEST(EventQueue, AClockThatStandsStillGetsOneRoundPerQueuedEventAndOneMore) {
    OS::SetClockSource(&StillClock);
    // Ends the program if a dispatch under the still clock never returns.
    Watchdog watchdog("a dispatch under a still clock", std::chrono::seconds(20));
    struct Case {
        const char* what;
        int32_t queued;
        bool repost;
        int32_t delivered;
        size_t waiting;  // for the next call
    };
    // Worked rows: three queued events take three rounds plus one that finds the queue empty; one
    // reposting event takes two rounds, delivering events 0 and 1, while event 2 waits.
    const Case cases[] = {
        {"an empty queue", 0, false, 0, 0},
        {"three events", 3, false, 3, 0},
        {"a callback that queues another event each time", 1, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_delivered = 0;
        EventQueue queue;
        g_reposting = c.repost ? &queue : nullptr;
        ASSERT_TRUE(queue.Start(&CountAndRepost, false, 0, 0, 0));
        for (int32_t i = 0; i < c.queued; ++i) ASSERT_TRUE(queue.Post(Message(i)));
        int32_t delivered = -1;
        queue.DispatchEvents(5, 3, &delivered, nullptr);
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(g_delivered, c.delivered);
        EXPECT_EQ(queue.GetQueuedCount(), c.waiting);
        g_reposting = nullptr;
    }
    OS::SetClockSource(nullptr);
}

// running counts callbacks in progress, most is the highest count seen, done counts finished
// callbacks, and seen keeps message types in the order the callbacks started.
struct Overlap {
    std::atomic<int> running{0}, most{0}, done{0};
    std::mutex order;
    std::vector<int32_t> seen;
};
Overlap g_overlap;

bool SlowCallback(Event& event) {
    const int now = ++g_overlap.running;
    // compare_exchange_weak reloads most when it fails, so the loop raises the peak only while now
    // is still higher, whatever other callbacks wrote.
    int most = g_overlap.most;
    while (now > most && !g_overlap.most.compare_exchange_weak(most, now)) {
    }
    {
        std::lock_guard<std::mutex> lock(g_overlap.order);
        g_overlap.seen.push_back(event.messageType);
    }
    // The sleep keeps callbacks alive long enough to overlap when the mode allows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --g_overlap.running;
    ++g_overlap.done;
    event.ReleaseBuffer();
    return true;
}

// Posts count events to a threaded queue whose callback takes a while,
// waits for all of them, and stops the queue.
void RunSlowCallbacks(int32_t limit, int32_t count, Network::DispatchMode mode) {
    // The record is global, so each run starts from zero.
    g_overlap.running = g_overlap.most = g_overlap.done = 0;
    g_overlap.seen.clear();
    EventQueue queue;
    ASSERT_TRUE(queue.Start(&SlowCallback, true, limit, 0, 1));
    EXPECT_EQ(queue.GetMode(), mode);
    for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(queue.Post(Message(i)));
    // Stop comes only after every callback has finished, and afterwards no callback may still be
    // running.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return g_overlap.done == count; }));
    queue.Stop();
    EXPECT_EQ(queue.GetRunningCount(), 0);
}

TEST(EventQueue, AThreadPerEventNeverRunsMoreThanTheLimit) {
    RunSlowCallbacks(2, 5, Network::DISPATCH_THREAD_PER_EVENT);
    EXPECT_LE(g_overlap.most, 2);
    // Parallel threads may start in any order; sorting checks only that each event ran once.
    std::sort(g_overlap.seen.begin(), g_overlap.seen.end());
    EXPECT_EQ(g_overlap.seen, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(EventQueue, OneDispatcherThreadDeliversInOrder) {
    RunSlowCallbacks(0, 4, Network::DISPATCH_ONE_THREAD);
    // A single dispatcher thread never overlaps callbacks and keeps the order of posting.
    EXPECT_EQ(g_overlap.most, 1);
    EXPECT_EQ(g_overlap.seen, (std::vector<int32_t>{0, 1, 2, 3}));
}

// The callback may post to its own queue: it never runs under the queue's lock.
TEST(EventQueue, ACallbackMayPostToItsOwnQueue) {
    // Static, because the callback is a captureless lambda turned into a function pointer and
    // cannot capture the queue.
    static EventQueue* s_queue = nullptr;
    static int s_calls = 0;
    s_calls = 0;
    EventQueue queue;
    s_queue = &queue;
    ASSERT_TRUE(queue.Start(
        [](Event& event) {
            // Only the first call posts, so exactly two deliveries happen, both within this one
            // dispatch.
            if (++s_calls == 1) s_queue->Post(Message(2));
            event.ReleaseBuffer();
            return true;
        },
        false, 0, 0, 0));
    ASSERT_TRUE(queue.Post(Message(1)));
    int32_t delivered = 0;
    queue.DispatchEvents(1000, 0, &delivered, nullptr);
    EXPECT_EQ(s_calls, 2);
    EXPECT_EQ(delivered, 2);
}

TEST(EventQueue, PushIsRefusedWhileStoppingOrForAStoppedProducer) {
    EventQueue queue;
    Event early = Message(0);
    EXPECT_FALSE(queue.Post(early));  // not started
    // A refused event still owns its buffer, so the test releases it.
    early.ReleaseBuffer();
    ASSERT_TRUE(queue.Start(&CountDelivery, false, 0, 0, 0));
    EXPECT_FALSE(queue.Start(&CountDelivery, false, 0, 0, 0));

    struct Producer {
        EventQueue* queue;
        std::atomic<int> before{-1}, after{-1};
    } producer{&queue};
    PAL::ThreadManager threads;
    // The producer passes its own thread to Push, which accepts while the thread runs and refuses
    // once a stop has been requested for it.
    PAL::Thread* thread = threads.CreateThread(
        [](PAL::Thread* self) {
            auto* p = static_cast<Producer*>(self->GetUserData());
            Event first = Message(1);
            const bool pushed = p->queue->Push(first, self);
            if (!pushed) first.ReleaseBuffer();
            p->before = pushed;
            while (!self->IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Event second = Message(2);
            const bool late = p->queue->Push(second, self);
            if (!late) second.ReleaseBuffer();
            p->after = late;
        },
        nullptr, &producer, 0, true);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return producer.before != -1; }));
    // Requests the stop; the producer's second Push must then fail, leaving only its first event
    // queued.
    threads.StopThread(thread, false);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return producer.after != -1; }));
    EXPECT_EQ(producer.before, 1);
    EXPECT_EQ(producer.after, 0);
    EXPECT_EQ(queue.GetQueuedCount(), 1u);

    queue.Stop();
    Event late = Message(3);
    EXPECT_FALSE(queue.Post(late));
    late.ReleaseBuffer();
    // What was queued before the stop can still be drained by the owner;
    // the destructor releases anything left without calling anyone.
    EXPECT_EQ(queue.DeliverAll(), 1);
    // Waits for the producer thread to end before producer and threads, which it uses, leave
    // scope.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return threads.GetThreadCount() == 0; }));
}

}  // namespace
