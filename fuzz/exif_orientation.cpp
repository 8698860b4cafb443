// The orientation mark reader on any bytes: no read outside the input, a mark is 1 to 8.
#include <span>

#include "batch_print/core/exif_orientation.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto mark = batch_print::ReadExifOrientation(std::span<const std::uint8_t>(data, size));
    batch_print::UprightTurn(mark);
    return 0;
}
