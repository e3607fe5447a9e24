// The pool against the C heap for engine-sized blocks: a working set of live
// blocks where each step frees one and allocates another, sizes 16..512.
// Then strings and containers through the pool's allocator adaptor, as the
// engine holds them, over a spread of sizes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "core/Core_CoreSystem.h"
#include "core/Core_MemoryPool.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace {

constexpr size_t kLive = 1024;
constexpr size_t kSteps = 1 << 16;

struct Churn {
    std::vector<uint32_t> slots;
    std::vector<uint32_t> sizes;
    Churn(uint32_t minimum, uint32_t maximum) : slots(kSteps), sizes(kSteps) {
        uint32_t state = 12345;
        auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
        for (size_t i = 0; i < kSteps; ++i) {
            slots[i] = next() % kLive;
            sizes[i] = minimum + next() % (maximum - minimum + 1);
        }
    }
};

template <class Allocate, class Free>
void RunChurn(benchmark::State& state, Allocate allocate, Free free) {
    const Churn churn(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    std::vector<void*> blocks(kLive);
    std::vector<uint32_t> blockSizes(kLive);
    for (size_t i = 0; i < kLive; ++i) {
        blockSizes[i] = churn.sizes[i];
        blocks[i] = allocate(blockSizes[i]);
    }
    size_t step = 0;
    for (auto _ : state) {
        uint32_t slot = churn.slots[step];
        free(blocks[slot], blockSizes[slot]);
        blockSizes[slot] = churn.sizes[step];
        blocks[slot] = allocate(blockSizes[slot]);
        benchmark::DoNotOptimize(blocks[slot]);
        step = (step + 1) & (kSteps - 1);
    }
    for (size_t i = 0; i < kLive; ++i) free(blocks[i], blockSizes[i]);
    state.SetItemsProcessed(state.iterations());
}

void Malloc(benchmark::State& state) {
    RunChurn(state, [](uint32_t size) { return std::malloc(size); }, [](void* block, uint32_t) { std::free(block); });
}

void Pool(benchmark::State& state) {
    Core::MemoryPool& pool = Core::MemoryPool::GetInstance();
    RunChurn(
        state, [&pool](uint32_t size) { return pool.Allocate(size); },
        [&pool](void* block, uint32_t size) { pool.Free(block, size); });
}

// The operators as engine code reaches them, with the core running: a plain
// new/delete against an object's class-level operators, both under the
// memory mutex.
void GlobalOperators(benchmark::State& state) {
    Core::CoreSystem core;
    RunChurn(
        state, [](uint32_t size) { return ::operator new(size); },
        [](void* block, uint32_t) { ::operator delete(block); });
}

void ObjectOperators(benchmark::State& state) {
    Core::CoreSystem core;
    RunChurn(
        state, [](uint32_t size) { return Core::Object::operator new(size); },
        [](void* block, uint32_t size) { Core::Object::operator delete(block, size); });
}

void Ranges(benchmark::internal::Benchmark* b) {
    b->Args({16, 512})->Args({16, 16})->Args({64, 64})->Args({256, 256})->Args({512, 512});
}

// A working set of values where each step replaces one with a value of a size
// drawn from the range: one release and one allocation through the adaptor.
template <class Make>
void RunReplace(benchmark::State& state, Make make) {
    const Churn churn(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    using Value = decltype(make(0u));
    std::vector<Value> live;
    live.reserve(kLive);
    for (size_t i = 0; i < kLive; ++i) live.push_back(make(churn.sizes[i]));
    size_t step = 0;
    for (auto _ : state) {
        Value& slot = live[churn.slots[step]];
        slot = Value();
        slot = make(churn.sizes[step]);
        benchmark::DoNotOptimize(slot.data());
        step = (step + 1) & (kSteps - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// A string of that many bytes: its buffer takes one more for the final NUL.
void AdaptorStrings(benchmark::State& state) {
    RunReplace(state, [](uint32_t size) { return Core::String(size, 'x'); });
}

// A vector whose storage is about that many bytes.
void AdaptorVectors(benchmark::State& state) {
    using Vector = std::vector<double, Core::PoolAllocator<double>>;
    RunReplace(state, [](uint32_t size) { return Vector(size / sizeof(double) + 1, 1.0); });
}

// Node containers: a map or list of range(0) entries built and cleared, one
// node allocated and released per entry.
template <class Container, class Insert>
void RunNodes(benchmark::State& state, Insert insert) {
    const int count = static_cast<int>(state.range(0));
    Container container;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) insert(container, i);
        benchmark::DoNotOptimize(container.size());
        container.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <class Value>
using PoolMap = std::map<int, Value, std::less<int>, Core::PoolAllocator<std::pair<const int, Value>>>;

void AdaptorMapNodes(benchmark::State& state) {
    RunNodes<PoolMap<int>>(state, [](PoolMap<int>& map, int i) { map.emplace(i, i); });
}

void AdaptorStringMapNodes(benchmark::State& state) {
    RunNodes<PoolMap<Core::String>>(state,
                                    [](PoolMap<Core::String>& map, int i) { map.emplace(i, Core::String(40, 'x')); });
}

void AdaptorListNodes(benchmark::State& state) {
    using List = std::list<int, Core::PoolAllocator<int>>;
    RunNodes<List>(state, [](List& list, int i) { list.push_back(i); });
}

// Size ranges in bytes; above 1024 an exact class per size would cost the
// run gigabytes, so the large sizes come one at a time.
void AdaptorRanges(benchmark::internal::Benchmark* b) {
    b->Args({16, 64})->Args({64, 256})->Args({256, 1024})->Args({24, 24})->Args({200, 200})->Args({1000, 1000});
    b->Args({3000, 3000});
}

BENCHMARK(Malloc)->Apply(Ranges);
BENCHMARK(Pool)->Apply(Ranges);
BENCHMARK(GlobalOperators)->Args({16, 512});
BENCHMARK(ObjectOperators)->Args({16, 512});
BENCHMARK(AdaptorStrings)->Apply(AdaptorRanges);
BENCHMARK(AdaptorVectors)->Apply(AdaptorRanges);
BENCHMARK(AdaptorMapNodes)->Arg(16)->Arg(1024);
BENCHMARK(AdaptorStringMapNodes)->Arg(16)->Arg(1024);
BENCHMARK(AdaptorListNodes)->Arg(16)->Arg(1024);

}  // namespace
