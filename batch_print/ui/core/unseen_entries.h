#pragma once
// What automatic runs did not print and the user has not been told yet: what the one waiting
// notice of a session counts and names. A Gravelin whose run ends while another waits takes
// that one's entries over, so they pass between processes as text that either may have to
// read from a shared notice that something else wrote.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/ui/core/notification_texts.h"

namespace batch_print {

struct UnseenEntries {
    std::size_t count = 0;              // every entry not printed, named or not
    std::vector<UnprintedEntry> named;  // the first of them, oldest first

    bool operator==(const UnseenEntries&) const = default;
};

// More names than a notice ever shows are counted only.
inline constexpr std::size_t kUnseenNamesKept = 32;
// A count above this is not a count of print list entries: the text reads as nothing.
inline constexpr std::size_t kUnseenCountLimit = 100'000'000;

// The earlier entries first; the count of both.
UnseenEntries merged(const UnseenEntries& earlier, const UnseenEntries& later);

// The entries as text of at most `limit` code units: the count on the first line, then a line
// "name<TAB>outcome" per named entry as far as they fit (the rest are counted only).
std::u16string encoded(const UnseenEntries& entries, std::size_t limit);

// What `encoded` wrote. Text of any other form reads as nothing; a tab, line break or other
// control character in a name or outcome cannot come through.
UnseenEntries decoded(std::u16string_view text);

}  // namespace batch_print
