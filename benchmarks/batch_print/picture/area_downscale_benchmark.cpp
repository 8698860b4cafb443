// The area scaler on a 6000 by 4000 photo going to A4 at 300 dpi (3507 by 2338 dots before the
// turn), in bands of 16 rows as the printing gives them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "batch_print/picture/core/area_downscale.h"

namespace {

constexpr int width = 6000;
constexpr int height = 4000;
constexpr int band_rows = 16;

// Filled on the first call and kept; the benchmark calls this before its timed loop, so making the
// 96,000,000 bytes (6000 * 4000 * 4) is not measured.
const std::vector<std::uint8_t>& source() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        // i * 31 alone would repeat every 256 bytes; the second term shifts the pattern every 4096
        // bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
        return bytes;
    }();
    return pixels;
}

void ScaleInBands(benchmark::State& state) {
    const batch_print::PictureSize target{static_cast<std::int32_t>(state.range(0)),
                                          static_cast<std::int32_t>(state.range(1))};
    const auto& pixels = source();
    const std::size_t stride = width * 4;
    for (auto _ : state) {
        // Made anew for each iteration, so its setup is part of the measured time.
        batch_print::AreaDownscaler scaler({width, height}, target, batch_print::SourcePixels::Bgrx32);
        for (int y = 0; y < height; y += band_rows) {
            // 4000 rows make exactly 250 bands of 16; the minimum matters only if a changed height
            // leaves a shorter last band.
            const int rows = std::min(band_rows, height - y);
            scaler.add_rows(std::span(pixels).subspan(y * stride, rows * stride), stride, rows);
        }
        benchmark::DoNotOptimize(scaler.take().pixels.data());
    }
    // Counts source bytes, not target bytes, so the rate stays comparable between target sizes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(ScaleInBands)->Args({3507, 2338})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
