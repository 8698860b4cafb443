#pragma once
// Which system errors of a file step are brief locks, which a later try may get past.
#include <windows.h>

namespace updater {

// Another program has the file open without sharing, or holds a lock on part of it (the suite
// still writing the index, a virus scanner reading a new file).
bool is_in_use(DWORD code);

// The failures of a file step that last a few seconds: the file is in use (a program still
// ending, a virus scanner reading the new file) or access to it is refused for now.
bool is_brief_lock(DWORD code);

}  // namespace updater
