#include "core/Core_MemoryPool.h"

#include <cstdlib>
#include <cstring>

#ifdef PYRDON_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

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

// Under the address sanitizer every byte of the pool that no caller holds is
// poisoned: free blocks, blocks not yet handed out and the bytes of a block
// beyond its request. An overflow inside the pool is then reported like one
// on the heap. The sanitizer tracks 8-byte granules, so a block that shares a
// granule with a block in use may stay partly open: it misses some overflows,
// never reports a sound access. Without the sanitizer these do nothing.
#ifdef PYRDON_POOL_POISONING
void Poison(const void* bytes, size_t size) { ASAN_POISON_MEMORY_REGION(bytes, size); }
void Unpoison(const void* bytes, size_t size) { ASAN_UNPOISON_MEMORY_REGION(bytes, size); }
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

}  // namespace

#ifdef PYRDON_POOL_POISONING
void PoisonPoolBytes(const void* bytes, size_t size) noexcept { Poison(bytes, size); }
#endif

namespace {

// Blocks are packed at their exact size, so a free block's link may sit at
// any alignment: read and write it bytewise. The link lives in a poisoned
// block, so it is opened for the access alone.
unsigned char* ReadLink(const unsigned char* block) {
    unsigned char* next;
    Unpoison(block, sizeof(next));
    std::memcpy(&next, block, sizeof(next));
    Poison(block, sizeof(next));
    return next;
}

void WriteLink(unsigned char* block, unsigned char* next) {
    Unpoison(block, sizeof(next));
    std::memcpy(block, &next, sizeof(next));
    Poison(block, sizeof(next));
}

// The element size of a request below the C-heap threshold.
uint32_t ElementSize(size_t size) {
    return size < MemoryPool::MINIMUM_ELEMENT_SIZE ? MemoryPool::MINIMUM_ELEMENT_SIZE : static_cast<uint32_t>(size);
}

}  // namespace

// A thread's free blocks in front of the process-wide pool: one stack per
// size, linked through the blocks like the shared free lists. Allocation pops,
// release pushes; only refills and overflows take the pool lock.
struct MemoryPool::ThreadCache {
    static constexpr uint32_t REFILL = 32;  // blocks taken from the shared list at once
    static constexpr uint32_t LIMIT = 64;   // above this a stack gives back all but REFILL

    unsigned char* heads[SIZE_CLASSES];
    uint16_t counts[SIZE_CLASSES];

    enum State : unsigned char { NONE, ACTIVE, GONE };

    // Trivial thread-locals: no guard on the hot path. The flusher below is
    // touched once per thread and returns the blocks when the thread ends.
    static thread_local ThreadCache* t_cache;
    static thread_local State t_state;

    struct Flusher {
        ~Flusher() {
            ThreadCache* cache = t_cache;
            t_state = GONE;  // later releases of this thread go to the shared lists
            t_cache = nullptr;
            if (cache) cache->Flush(GetInstance());
            std::free(cache);
        }
    };

    static ThreadCache* Get() {
        if (t_state == ACTIVE) return t_cache;
        if (t_state == GONE) return nullptr;
        auto* cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
        if (!cache) return nullptr;
        static thread_local Flusher flusher;
        (void)flusher;
        t_cache = cache;
        t_state = ACTIVE;
        return cache;
    }

    void* Pop(MemoryPool& pool, size_t size) {
        unsigned char* block = heads[size];
        if (!block) {
            uint32_t taken = 0;
            block = pool.TakeBlocks(size, REFILL, taken);
            if (!block) return nullptr;
            counts[size] = static_cast<uint16_t>(taken);
        }
        heads[size] = ReadLink(block);
        --counts[size];
        return block;
    }

    void Push(MemoryPool& pool, unsigned char* block, size_t size) {
        WriteLink(block, heads[size]);
        heads[size] = block;
        if (++counts[size] <= LIMIT) return;
        // Keep the most recently freed blocks; the older ones go back in order.
        unsigned char* keep = heads[size];
        for (uint32_t i = 1; i < REFILL; ++i) keep = ReadLink(keep);
        unsigned char* first = ReadLink(keep);
        WriteLink(keep, nullptr);
        unsigned char* last = first;
        for (unsigned char* next = ReadLink(last); next; next = ReadLink(last)) last = next;
        pool.ReturnBlocks(size, first, last);
        counts[size] = REFILL;
    }

    void Flush(MemoryPool& pool) {
        for (size_t size = 0; size < SIZE_CLASSES; ++size) {
            unsigned char* first = heads[size];
            if (!first) continue;
            unsigned char* last = first;
            for (unsigned char* next = ReadLink(last); next; next = ReadLink(last)) last = next;
            pool.ReturnBlocks(size, first, last);
            heads[size] = nullptr;
            counts[size] = 0;
        }
    }
};

