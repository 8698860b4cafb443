#include "updater/index/index_file_reader.h"

#include "updater/retries/brief_lock_errors.h"
#include "updater/retries/core/brief_lock_retries.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {

bool IndexFileReader::exists(const std::u16string& path) { return win32::file_exists(win32::wide(path)); }

std::vector<std::u16string> IndexFileReader::read_lines(const std::u16string& path) {
    try {
        return win32::read_text_file_lines(win32::wide(path));
    } catch (const win32::win32_error& failure) {
        throw FileFailed(failure.what(), is_in_use(failure.code()));
    }
}

}  // namespace updater
