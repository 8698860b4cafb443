#pragma once
// Paths compared as Windows compares them, without asking the file system: either separator, the
// letters a to z in either case, a run of separators as one. A file can still be reached under
// paths that compare apart (short names, a mapped drive, a hard link): where that matters, the
// file's identity decides.
#include <string>
#include <string_view>

namespace paths {

// The form in which paths are compared: '/' read as '\', a to z upper-cased. As long as path, so
// that a prefix of it stands for the same prefix of path.
std::u16string comparable(std::u16string_view path);

// Whether two full names name the same path. A run of separators counts as one, apart from the
// leading pair of a network name.
bool same_path(std::u16string_view a, std::u16string_view b);

// True when path names something strictly inside folder (which ends with a separator).
bool lies_inside_folder(std::u16string_view path, std::u16string_view folder);

}  // namespace paths
