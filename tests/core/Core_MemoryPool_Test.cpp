#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Core_CoreSystem.h"
#include "core/Core_MemoryPool.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

#if defined(__SANITIZE_ADDRESS__)
#define POOL_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_POISONED 1
#endif
#endif

// An impossible request must come back as null from malloc, not abort the run.
#if defined(POOL_POISONED)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(MemoryPool, SizeClassesAreExactWithAPointerSizedMinimum) {
    Core::MemoryPool pool;
    struct Case {
        size_t size;
        uint32_t elementSize;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {4, 8}, {8, 8}, {13, 13}, {100, 100}, {4095, 4095}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_FALSE(pool.HasSizeClass(c.size));
        void* a = pool.Allocate(c.size);
        void* b = pool.Allocate(c.size);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(pool.HasSizeClass(c.size));
        EXPECT_EQ(pool.GetElementSize(c.size), c.elementSize);
        EXPECT_EQ(pool.GetChunkCount(c.size), 1u);
        // Blocks of a fresh chunk are handed out in ascending order, back to back.
        EXPECT_EQ(Address(b), Address(a) + c.elementSize);
    }
    // 0, 1 and 4 bytes get blocks of one size but from three classes.
    EXPECT_TRUE(pool.HasSizeClass(0) && pool.HasSizeClass(1) && pool.HasSizeClass(4));
    EXPECT_FALSE(pool.HasSizeClass(2));
}

TEST(MemoryPool, ClassGrowsByChunksOf256) {
    Core::MemoryPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(pool.Allocate(24));
    EXPECT_EQ(pool.GetChunkCount(24), 1u);
    blocks.push_back(pool.Allocate(24));
    EXPECT_EQ(pool.GetChunkCount(24), 2u);
    for (void* b : blocks) pool.Free(b, 24);
    // Freed blocks are reused before another chunk is added.
    for (int i = 0; i < 512; ++i) pool.Allocate(24);
    EXPECT_EQ(pool.GetChunkCount(24), 2u);
    pool.Allocate(24);
    EXPECT_EQ(pool.GetChunkCount(24), 3u);
}

TEST(MemoryPool, FreedBlocksAreReusedLastFreedFirst) {
    Core::MemoryPool pool;
    void* a = pool.Allocate(40);
    void* b = pool.Allocate(40);
    void* c = pool.Allocate(40);
    pool.Free(a, 40);
    pool.Free(c, 40);
    EXPECT_EQ(pool.Allocate(40), c);
    EXPECT_EQ(pool.Allocate(40), a);
    pool.Free(b, 40);
    EXPECT_EQ(pool.Allocate(40), b);
}

TEST(MemoryPool, ProcessPoolKeepsTheSameOrderThroughItsThreadStacks) {
    // A size nothing else in this program asks for.
    const size_t size = 3001;
    Core::MemoryPool& pool = Core::MemoryPool::GetInstance();
    ASSERT_EQ(pool.GetChunkCount(size), 0u);
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(pool.Allocate(size));
    for (int i = 1; i < 256; ++i) EXPECT_EQ(Address(blocks[i]), Address(blocks[i - 1]) + size);
    EXPECT_EQ(pool.GetChunkCount(size), 1u);
    blocks.push_back(pool.Allocate(size));
    EXPECT_EQ(pool.GetChunkCount(size), 2u);
    // Last freed, first reused, across more frees than a thread keeps.
    for (void* b : blocks) pool.Free(b, size);
    for (size_t i = blocks.size(); i-- > 0;) EXPECT_EQ(pool.Allocate(size), blocks[i]) << i;
    EXPECT_EQ(pool.GetChunkCount(size), 2u);
    // Blocks freed by another thread come back to the shared lists when it ends.
    std::thread([&] {
        for (void* b : blocks) pool.Free(b, size);
    }).join();
    for (size_t i = 0; i < blocks.size(); ++i) pool.Allocate(size);
    EXPECT_EQ(pool.GetChunkCount(size), 2u);
}

TEST(MemoryPool, LargeRequestsGoToTheHeap) {
    Core::MemoryPool pool;
    void* large = pool.Allocate(4096);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(pool.HasSizeClass(4096));
    std::memset(large, 0xAB, 4096);
    pool.Free(large, 4096);  // back to the C heap: the sanitizer run checks it
    void* largest = pool.Allocate(4095);
    EXPECT_TRUE(pool.HasSizeClass(4095));
    pool.Free(largest, 4095);
    pool.Free(nullptr, 16);  // ignored
    EXPECT_FALSE(pool.HasSizeClass(16));
}

