#pragma once
// Removing what earlier updates left behind in the program folder.
#include <string>

namespace updater {

// Deletes, under folder and its subfolders, the files that updates leave beside their targets
// (updater/replacement/core/leftover_names.h: an updater renamed aside, a backup, a prepared
// file). A file still in use stays for a later start; nothing else is touched. Never throws.
void remove_update_leftovers(const std::wstring& folder) noexcept;

}  // namespace updater
