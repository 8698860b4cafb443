// The frame size a JPEG declares, read before any decoder sees the file, and the verdicts on it:
// no read outside the input, and a picture judged to fit needs no more than the memory given.
#include <span>

#include "batch_print/picture/core/jpeg_frame_size.h"
#include "batch_print/picture/core/picture_size_limit.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto declared = read_jpeg_frame_size(std::span<const std::uint8_t>(data, size));
    if (!declared) return 0;
    if (judge_declared_size(declared->width, declared->height) != PictureSizeVerdict::Fits) return 0;
    fuzz::require(std::uint64_t{declared->width} * declared->height <= declared_pixel_limit);
    // Held as decoded and turned, the most a picture that is not scaled down can need.
    constexpr std::uint64_t available = 4ull << 30;
    const HeldPicture held{declared->width, declared->height, true, false, 0, 0};
    if (judge_held_size(held, available) != PictureSizeVerdict::Fits) return 0;
    const auto peak = print_peak_bytes(held);
    fuzz::require(peak && *peak <= available);
    fuzz::require(std::uint64_t{declared->width} * declared->height <= held_pixel_limit);
    return 0;
}
