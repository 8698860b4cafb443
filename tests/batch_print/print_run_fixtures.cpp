/*
 * Prepares the inputs of a whole print run and reads back the default printer. DocumentFolder
 * fills a folder, write_page_handoff writes the two .Dat files into the temporary folder, and
 * temporary_folder_environment points a started program at that same folder, so both must be given
 * the same ScratchFolder.
 */
#include "print_run_fixtures.h"

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gravelin_test_support.h"
#include "test_printer.h"

namespace gravelin_test {

std::wstring picture_fixture(const std::wstring& name) {
    const char* folder = std::getenv("PICTURE_FIXTURES");
    if (!folder) throw std::runtime_error("PICTURE_FIXTURES is not set");
    return test_printer::windows_path(folder) + L"\\" + name;
}

DocumentFolder::DocumentFolder(const std::vector<std::wstring>& files) {
    for (const auto& file : files) {
        if (file.ends_with(L".jpg"))
            std::filesystem::copy_file(picture_fixture(L"landscape.jpg"), folder_.file(file));
        else
            test_support::write_file(folder_.file(file), "content");
    }
}

void write_page_handoff(const test_support::ScratchFolder& temp, const std::wstring& doc_path, const std::string& flag,
                        const std::vector<std::string>& entries) {
    // The flag is widened character by character, which is right for ASCII such as "1" or "0".
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"),
                             utf8_with_mark({doc_path, std::wstring(flag.begin(), flag.end()), L"40", L"30", L"700",
                                             L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf(entries));
}

std::wstring default_printer_name() {
    wchar_t name[256] = {};
    DWORD size = 256;
    // A name that does not fit in 256 characters, terminator included, makes the call fail and
    // also gives an empty result.
    return ::GetDefaultPrinterW(name, &size) ? name : L"";
}

std::map<std::wstring, std::wstring> temporary_folder_environment(const test_support::ScratchFolder& temp) {
    auto folder = temp.path();
    // Drops the path's last character from the copy.
    folder.pop_back();
    return {{L"TMP", folder}, {L"TEMP", folder}};
}

}  // namespace gravelin_test
