#include "text_file_reader.h"

#include <windows.h>

#include "common/text_decoding.h"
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

// The file's bytes, seen through a mapped view instead of copied: a long hand-off list then
// costs one pass over memory the system already holds. Writing is not shared while the view is
// open, so nobody can shorten the file under it.
class FileBytes {
public:
    explicit FileBytes(const std::wstring& path)
        : file_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (!file_) throw_last_error_for(L"无法打开文件", path);
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file_.get(), &size)) throw_last_error_for(L"无法读取文件", path);
        if (size.QuadPart > 0x7FFFFFFF) throw win32_error(in_words(L"无法读取文件", path), ERROR_FILE_TOO_LARGE);
        if (size.QuadPart == 0) return;  // an empty file cannot be mapped
        mapping_.reset(::CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!mapping_) throw_last_error_for(L"无法读取文件", path);
        view_ = ::MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0);
        if (!view_) throw_last_error_for(L"无法读取文件", path);
        size_ = static_cast<size_t>(size.QuadPart);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (view_) ::UnmapViewOfFile(view_);
    }

    std::string_view bytes() const { return {static_cast<const char*>(view_), size_}; }

private:
    unique_handle file_;
    unique_handle mapping_;
    const void* view_ = nullptr;
    size_t size_ = 0;
};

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
    return text::decode_lines(FileBytes(path).bytes(), decode_ansi);
}

std::u16string read_text_file(const std::wstring& path) {
    return text::decode_text(FileBytes(path).bytes(), decode_ansi);
}

bool file_exists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace win32
