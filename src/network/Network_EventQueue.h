#pragma once
// The first-in first-out queue through which the socket thread reports to the
// session's user. The queue hands each event to its callback in one of three
// ways: on the user's thread within a time budget (caller-driven), on one
// dispatcher thread, or on a thread per event up to a limit. It owns the
// thread manager through which its session makes every thread and lock.
//
// The callback never runs with the queue's mutex held, so it may use every
// operation of the session (which lock the socket list, an order the socket
// thread takes the other way round) and even post again.

#include <atomic>
#include <cstdint>
#include <deque>

#include "core/Core_Timer.h"
#include "network/Network_Event.h"

namespace PAL {
class Thread;
class ThreadManager;
struct Mutex;
struct Condition;
}  // namespace PAL

namespace Network {

using QueueCallback = bool (*)(Event& event);

enum DispatchMode : int32_t {
    DISPATCH_BY_CALLER = 0,
    DISPATCH_ONE_THREAD = 1,
    DISPATCH_THREAD_PER_EVENT = 2,
};

class EventQueue {
public:
    EventQueue();
    // Stops the queue and releases the events left without calling anyone.
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Not threaded: caller-driven. Threaded: one dispatcher thread with limit
    // 0, else a thread per event with at most limit at once.
    bool Start(QueueCallback callback, bool threaded, int32_t limit, int32_t priority, uint32_t dispatchSleepMs);
    // Appends a copy of the event for a producing thread; refused while the
    // queue stops, before it started, and once the producer was asked to
    // stop. A refused event's producer still owns its buffer.
    bool Push(const Event& event, PAL::Thread* producer);
    // The same for the thread that closes the session, which is no thread of
    // the queue's.
    bool Post(const Event& event);
    // Ends the dispatcher thread (and waits for per-event threads still
    // running); from then on nothing more is queued.
    void Stop();
    // Caller-driven dispatch: delivers queued events until budgetMs has
    // passed, or until the queue is empty once idleBudgetMs has passed, and
    // reports how many were delivered and how many remain queued. Under a
    // replaced clock (a test's) that stands still it ends after one round per
    // event queued at its start and one more.
    void DispatchEvents(uint32_t budgetMs, uint32_t idleBudgetMs, int32_t* delivered, int32_t* remaining);
    // Delivers every queued event, in order, on the calling thread.
    int32_t DeliverAll();

    PAL::ThreadManager& GetThreadManager() { return *m_threads; }
    int32_t GetMode() const { return m_mode; }
    bool IsStopping() const { return m_stopping.load(std::memory_order_acquire); }
    size_t GetQueuedCount() const { return m_count.load(std::memory_order_acquire); }
    // What the queued events are charged (Event::charge), in bytes.
    int64_t GetQueuedBytes() const { return m_queuedBytes.load(std::memory_order_acquire); }
    int32_t GetRunningCount() const { return m_running.load(std::memory_order_acquire); }

private:
    struct PerEventRecord;

    static void DispatcherBody(PAL::Thread* thread);
    static void SpawnerBody(PAL::Thread* thread);
    static void PerEventBody(PAL::Thread* thread);
    static void PerEventEnd(PAL::Thread* thread);
    // Takes the queue mutex for a dispatcher thread; once the thread was
    // asked to stop, releases it, signals the end and answers false.
    bool LockForDispatcher(PAL::Thread* thread);
    void SignalEnd();
    // What a taken event is charged, counted until it has been handled: a
    // connection's messages count as waiting until the callback is done
    // with them, and what the callback sends in answer goes out first.
    struct Charge {
        int64_t bytes = 0;
        std::shared_ptr<ReceiveAccount> account;
    };
    bool PopFront(Event& event, Charge& charge);
    // Under the queue mutex: appends the event and counts its charge.
    void Append(const Event& event);
    // Under the queue mutex: takes the front event; its charge moves to
    // charge, for Settle once the event has been handled.
    void TakeFront(Event& event, Charge& charge);
    void Settle(Charge& charge);
    void DestroyLocks();

    // Destroyed last: it stops any thread still alive.
    PAL::ThreadManager* m_threads;
    std::deque<Event> m_events;
    std::atomic<size_t> m_count;
    std::atomic<int64_t> m_queuedBytes;
    Core::Timer m_timer;
    int32_t m_mode;
    std::atomic<bool> m_stopping;
    PAL::Mutex* m_queueMutex;
    PAL::Mutex* m_endMutex;
    PAL::Condition* m_endCondition;
    PAL::Thread* m_dispatcher;
    bool m_dispatcherEnded;
    QueueCallback m_callback;
    std::atomic<int32_t> m_running;
    int32_t m_limit;
    uint32_t m_dispatchSleep;
};

}  // namespace Network
