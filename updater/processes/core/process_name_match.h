#pragma once
// Which running processes the updater stops for a given name.
#include <string_view>

namespace updater {

// The name occurs anywhere in the process's executable file name (a substring test, so
// "Gravelin.exe" also hits "xGravelin.exe"), with only a to z folded to upper case.
bool image_name_matches(std::u16string_view image_name, std::u16string_view name);

}  // namespace updater
