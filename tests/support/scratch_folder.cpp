/*
 * Gives each test its own folder on disk and the small file helpers to fill and inspect it. The
 * constructor picks a name under the temporary folder and creates it empty; the destructor deletes
 * it. Paths end in a backslash, so a file name can simply be appended.
 */
#include "scratch_folder.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    // The process id separates test programs running at once, the counter the folders within one:
    // process 1234 gets test-1234-1, then test-1234-2.
    static unsigned counter = 0;
    path_ = std::wstring(temp) + L"test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L"\\";
    // Process ids are reused, so an earlier run that was killed may have left a folder of this
    // name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code the removal does not throw, which would end the program if it escaped a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void use_as_temporary_folder(const ScratchFolder& folder) {
    std::wstring path = folder.path();
    path.pop_back();
    ::SetEnvironmentVariableW(L"TMP", path.c_str());
    ::SetEnvironmentVariableW(L"TEMP", path.c_str());
}

void write_file(const std::wstring& path, std::string_view bytes) {
    // Binary mode keeps a line feed from being written as carriage return and line feed.
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write fixture file");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool exists(const std::wstring& path) { return std::filesystem::exists(std::filesystem::path(path)); }

std::string utf8(const std::wstring& text) {
    // The first call only measures. Since the length is passed, no terminating null is counted.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

}  // namespace test_support
