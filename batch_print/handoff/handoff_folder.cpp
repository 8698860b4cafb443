/*
 * Checks, reads and deletes hand-off files by bare name, each call building its full path through
 * path().
 */
#include "batch_print/handoff/handoff_folder.h"

#include <windows.h>

#include "win32/text_file_reader.h"
#include "win32/wide.h"

namespace batch_print {

// Nothing is put between the two parts: without its final backslash, C:\Temp and a.txt would give
// C:\Tempa.txt.
std::wstring TemporaryFolderFiles::path(std::u16string_view file) const { return folder_ + win32::wide(file); }

bool TemporaryFolderFiles::exists(std::u16string_view file) const { return win32::file_exists(path(file)); }

std::vector<std::u16string> TemporaryFolderFiles::read_lines(std::u16string_view file) const {
    return win32::read_text_file_lines(path(file));
}

std::u16string TemporaryFolderFiles::read_text(std::u16string_view file) const {
    return win32::read_text_file(path(file));
}

void TemporaryFolderFiles::remove(std::u16string_view file) const { ::DeleteFileW(path(file).c_str()); }

}  // namespace batch_print
