#pragma once
// The user's temporary folder: where the hand-off files are found and the records are kept.
#include <string>

namespace win32 {

// The folder in its long form, with its trailing backslash; the form the system gives when it
// has no long form; empty when the system gives no temporary folder.
std::wstring temporary_folder();

}  // namespace win32
