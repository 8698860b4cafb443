#include "updater/replacement/leftover_removal.h"

#include <windows.h>

#include "updater/replacement/core/leftover_names.h"
#include "win32/wide.h"

namespace updater {
namespace {

// The entries of one folder, in the order the system gives them.
class Search {
public:
    explicit Search(const std::wstring& folder)
        : handle_(::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found_, FindExSearchNameMatch, nullptr,
                                     0)) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() {
        if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
    }
    bool has_entry() const { return handle_ != INVALID_HANDLE_VALUE && !done_; }
    const WIN32_FIND_DATAW& entry() const { return found_; }
    void next() { done_ = !::FindNextFileW(handle_, &found_); }

private:
    WIN32_FIND_DATAW found_{};
    HANDLE handle_;
    bool done_ = false;
};

bool is_dot_entry(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

void remove_under(const std::wstring& folder, int depth) {
    if (depth > 32) return;
    for (Search search(folder); search.has_entry(); search.next()) {
        const auto& entry = search.entry();
        if (is_dot_entry(entry.cFileName)) continue;
        const std::wstring path = folder + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A linked folder may lead outside the program folder.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) remove_under(path + L"\\", depth + 1);
        } else if (is_update_leftover(win32::u16(entry.cFileName))) {
            // Its attributes are left alone: a backup may be a second name of an installed file.
            ::DeleteFileW(path.c_str());
        }
    }
}

}  // namespace

void remove_update_leftovers(const std::wstring& folder) noexcept {
    try {
        remove_under(folder, 0);
    } catch (...) {
        // Leftovers that stay are tried again at the next start; the update goes on.
    }
}

}  // namespace updater
