// One print list line: its kind, its copies and path, and the copies field rewritten.
#include "batch_print/list/core/integer_text.h"
#include "batch_print/list/core/print_entry.h"
#include "batch_print/list/core/print_list.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // UTF-16 text: a document folder, a NUL, then the entry.
    const std::u16string input = fuzz::utf16(fuzz::bytes(data, size));
    const auto nul = std::min(input.find(u'\0'), input.size());
    const std::u16string_view folder = std::u16string_view(input).substr(0, nul);
    const std::u16string_view entry = nul < input.size() ? std::u16string_view(input).substr(nul + 1) : u"";
    entry_kind_of(entry);
    try {
        parse_entry(entry, folder);
    } catch (const ConversionError&) {
    }
    // A rewritten copies field reads back as the count; the rest of the line stays.
    const std::u16string rewritten = with_copies(entry, 12);
    fuzz::require(rewritten.size() >= 4 && to_int32(std::u16string_view(rewritten).substr(0, 4).substr(
                                               rewritten.find_first_not_of(u' '))) == 12);
    if (entry.size() > 4) fuzz::require(std::u16string_view(rewritten).substr(4) == entry.substr(4));
    return 0;
}
