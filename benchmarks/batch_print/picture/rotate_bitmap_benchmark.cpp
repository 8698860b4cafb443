// The quarter turn of a 6000 by 4000 photo: the plain per-pixel loop, the blocked turn, and a
// memcpy of the source buffer as the floor any turn has to stand on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "batch_print/picture/core/rotate_bitmap.h"

namespace {

constexpr int width = 6000;
constexpr int height = 4000;

struct Buffers {
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> destination;
    std::vector<std::uint8_t> copy;  // memcpy's target; like `destination`, filled once so no run pays its page faults
    Buffers()
        : source(static_cast<std::size_t>(width) * height * 4),
          destination(batch_print::dib24_stride(height) * width),
          copy(source.size()) {
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
    }
};

Buffers& buffers() {
    static Buffers instance;
    return instance;
}

void set_counters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}

void ReferenceLoop(benchmark::State& state) {
    auto& b = buffers();
    for (auto _ : state) {
        batch_print::rotate_quarter_clockwise_reference(b.source, width, height, b.destination);
        benchmark::DoNotOptimize(b.destination.data());
        benchmark::ClobberMemory();
    }
    set_counters(state);
}

void BlockedTurn(benchmark::State& state) {
    auto& b = buffers();
    for (auto _ : state) {
        batch_print::rotate_quarter_clockwise(b.source, width, height, b.destination);
        benchmark::DoNotOptimize(b.destination.data());
        benchmark::ClobberMemory();
    }
    set_counters(state);
}

void MemcpySource(benchmark::State& state) {
    auto& b = buffers();
    for (auto _ : state) {
        std::memcpy(b.copy.data(), b.source.data(), b.source.size());
        benchmark::DoNotOptimize(b.copy.data());
        benchmark::ClobberMemory();
    }
    set_counters(state);
}

}  // namespace

BENCHMARK(ReferenceLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BlockedTurn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MemcpySource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
