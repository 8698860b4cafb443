#pragma once
// An index path may only name a file under the program folder: the update never writes
// anywhere else, whatever the index says.
#include <string_view>

namespace updater {

// False for an empty, absolute or rooted path, a drive or UNC prefix, a ".." step (either
// separator), a colon anywhere (drives, alternate streams), a control character (U+0000 to
// U+001F) or a reserved device name.
bool is_confined_relative_path(std::u16string_view path);

}  // namespace updater
