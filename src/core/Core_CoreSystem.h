#pragma once
// Core start-up and shut-down: a scoped object whose construction starts the
// core (memory mutex, clock choice) and whose destruction stops it. Instances
// nest; only the outermost one does the work.

#include <cstdint>
#include <mutex>

namespace Core {

class CoreSystem {
public:
    CoreSystem();
    ~CoreSystem();
    CoreSystem(const CoreSystem&) = delete;
    CoreSystem& operator=(const CoreSystem&) = delete;

    // True when this instance started the core with the high-resolution clock.
    bool UsesHighResolutionClock() const { return m_highResolutionClock; }

    // How many instances are alive.
    static int32_t GetNestingCount();

private:
    bool m_highResolutionClock;
};

// The memory mutex, non-recursive; null before the core start-up and after
// the core shut-down, when allocation runs unlocked.
std::mutex* GetMemoryMutex();

// Holds the memory mutex for a scope when it exists. The mutex read at entry
// is the one released at exit, even if the core shuts down in between.
class MemoryLock {
public:
    MemoryLock() : m_mutex(GetMemoryMutex()) {
        if (m_mutex) m_mutex->lock();
    }
    ~MemoryLock() {
        if (m_mutex) m_mutex->unlock();
    }
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

private:
    std::mutex* m_mutex;
};

}  // namespace Core
