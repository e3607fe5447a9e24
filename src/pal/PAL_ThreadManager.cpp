/*
 * Implements the thread manager on POSIX threads. Each synchronisation object wraps a native one
 * together with the id of the thread holding it, so unlock and destroy can check who is calling.
 * Each manager lists what it made under its own manager mutex. Threads are detached and delete
 * their own record after body and end, first unlisting it from whichever manager the record names
 * at that moment; g_handOverLock keeps that name stable while a dying manager moves survivors to
 * the orphan. Wherever more than one lock is taken, the order is the hand-over lock, then a
 * manager mutex, then the orphan's.
 */
#include "pal/PAL_ThreadManager.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <type_traits>

#include "core/Core_MemoryPool.h"
#include "core/Core_Timer.h"
#include "os/OS_Clock.h"

namespace PAL {

// Each object remembers which thread holds it, so that only the holder
// unlocks it and nothing is destroyed under another thread.
struct Mutex {
    pthread_mutex_t native;
    // 0 while free. It is set after the native lock is taken and cleared before it is released, so
    // it names only the real holder.
    std::atomic<pthread_t> owner{0};
    int32_t depth = 0;  // changed only by the holder
};

struct ReadWriteLock {
    pthread_rwlock_t native;
    // The thread holding the write lock, or 0 otherwise; readers are not recorded.
    std::atomic<pthread_t> writer{0};
};

struct Condition {
    pthread_cond_t native;
};

namespace {

// Guards every record's manager field across a hand-over, so that a thread
// ending at that moment takes a manager mutex that is still alive. Static
// storage with a trivial destructor: usable until the very end of the process.
std::mutex g_handOverLock;

// How long, in 1 ms steps, a destroy waits for another thread to release an
// object before leaving it to that thread.
constexpr int kReleaseWaitSteps = 100;

// Tries once per step and sleeps 1 ms between tries: 101 tries and 100 sleeps, about 100 ms,
// before giving up.
template <class TryLock>
bool TakeWithin(TryLock tryLock) {
    for (int step = 0;; ++step) {
        if (tryLock()) return true;
        if (step == kReleaseWaitSteps) return false;
        OS::SleepMilliseconds(1);
    }
}

// The header keeps thread handles as plain integers so that its users do not
// inherit the threads library's header.
static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(uint64_t));
uint64_t ToHandle(pthread_t thread) { return static_cast<uint64_t>(thread); }
pthread_t FromHandle(uint64_t handle) { return static_cast<pthread_t>(handle); }

// 0 stands for no holder. A relaxed load is enough, because the only value that can equal the
// caller's id is one the caller stored itself.
bool HeldByCaller(const std::atomic<pthread_t>& owner) {
    pthread_t current = owner.load(std::memory_order_relaxed);
    return current != 0 && pthread_equal(current, pthread_self());
}

struct PriorityRange {
    int32_t levels[5];
};

const PriorityRange& Priorities() {
    // Computed once, on first use, under the language's thread-safe initialisation of local
    // statics. sched_get_priority_min and max return -1 on error, so a failed or inverted range
    // collapses to 0..0 and every level becomes 0.
    static const PriorityRange range = [] {
        PriorityRange r{};
        int minimum = sched_get_priority_min(SCHED_OTHER);
        int maximum = sched_get_priority_max(SCHED_OTHER);
        if (minimum < 0 || maximum < minimum) minimum = maximum = 0;
        ThreadManager::ComputePriorityLevels(minimum, maximum, r.levels);
        return r;
    }();
    return range;
}

template <class T>
void RemoveFrom(std::list<T*>& list, T* item) {
    // Erases only the first match; an item that is not listed is ignored.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// A missing manager counts as stopped, just like a stop request. The -1 is written on every false
// answer, so a body that tests again keeps it.
bool Thread::IsRunning() {
    if (!m_stopRequested.load(std::memory_order_acquire) && m_manager.load(std::memory_order_acquire)) return true;
    m_exitCode.store(-1, std::memory_order_relaxed);
    return false;
}

void ThreadManager::ComputePriorityLevels(int32_t minimum, int32_t maximum, int32_t levels[5]) {
    // Example with 1 and 99: normal 50, low 1 + 49/2 = 25, high 50 + 49/2 = 74. With -20 and 19:
    // normal -1/2 = 0, low -20 + 20/2 = -10, high 19/2 = 9.
    int32_t normal = (minimum + maximum) / 2;
    levels[PRIORITY_LOWEST] = minimum;
    levels[PRIORITY_LOW] = minimum + (normal - minimum) / 2;
    levels[PRIORITY_NORMAL] = normal;
    levels[PRIORITY_HIGH] = normal + (maximum - normal) / 2;
    levels[PRIORITY_HIGHEST] = maximum;
}

int32_t ThreadManager::GetPriority(PriorityLevel level) {
    // A level out of range falls back to normal instead of indexing past the table.
    if (level < PRIORITY_LOWEST || level > PRIORITY_HIGHEST) level = PRIORITY_NORMAL;
    return Priorities().levels[level];
}

ThreadManager::ThreadManager()
    : m_creatingThread(ToHandle(pthread_self())),
      m_managerMutex(nullptr),
      m_shuttingDown(false),
      m_stopWait(500),
      m_threadCount(0) {
    // Made through CreateMutex, so it is also listed in m_mutexes and the destructor's loop frees
    // it. A null result makes every later LockMutex on it fail, and with it every listed
    // operation.
    m_managerMutex = CreateMutex(0);
    // Builds the priority table now rather than on the first thread's use.
    Priorities();
}

ThreadManager::~ThreadManager() {
    // Set first so that StopAllThreads waits and hands survivors to the orphan, instead of
    // returning after the stop requests.
    m_shuttingDown = true;
    StopAllThreads(false);
    // m_managerMutex is among these. A mutex another thread still holds after the short wait is
    // left alive and only dropped from the list.
    for (Mutex* mutex : m_mutexes) DestroyMutexObject(mutex);
    m_mutexes.clear();
    // A holder that still has one after the threads stopped keeps it.
    for (Mutex* mutex : m_retiredMutexes) DestroyMutexObject(mutex);
    m_retiredMutexes.clear();
    // Its object went with m_mutexes above; null makes any later LockMutex on it fail.
    m_managerMutex = nullptr;
    for (ReadWriteLock* lock : m_readWriteLocks) DestroyReadWriteLockObject(lock);
    m_readWriteLocks.clear();
    for (Condition* condition : m_conditions) DestroyConditionObject(condition);
    m_conditions.clear();
}

ThreadManager& ThreadManager::GetGlobal() {
    static ThreadManager global;
    return global;
}

ThreadManager& ThreadManager::GetOrphan() {
    // Never destroyed: a thread handed over during process exit still finds
    // a living manager when it ends.
    alignas(ThreadManager) static unsigned char storage[sizeof(ThreadManager)];
    // Placement new into static storage. The object's destructor never runs, so its lists and
    // mutex stay usable until the process ends.
    static ThreadManager* orphan = ::new (static_cast<void*>(storage)) ThreadManager();
    return *orphan;
}

// Built during static initialisation, the global manager first.
static const bool s_managersBuilt = (ThreadManager::GetGlobal(), ThreadManager::GetOrphan(), true);

Thread* ThreadManager::CreateThread(ThreadFunction body, ThreadFunction end, void* userData, int32_t priority,
                                    bool inherit) {
    // Freed here on every failure path below; otherwise ThreadEntry frees it once the thread ends.
    Thread* record = new ("PAL_ThreadManager", 187) Thread();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete record;
        return nullptr;
    }
    // Detached: no one joins the thread, so freeing its record is the thread's own job.
    bool prepared = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
    if (prepared && inherit) {
        prepared = pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED) == 0;
    } else if (prepared) {
        const PriorityRange& range = Priorities();
        sched_param parameters{};
        // Example: with levels 1..99, a priority of 200 becomes 99 and -5 becomes 1. With the 0..0
        // fallback, every value becomes 0.
        parameters.sched_priority =
            std::clamp(priority, range.levels[PRIORITY_LOWEST], range.levels[PRIORITY_HIGHEST]);
        prepared = pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
                   pthread_attr_setschedpolicy(&attributes, SCHED_OTHER) == 0 &&
                   pthread_attr_setschedparam(&attributes, &parameters) == 0;
    }
    if (!prepared) {
        pthread_attr_destroy(&attributes);
        delete record;
        return nullptr;
    }
    record->m_body = body;
    record->m_end = end;
    record->m_userData = userData;
    // Stored before the thread exists, so ThreadEntry always finds the manager it must unlist
    // itself from.
    record->m_manager.store(this, std::memory_order_release);

