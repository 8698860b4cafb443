/*
 * Reaches files by bare name through path(), which prefixes folder_, and separately asks Windows
 * for the temporary folder in its long form.
 */
#include "handoff_folder.h"

#include <windows.h>

#include "win32/buffer_call.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"

namespace batch_print {

std::wstring TemporaryFolderFiles::path(std::u16string_view file) const { return folder_ + win32::wide(file); }

bool TemporaryFolderFiles::exists(std::u16string_view file) const { return win32::file_exists(path(file)); }

std::vector<std::u16string> TemporaryFolderFiles::read_lines(std::u16string_view file) const {
    return win32::read_text_file_lines(path(file));
}

std::u16string TemporaryFolderFiles::read_text(std::u16string_view file) const {
    return win32::read_text_file(path(file));
}

void TemporaryFolderFiles::remove(std::u16string_view file) const { ::DeleteFileW(path(file).c_str()); }

std::wstring temporary_folder() {
    const std::wstring path =
        win32::text_from_buffer_call([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
    // An empty text means there is no folder to expand, and the caller gets it as empty.
    if (path.empty()) return {};
    // The system may give short 8.3 names, such as C:\Users\LONGNA~1\; this spells them out.
    const std::wstring long_path = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(path.c_str(), buffer, size); });
    // Expansion fails when the folder does not exist, for one; the path as first given then
    // stands.
    return long_path.empty() ? path : long_path;
}

}  // namespace batch_print
