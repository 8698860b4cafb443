#include "updater/retries/brief_lock_errors.h"

namespace updater {

bool is_in_use(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

bool is_brief_lock(DWORD code) { return code == ERROR_ACCESS_DENIED || is_in_use(code); }

}  // namespace updater
