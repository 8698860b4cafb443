#include "text_file_reader.h"

#include <windows.h>

#include "common/text_file.h"
#include "unique_handle.h"
#include "wide.h"
#include "win32_error.h"

namespace win32 {
namespace {

std::wstring in_words(const wchar_t* what, const std::wstring& path) { return what + (L" \"" + path + L"\"。"); }

// The error code is read before the text is built.
[[noreturn]] void throw_last_error_for(const wchar_t* what, const std::wstring& path) {
    const DWORD error = ::GetLastError();
    throw win32_error(in_words(what, path), error);
}

std::string read_all_bytes(const std::wstring& path) {
    unique_handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw_last_error_for(L"无法打开文件", path);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) throw_last_error_for(L"无法读取文件", path);
    if (size.QuadPart > 0x7FFFFFFF) throw win32_error(in_words(L"无法读取文件", path), ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    size_t offset = 0;
    while (offset < bytes.size()) {
        if (!::ReadFile(file.get(), bytes.data() + offset, static_cast<DWORD>(bytes.size() - offset), &done, nullptr))
            throw_last_error_for(L"无法读取文件", path);
        if (done == 0) break;
        offset += done;
    }
    bytes.resize(offset);
    return bytes;
}

}  // namespace

std::u16string decode_ansi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(length), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                          reinterpret_cast<wchar_t*>(out.data()), length);
    return out;
}

std::vector<std::u16string> read_text_file_lines(const std::wstring& path) {
    return text::decode_lines(read_all_bytes(path), decode_ansi);
}

std::u16string read_text_file(const std::wstring& path) { return text::decode_text(read_all_bytes(path), decode_ansi); }

bool file_exists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace win32
