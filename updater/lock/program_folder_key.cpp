#include "updater/lock/program_folder_key.h"

#include <windows.h>

#include "updater/lock/core/update_lock_name.h"
#include "updater/replacement/file_identity.h"
#include "win32/buffer_call.h"
#include "win32/long_path.h"
#include "win32/wide.h"

namespace updater {
namespace {

std::wstring full_path(const std::wstring& path) {
    const std::wstring full = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
    return full.empty() ? path : full;
}

// Upper case by the invariant rule, as the file system compares names without case.
std::wstring upper_case(std::wstring text) {
    if (text.empty()) return text;
    const int length = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                                      text.data(), static_cast<int>(text.size()));
    if (length > 0) text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

std::u16string program_folder_key(const std::wstring& folder) {
    // Some network volumes give every file the index 0: then the path has to do.
    if (const auto identity = file_identity(folder); identity && identity->index != 0)
        return folder_identity_key(identity->volume, identity->index);
    return folder_key(win32::u16(upper_case(win32::long_path(full_path(folder)))));
}

}  // namespace updater
