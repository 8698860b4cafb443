#pragma once
// Files that an update leaves beside its targets when it was ended midway, or could not remove
// them: the running updater renamed aside ("Kestrow.exe.~<pid>-aside.old"), the backup of an
// old file ("<target>.~<pid>-<n>.old") and a prepared new one ("<target>.~<pid>-<n>.new", also
// the journal's own temporary file). The next start of the updater removes them, once any
// interrupted update has been set right.
#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// The name beside target that an update by process pid uses: tag is a number or "aside",
// kind ".tmp", ".new" or ".old".
std::u16string name_beside(std::u16string_view target, std::uint32_t pid, std::u16string_view tag,
                           std::u16string_view kind);

// True for a file name of the two leftover forms above, and for nothing else.
bool is_update_leftover(std::u16string_view file_name);

}  // namespace updater
