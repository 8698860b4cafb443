// The path check's promise: an index path it accepts, joined to the program folder and made a
// full path the way Windows does, names something under that folder.
#include <vector>

#include "fuzz_input.h"
#include "updater/core/path_confinement.h"

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Suite\\";

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// What GetFullPathNameW does to a path under the folder: separators become one backslash,
// "." steps go, ".." steps take the previous name away, and a name keeps no trailing dots or
// spaces. Stricter than Windows in one way: a name of dots and spaces counts as "..".
std::u16string full_path(std::u16string_view relative) {
    std::vector<std::u16string> names{u"C:", u"Program Files", u"Suite"};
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
            if (names.empty()) return {};  // above the drive: outside for sure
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Half of the inputs as Latin-1 (dots, slashes and letters are frequent), half as UTF-16.
    if (size == 0) return 0;
    const auto raw = fuzz::bytes(data + 1, size - 1);
    const std::u16string path = data[0] & 1 ? fuzz::utf16(raw) : fuzz::latin1(raw);
    if (!updater::is_confined_relative_path(path)) return 0;
    const std::u16string full = full_path(path);
    // Inside or the folder itself (which the later full-path check refuses), never above it.
    fuzz::require(updater::lies_inside_folder(full, kFolder) || full + u"\\" == kFolder);
    return 0;
}
