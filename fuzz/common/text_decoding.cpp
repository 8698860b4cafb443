// Decoding a hand-off or index file and splitting it into lines: no crash, and the line-by-line
// decoder gives exactly the lines of the whole-text decoder.
#include "common/text_decoding.h"
#include "common/utf.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto raw = fuzz::bytes(data, size);
    const std::u16string whole = text::decode_text(raw, fuzz::latin1);
    fuzz::require(text::decode_lines(raw, fuzz::latin1) == text::split_lines(whole));
    // UTF-8 made from decoded text decodes back to the same text.
    fuzz::require(text::utf8_to_utf16(text::utf16_to_utf8(whole)) == whole);
    return 0;
}
