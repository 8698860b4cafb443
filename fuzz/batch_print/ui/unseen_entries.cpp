// The unseen entries that one Gravelin reads from the session's shared notice, which anything of
// the user's may have written: any text reads as entries or as nothing, and what reads back as
// entries is written and read again unchanged.
#include "batch_print/ui/core/unseen_entries.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UnseenEntries entries = decoded(fuzz::utf16(fuzz::bytes(data, size)));
    fuzz::require(entries.named.size() <= entries.count && entries.count <= kUnseenCountLimit);
    fuzz::require(decoded(encoded(entries, size + 16)) == entries);
    fuzz::require(merged(entries, entries).count >= entries.count);
    return 0;
}
