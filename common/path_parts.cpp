/*
 * Cuts a path after its last separator; without one, the whole text is returned.
 */
#include "common/path_parts.h"

namespace paths {

std::u16string file_name(std::u16string_view path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    return std::u16string(separator == std::u16string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace paths