TEST(MemoryPool, BlockOfUnknownSizeFindsItsClass) {
    Core::MemoryPool pool;
    void* small = pool.Allocate(3);  // class 3, 8-byte blocks
    pool.Allocate(3);
    pool.FreeUnknownSize(small);
    EXPECT_EQ(pool.Allocate(3), small);
    pool.FreeUnknownSize(pool.Allocate(5000));  // heap block: released to the heap
    pool.FreeUnknownSize(nullptr);
}

TEST(MemoryPool, PoolAllocatorServesContainers) {
    std::map<int, std::string, std::less<int>, Core::PoolAllocator<std::pair<const int, std::string>>> map;
    std::vector<int, Core::PoolAllocator<int>> vector;
    for (int i = 0; i < 2000; ++i) {
        map[i] = std::to_string(i);
        vector.push_back(i);  // grows past 4096 bytes: heap blocks too
    }
    for (int i = 0; i < 2000; i += 2) map.erase(i);
    EXPECT_EQ(map.size(), 1000u);
    EXPECT_EQ(map[1999], "1999");
    EXPECT_EQ(vector[1234], 1234);
}

// What a pool holds over all its size classes: the bytes of its chunks and
// the classes it keeps records for.
struct PoolFootprint {
    size_t chunkBytes = 0;
    uint32_t classes = 0;
};

PoolFootprint Footprint(const Core::MemoryPool& pool) {
    PoolFootprint footprint;
    for (size_t size = 0; size < Core::MemoryPool::SIZE_CLASSES; ++size) {
        if (!pool.HasSizeClass(size)) continue;
        ++footprint.classes;
        footprint.chunkBytes +=
            size_t(pool.GetChunkCount(size)) * pool.GetElementSize(size) * Core::MemoryPool::ELEMENTS_PER_CHUNK;
    }
    return footprint;
}

TEST(PoolAllocator, StringsOfEveryLengthCostAtMostTheWorstCase) {
    const Core::MemoryPool& pool = Core::MemoryPool::GetInstance();
    const PoolFootprint before = Footprint(pool);
    for (size_t length = 0; length <= 4094; ++length) {
        Core::String text(length, 'x');
        text.clear();
        // Looked at as it goes, so a pool that keeps a chunk per length stops
        // the test after megabytes rather than gigabytes.
        if (length % 64 != 0 && length != 4094) continue;
        const PoolFootprint now = Footprint(pool);
        const size_t cost = now.chunkBytes - before.chunkBytes +
                            (now.classes - before.classes) *
                                (Core::MemoryPool::CLASS_RECORD_BYTES + Core::MemoryPool::CHUNK_NODE_BYTES);
        ASSERT_LE(cost, Core::PoolAllocatorWorstCaseBytes) << "after length " << length;
        ASSERT_LE(now.classes - before.classes, Core::PoolAllocatorClasses.classes) << "after length " << length;
    }
}

// Two requests of count elements of T whose sizes differ but round to one
// class: each release must make the block the next request of either size
// gets, and churning both sizes must never grow the class.
template <class T>
void ExpectOneClassServesBoth(size_t firstCount, size_t secondCount) {
    Core::PoolAllocator<T> allocator;
    const Core::MemoryPool& pool = Core::MemoryPool::GetInstance();
    const size_t block = Core::PoolClassSize(firstCount * sizeof(T));
    ASSERT_EQ(block, Core::PoolClassSize(secondCount * sizeof(T)));
    if (block >= Core::MemoryPool::SIZE_CLASSES) {
        // Both go to the C heap (whose reuse is its own affair), not to an
        // exact class of the pool.
        allocator.deallocate(allocator.allocate(firstCount), firstCount);
        allocator.deallocate(allocator.allocate(secondCount), secondCount);
        EXPECT_FALSE(pool.HasSizeClass(firstCount * sizeof(T)));
        EXPECT_FALSE(pool.HasSizeClass(secondCount * sizeof(T)));
        return;
    }
    T* first = allocator.allocate(firstCount);
    allocator.deallocate(first, firstCount);
    T* second = allocator.allocate(secondCount);
    EXPECT_EQ(second, first) << "the released block did not serve the other size";
    allocator.deallocate(second, secondCount);
    EXPECT_EQ(allocator.allocate(firstCount), first);
    allocator.deallocate(first, firstCount);
    EXPECT_EQ(pool.GetElementSize(block), block);
    const uint32_t chunks = pool.GetChunkCount(block);
    std::vector<T*> held;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 300; ++i) held.push_back(allocator.allocate(i % 2 ? firstCount : secondCount));
        for (int i = 300; i-- > 0;) {
            allocator.deallocate(held.back(), i % 2 ? firstCount : secondCount);
            held.pop_back();
        }
    }
    // 300 blocks held at once need one more chunk at most, never one a round.
    EXPECT_LE(pool.GetChunkCount(block), chunks + 2);
}

