#pragma once
// Engine memory: one process-wide pool of exact-size free lists for small
// blocks, the C heap for large ones, and the allocator adaptor through which
// strings and containers draw from the pool.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

// Under the address sanitizer the pool poisons every byte no caller holds.
#if defined(__SANITIZE_ADDRESS__)
#define PYRDON_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PYRDON_POOL_POISONING 1
#endif
#endif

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
    // What a size class costs beyond its blocks: its record, and a node for
    // each chunk.
    static constexpr size_t CLASS_RECORD_BYTES = 32;
    static constexpr size_t CHUNK_NODE_BYTES = 16;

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
    static_assert(sizeof(SizeClass) <= CLASS_RECORD_BYTES && sizeof(Chunk) <= CHUNK_NODE_BYTES);
    SizeClass* m_classes[SIZE_CLASSES];
    mutable std::atomic<bool> m_locked;
    const bool m_threadCaching;
};

// The block sizes through which PoolAllocator draws from the pool. With an
// exact class per size, a sequence of request sizes (the lengths of strings
// a peer sends, say) keeps a chunk of 256 blocks for each size, for good:
// about 2 GB over the sizes below the C-heap threshold. The adaptor rounds
// instead: 8-byte steps up to 64 bytes, then four steps per doubling, so
// above 64 bytes a block is less than a quarter larger than its request, and
// every class is a multiple of 8 (blocks stay aligned for any element type).
// Requests rounded to 4096 or more take their rounded size from the C heap.
//
// Worst case over every request size below 4096 through the adaptor, each
// class touched once: 31 classes whose sizes add up to 22,400 bytes, 256
// blocks each = 5,734,400 bytes, plus a class record and a chunk node apiece
// (31 x 48 = 1,488 bytes): 5,735,888 bytes, under 5.5 MiB, whatever the
// sizes. Further chunks come only from more blocks held at once.
constexpr size_t PoolFineStep = 8;
constexpr size_t PoolFineLimit = 64;
constexpr int PoolStepsPerDoublingLog2 = 2;

// The block size that serves a request of size bytes: constant time, no table.
constexpr size_t PoolClassSize(size_t size) noexcept {
    if (size <= PoolFineLimit) return size <= PoolFineStep ? PoolFineStep : (size + PoolFineStep - 1) & ~(PoolFineStep - 1);
    if (size >= MemoryPool::SIZE_CLASSES) return size;
    const size_t step = size_t(1) << (std::bit_width(size - 1) - 1 - PoolStepsPerDoublingLog2);
    return (size + step - 1) & ~(step - 1);
}

// The classes that rounded requests below the C-heap threshold reach, and
// the bytes of one chunk of each.
struct PoolClassTotals {
    uint32_t classes;
    size_t blockBytes;
};

constexpr PoolClassTotals PoolAllocatorClasses = [] {
    PoolClassTotals totals{0, 0};
    for (size_t size = 0, last = 0; size < MemoryPool::SIZE_CLASSES; ++size) {
        const size_t rounded = PoolClassSize(size);
        if (rounded < MemoryPool::SIZE_CLASSES && rounded != last) {
            ++totals.classes;
            totals.blockBytes += rounded * MemoryPool::ELEMENTS_PER_CHUNK;
        }
        last = rounded;
    }
    return totals;
}();

constexpr size_t PoolAllocatorWorstCaseBytes =
    PoolAllocatorClasses.blockBytes +
    PoolAllocatorClasses.classes * (MemoryPool::CLASS_RECORD_BYTES + MemoryPool::CHUNK_NODE_BYTES);

static_assert(PoolClassSize(0) == 8 && PoolClassSize(13) == 16 && PoolClassSize(64) == 64);
static_assert(PoolClassSize(65) == 80 && PoolClassSize(129) == 160 && PoolClassSize(3584) == 3584);
static_assert(PoolClassSize(3585) == 4096 && PoolClassSize(5000) == 5000);
static_assert(PoolAllocatorClasses.classes == 31 && PoolAllocatorClasses.blockBytes == 5'734'400);
static_assert(PoolAllocatorWorstCaseBytes == 5'735'888);

#ifdef PYRDON_POOL_POISONING
// Closes bytes of a block its holder did not ask for.
void PoisonPoolBytes(const void* bytes, size_t size) noexcept;
#endif

// A stateless standard allocator over the process-wide pool. Each request
// takes a block of its class size (above), and goes back with that same size.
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
        const size_t size = n * sizeof(T);
        const size_t blockSize = PoolClassSize(size);
        void* block = MemoryPool::GetInstance().Allocate(blockSize);
        if (!block) ThrowBadAllocation();
#ifdef PYRDON_POOL_POISONING
        // The rounding's slack stays closed: an overflow into it is reported.
        if (blockSize < MemoryPool::SIZE_CLASSES) PoisonPoolBytes(static_cast<char*>(block) + size, blockSize - size);
#endif
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { MemoryPool::GetInstance().Free(block, PoolClassSize(n * sizeof(T))); }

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
