#include "batch_print/ui/core/unseen_entries.h"

#include <algorithm>
#include <optional>

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace batch_print {
namespace {

bool is_control(char16_t unit) { return unit < 0x20 || unit == 0x7F; }

// An outcome may carry Office's own words, line breaks and all.
std::u16string on_one_line(std::u16string_view text) {
    std::u16string line(text);
    std::replace_if(line.begin(), line.end(), is_control, u' ');
    return line;
}

std::optional<std::size_t> count_of(std::u16string_view text) {
    try {
        const int count = to_int32(text);
        if (count < 0 || static_cast<std::size_t>(count) > kUnseenCountLimit) return std::nullopt;
        return static_cast<std::size_t>(count);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

UnseenEntries merged(const UnseenEntries& earlier, const UnseenEntries& later) {
    UnseenEntries both{std::min(earlier.count + later.count, kUnseenCountLimit), earlier.named};
    for (const UnprintedEntry& entry : later.named) {
        if (both.named.size() == kUnseenNamesKept) break;
        both.named.push_back(entry);
    }
    both.count = std::max(both.count, both.named.size());
    return both;
}

std::u16string encoded(const UnseenEntries& entries, std::size_t limit) {
    std::u16string text = text::decimal(std::min(entries.count, kUnseenCountLimit)) + u"\n";
    if (text.size() > limit) return {};
    for (std::size_t i = 0; i < entries.named.size() && i < kUnseenNamesKept; ++i) {
        const std::u16string line =
            on_one_line(entries.named[i].file_name) + u"\t" + on_one_line(entries.named[i].outcome) + u"\n";
        if (text.size() + line.size() > limit) break;
        text += line;
    }
    return text;
}

UnseenEntries decoded(std::u16string_view text) {
    if (text.empty() || text.back() != u'\n') return {};
    text.remove_suffix(1);
    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size()) break;
        start = end + 1;
    }
    const std::optional<std::size_t> count = count_of(lines.front());
    if (!count || lines.size() - 1 > std::min(*count, kUnseenNamesKept)) return {};
    UnseenEntries entries{*count, {}};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::u16string_view line = lines[i];
        const std::size_t tab = line.find(u'\t');
        if (tab == std::u16string_view::npos) return {};
        const std::u16string_view name = line.substr(0, tab);
        const std::u16string_view outcome = line.substr(tab + 1);
        if (std::any_of(name.begin(), name.end(), is_control) ||
            std::any_of(outcome.begin(), outcome.end(), is_control))
            return {};
        entries.named.push_back({std::u16string(name), std::u16string(outcome)});
    }
    return entries;
}

}  // namespace batch_print
