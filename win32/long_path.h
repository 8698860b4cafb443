#pragma once
// A path with its short (8.3) names written out, as the file system and the process list name it.
#include <string>

namespace win32 {

// The long form; the path as it is when the system cannot give one (the file is not there).
std::wstring long_path(const std::wstring& path);

}  // namespace win32
