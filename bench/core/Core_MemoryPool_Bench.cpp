// The pool against the C heap for engine-sized blocks: a working set of live
// blocks where each step frees one and allocates another, sizes 16..512.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/Core_CoreSystem.h"
#include "core/Core_MemoryPool.h"
#include "core/Core_Object.h"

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

BENCHMARK(Malloc)->Apply(Ranges);
BENCHMARK(Pool)->Apply(Ranges);
BENCHMARK(GlobalOperators)->Args({16, 512});
BENCHMARK(ObjectOperators)->Args({16, 512});

}  // namespace
