/*
 * Compares Windows paths as plain text by bringing both sides to one form first, with backslashes
 * and a to z in upper case. same_path also folds runs of separators, while lies_inside_folder
 * tests a prefix and leaves runs as they are.
 */
#include "common/path_comparison.h"

#include <algorithm>

#include "common/utf.h"

namespace paths {
namespace {

// The comparable form with each run of separators as one, past a network name's leading pair.
std::u16string runs_as_one(std::u16string_view path) {
    std::u16string out = comparable(path);
    // Folding from the very start would make \\srv\a equal to \srv\a.
    const auto start = out.begin() + (out.starts_with(u"\\\\") ? 2 : 0);
    const auto end = std::unique(start, out.end(), [](char16_t a, char16_t b) { return a == u'\\' && b == u'\\'; });
    out.erase(end, out.end());
    return out;
}

}  // namespace

std::u16string comparable(std::u16string_view path) {
    std::u16string out = text::ascii_upper(path);
    std::replace(out.begin(), out.end(), u'/', u'\\');
    return out;
}

bool same_path(std::u16string_view a, std::u16string_view b) { return runs_as_one(a) == runs_as_one(b); }

bool lies_inside_folder(std::u16string_view path, std::u16string_view folder) {
    // Without the closing separator, C:\AB\x would pass as inside C:\A.
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) return false;
    const std::u16string inside = comparable(path);
    return inside.size() > folder.size() && inside.starts_with(comparable(folder));
}

}  // namespace paths