TEST(PoolAllocator, RequestsThatRoundAlikeShareBlocks) {
    struct Row {
        const char* what;
        void (*check)();
    };
    const Row rows[] = {
        {"1 and 7 bytes", [] { ExpectOneClassServesBoth<char>(1, 7); }},
        {"string buffers of 97 and 112 bytes", [] { ExpectOneClassServesBoth<char>(97, 112); }},
        {"3 and 4 ints", [] { ExpectOneClassServesBoth<uint32_t>(3, 4); }},
        {"9 and 10 doubles", [] { ExpectOneClassServesBoth<double>(9, 10); }},
        {"130 and 160 doubles", [] { ExpectOneClassServesBoth<double>(130, 160); }},
        {"2049 and 2560 bytes", [] { ExpectOneClassServesBoth<char>(2049, 2560); }},
        {"3585 and 4095 bytes", [] { ExpectOneClassServesBoth<char>(3585, 4095); }},
        {"7 and 8 name-table pairs", [] { ExpectOneClassServesBoth<std::pair<const int, Core::String>>(7, 8); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.check();
    }
}

TEST(PoolAllocator, ContainersGiveBackEveryBlockTheyTake) {
    using Doubles = std::vector<double, Core::PoolAllocator<double>>;
    using Ints = std::list<int, Core::PoolAllocator<int>>;
    using Names = std::map<int, Core::String, std::less<int>, Core::PoolAllocator<std::pair<const int, Core::String>>>;
    auto build = [] {
        Doubles doubles;
        for (int i = 0; i < 600; ++i) doubles.push_back(i);  // every capacity up to the C heap
        Ints ints(37, 5);
        Names names;
        for (int i = 0; i < 200; ++i) names.emplace(i, Core::String(size_t(16 + i * 7), char('a' + i % 26)));
        Core::String text(1000, 'x');
        text.append(900, 'y');
        text.shrink_to_fit();
        EXPECT_EQ(doubles[599], 599.0);
        EXPECT_EQ(names.at(199).size(), 16u + 199u * 7u);
    };
    const Core::MemoryPool& pool = Core::MemoryPool::GetInstance();
    build();
    const PoolFootprint settled = Footprint(pool);
    for (int i = 0; i < 50; ++i) build();
    const PoolFootprint after = Footprint(pool);
    EXPECT_EQ(after.chunkBytes, settled.chunkBytes);
    EXPECT_EQ(after.classes, settled.classes);
}

struct PoolThing : Core::Object {
    char payload[72];
};

struct ThrowingThing : Core::Object {
    ThrowingThing() { throw 7; }
    char payload[88];
};

TEST(MemoryPool, ObjectsReturnTheirBlockWithTheirOwnSize) {
    auto* first = new PoolThing();
    const uintptr_t firstAddress = Address(first);
    Core::Object* asBase = first;
    delete asBase;  // released through the base with the derived class's size
    auto* second = CORE_NEW PoolThing();
    EXPECT_EQ(Address(second), firstAddress);
    delete second;
}

TEST(MemoryPool, FailedConstructionReturnsTheBlock) {
    for (bool positioned : {false, true}) {
        SCOPED_TRACE(positioned);
        void* block = Core::Object::operator new(sizeof(ThrowingThing));
        Core::Object::operator delete(block, sizeof(ThrowingThing));  // now first in line
        EXPECT_THROW(positioned ? (void)new ("Core_MemoryPool_Test", 1) ThrowingThing() : (void)new ThrowingThing(), int);
        void* again = Core::Object::operator new(sizeof(ThrowingThing));
        EXPECT_EQ(again, block);  // the failed object's block came back
        Core::Object::operator delete(again, sizeof(ThrowingThing));
    }
}

// Requests that no heap can serve.
const size_t kImpossible = size_t(1) << 62;
volatile size_t g_impossible = kImpossible;
void* volatile g_sink = nullptr;

void ExpectBadAllocation(const char* what, void (*attempt)()) {
    SCOPED_TRACE(what);
    try {
        attempt();
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

void ExpectEveryFormThrows() {
    ExpectBadAllocation("global new", [] { g_sink = ::operator new(g_impossible); });
    ExpectBadAllocation("global new[]", [] { g_sink = new char[g_impossible]; });
    ExpectBadAllocation("positioned new", [] { g_sink = ::operator new(g_impossible, "Core_MemoryPool_Test", 2); });
    ExpectBadAllocation("positioned new[]", [] { g_sink = new ("Core_MemoryPool_Test", 3) char[g_impossible]; });
    ExpectBadAllocation("object new", [] { g_sink = Core::Object::operator new(g_impossible); });
    ExpectBadAllocation("object positioned new",
                        [] { g_sink = Core::Object::operator new(g_impossible, "Core_MemoryPool_Test", 4); });
    ExpectBadAllocation("pool allocator", [] { g_sink = Core::PoolAllocator<double>().allocate(g_impossible); });
    EXPECT_EQ(Core::MemoryPool::GetInstance().Allocate(g_impossible), nullptr);
}

TEST(MemoryPool, ImpossibleAllocationThrowsBeforeDuringAndAfterTheCore) {
    ASSERT_EQ(Core::CoreSystem::GetNestingCount(), 0);
    ExpectEveryFormThrows();
    {
        Core::CoreSystem core;
        ASSERT_NE(Core::GetMemoryMutex(), nullptr);
        ExpectEveryFormThrows();
        // The mutex was released on the way out: allocation still works.
        delete new PoolThing();
        delete[] new char[10];
    }
    EXPECT_EQ(Core::GetMemoryMutex(), nullptr);
    ExpectEveryFormThrows();
}

TEST(MemoryPool, ThreadsShareThePoolAndTheOperators) {
    Core::CoreSystem core;
    std::atomic<int> ready{0};
    auto churn = [&ready](int seed) {
        ++ready;
        while (ready.load() < 4) {
        }
        std::vector<PoolThing*> things;
        std::vector<std::basic_string<char, std::char_traits<char>, Core::PoolAllocator<char>>> strings;
        for (int i = 0; i < 3000; ++i) {
            things.push_back(new PoolThing());
            strings.emplace_back(static_cast<size_t>(16 + (i * seed) % 300), 'x');
            if (i % 3 == 0) {
                delete things.back();
                things.pop_back();
                strings.erase(strings.begin() + (i % strings.size()));
            }
        }
        for (PoolThing* t : things) delete t;
    };
    std::vector<std::thread> threads;
    for (int i = 1; i <= 4; ++i) threads.emplace_back(churn, i);
    for (auto& t : threads) t.join();
    SUCCEED();
}

#if defined(POOL_POISONED)
// Under the address sanitizer the pool's free and unused bytes are poisoned:
// an access past an object's block, or to a block after its release, is
// reported like one on the heap. Each class below has a size of its own, so
// its blocks come from a fresh chunk whose neighbours are unused.
struct OddThing : Core::Object {
    char payload[1237];
};

struct OtherOddThing : Core::Object {
    char payload[1461];
};

TEST(MemoryPoolDeathTest, WritesPastABlockOrIntoAFreedOneAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            OddThing* thing = CORE_NEW OddThing();
            reinterpret_cast<volatile char*>(thing)[sizeof(OddThing)] = 1;  // one byte past its block
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            OtherOddThing* thing = CORE_NEW OtherOddThing();
            volatile char* bytes = thing->payload;
            delete thing;
            bytes[0] = 1;
        },
        "use-after-poison");
    // The tail of an element beyond a small request is closed too.
    EXPECT_DEATH(
        {
            volatile char* bytes = static_cast<char*>(Core::MemoryPool::GetInstance().Allocate(3));
            bytes[5] = 1;
        },
        "use-after-poison");
    // So is the slack of a block rounded up for a string or a container.
    EXPECT_DEATH(
        {
            Core::String text(100, 'x');  // 101 bytes in a 112-byte block
            const_cast<volatile char*>(text.data())[104] = 1;
        },
        "use-after-poison");
    // Sound accesses of the same kinds pass.
    OddThing* thing = CORE_NEW OddThing();
    std::memset(thing->payload, 1, sizeof(thing->payload));
    delete thing;
    thing = CORE_NEW OddThing();
    std::memset(thing->payload, 2, sizeof(thing->payload));
    delete thing;
}
#endif

}  // namespace
