#include "core/Core_CoreSystem.h"

#include <atomic>

#include "core/Core_Timer.h"
#include "os/OS_Clock.h"

namespace Core {

namespace {

int32_t g_nestingCount = 0;

// Static storage with a constant initialiser: the mutex exists before any
// allocation, needs no allocation of its own and is never torn down, so an
// allocation racing the shut-down always locks and unlocks a live object.
std::mutex g_memoryMutexStorage;
std::atomic<std::mutex*> g_memoryMutex{nullptr};

}  // namespace

std::mutex* GetMemoryMutex() { return g_memoryMutex.load(std::memory_order_acquire); }

CoreSystem::CoreSystem() : m_highResolutionClock(false) {
    if (g_nestingCount++ != 0) return;
    g_memoryMutex.store(&g_memoryMutexStorage, std::memory_order_release);
    m_highResolutionClock = OS::HasHighResolutionClock();
    SelectClock(m_highResolutionClock);
}

CoreSystem::~CoreSystem() {
    if (--g_nestingCount != 0) return;
    // Taking the lock first lets an allocation in progress finish before
    // allocation turns unlocked.
    std::mutex* mutex = GetMemoryMutex();
    if (mutex) {
        mutex->lock();
        g_memoryMutex.store(nullptr, std::memory_order_release);
        mutex->unlock();
    }
}

int32_t CoreSystem::GetNestingCount() { return g_nestingCount; }

}  // namespace Core