    // The manager mutex stays held until m_handle is written below. A thread that ends at once
    // blocks on this mutex in ThreadEntry, so it cannot delete the record while the record is
    // still being filled.
    if (!LockMutex(m_managerMutex)) {
        pthread_attr_destroy(&attributes);
        delete record;
        return nullptr;
    }
    // Listed before it starts, so a thread that ends at once finds itself.
    m_threads.push_back(record);
    m_threadCount.store(m_threads.size(), std::memory_order_release);
    pthread_t handle;
    int result = pthread_create(&handle, &attributes, &ThreadEntry, record);
    if (result != 0 && !inherit) {
        // Some systems refuse explicit scheduling outright; a priority is
        // never a reason to fail.
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        result = pthread_create(&handle, &attributes, &ThreadEntry, record);
    }
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // The record is still the last entry, because the mutex held since the push kept others
        // from changing the list.
        m_threads.pop_back();
        m_threadCount.store(m_threads.size(), std::memory_order_release);
        UnlockMutex(m_managerMutex);
        delete record;
        return nullptr;
    }
    record->m_handle = ToHandle(handle);
    UnlockMutex(m_managerMutex);
    return record;
}

void* ThreadManager::ThreadEntry(void* argument) {
    auto* record = static_cast<Thread*>(argument);
    // Nothing here interrupts the body: a stop request only sets a flag that the body must test
    // through IsRunning or Sleep.
    if (record->m_body) record->m_body(record);
    if (record->m_end) record->m_end(record);

    bool removed = false;
    {
        // Holding the hand-over lock while reading m_manager and taking its mutex keeps
        // HandOverThreads from moving the record between those two steps.
        std::lock_guard<std::mutex> handOver(g_handOverLock);
        ThreadManager* manager = record->m_manager.load(std::memory_order_acquire);
        // When there is no manager, or its mutex cannot be taken, the record is not deleted,
        // because it was not taken out of any list.
        if (manager && LockMutex(manager->m_managerMutex)) {
            RemoveFrom(manager->m_threads, record);
            manager->m_threadCount.store(manager->m_threads.size(), std::memory_order_release);
            UnlockMutex(manager->m_managerMutex);
            removed = true;
        }
    }
    // Deleted only after every lock is released; no list reaches the record any more.
    if (removed) delete record;
    return nullptr;
}

