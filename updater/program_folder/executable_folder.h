#pragma once
// Where this program's own executable lies.
#include <string>

namespace updater {

// The full path of this program's executable; raises when the system does not give it.
std::wstring own_program_path();

// Its folder, with the trailing separator.
std::wstring own_program_folder();

}  // namespace updater
