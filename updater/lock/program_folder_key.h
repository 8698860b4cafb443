#pragma once
// The one key of the program folder from which the names of the update lock and of the logon
// entry are made (updater/lock/core/update_lock_name.h).
#include <string>

namespace updater {

// One key for one program folder however its path is written (short or long names, any case, a
// mapped drive or its UNC path): its identity where the volume gives one, else its full, long,
// upper-cased path.
std::u16string program_folder_key(const std::wstring& folder);

}  // namespace updater