void ThreadManager::StopThread(Thread* thread, bool lowerPriority) {
    // The pointer is only compared against this manager's list before use. So a record that its
    // thread has already freed, or one that belongs to another manager, is never dereferenced.
    if (!thread || !LockMutex(m_managerMutex)) return;
    if (std::find(m_threads.begin(), m_threads.end(), thread) != m_threads.end()) {
        thread->m_stopRequested.store(true, std::memory_order_release);
        // The priority is lowered on the raw thread handle, and the result is ignored.
        if (lowerPriority) pthread_setschedprio(FromHandle(thread->m_handle), GetPriority(PRIORITY_LOWEST));
    }
    UnlockMutex(m_managerMutex);
}

void ThreadManager::StopAllThreads(bool lowerPriority) {
    if (LockMutex(m_managerMutex)) {
        for (Thread* thread : m_threads) {
            thread->m_stopRequested.store(true, std::memory_order_release);
            if (lowerPriority) pthread_setschedprio(FromHandle(thread->m_handle), GetPriority(PRIORITY_LOWEST));
        }
        UnlockMutex(m_managerMutex);
    }
    // Outside destruction, the caller gets control back right after the requests.
    if (!m_shuttingDown) return;
    // Polls the count every 1 ms for at most m_stopWait (500) steps; the count falls as threads
    // unlist themselves in ThreadEntry.
    for (int32_t i = 0; i < m_stopWait && GetThreadCount() > 0; ++i) OS::SleepMilliseconds(1);
    HandOverThreads();
}

void ThreadManager::HandOverThreads() {
    ThreadManager& orphan = GetOrphan();
    // The orphan has no one to hand its threads to, so it keeps them.
    if (this == &orphan) return;
    std::lock_guard<std::mutex> handOver(g_handOverLock);
    if (!LockMutex(m_managerMutex)) return;
    // Each record's manager is switched to the orphan while the hand-over lock and both mutexes
    // are held, so a thread ending at this moment unlists itself from exactly one list. If the
    // orphan's mutex cannot be taken, the threads stay here.
    if (!m_threads.empty() && LockMutex(orphan.m_managerMutex)) {
        for (Thread* thread : m_threads) {
            thread->m_manager.store(&orphan, std::memory_order_release);
            orphan.m_threads.push_back(thread);
        }
        orphan.m_threadCount.store(orphan.m_threads.size(), std::memory_order_release);
        UnlockMutex(orphan.m_managerMutex);
        m_threads.clear();
        m_threadCount.store(0, std::memory_order_release);
    }
    UnlockMutex(m_managerMutex);
}

