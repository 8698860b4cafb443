#pragma once
// Files that a replace leaves beside its target: the running updater renamed aside
// ("Kestrow.exe.~<pid>-aside.old") and the backup of a swap whose old file was still in use
// ("<target>.~<pid>-<n>.old"). The next start of the updater removes them.
#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// The name beside target that a replace by process pid uses: tag is a number or "aside",
// kind ".tmp" or ".old".
std::u16string name_beside(std::u16string_view target, std::uint32_t pid, std::u16string_view tag,
                           std::u16string_view kind);

// True for a file name of the two leftover forms above, and for nothing else.
bool is_update_leftover(std::u16string_view file_name);

}  // namespace updater
