#include "core/Core_MemoryPool.h"

#include <cstdlib>
#include <cstring>

#include "core/Core_CoreSystem.h"
#include "os/OS_Clock.h"

namespace Core {

void ThrowBadAllocation() { throw BadAllocation(); }

// The pool's own lock: held for a few pointer moves (a C-heap call when a
// class grows), so spinning beats a sleeping mutex; it yields when contended.
class MemoryPool::Lock {
public:
    explicit Lock(const MemoryPool& pool) : m_flag(pool.m_locked) {
        for (int spins = 0; m_flag.exchange(true, std::memory_order_acquire); ++spins) {
            if (spins >= 64) OS::YieldThread();
        }
    }
    ~Lock() { m_flag.store(false, std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    std::atomic<bool>& m_flag;
};

namespace {

// Blocks are packed at their exact size, so a free block's link may sit at
// any alignment: read and write it bytewise.
unsigned char* ReadLink(const unsigned char* block) {
    unsigned char* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(unsigned char* block, unsigned char* next) { std::memcpy(block, &next, sizeof(next)); }

}  // namespace

MemoryPool& MemoryPool::GetInstance() {
    // Built in static storage and never destroyed: blocks are still returned
    // by static objects torn down after any destructor of ours could run.
    alignas(MemoryPool) static unsigned char storage[sizeof(MemoryPool)];
    static MemoryPool* pool = ::new (static_cast<void*>(storage)) MemoryPool();
    return *pool;
}

MemoryPool::MemoryPool() : m_classes{}, m_locked(false) {}

MemoryPool::~MemoryPool() { Destroy(); }

void* MemoryPool::Allocate(size_t size) {
    if (size >= SIZE_CLASSES) return std::malloc(size);
    Lock lock(*this);
    SizeClass* sizeClass = m_classes[size];
    if (!sizeClass) {
        sizeClass = static_cast<SizeClass*>(std::malloc(sizeof(SizeClass)));
        if (!sizeClass) return nullptr;
        sizeClass->chunks = nullptr;
        sizeClass->freeList = nullptr;
        sizeClass->elementSize = size < MINIMUM_ELEMENT_SIZE ? MINIMUM_ELEMENT_SIZE : static_cast<uint32_t>(size);
        sizeClass->elementsPerChunk = ELEMENTS_PER_CHUNK;
        sizeClass->chunkCount = 0;
        m_classes[size] = sizeClass;
    }
    if (!sizeClass->freeList && !Grow(sizeClass)) return nullptr;
    unsigned char* block = sizeClass->freeList;
    sizeClass->freeList = ReadLink(block);
    return block;
}

void MemoryPool::Free(void* block, size_t size) {
    if (!block) return;
    if (size >= SIZE_CLASSES) {
        std::free(block);
        return;
    }
    Lock lock(*this);
    SizeClass* sizeClass = m_classes[size];
    if (!sizeClass) return;  // never allocated at this size: not ours to keep
    auto* bytes = static_cast<unsigned char*>(block);
    WriteLink(bytes, sizeClass->freeList);
    sizeClass->freeList = bytes;
}

void MemoryPool::FreeUnknownSize(void* block) {
    if (!block) return;
    auto* bytes = static_cast<unsigned char*>(block);
    {
        Lock lock(*this);
        for (SizeClass* sizeClass : m_classes) {
            if (!sizeClass) continue;
            size_t chunkBytes = size_t(sizeClass->elementSize) * sizeClass->elementsPerChunk;
            for (Chunk* chunk = sizeClass->chunks; chunk; chunk = chunk->next) {
                if (bytes >= chunk->storage && bytes < chunk->storage + chunkBytes) {
                    WriteLink(bytes, sizeClass->freeList);
                    sizeClass->freeList = bytes;
                    return;
                }
            }
        }
    }
    std::free(block);  // a large block from the C heap
}

bool MemoryPool::Grow(SizeClass* sizeClass) {
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
    if (!chunk) return false;
    const uint32_t size = sizeClass->elementSize;
    const uint32_t count = sizeClass->elementsPerChunk;
    chunk->storage = static_cast<unsigned char*>(std::malloc(size_t(size) * count));
    if (!chunk->storage) {
        std::free(chunk);
        return false;
    }
    chunk->next = sizeClass->chunks;
    sizeClass->chunks = chunk;
    ++sizeClass->chunkCount;
    // Ascending addresses: the first requests of a fresh chunk come in order.
    for (uint32_t i = 0; i + 1 < count; ++i) WriteLink(chunk->storage + size_t(i) * size, chunk->storage + size_t(i + 1) * size);
    WriteLink(chunk->storage + size_t(count - 1) * size, nullptr);
    sizeClass->freeList = chunk->storage;
    return true;
}

void MemoryPool::Destroy() {
    Lock lock(*this);
    for (SizeClass*& sizeClass : m_classes) {
        if (!sizeClass) continue;
        for (Chunk* chunk = sizeClass->chunks; chunk;) {
            Chunk* next = chunk->next;
            std::free(chunk->storage);
            std::free(chunk);
            chunk = next;
        }
        std::free(sizeClass);
        sizeClass = nullptr;
    }
}

bool MemoryPool::HasSizeClass(size_t size) const {
    if (size >= SIZE_CLASSES) return false;
    Lock lock(*this);
    return m_classes[size] != nullptr;
}

uint32_t MemoryPool::GetChunkCount(size_t size) const {
    if (size >= SIZE_CLASSES) return 0;
    Lock lock(*this);
    return m_classes[size] ? m_classes[size]->chunkCount : 0;
}

uint32_t MemoryPool::GetElementSize(size_t size) const {
    if (size >= SIZE_CLASSES) return 0;
    Lock lock(*this);
    return m_classes[size] ? m_classes[size]->elementSize : 0;
}

void* HeapAllocate(size_t size) {
    void* block;
    {
        MemoryLock lock;
        block = std::malloc(size ? size : 1);
    }
    if (!block) ThrowBadAllocation();
    return block;
}

void HeapFree(void* block) noexcept {
    if (!block) return;
    MemoryLock lock;
    std::free(block);
}

}  // namespace Core

// Program-wide replacements of the allocation functions: every plain new and
// delete in the process, the standard library's and the test framework's
// included, goes to the C heap under the memory mutex. Nothing here may reach
// the pool or allocate through new, or the non-recursive mutex would deadlock.

void* operator new(std::size_t size) { return Core::HeapAllocate(size); }
void* operator new[](std::size_t size) { return Core::HeapAllocate(size); }
void* operator new(std::size_t size, const char*, int) { return Core::HeapAllocate(size); }
void* operator new[](std::size_t size, const char*, int) { return Core::HeapAllocate(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Core::MemoryLock lock;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Core::MemoryLock lock;
    return std::malloc(size ? size : 1);
}

void operator delete(void* block) noexcept { Core::HeapFree(block); }
void operator delete[](void* block) noexcept { Core::HeapFree(block); }
void operator delete(void* block, std::size_t) noexcept { Core::HeapFree(block); }
void operator delete[](void* block, std::size_t) noexcept { Core::HeapFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Core::HeapFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Core::HeapFree(block); }
void operator delete(void* block, const char*, int) noexcept { Core::HeapFree(block); }
void operator delete[](void* block, const char*, int) noexcept { Core::HeapFree(block); }
