// The fast quarter turn against the plain per-pixel loop: byte for byte the same picture.
#include <span>
#include <vector>

#include "batch_print/picture/core/rotate_bitmap.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Sizes up to 255 by 255 reach every tile and block edge; the pixels repeat the input.
    const std::int32_t width = data[0], height = data[1];
    if (width == 0 || height == 0) return 0;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = data[2 + i % (size - 2)];
    const std::size_t turned_size = static_cast<std::size_t>(width) * dib24_stride(height);
    std::vector<std::uint8_t> fast(turned_size, 0xAA), reference(turned_size, 0xAA);
    rotate_quarter_clockwise(source, width, height, fast);
    rotate_quarter_clockwise_reference(source, width, height, reference);
    fuzz::require(fast == reference);
    return 0;
}
