// The banded area scaler against the plain floating-point average: within one step in every
// channel, for any sizes, source format and band heights.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "batch_print/picture/core/area_downscale.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    // Sides up to 96 source pixels reach every ratio that matters; the pixels repeat the input.
    const std::int32_t width = 1 + data[0] % 96, height = 1 + data[1] % 96;
    const PictureSize target{1 + data[2] % width, 1 + data[3] % height};
    const SourcePixels formats[] = {SourcePixels::Grey8, SourcePixels::Bgr24, SourcePixels::Bgrx32};
    const SourcePixels format = formats[data[4] % 3];
    const std::int32_t band_rows = 1 + data[5] % 8;
    const std::size_t padding = data[6] % 4;
    const std::span<const std::uint8_t> pixels(data + 7, size - 7);

    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(format) + padding;
    std::vector<std::uint8_t> source(stride * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = pixels[i % pixels.size()];

    AreaDownscaler scaler({width, height}, target, format);
    for (std::int32_t y = 0; y < height; y += band_rows) {
        const std::int32_t rows = std::min(band_rows, height - y);
        // Each band in a buffer of its own, so reading past it is caught.
        const std::vector<std::uint8_t> band(source.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                             source.begin() + static_cast<std::ptrdiff_t>((y + rows) * stride));
        scaler.add_rows(band, stride, rows);
    }
    const Bgrx32Picture fast = scaler.take();
    const Bgrx32Picture reference = area_downscale_reference(source, stride, {width, height}, format, target);
    fuzz::require(fast.width == target.width && fast.height == target.height);
    fuzz::require(fast.pixels.size() == reference.pixels.size());
    for (std::size_t i = 0; i < fast.pixels.size(); ++i)
        fuzz::require(std::abs(fast.pixels[i] - reference.pixels[i]) <= 1);
    return 0;
}
