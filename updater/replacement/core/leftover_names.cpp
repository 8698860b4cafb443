/*
 * Builds the names of an update's working files beside a target and recognises them again from the
 * name alone, so a change to the pattern in one function must be matched in the other.
 */
#include "updater/replacement/core/leftover_names.h"

#include <algorithm>

#include "common/utf.h"

namespace updater {
namespace {

bool all_digits(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::u16string name_beside(std::u16string_view target, std::uint32_t pid, std::u16string_view tag,
                           std::u16string_view kind) {
    return std::u16string(target) + u".~" + text::decimal(pid) + u"-" + std::u16string(tag) + std::u16string(kind);
}

bool is_update_leftover(std::u16string_view file_name) {
    constexpr std::size_t kKindSize = 4;  // ".old" or ".new"
    if (!file_name.ends_with(u".old") && !file_name.ends_with(u".new")) return false;
    const auto body = file_name.substr(0, file_name.size() - kKindSize);
    // The last marker counts, since a target's own name may hold one: "a.~b.exe.~12-0.new" gives
    // the suffix "12-0", so pid "12" and tag "0". A marker at 0 would leave no target name.
    const auto marker = body.rfind(u".~");
    if (marker == std::u16string_view::npos || marker == 0) return false;
    const auto suffix = body.substr(marker + 2);
    const auto dash = suffix.find(u'-');
    if (dash == std::u16string_view::npos) return false;
    const auto tag = suffix.substr(dash + 1);
    return all_digits(suffix.substr(0, dash)) && (tag == u"aside" || all_digits(tag));
}

}  // namespace updater
