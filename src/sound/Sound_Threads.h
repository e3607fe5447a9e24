#pragma once
// The threads, mutexes and condition the sound engine needs, in the shape of
// the platform thread manager: cooperative threads that poll their stop
// request, a cancellable sleep, and handles that a null value makes inert.
// Everything the engine knows about threading goes through this one header.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace SoundThreads {

class ThreadManager;

class Thread {
public:
    using Function = void (*)(Thread* thread);

    // The loop test of a thread body: false once a stop was requested.
    bool IsRunning() {
        if (m_stopRequested.load()) {
            m_exitCode = -1;
            return false;
        }
        return true;
    }
    void* GetUserData() const { return m_userData; }
    int32_t GetExitCode() const { return m_exitCode; }

private:
    friend class ThreadManager;
    std::thread m_thread;
    Function m_body = nullptr;
    Function m_end = nullptr;
    void* m_userData = nullptr;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_ended{false};
    int32_t m_exitCode = 0;
};

class ThreadManager {
public:
    using Mutex = std::mutex;
    using Condition = std::condition_variable_any;

    ThreadManager() = default;
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // Stops every thread still running and waits for it, so that no thread
    // outlives the object it serves.
    ~ThreadManager() {
        for (auto& t : m_threads) t->m_stopRequested = true;
        for (auto& t : m_threads)
            if (t->m_thread.joinable()) t->m_thread.join();
    }

    static int32_t GetNormalPriority() { return 0; }

    Thread* CreateThread(Thread::Function body, Thread::Function end, void* userData,
                         int32_t /*priority*/, bool /*inherit*/) {
        ReapEnded();
        auto record = std::make_unique<Thread>();
        Thread* t = record.get();
        t->m_body = body;
        t->m_end = end;
        t->m_userData = userData;
        try {
            t->m_thread = std::thread([t] {
                if (t->m_body) t->m_body(t);
                if (t->m_end) t->m_end(t);
                t->m_ended = true;
            });
        } catch (...) {
            return nullptr;
        }
        m_threads.push_back(std::move(record));
        return t;
    }

    void StopThread(Thread* thread, bool /*lowerPriority*/) {
        if (thread) thread->m_stopRequested = true;
    }

    // Sleeps in 1 ms steps; returns false as soon as the thread is asked to stop.
    bool Sleep(uint32_t milliseconds, Thread* thread) {
        if (!thread || milliseconds == 0) {
            if (milliseconds == 0)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return true;
        }
        const auto start = std::chrono::steady_clock::now();
        while (!thread->m_stopRequested.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
                return true;
        }
        thread->m_exitCode = -1;
        return false;
    }

    Mutex* CreateMutex(int32_t /*type*/) {
        m_mutexes.emplace_back();
        return &m_mutexes.back();
    }
    bool LockMutex(Mutex* mutex) {
        if (!mutex) return false;
        mutex->lock();
        return true;
    }
    bool UnlockMutex(Mutex* mutex) {
        if (!mutex) return false;
        mutex->unlock();
        return true;
    }
    void DestroyMutex(Mutex* mutex) {
        m_mutexes.remove_if([mutex](const Mutex& m) { return &m == mutex; });
    }

    Condition* CreateCondition() {
        m_conditions.emplace_back();
        return &m_conditions.back();
    }
    bool SignalCondition(Condition* condition, bool all) {
        if (!condition) return false;
        if (all)
            condition->notify_all();
        else
            condition->notify_one();
        return true;
    }
    bool WaitCondition(Condition* condition, Mutex* mutex) {
        if (!condition || !mutex) return false;
        condition->wait(*mutex);
        return true;
    }
    void DestroyCondition(Condition* condition) {
        if (!condition) return;
        condition->notify_all();
        m_conditions.remove_if([condition](const Condition& c) { return &c == condition; });
    }

private:
    // Joins the threads that have finished, so repeated starts hold no dead threads.
    void ReapEnded() {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if ((*it)->m_ended.load()) {
                if ((*it)->m_thread.joinable()) (*it)->m_thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::list<std::unique_ptr<Thread>> m_threads;
    std::list<Mutex> m_mutexes;
    std::list<Condition> m_conditions;
};

}  // namespace SoundThreads

// The names the sound engine uses.
using SoundThreadManager = SoundThreads::ThreadManager;
using SoundThread = SoundThreads::Thread;
using SoundMutex = SoundThreads::ThreadManager::Mutex;
using SoundCondition = SoundThreads::ThreadManager::Condition;
