/*
 * Drives the thread manager through its public surface: five priority levels taken from a
 * scheduler range, threads that run a body and then an end callback, stop requests that
 * cooperative loops and sleeps answer, and the bounded wait at destruction after which stubborn
 * threads pass to the orphan manager. Each thread gets its state through the user-data pointer
 * given to CreateThread and read back with GetUserData, so the test can watch it from outside.
 * Mutexes, conditions and read-write locks are created by a manager and counted by it. Their lock
 * calls are static and answer false on null or on misuse. Eventually polls for results that arrive
 * on other threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/PAL_ThreadManager.h"

namespace {

using PAL::ThreadManager;

// Polls a condition with a generous bound; the bound only stops a broken
// build from hanging, it measures nothing.
template <class Predicate>
bool Eventually(Predicate predicate) {
    // Two minutes is far beyond any expected wait, so a false result means the condition never
    // came, not that the machine was slow.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The one-millisecond sleep keeps the poll from spinning a core that the threads under
        // test need.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ThreadManager, PriorityLevelsComeFromTheSchedulerRange) {
    struct Case {
        int32_t minimum, maximum;
        int32_t levels[5];
    };
    // Quarter points round down: -15 + 30/4 = -7.5 gives -8 and 15 - 7.5 = 7.5 gives 7; for 1..99,
    // 1 + 98/4 = 25.5 gives 25 and 1 + 3 * 98/4 = 74.5 gives 74; the ends and the midpoint are
    // exact.
    const Case cases[] = {{-15, 15, {-15, -8, 0, 7, 15}}, {0, 0, {0, 0, 0, 0, 0}}, {1, 99, {1, 25, 50, 74, 99}}};
    for (const Case& c : cases) {
        int32_t levels[5];
        // Fills the five slots, lowest to highest, from the given minimum and maximum.
        ThreadManager::ComputePriorityLevels(c.minimum, c.maximum, levels);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(levels[i], c.levels[i]) << c.minimum << ".." << c.maximum << " level " << i;
    }
    // The default policy's range is 0..0, so every level is 0.
    for (int level = ThreadManager::PRIORITY_LOWEST; level <= ThreadManager::PRIORITY_HIGHEST; ++level)
        EXPECT_EQ(ThreadManager::GetPriority(static_cast<ThreadManager::PriorityLevel>(level)), 0);
}

TEST(ThreadManager, ThreadRunsBodyThenEndAndLeavesItsManager) {
    ThreadManager manager;
    std::atomic<int> order[6];
    // Each callback shifts the counter one decimal place and appends its own digit, so the final
    // value records which callbacks ran and in what order.
    auto body = [](PAL::Thread* t) {
        auto* o = static_cast<std::atomic<int>*>(t->GetUserData());
        *o = *o * 10 + 1;
    };
    auto end = [](PAL::Thread* t) {
        auto* o = static_cast<std::atomic<int>*>(t->GetUserData());
        *o = *o * 10 + 2;
    };
    // Every priority and both scheduling choices start a thread.
    int index = 0;
    for (int32_t priority : {-100, 0, 100}) {
        for (bool inherit : {false, true}) {
            order[index] = 0;
            // Each of the six threads gets its own counter, so a thread that ran twice or ran
            // another's callbacks would show up as a wrong value.
            ASSERT_NE(manager.CreateThread(body, end, &order[index], priority, inherit), nullptr);
            ++index;
        }
    }
    // A thread with no body, no end and no user data must still be created and must still leave
    // the manager.
    ASSERT_NE(manager.CreateThread(nullptr, nullptr, nullptr, 0, false), nullptr);
    // A count of zero means every thread has ended and removed its record, so all counters are
    // final.
    ASSERT_TRUE(Eventually([&] { return manager.GetThreadCount() == 0; }));
    // 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12; end before body would give 21, and a missing callback
    // would give 1 or 2.
    for (auto& o : order) EXPECT_EQ(o, 12);  // body, then end
}

// Every default is the opposite of the value the test expects, so a thread that never gets to
// write a field fails the check.
struct Worker {
    std::atomic<int32_t> exitCode{0};
    std::atomic<bool> sleepAnswer{true};
    std::atomic<bool> yieldAnswer{false};
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
};

TEST(ThreadManager, StoppedLoopsAndSleepsEndPromptly) {
    ThreadManager manager;
    Worker looping, sleeping;
    auto loop = [](PAL::Thread* t) {
        auto* w = static_cast<Worker*>(t->GetUserData());
        w->started = true;
        while (t->IsRunning()) ThreadManager::Sleep(0, nullptr);
        // Read after the stop, so it shows the exit code that a stop leaves behind, which the test
        // expects to be -1.
        w->exitCode = t->GetExitCode();
    };
    auto sleep = [](PAL::Thread* t) {
        auto* w = static_cast<Worker*>(t->GetUserData());
        w->started = true;
        // Passing the thread lets a stop request cut the sleep short, and Sleep then answers
        // false.
        w->sleepAnswer = ThreadManager::Sleep(600000, t);  // ten minutes, unless asked to stop
        w->exitCode = t->GetExitCode();
        w->yieldAnswer = ThreadManager::Sleep(0, t);  // a zero sleep answers true even now
    };
    auto end = [](PAL::Thread* t) { static_cast<Worker*>(t->GetUserData())->ended = true; };
    PAL::Thread* first = manager.CreateThread(loop, end, &looping, 0, false);
    PAL::Thread* second = manager.CreateThread(sleep, end, &sleeping, 0, false);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(Eventually([&] { return looping.started && sleeping.started; }));
    // The printed time is for a person reading the log; no check depends on it.
    auto asked = std::chrono::steady_clock::now();
    manager.StopThread(first, true);
    manager.StopThread(second, false);
    // Both end callbacks must run, which shows that the busy loop and the long sleep each returned
    // soon after the request.
    ASSERT_TRUE(Eventually([&] { return looping.ended && sleeping.ended; }));
    std::printf("stopped after %.2f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
    EXPECT_EQ(looping.exitCode, -1);
    EXPECT_EQ(sleeping.exitCode, -1);
    EXPECT_FALSE(sleeping.sleepAnswer);
    EXPECT_TRUE(sleeping.yieldAnswer);
    ASSERT_TRUE(Eventually([&] { return manager.GetThreadCount() == 0; }));
    // Stopping a thread that has ended touches nothing: its record is gone.
    manager.StopThread(first, true);
    // A null thread is accepted and ignored.
    manager.StopThread(nullptr, false);
    // A sleep with no thread has nothing to stop it, so it runs its full two milliseconds and
    // answers true.
    EXPECT_TRUE(ThreadManager::Sleep(2, nullptr));
}

TEST(ThreadManager, ManagerDestructionStopsCooperativeThreads) {
    auto manager = std::make_unique<ThreadManager>();
    std::atomic<int> running{0};
    auto body = [](PAL::Thread* t) {
        auto* count = static_cast<std::atomic<int>*>(t->GetUserData());
        ++*count;
        // The loop keeps going while Sleep answers true and stops on the first false, the answer a
        // stop request gives.
        while (ThreadManager::Sleep(50, t)) {
        }
        // The decrement runs only after the body leaves its loop, so the count returns to zero
        // only once every body has returned.
        --*count;
    };
    for (int i = 0; i < 8; ++i) ASSERT_NE(manager->CreateThread(body, nullptr, &running, 0, false), nullptr);
    ASSERT_TRUE(Eventually([&] { return running == 8; }));
    manager.reset();  // asks, waits for them to end
    // Zero right after reset shows that the destructor did not return before all eight bodies had
    // finished.
    EXPECT_EQ(running, 0);
}

// Written by a thread that takes no notice of stop requests until the test sets release; the last
// two fields capture its view at the moment it finally ends.
struct Stubborn {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> sawStop{false};
    std::atomic<PAL::ThreadManager*> managerAtEnd{nullptr};
};

TEST(ThreadManager, ThreadThatIgnoresTheStopIsHandedToTheOrphanManager) {
    ThreadManager& orphan = ThreadManager::GetOrphan();
    // Earlier tests may have left orphans, so the test counts relative to what is already there.
    const size_t orphansBefore = orphan.GetThreadCount();
    Stubborn stubborn;
    {
        ThreadManager manager;
        auto body = [](PAL::Thread* t) {
            auto* s = static_cast<Stubborn*>(t->GetUserData());
            s->started = true;
            while (!s->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Recorded after release, long after the manager asked, so the request must still be
            // visible on the thread once it has been handed over.
            s->sawStop = t->IsStopRequested();
            s->managerAtEnd = t->GetManager();
        };
        ASSERT_NE(manager.CreateThread(body, nullptr, &stubborn, 0, false), nullptr);
        ASSERT_TRUE(Eventually([&] { return stubborn.started.load(); }));
    }  // waits its bounded time, then hands the thread over
    // The orphan manager now owns the still-running thread, which the scoped manager could not
    // stop within its wait.
    EXPECT_EQ(orphan.GetThreadCount(), orphansBefore + 1);
    stubborn.release = true;
    // The count drops back once the released thread ends, so the orphan manager removes records
    // just as an ordinary manager does.
    ASSERT_TRUE(Eventually([&] { return orphan.GetThreadCount() == orphansBefore; }));
    EXPECT_TRUE(stubborn.sawStop);
    // GetManager follows the hand-over, so code ending on the thread sees the orphan manager and
    // not the destroyed one.
    EXPECT_EQ(stubborn.managerAtEnd, &orphan);
}

TEST(ThreadManager, ThreadsEndingDuringTheHandOverAreSafe) {
    // Threads end, spread over 100 ms, around the moment their manager gives
    // up waiting and hands them over: each must leave through a living manager
    // mutex (the sanitizer runs catch a stale one).
    struct Ender {
        std::atomic<bool>* go;
        int delay;
    };
    std::atomic<bool> go{false};
    // Declared outside the loop and reused by both rounds, which is why each round must drain the
    // orphans before the next one overwrites these entries.
    Ender enders[20];
    auto body = [](PAL::Thread* t) {
        auto* e = static_cast<Ender*>(t->GetUserData());
        while (!*e->go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(e->delay));
    };
    for (int round = 0; round < 2; ++round) {
        go = false;
        auto manager = std::make_unique<ThreadManager>();
        for (int i = 0; i < 20; ++i) {
            // The delays run from 0 to 95 ms in steps of 5, so the ends are spread across the
            // window described above.
            enders[i] = {&go, i * 5};
            ASSERT_NE(manager->CreateThread(body, nullptr, &enders[i], 0, true), nullptr);
        }
        // The release has to come from another thread, because reset blocks this one until the
        // manager either sees its threads end or gives up.
        std::thread releaser([&] {
            // Threads end between 460 and 555 ms after this point, bracketing the moment the
            // manager stops waiting, so some end before the hand-over and some during or after it.
            std::this_thread::sleep_for(std::chrono::milliseconds(460));
            go = true;
        });
        manager.reset();
        releaser.join();
        // Every orphan must be gone before the next round reassigns enders and go, which threads
        // still running would otherwise read.
        ASSERT_TRUE(Eventually([] { return ThreadManager::GetOrphan().GetThreadCount() == 0; }));
    }
}

TEST(ThreadManager, NullHandlesDoNothing) {
    EXPECT_FALSE(ThreadManager::LockMutex(nullptr));
    EXPECT_FALSE(ThreadManager::UnlockMutex(nullptr));
    EXPECT_FALSE(ThreadManager::ReadLock(nullptr));
    EXPECT_FALSE(ThreadManager::WriteLock(nullptr));
    EXPECT_FALSE(ThreadManager::TryWriteLock(nullptr));
    EXPECT_FALSE(ThreadManager::UnlockReadWriteLock(nullptr));
    EXPECT_FALSE(ThreadManager::SignalCondition(nullptr, true));
    ThreadManager manager;
    PAL::Mutex* mutex = manager.CreateMutex(0);
    PAL::Condition* condition = manager.CreateCondition();
    EXPECT_FALSE(ThreadManager::WaitCondition(nullptr, mutex));
    EXPECT_FALSE(ThreadManager::WaitCondition(condition, nullptr));
    // WaitCondition refuses, answering false, when the calling thread does not hold the mutex.
    EXPECT_FALSE(ThreadManager::WaitCondition(condition, mutex));  // not held by the caller
    manager.DestroyMutex(nullptr);
    manager.DestroyReadWriteLock(nullptr);
    manager.DestroyCondition(nullptr);
    // An unknown type yields null and adds nothing to the count checked next.
    EXPECT_EQ(manager.CreateMutex(99), nullptr);  // no such type
    EXPECT_EQ(manager.GetMutexCount(), 2u);     // the manager's own and ours
}

TEST(ThreadManager, MutexTypesAndOwnership) {
    ThreadManager manager;
    PAL::Mutex* recursive = manager.CreateMutex(PTHREAD_MUTEX_RECURSIVE);
    ASSERT_NE(recursive, nullptr);
    EXPECT_TRUE(ThreadManager::LockMutex(recursive));
    // A recursive mutex may be locked again by its holder; each lock needs its own unlock.
    EXPECT_TRUE(ThreadManager::LockMutex(recursive));
    // Another thread cannot unlock what this one holds.
    bool foreignUnlock = true;
    // The unlock runs on a separate thread that holds nothing, and it must fail without releasing
    // this thread's two locks.
    std::thread([&] { foreignUnlock = ThreadManager::UnlockMutex(recursive); }).join();
    EXPECT_FALSE(foreignUnlock);
    EXPECT_TRUE(ThreadManager::UnlockMutex(recursive));
    EXPECT_TRUE(ThreadManager::UnlockMutex(recursive));
    // Two locks were balanced by the two unlocks above, so a third unlock has nothing to release.
    EXPECT_FALSE(ThreadManager::UnlockMutex(recursive));  // no longer held

    // A mutex the caller still holds is released, then destroyed.
    PAL::Mutex* held = manager.CreateMutex(0);
    ASSERT_TRUE(ThreadManager::LockMutex(held));
    size_t before = manager.GetMutexCount();
    // The mutex is still locked by this thread when it is destroyed; the count shows it was
    // removed all the same.
    manager.DestroyMutex(held);
    EXPECT_EQ(manager.GetMutexCount(), before - 1);
}

TEST(ThreadManager, MutexHeldByAnotherThreadIsNeverDestroyedUnderIt) {
    ThreadManager manager;
    PAL::Mutex* mutex = manager.CreateMutex(0);
    std::atomic<bool> locked{false}, release{false};
    bool unlocked = false;
    std::thread holder([&] {
        ThreadManager::LockMutex(mutex);
        locked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unlocked = ThreadManager::UnlockMutex(mutex);  // still a live mutex
    });
    ASSERT_TRUE(Eventually([&] { return locked.load(); }));
    size_t before = manager.GetMutexCount();
    manager.DestroyMutex(mutex);  // gives up after a short wait, leaves it to its holder
    // The manager drops its record even though the mutex stays usable for its holder, as the
    // unlock below shows.
    EXPECT_EQ(manager.GetMutexCount(), before - 1);
    release = true;
    holder.join();
    EXPECT_TRUE(unlocked);
}

TEST(ThreadManager, ConditionsAndReadWriteLocks) {
    ThreadManager manager;
    PAL::Mutex* mutex = manager.CreateMutex(0);
    PAL::Condition* condition = manager.CreateCondition();
    PAL::ReadWriteLock* lock = manager.CreateReadWriteLock();
    ASSERT_TRUE(mutex && condition && lock);

    int value = 0;
    std::thread producer([&] {
        ThreadManager::LockMutex(mutex);
        value = 42;
        // The signal is sent while the mutex is held, so it cannot fall between the waiter
        // checking value and starting its wait.
        ThreadManager::SignalCondition(condition, false);
        ThreadManager::UnlockMutex(mutex);
    });
    ThreadManager::LockMutex(mutex);
    while (value == 0) ASSERT_TRUE(ThreadManager::WaitCondition(condition, mutex));
    EXPECT_TRUE(ThreadManager::UnlockMutex(mutex));  // the caller holds it again after the wait
    producer.join();
    EXPECT_EQ(value, 42);

    EXPECT_TRUE(ThreadManager::ReadLock(lock));
    bool tookWrite = true;
    // The try runs on another thread while this one holds a read lock; it must answer false at
    // once rather than block.
    std::thread([&] { tookWrite = ThreadManager::TryWriteLock(lock); }).join();
    EXPECT_FALSE(tookWrite);
    EXPECT_TRUE(ThreadManager::UnlockReadWriteLock(lock));
    // With the read lock released the write try succeeds; the blocking WriteLock is tested after
    // it.
    EXPECT_TRUE(ThreadManager::TryWriteLock(lock));
    EXPECT_TRUE(ThreadManager::UnlockReadWriteLock(lock));
    EXPECT_TRUE(ThreadManager::WriteLock(lock));
    EXPECT_TRUE(ThreadManager::UnlockReadWriteLock(lock));

    manager.DestroyCondition(condition);
    manager.DestroyReadWriteLock(lock);
    EXPECT_EQ(manager.GetConditionCount(), 0u);
    EXPECT_EQ(manager.GetReadWriteLockCount(), 0u);
}

TEST(ThreadManager, DestructionDestroysWhatUsersForgot) {
    auto manager = std::make_unique<ThreadManager>();
    // This mutex and the read-write lock below are left locked, so the destructor has to deal with
    // held objects as well as idle ones.
    PAL::Mutex* held = manager->CreateMutex(0);
    manager->CreateMutex(PTHREAD_MUTEX_RECURSIVE);
    PAL::ReadWriteLock* written = manager->CreateReadWriteLock();
    manager->CreateReadWriteLock();
    manager->CreateCondition();
    manager->CreateCondition();
    ThreadManager::LockMutex(held);
    ThreadManager::WriteLock(written);
    // Three includes the manager's own mutex as well as the two created here.
    EXPECT_EQ(manager->GetMutexCount(), 3u);
    EXPECT_EQ(manager->GetReadWriteLockCount(), 2u);
    EXPECT_EQ(manager->GetConditionCount(), 2u);
    manager.reset();  // the leak checker sees any object left behind
}

TEST(ThreadManager, GlobalAndOrphanManagersExist) {
    ThreadManager& global = ThreadManager::GetGlobal();
    // The global manager and the orphan manager are two separate instances.
    EXPECT_NE(&global, &ThreadManager::GetOrphan());
    EXPECT_FALSE(global.IsShuttingDown());
    std::atomic<bool> ran{false};
    // The priority comes from GetPriority, which keeps it inside the scheduler's range.
    ASSERT_NE(global.CreateThread([](PAL::Thread* t) { *static_cast<std::atomic<bool>*>(t->GetUserData()) = true; },
                                  nullptr, &ran, ThreadManager::GetPriority(ThreadManager::PRIORITY_NORMAL), false),
              nullptr);
    // Waiting for both the flag and a zero count leaves the shared global manager with no thread
    // from this test.
    ASSERT_TRUE(Eventually([&] { return ran && global.GetThreadCount() == 0; }));
}

}  // namespace
