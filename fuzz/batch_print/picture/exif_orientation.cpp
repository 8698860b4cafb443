// The orientation mark reader on any bytes: no read outside the input, a mark is 1 to 8.
#include <span>

#include "batch_print/picture/core/exif_orientation.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto mark = batch_print::read_exif_orientation(std::span<const std::uint8_t>(data, size));
    const batch_print::PictureTurn turn = batch_print::upright_turn(mark);
    fuzz::require(!mark || (*mark >= 1 && *mark <= 8));
    (void)turn;
    return 0;
}