thread_local MemoryPool::ThreadCache* MemoryPool::ThreadCache::t_cache = nullptr;
thread_local MemoryPool::ThreadCache::State MemoryPool::ThreadCache::t_state = MemoryPool::ThreadCache::NONE;

MemoryPool& MemoryPool::GetInstance() {
    // Built in static storage and never destroyed: blocks are still returned
    // by static objects torn down after any destructor of ours could run.
    alignas(MemoryPool) static unsigned char storage[sizeof(MemoryPool)];
    static MemoryPool* pool = ::new (static_cast<void*>(storage)) MemoryPool(true);
    return *pool;
}

MemoryPool::MemoryPool() : MemoryPool(false) {}

MemoryPool::MemoryPool(bool threadCaching) : m_classes{}, m_locked(false), m_threadCaching(threadCaching) {}

MemoryPool::~MemoryPool() { Destroy(); }

void* MemoryPool::Allocate(size_t size) {
    if (size >= SIZE_CLASSES) return std::malloc(size);
    ThreadCache* cache = m_threadCaching ? ThreadCache::Get() : nullptr;
    void* block = cache ? cache->Pop(*this, size) : AllocateShared(size);
    if (block) Unpoison(block, size);  // what the caller asked for, not the whole element
    return block;
}

void MemoryPool::Free(void* block, size_t size) {
    if (!block) return;
    if (size >= SIZE_CLASSES) {
        std::free(block);
        return;
    }
    Poison(block, ElementSize(size));
    if (m_threadCaching) {
        if (ThreadCache* cache = ThreadCache::Get()) {
            cache->Push(*this, static_cast<unsigned char*>(block), size);
            return;
        }
    }
    FreeShared(block, size);
}

void* MemoryPool::AllocateShared(size_t size) {
    uint32_t taken = 0;
    return TakeBlocks(size, 1, taken);
}

void MemoryPool::FreeShared(void* block, size_t size) {
    auto* bytes = static_cast<unsigned char*>(block);
    WriteLink(bytes, nullptr);
    ReturnBlocks(size, bytes, bytes);
}

unsigned char* MemoryPool::TakeBlocks(size_t size, uint32_t count, uint32_t& taken) {
    Lock lock(*this);
    SizeClass* sizeClass = m_classes[size];
    if (!sizeClass) {
        sizeClass = static_cast<SizeClass*>(std::malloc(sizeof(SizeClass)));
        if (!sizeClass) return nullptr;
        sizeClass->chunks = nullptr;
        sizeClass->freeList = nullptr;
        sizeClass->elementSize = ElementSize(size);
        sizeClass->elementsPerChunk = ELEMENTS_PER_CHUNK;
        sizeClass->chunkCount = 0;
        m_classes[size] = sizeClass;
    }
    if (!sizeClass->freeList && !Grow(sizeClass)) return nullptr;
    unsigned char* first = sizeClass->freeList;
    unsigned char* last = first;
    taken = 1;
    for (unsigned char* next = ReadLink(last); next && taken < count; next = ReadLink(last)) {
        last = next;
        ++taken;
    }
    sizeClass->freeList = ReadLink(last);
    WriteLink(last, nullptr);
    return first;
}

void MemoryPool::ReturnBlocks(size_t size, unsigned char* first, unsigned char* last) {
    Lock lock(*this);
    SizeClass* sizeClass = m_classes[size];
    if (!sizeClass) return;  // never allocated at this size: not ours to keep
    WriteLink(last, sizeClass->freeList);
    sizeClass->freeList = first;
}

void MemoryPool::FreeUnknownSize(void* block) {
    if (!block) return;
    auto* bytes = static_cast<unsigned char*>(block);
    size_t found = SIZE_CLASSES;
    {
        Lock lock(*this);
        for (size_t size = 0; size < SIZE_CLASSES && found == SIZE_CLASSES; ++size) {
            SizeClass* sizeClass = m_classes[size];
            if (!sizeClass) continue;
            size_t chunkBytes = size_t(sizeClass->elementSize) * sizeClass->elementsPerChunk;
            for (Chunk* chunk = sizeClass->chunks; chunk; chunk = chunk->next) {
                if (bytes >= chunk->storage && bytes < chunk->storage + chunkBytes) {
                    found = size;
                    break;
                }
            }
        }
    }
    if (found == SIZE_CLASSES) {
        std::free(block);  // a large block from the C heap
        return;
    }
    Free(block, found);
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
    Poison(chunk->storage, size_t(size) * count);  // no block of it is handed out yet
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
            Unpoison(chunk->storage, size_t(sizeClass->elementSize) * sizeClass->elementsPerChunk);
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
