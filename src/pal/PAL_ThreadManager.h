#pragma once
// The engine's only way to make threads and synchronisation objects. Each
// manager keeps what it created so that destroying it stops its threads and
// destroys the objects its users forgot; threads that will not stop are handed
// to the process-wide orphan manager and finish there.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>

namespace PAL {

class ThreadManager;
class Thread;

// Opaque handles of the synchronisation objects.
struct Mutex;
struct ReadWriteLock;
struct Condition;

using ThreadFunction = void (*)(Thread* thread);

// One running thread. The record is freed by the thread itself when its body
// and end function have returned.
class Thread {
public:
    // The loop test of a thread body: true while no stop was requested and the
    // thread has a manager; otherwise marks the exit code -1 and answers false.
    bool IsRunning();

    void* GetUserData() const { return m_userData; }
    void SetUserData(void* userData) { m_userData = userData; }
    ThreadManager* GetManager() const { return m_manager.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    int32_t GetExitCode() const { return m_exitCode.load(std::memory_order_relaxed); }

private:
    friend class ThreadManager;
    Thread() = default;

    uint64_t m_handle = 0;  // the platform thread, kept opaque here
    ThreadFunction m_body = nullptr;
    ThreadFunction m_end = nullptr;
    void* m_userData = nullptr;
    std::atomic<ThreadManager*> m_manager{nullptr};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int32_t> m_exitCode{0};
};

class ThreadManager {
public:
    // Five scheduling priorities computed from the default policy's range.
    enum PriorityLevel { PRIORITY_LOWEST, PRIORITY_LOW, PRIORITY_NORMAL, PRIORITY_HIGH, PRIORITY_HIGHEST };

    ThreadManager();
    ~ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // The manager through which the core and the engines create their
    // objects; destroyed at process exit.
    static ThreadManager& GetGlobal();
    // Adopts threads that outlived their manager; never destroyed.
    static ThreadManager& GetOrphan();

    // The value to pass as a priority for a level.
    static int32_t GetPriority(PriorityLevel level);
    // lowest = minimum, highest = maximum, normal = their mean, low and high
    // halfway between (integer division toward zero).
    static void ComputePriorityLevels(int32_t minimum, int32_t maximum, int32_t levels[5]);

    // A detached thread running body, then end (either may be null). A
    // priority outside the scheduler's range is clamped: creation never fails
    // for a priority. Null on failure.
    Thread* CreateThread(ThreadFunction body, ThreadFunction end, void* userData, int32_t priority, bool inherit);
    // Asks one thread of this manager to stop; does not wait. A thread that
    // has already ended (or belongs elsewhere) is left alone.
    void StopThread(Thread* thread, bool lowerPriority);
    // Asks every thread to stop. Only while the manager is being destroyed
    // does it wait (500 x 1 ms at most) and then hand survivors over.
    void StopAllThreads(bool lowerPriority);
    // Without a thread, or for 0 ms, a plain sleep (0 yields) answering true.
    // With a thread, sleeps in 1 ms steps and answers false as soon as the
    // thread is asked to stop (its exit code becomes -1).
    static bool Sleep(uint32_t milliseconds, Thread* thread);

    // Mutexes of a POSIX type (0: the default, not recursive).
    Mutex* CreateMutex(int32_t type);
    static bool LockMutex(Mutex* mutex);
    // Only the thread holding the mutex can unlock it.
    static bool UnlockMutex(Mutex* mutex);
    // Releases it when the caller holds it; a mutex another thread holds is
    // never unlocked or destroyed under it: after a short wait it is dropped
    // from the list and left alive for its holder.
    void DestroyMutex(Mutex* mutex);

    ReadWriteLock* CreateReadWriteLock();
    static bool ReadLock(ReadWriteLock* lock);
    static bool WriteLock(ReadWriteLock* lock);
    static bool TryWriteLock(ReadWriteLock* lock);
    static bool UnlockReadWriteLock(ReadWriteLock* lock);
    void DestroyReadWriteLock(ReadWriteLock* lock);

    Condition* CreateCondition();
    static bool SignalCondition(Condition* condition, bool all);
    // Waits with the mutex held by the caller; false when either is null, the
    // caller does not hold the mutex, or the wait fails.
    static bool WaitCondition(Condition* condition, Mutex* mutex);
    void DestroyCondition(Condition* condition);

    size_t GetThreadCount() const { return m_threadCount.load(std::memory_order_acquire); }
    size_t GetMutexCount() const { return m_mutexes.size(); }
    size_t GetReadWriteLockCount() const { return m_readWriteLocks.size(); }
    size_t GetConditionCount() const { return m_conditions.size(); }
    bool IsShuttingDown() const { return m_shuttingDown; }

private:
    static void* ThreadEntry(void* record);
    // False when another thread still holds the mutex: it is left alive.
    static bool DestroyMutexObject(Mutex* mutex);
    static void DestroyReadWriteLockObject(ReadWriteLock* lock);
    static void DestroyConditionObject(Condition* condition);
    void HandOverThreads();

    [[maybe_unused]] uint64_t m_creatingThread;  // the platform thread, kept opaque here
    std::list<Thread*> m_threads;
    std::list<Mutex*> m_mutexes;
    // Mutexes destroyed while another thread held them: freed once free,
    // at the latest when the manager goes.
    std::list<Mutex*> m_retiredMutexes;
    std::list<ReadWriteLock*> m_readWriteLocks;
    std::list<Condition*> m_conditions;
    Mutex* m_managerMutex;
    bool m_shuttingDown;
    int32_t m_stopWait;
    std::atomic<size_t> m_threadCount;
};

}  // namespace PAL
