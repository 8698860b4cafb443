#include "common/path_comparison.h"

#include <algorithm>

#include "common/utf.h"

namespace paths {

std::u16string comparable(std::u16string_view path) {
    std::u16string out = text::ascii_upper(path);
    std::replace(out.begin(), out.end(), u'/', u'\\');
    return out;
}

bool same_path(std::u16string_view a, std::u16string_view b) { return comparable(a) == comparable(b); }

bool lies_inside_folder(std::u16string_view path, std::u16string_view folder) {
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) return false;
    const std::u16string inside = comparable(path);
    return inside.size() > folder.size() && inside.starts_with(comparable(folder));
}

}  // namespace paths
