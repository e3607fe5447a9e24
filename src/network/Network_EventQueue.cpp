/*
 * Implements the event queue's three dispatch modes around one deque guarded by the queue mutex.
 * Push and Post count each event's byte charge on the queue and on its connection's account. That
 * charge is moved out when an event is taken and settled once the event is handled, or, per event,
 * once its thread has started. Stop sets the stopping flag, asks the threads to stop, waits on the
 * end condition for the dispatcher, then polls until the per-event threads are done.
 */
#include "network/Network_EventQueue.h"

#include <new>

#include "os/OS_Clock.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

// Everything a per-event thread needs: the spawner allocates it and PerEventEnd frees it, and
// queue lets PerEventEnd count the thread out.
struct EventQueue::PerEventRecord {
    Event event;
    QueueCallback callback;
    EventQueue* queue;
};

namespace {

// Unlocks on scope exit only if the lock was taken. Unlock lets Stop drop the queue mutex early
// without a second unlock in the destructor.
class QueueLock {
public:
    explicit QueueLock(PAL::Mutex* mutex) : m_mutex(mutex), m_locked(PAL::ThreadManager::LockMutex(mutex)) {}
    ~QueueLock() { Unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
    bool IsLocked() const { return m_locked; }
    void Unlock() {
        if (m_locked) PAL::ThreadManager::UnlockMutex(m_mutex);
        m_locked = false;
    }

private:
    PAL::Mutex* m_mutex;
    bool m_locked;
};

void Restart(Core::Timer& timer) {
    timer.Reset();
    timer.Start();
}

}  // namespace

// The queue starts without locks, and Start creates them. Push, Post and DispatchEvents test for
// the missing queue mutex to refuse work before a start.
EventQueue::EventQueue()
    : m_threads(new (__FILE__, __LINE__) PAL::ThreadManager()),
      m_count(0),
      m_queuedBytes(0),
      m_mode(DISPATCH_BY_CALLER),
      m_stopping(false),
      m_queueMutex(nullptr),
      m_endMutex(nullptr),
      m_endCondition(nullptr),
      m_dispatcher(nullptr),
      m_dispatcherEnded(false),
      m_callback(nullptr),
      m_running(0),
      m_limit(0),
      m_dispatchSleep(0) {}

EventQueue::~EventQueue() {
    // Stop comes first, so no dispatcher thread still reads the deque while it is emptied.
    Stop();
    for (Event& event : m_events) event.ReleaseBuffer();
    m_events.clear();
    m_count.store(0, std::memory_order_release);
    m_queuedBytes.store(0, std::memory_order_release);
    delete m_threads;
}

// Used when Start fails part way. Nulling the mutex pointer lets a later Start try again, since
// Start refuses while m_queueMutex is set.
void EventQueue::DestroyLocks() {
    m_threads->DestroyMutex(m_queueMutex);
    m_threads->DestroyMutex(m_endMutex);
    m_threads->DestroyCondition(m_endCondition);
    m_queueMutex = m_endMutex = nullptr;
    m_endCondition = nullptr;
}

bool EventQueue::Start(QueueCallback callback, bool threaded, int32_t limit, int32_t priority,
                       uint32_t dispatchSleepMs) {
    if (!callback || m_queueMutex) return false;
    m_queueMutex = m_threads->CreateMutex(0);
    m_endMutex = m_threads->CreateMutex(0);
    m_endCondition = m_threads->CreateCondition();
    if (!m_queueMutex || !m_endMutex || !m_endCondition) {
        DestroyLocks();
        return false;
    }
    m_callback = callback;
    m_dispatchSleep = dispatchSleepMs;
    if (!threaded) {
        m_mode = DISPATCH_BY_CALLER;
        return true;
    }
    m_limit = limit;
    m_dispatcherEnded = false;
    // Limit 0 picks the single dispatcher, and any other limit runs the spawner. If the thread
    // cannot be made, the callback is cleared and the locks destroyed, so the queue reads as never
    // started.
    m_dispatcher = m_threads->CreateThread(limit == 0 ? &DispatcherBody : &SpawnerBody, nullptr, this, priority, false);
    if (!m_dispatcher) {
        DestroyLocks();
        m_callback = nullptr;
        return false;
    }
    m_mode = limit == 0 ? DISPATCH_ONE_THREAD : DISPATCH_THREAD_PER_EVENT;
    return true;
}

void EventQueue::Append(const Event& event) {
    m_events.push_back(event);
    m_count.store(m_events.size(), std::memory_order_release);
    // An event without a positive charge adds to neither byte total, and TakeFront gives it charge
    // 0, so Settle subtracts nothing for it.
    if (event.charge <= 0) return;
    m_queuedBytes.fetch_add(event.charge, std::memory_order_acq_rel);
    if (event.account) event.account->bytes.fetch_add(event.charge, std::memory_order_acq_rel);
}

void EventQueue::TakeFront(Event& event, Charge& charge) {
    event = m_events.front();
    m_events.pop_front();
    m_count.store(m_events.size(), std::memory_order_release);
    // The charge leaves the event, so a copy handed on carries none; only Settle subtracts it.
    // E.g. a 300-byte message keeps the queue total 300 higher until its callback returns.
    charge.bytes = event.charge > 0 ? event.charge : 0;
    charge.account = std::move(event.account);
    event.charge = 0;
    event.account.reset();
}

void EventQueue::Settle(Charge& charge) {
    if (charge.bytes > 0) {
        m_queuedBytes.fetch_sub(charge.bytes, std::memory_order_acq_rel);
        if (charge.account) charge.account->bytes.fetch_sub(charge.bytes, std::memory_order_acq_rel);
    }
    charge.bytes = 0;
    charge.account.reset();
}

bool EventQueue::Push(const Event& event, PAL::Thread* producer) {
    if (IsStopping() || !m_queueMutex || !producer || producer->IsStopRequested()) return false;
    QueueLock lock(m_queueMutex);
    // With a dispatcher thread, Stop sets the flag while holding the queue mutex, so this second
    // check keeps any event from being appended once Stop has passed that point.
    if (!lock.IsLocked() || IsStopping() || producer->IsStopRequested()) return false;
    Append(event);
    return true;
}

bool EventQueue::Post(const Event& event) {
    if (IsStopping() || !m_queueMutex) return false;
    QueueLock lock(m_queueMutex);
    if (!lock.IsLocked() || IsStopping()) return false;
    Append(event);
    return true;
}

bool EventQueue::PopFront(Event& event, Charge& charge) {
    QueueLock lock(m_queueMutex);
    if (!lock.IsLocked() || m_events.empty()) return false;
    TakeFront(event, charge);
    return true;
}

void EventQueue::Stop() {
    if (IsStopping()) return;
    if (!m_dispatcher) {
        // Caller-driven: nothing runs; the owner drains what is left.
        m_stopping.store(true, std::memory_order_release);
        return;
    }
    // The end mutex is taken before the threads are asked to stop and is held until the wait
    // releases it. The dispatcher's SignalEnd must take it, so its signal cannot come before Stop
    // waits.
    QueueLock queueLock(m_queueMutex);
    m_stopping.store(true, std::memory_order_release);
    PAL::ThreadManager::LockMutex(m_endMutex);
    m_threads->StopAllThreads(false);
    // Let go before waiting: the dispatcher needs this mutex in LockForDispatcher to see the stop
    // request.
    queueLock.Unlock();
    while (!m_dispatcherEnded) {
        if (!PAL::ThreadManager::WaitCondition(m_endCondition, m_endMutex)) break;
    }
    PAL::ThreadManager::UnlockMutex(m_endMutex);
    m_dispatcher = nullptr;
    // Per-event threads still in their callback use the queue: wait for them.
    while (m_running.load(std::memory_order_acquire) > 0) PAL::ThreadManager::Sleep(1, nullptr);
}

void EventQueue::SignalEnd() {
    // Entered holding the queue mutex from LockForDispatcher. It is released first; then
    // m_dispatcherEnded is set under the end mutex that Stop waits with.
    PAL::ThreadManager::UnlockMutex(m_queueMutex);
    PAL::ThreadManager::LockMutex(m_endMutex);
    m_dispatcherEnded = true;
    PAL::ThreadManager::SignalCondition(m_endCondition, false);
    PAL::ThreadManager::UnlockMutex(m_endMutex);
}

bool EventQueue::LockForDispatcher(PAL::Thread* thread) {
    while (!PAL::ThreadManager::LockMutex(m_queueMutex)) PAL::ThreadManager::Sleep(0, nullptr);
    // Read under the queue mutex, which Stop holds while asking the threads to stop, so the
    // request is seen at the next lock at the latest.
    if (!thread->IsStopRequested()) return true;
    SignalEnd();
    return false;
}

void EventQueue::DispatcherBody(PAL::Thread* thread) {
    auto* queue = static_cast<EventQueue*>(thread->GetUserData());
    while (queue->LockForDispatcher(thread)) {
        if (!queue->m_events.empty()) {
            Event event;
            Charge charge;
            queue->TakeFront(event, charge);
            PAL::ThreadManager::UnlockMutex(queue->m_queueMutex);
            // Events are handled one at a time in queue order, and the charge stays counted until
            // the callback returns.
            queue->m_callback(event);
            queue->Settle(charge);
            continue;
        }
        PAL::ThreadManager::UnlockMutex(queue->m_queueMutex);
        PAL::ThreadManager::Sleep(queue->m_dispatchSleep, thread);
    }
}

void EventQueue::SpawnerBody(PAL::Thread* thread) {
    auto* queue = static_cast<EventQueue*>(thread->GetUserData());
    while (queue->LockForDispatcher(thread)) {
        // At most m_limit callbacks run at once. With limit 3 and 3 running, the front event waits
        // until a PerEventEnd counts one down.
        if (queue->m_running.load(std::memory_order_acquire) < queue->m_limit && !queue->m_events.empty()) {
            auto* record = new (std::nothrow) PerEventRecord{queue->m_events.front(), queue->m_callback, queue};
            bool started = false;
            if (record) {
                // Counted before the thread is made, so PerEventEnd's decrement always has a
                // matching increment, even if the new thread ends at once.
                queue->m_running.fetch_add(1, std::memory_order_acq_rel);
                started = queue->m_threads->CreateThread(&PerEventBody, &PerEventEnd, record, 0, true) != nullptr;
                if (!started) {
                    // The event stays at the front and is tried again later.
                    queue->m_running.fetch_sub(1, std::memory_order_acq_rel);
                    delete record;
                }
            }
            if (started) {
                Event taken;
                Charge charge;
                // The front is popped only once the thread holds its copy. The popped copy is
                // dropped without ReleaseBuffer, since the record's event now owns the buffer, and
                // the charge is settled here, before that callback runs.
                queue->TakeFront(taken, charge);
                queue->Settle(charge);
                PAL::ThreadManager::UnlockMutex(queue->m_queueMutex);
                continue;
            }
        }
        PAL::ThreadManager::UnlockMutex(queue->m_queueMutex);
        PAL::ThreadManager::Sleep(queue->m_dispatchSleep, thread);
    }
}

void EventQueue::PerEventBody(PAL::Thread* thread) {
    auto* record = static_cast<PerEventRecord*>(thread->GetUserData());
    record->callback(record->event);
}

void EventQueue::PerEventEnd(PAL::Thread* thread) {
    auto* record = static_cast<PerEventRecord*>(thread->GetUserData());
    EventQueue* queue = record->queue;
    delete record;
    thread->SetUserData(nullptr);
    // Counted down in every case, and last: stopping waits for the count to
    // reach 0, after which the queue may be gone.
    queue->m_running.fetch_sub(1, std::memory_order_acq_rel);
}

void EventQueue::DispatchEvents(uint32_t budgetMs, uint32_t idleBudgetMs, int32_t* delivered, int32_t* remaining) {
    int32_t count = 0;
    if (delivered) *delivered = 0;
    if (remaining) *remaining = static_cast<int32_t>(GetQueuedCount());
    // Only caller-driven mode after a successful Start dispatches here; otherwise 0 is reported
    // delivered and the queued count remaining.
    if (m_mode != DISPATCH_BY_CALLER || !m_queueMutex || !m_callback) return;

    Restart(m_timer);
    Core::Timer local;
    local.Start();
    double oversleep = 0.0;
    // A clock put in front of the monotonic one (a test's fixed clock) may
    // stand still and never show either budget passing. With such a clock,
    // while no time passes from one round to the next, the call gets one
    // round per event queued at its start and one more, then ends. The
    // monotonic clock is held to the budgets alone, and the rounds read the
    // clock no more often than before.
    const bool clockMayStandStill = OS::IsClockSourceReplaced();
    const size_t stillRoundsAllowed = GetQueuedCount() + 1;
    size_t stillRounds = 0;
    double lastReading = 0.0;
    for (;;) {
        Event event;
        Charge charge;
        if (PopFront(event, charge)) {
            // Read before the callback runs, so events the callback posts are not in this count.
            const auto left = static_cast<int32_t>(GetQueuedCount());
            m_callback(event);
            Settle(charge);
            ++count;
            if (delivered) *delivered = count;
            if (remaining) *remaining = left;
        } else {
            if (remaining) *remaining = 0;
            // While events remain, dispatch runs on to budgetMs; once the queue is empty, the call
            // ends as soon as idleBudgetMs has passed. E.g. with budget 16 and idle 4, an empty
            // queue at 5 ms ends the call, while a busy one runs to 16.
            if (m_timer.GetElapsedTime() >= idleBudgetMs) return;
            // Pacing: pay back an oversleep with zero-length sleeps.
            if (local.GetElapsedTime() <= oversleep) {
                PAL::ThreadManager::Sleep(0, nullptr);
            } else {
                Restart(local);
                PAL::ThreadManager::Sleep(m_dispatchSleep, nullptr);
                // If a 2 ms sleep took 5 ms, oversleep is 3, and the following empty rounds only
                // yield until local shows more than 3 ms.
                oversleep = local.GetElapsedTime() - m_dispatchSleep;
                Restart(local);
            }
        }
        const double now = m_timer.GetElapsedTime();
        if (now >= budgetMs) return;
        if (!clockMayStandStill) continue;
        // A reading that moved resets the count. With 2 events queued at the start, 3 rounds at
        // one unchanging reading end the call.
        if (now != lastReading) {
            lastReading = now;
            stillRounds = 0;
        } else if (++stillRounds >= stillRoundsAllowed) {
            return;
        }
    }
}

// No time limit applies: events the callback posts are delivered in the same call. The loop stops
// only when the queue is empty or no callback is set.
int32_t EventQueue::DeliverAll() {
    int32_t count = 0;
    Event event;
    Charge charge;
    while (m_callback && PopFront(event, charge)) {
        m_callback(event);
        Settle(charge);
        ++count;
    }
    return count;
}

}  // namespace Network
