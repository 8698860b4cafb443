// The update index: each line's path is the text before its first tab, and never holds one.
#include "common/text_decoding.h"
#include "fuzz/fuzz_input.h"
#include "updater/index/core/update_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = text::decode_lines(fuzz::bytes(data, size), fuzz::latin1);
    const auto items = updater::update_items(lines);
    fuzz::require(items.size() == lines.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto tab = lines[i].find(u'\t');
        fuzz::require(items[i].path == (tab == std::u16string::npos ? u"" : lines[i].substr(0, tab)));
    }
    return 0;
}
