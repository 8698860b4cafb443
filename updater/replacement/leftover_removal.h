#pragma once
// Removing what earlier updates left behind in the program folder.
#include <string>

namespace updater {

// Deletes, under folder and its subfolders, the files that replaces leave beside their
// targets (an updater renamed aside, the backup of a swap whose old file was in use). A file
// still in use stays for a later start; nothing else is touched. Never throws.
void remove_update_leftovers(const std::wstring& folder) noexcept;

}  // namespace updater