bool ThreadManager::Sleep(uint32_t milliseconds, Thread* thread) {
    // A zero wait goes straight to the platform sleep, and no stop flag is checked.
    if (!thread || milliseconds == 0) {
        OS::SleepMilliseconds(milliseconds);
        return true;
    }
    // Checks the stop flag and the manager before each 1 ms step, and the elapsed time after it.
    // For 5 ms that is about five steps and the answer true; a stop requested after the second
    // step gives false within about 1 ms.
    Core::Timer timer;
    timer.Start();
    while (!thread->IsStopRequested() && thread->GetManager()) {
        OS::SleepMilliseconds(1);
        if (timer.GetElapsedTime() >= milliseconds) return true;
    }
    // Reached only when a stop was requested or the thread lost its manager.
    thread->m_exitCode.store(-1, std::memory_order_relaxed);
    return false;
}

Mutex* ThreadManager::CreateMutex(int32_t type) {
    // Freed here when any native step fails, so a null result leaves nothing allocated and nothing
    // listed.
    auto* mutex = new ("PAL_ThreadManager", 420) Mutex();
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) {
        delete mutex;
        return nullptr;
    }
    // type goes straight to pthread_mutexattr_settype, so it must be a POSIX mutex type value.
    bool created = pthread_mutexattr_settype(&attributes, type) == 0 &&
                   pthread_mutex_init(&mutex->native, &attributes) == 0;
    // A mutex is also discarded when its attribute object could not be destroyed, so success means
    // every native step succeeded.
    if (pthread_mutexattr_destroy(&attributes) != 0 && created) {
        pthread_mutex_destroy(&mutex->native);
        created = false;
    }
    if (!created) {
        delete mutex;
        return nullptr;
    }
    m_mutexes.push_back(mutex);
    return mutex;
}

bool ThreadManager::LockMutex(Mutex* mutex) {
    if (!mutex || pthread_mutex_lock(&mutex->native) != 0) return false;
    // The native lock has already succeeded, so the owner can equal the caller only when the mutex
    // allows re-entry. A default mutex would have blocked, and one that reports self-deadlock
    // returns non-zero above.
    if (HeldByCaller(mutex->owner)) {
        ++mutex->depth;  // a recursive mutex taken again
    } else {
        mutex->owner.store(pthread_self(), std::memory_order_relaxed);
        mutex->depth = 1;
    }
    return true;
}

bool ThreadManager::UnlockMutex(Mutex* mutex) {
    if (!mutex || !HeldByCaller(mutex->owner)) return false;
    // The owner is cleared before the native unlock; clearing it afterwards could erase the id
    // that a new holder has just stored.
    if (--mutex->depth == 0) mutex->owner.store(0, std::memory_order_relaxed);
    return pthread_mutex_unlock(&mutex->native) == 0;
}

bool ThreadManager::DestroyMutexObject(Mutex* mutex) {
    // A caller that holds the mutex releases every level of a recursive hold, because the native
    // destroy needs it free.
    if (HeldByCaller(mutex->owner)) {
        while (mutex->depth > 0) UnlockMutex(mutex);
    } else {
        if (!TakeWithin([mutex] { return pthread_mutex_trylock(&mutex->native) == 0; })) {
            return false;  // still held by another thread: left alive for it
        }
        // A successful try proves that no thread holds it, so it is released at once and
        // destroyed.
        pthread_mutex_unlock(&mutex->native);
    }
    pthread_mutex_destroy(&mutex->native);
    delete mutex;
    return true;
}

void ThreadManager::DestroyMutex(Mutex* mutex) {
    // The manager's own mutex is refused, so only the destructor frees it. Pointers not listed
    // here are ignored, so destroying the same pointer a second time does nothing.
    if (!mutex || mutex == m_managerMutex) return;
    auto it = std::find(m_mutexes.begin(), m_mutexes.end(), mutex);
    if (it == m_mutexes.end()) return;
    m_mutexes.erase(it);
    // Unlisted either way. A mutex that is still held moves to m_retiredMutexes, where the
    // destructor tries again.
    if (!DestroyMutexObject(mutex)) m_retiredMutexes.push_back(mutex);
}

