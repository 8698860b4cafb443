#pragma once
// The parts of a Windows path, either separator alike, read from its text alone.
#include <string>
#include <string_view>

namespace paths {

// The last part of a path: "WINWORD.EXE" of "C:\Office16\WINWORD.EXE"; empty after a separator.
std::u16string file_name(std::u16string_view path);

}  // namespace paths
