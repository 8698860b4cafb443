#pragma once
// What GetFullPathNameW does to a path relative to a folder, for the updater's fuzz targets.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// folder's names (e.g. {"C:", "Program Files", "Suite"}) and relative joined the way Windows
// does: separators become one backslash, "." steps go, ".." steps take the previous name away,
// and a name keeps no trailing dots or spaces. Stricter than Windows in one way: a name of dots
// and spaces counts as "..". Empty when the path climbs above the drive.
inline std::u16string full_path(std::vector<std::u16string> names, std::u16string_view relative) {
    const auto is_separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !is_separator(relative[end])) ++end;
        std::u16string name(relative.substr(start, end - start));
        start = end + 1;
        const bool dots_only = name.find_first_not_of(u". ") == std::u16string::npos;
        if (name.empty() || name == u".") continue;
        if (dots_only && name.find(u"..") != std::u16string::npos) {
            names.pop_back();
            if (names.empty()) return {};
            continue;
        }
        while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    std::u16string path;
    for (const auto& name : names) path += name + u"\\";
    path.pop_back();
    return path;
}

}  // namespace fuzz
