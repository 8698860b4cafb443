#include "updater/index/core/path_confinement.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/utf.h"

namespace updater {
namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// ".." and its look-alikes: Windows drops trailing dots and spaces from a name, so ". ." or
// "... " could end up as a step up.
bool is_dots_only(std::u16string_view name) {
    const bool dots_and_spaces =
        std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.' || c == u' '; });
    return dots_and_spaces && std::count(name.begin(), name.end(), u'.') >= 2;
}

// Windows opens a device for CON, NUL, COM1... whatever extension follows and with trailing
// spaces; the superscript digits count as digits there too.
bool is_device_name(std::u16string_view name) {
    const auto dot = name.find(u'.');
    std::u16string base = text::ascii_upper(name.substr(0, dot));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    static const std::array<std::u16string_view, 6> plain{u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
    if (std::find(plain.begin(), plain.end(), base) != plain.end()) return true;
    if (base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT"))) {
        const char16_t digit = base[3];
        return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
    }
    return false;
}

}  // namespace

bool is_confined_relative_path(std::u16string_view path) {
    if (path.empty() || is_separator(path.front())) return false;    // rooted, UNC, \\?\ and \\.\ forms
    if (path.find(u':') != std::u16string_view::npos) return false;  // drives and alternate streams
    // A NUL ends the path early for the system; no file name holds a control character.
    if (std::any_of(path.begin(), path.end(), [](char16_t c) { return c < u'\u0020'; })) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const auto name = path.substr(start, end - start);
        if (is_dots_only(name) || is_device_name(name)) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace updater