ReadWriteLock* ThreadManager::CreateReadWriteLock() {
    auto* lock = new ("PAL_ThreadManager", 520) ReadWriteLock();
    if (pthread_rwlock_init(&lock->native, nullptr) != 0) {
        delete lock;
        return nullptr;
    }
    m_readWriteLocks.push_back(lock);
    return lock;
}

bool ThreadManager::ReadLock(ReadWriteLock* lock) { return lock && pthread_rwlock_rdlock(&lock->native) == 0; }

bool ThreadManager::WriteLock(ReadWriteLock* lock) {
    if (!lock || pthread_rwlock_wrlock(&lock->native) != 0) return false;
    // Stored after the native lock succeeds, so it names the writer only while that thread holds
    // the lock.
    lock->writer.store(pthread_self(), std::memory_order_relaxed);
    return true;
}

bool ThreadManager::TryWriteLock(ReadWriteLock* lock) {
    if (!lock || pthread_rwlock_trywrlock(&lock->native) != 0) return false;
    lock->writer.store(pthread_self(), std::memory_order_relaxed);
    return true;
}

bool ThreadManager::UnlockReadWriteLock(ReadWriteLock* lock) {
    if (!lock) return false;
    // Only the writer clears its id. A reader's unlock leaves the field as it is.
    if (HeldByCaller(lock->writer)) lock->writer.store(0, std::memory_order_relaxed);
    return pthread_rwlock_unlock(&lock->native) == 0;
}

void ThreadManager::DestroyReadWriteLockObject(ReadWriteLock* lock) {
    // When the write lock cannot be taken within the wait, because a reader or another writer
    // holds it, the lock is neither destroyed nor freed.
    if (HeldByCaller(lock->writer)) {
        UnlockReadWriteLock(lock);
    } else {
        if (!TakeWithin([lock] { return pthread_rwlock_trywrlock(&lock->native) == 0; })) return;
        pthread_rwlock_unlock(&lock->native);
    }
    pthread_rwlock_destroy(&lock->native);
    delete lock;
}

void ThreadManager::DestroyReadWriteLock(ReadWriteLock* lock) {
    if (!lock) return;
    auto it = std::find(m_readWriteLocks.begin(), m_readWriteLocks.end(), lock);
    if (it == m_readWriteLocks.end()) return;
    // Unlisted before the destroy attempt, so a lock left alive for its holder is no longer this
    // manager's.
    m_readWriteLocks.erase(it);
    DestroyReadWriteLockObject(lock);
}

Condition* ThreadManager::CreateCondition() {
    auto* condition = new ("PAL_ThreadManager", 600) Condition();
    if (pthread_cond_init(&condition->native, nullptr) != 0) {
        delete condition;
        return nullptr;
    }
    m_conditions.push_back(condition);
    return condition;
}

bool ThreadManager::SignalCondition(Condition* condition, bool all) {
    if (!condition) return false;
    // When all is true, every waiter wakes; otherwise at least one does.
    return (all ? pthread_cond_broadcast(&condition->native) : pthread_cond_signal(&condition->native)) == 0;
}

bool ThreadManager::WaitCondition(Condition* condition, Mutex* mutex) {
    if (!condition || !mutex || !HeldByCaller(mutex->owner)) return false;
    // The wait releases the mutex: other threads may hold it meanwhile.
    int32_t depth = mutex->depth;
    mutex->depth = 0;
    mutex->owner.store(0, std::memory_order_relaxed);
    int result = pthread_cond_wait(&condition->native, &mutex->native);
    // Restored once the wait returns with the mutex taken again, so a recursive hold of depth 3
    // before the wait is depth 3 after it.
    mutex->owner.store(pthread_self(), std::memory_order_relaxed);
    mutex->depth = depth;
    return result == 0;
}

void ThreadManager::DestroyConditionObject(Condition* condition) {
    // Wakes every waiter before the native destroy.
    pthread_cond_broadcast(&condition->native);
    pthread_cond_destroy(&condition->native);
    delete condition;
}

void ThreadManager::DestroyCondition(Condition* condition) {
    if (!condition) return;
    auto it = std::find(m_conditions.begin(), m_conditions.end(), condition);
    if (it == m_conditions.end()) return;
    // Unlisted first; an unknown or null pointer returns earlier without touching anything.
    m_conditions.erase(it);
    DestroyConditionObject(condition);
}

}  // namespace PAL
