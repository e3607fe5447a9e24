#pragma once
// Engine memory: one process-wide pool of exact-size free lists for small
// blocks, the C heap for large ones, and the allocator adaptor through which
// strings and containers draw from the pool.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace Core {

// The engine's out-of-memory exception: a std::bad_alloc whose text is the
// engine's own.
class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

[[noreturn]] void ThrowBadAllocation();

// Requests under 4096 bytes are served from per-size free lists that grow by
// chunks of 256 blocks; larger ones go to the C heap. The pool takes its own
// short lock, separate from the memory mutex, so threads may share it. The
// process-wide pool also keeps a small per-thread stack of free blocks per
// size in front of the shared lists, so the common case takes no lock; seen
// from one thread, blocks still come last-freed first and a class still grows
// only when all of its blocks are in use.
class MemoryPool {
public:
    static constexpr uint32_t SIZE_CLASSES = 4096;
    static constexpr uint32_t ELEMENTS_PER_CHUNK = 256;
    // Free blocks hold the link to the next one, so no block is smaller.
    static constexpr uint32_t MINIMUM_ELEMENT_SIZE = sizeof(void*);

    // The process-wide pool; created on first use and never destroyed, so it
    // outlives every static object that still returns memory at exit.
    static MemoryPool& GetInstance();

    MemoryPool();
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of at least size bytes, or null when the C heap fails.
    void* Allocate(size_t size);
    // size must be the size the block was allocated with; null is ignored.
    void Free(void* block, size_t size);
    // Returns a block whose size is unknown: to the size class whose chunk
    // holds it, or to the C heap when no chunk does. Slow; for failure paths.
    void FreeUnknownSize(void* block);
    // Returns every chunk and size class to the C heap; live blocks die with them.
    void Destroy();

    // Introspection for tests and statistics.
    bool HasSizeClass(size_t size) const;
    uint32_t GetChunkCount(size_t size) const;
    uint32_t GetElementSize(size_t size) const;

private:
    struct Chunk {
        unsigned char* storage;
        Chunk* next;
    };
    struct SizeClass {
        Chunk* chunks;
        unsigned char* freeList;
        uint32_t elementSize;
        uint32_t elementsPerChunk;
        uint32_t chunkCount;
    };

    class Lock;
    struct ThreadCache;
    friend struct ThreadCache;

    explicit MemoryPool(bool threadCaching);
    void* AllocateShared(size_t size);
    void FreeShared(void* block, size_t size);
    // Moves up to count blocks of a class's free list (growing it when empty)
    // into a chain; null when the C heap fails.
    unsigned char* TakeBlocks(size_t size, uint32_t count, uint32_t& taken);
    // Puts a chain of blocks back in front of a class's free list, in order.
    void ReturnBlocks(size_t size, unsigned char* first, unsigned char* last);
    bool Grow(SizeClass* sizeClass);
    SizeClass* m_classes[SIZE_CLASSES];
    mutable std::atomic<bool> m_locked;
    const bool m_threadCaching;
};

// A stateless standard allocator over the process-wide pool.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) ThrowBadAllocation();
        void* block = MemoryPool::GetInstance().Allocate(n * sizeof(T));
        if (!block) ThrowBadAllocation();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { MemoryPool::GetInstance().Free(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

// Blocks from the C heap under the memory mutex: what the global allocation
// operators do. HeapAllocate throws BadAllocation on failure.
void* HeapAllocate(size_t size);
void HeapFree(void* block) noexcept;

}  // namespace Core

// Allocation with the source position of the request. The position is not
// recorded; the forms exist so engine code states where memory is asked for.
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

// new with the position of the request, for classes and plain records alike.
#define CORE_NEW new (__FILE__, __LINE__)
