// The cost of one event-bus emission as the aiming drag makes it every frame
// (DrawPos: a float and a direction), with 1 and with 5 handlers, and the
// heap allocations it makes, which must be none. Global operator new is
// replaced by a counting one, so every allocation in the process is seen.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "flow/EventManager.h"

// ---- counting allocator -----------------------------------------------------------

namespace {
std::atomic<long long> gAllocations{0};

void* CountedAlloc(std::size_t size, std::size_t align = 0) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

// Out of line so that GCC does not see free() meet a pointer from operator new
// after inlining (a false -Wmismatched-new-delete).
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlloc(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlloc(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }

// ---- listeners --------------------------------------------------------------------

namespace {

// Does what the archer's preview handler starts with: reads both items.
class AimListener {
public:
    void Draw(const EventParam& param) {
        length += param.GetFloat(0);
        direction += param.GetVec3(1);
    }
    float length = 0.0f;
    engine::Vec3 direction;
};

// A bus holding `handlers` handlers for DrawPos.
class BusWithHandlers {
public:
    explicit BusWithHandlers(int handlers) : mListeners(static_cast<std::size_t>(handlers)) {
        for (AimListener& l : mListeners)
            EventManager::Instace().AddEvent(EventKey::DrawPos, CallBack::Bind<&AimListener::Draw>(&l));
    }
    ~BusWithHandlers() {
        for (AimListener& l : mListeners)
            EventManager::Instace().RemoveEvent(EventKey::DrawPos, CallBack::Bind<&AimListener::Draw>(&l));
    }
    float Sum() const {
        float s = 0.0f;
        for (const AimListener& l : mListeners) s += l.length;
        return s;
    }

private:
    std::vector<AimListener> mListeners;
};

double AllocationsPer(long long allocations, long long emissions) {
    return emissions > 0 ? static_cast<double>(allocations) / static_cast<double>(emissions) : 0.0;
}

// The caller builds the payload once and emits it every frame.
void BM_EmitDrawPos(benchmark::State& state) {
    BusWithHandlers bus(static_cast<int>(state.range(0)));
    const EventParam param{150.0f, engine::Vec3{0.6f, 0.8f, 0.0f}};
    EventManager& events = EventManager::Instace();

    const long long before = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) events.EmitEvent(EventKey::DrawPos, param);
    const long long allocations = gAllocations.load(std::memory_order_relaxed) - before;

    benchmark::DoNotOptimize(bus.Sum());
    state.counters["handlers"] = static_cast<double>(state.range(0));
    state.counters["allocs_per_emit"] = AllocationsPer(allocations, state.iterations());
}
BENCHMARK(BM_EmitDrawPos)->Arg(1)->Arg(5);

// As the touch window does it: a fresh payload for every emission.
void BM_BuildAndEmitDrawPos(benchmark::State& state) {
    BusWithHandlers bus(static_cast<int>(state.range(0)));
    EventManager& events = EventManager::Instace();
    float length = 0.0f;

    const long long before = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        length += 1.0f;
        events.EmitEvent(EventKey::DrawPos, EventParam{length, engine::Vec3{0.6f, 0.8f, 0.0f}});
    }
    const long long allocations = gAllocations.load(std::memory_order_relaxed) - before;

    benchmark::DoNotOptimize(bus.Sum());
    state.counters["handlers"] = static_cast<double>(state.range(0));
    state.counters["allocs_per_emit"] = AllocationsPer(allocations, state.iterations());
}
BENCHMARK(BM_BuildAndEmitDrawPos)->Arg(1)->Arg(5);

// A plain count outside the benchmark loop: emissions of a built-on-the-spot
// payload to 5 handlers, all allocations in between counted.
double MeasureAllocationsPerEmission(int emissions) {
    BusWithHandlers bus(5);
    EventManager& events = EventManager::Instace();
    const long long before = gAllocations.load(std::memory_order_relaxed);
    for (int i = 0; i < emissions; ++i)
        events.EmitEvent(EventKey::DrawPos, EventParam{static_cast<float>(i), engine::Vec3{0.0f, 1.0f, 0.0f}});
    const long long allocations = gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(bus.Sum());
    return AllocationsPer(allocations, emissions);
}

}  // namespace

int main(int argc, char** argv) {
    const double perEmission = MeasureAllocationsPerEmission(10000);
    std::printf("allocations per emission: %g\n", perEmission);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return perEmission == 0.0 ? 0 : 1;
}
