#pragma once
// Writing a staged file's bytes into a new file beside its target: the staged copy read, its
// bytes written and flushed, a new file that goes again unless it is kept, and the attributes it
// keeps. The file steps are made of these, and so is the copy benchmark's baseline.
#include <windows.h>

#include <cstdint>
#include <string>

#include "win32/unique_handle.h"

namespace updater {

struct SourceFile {
    win32::unique_handle handle;
    std::uint64_t size = 0;  // at opening; exactly this much is copied
};

// Opened without sharing, so that nobody changes it while it is read.
SourceFile open_source(const std::wstring& path);

void copy_bytes(const SourceFile& source, HANDLE target, const std::wstring& target_path);
void flush(HANDLE file, const std::wstring& target_path);

// The attributes that a new file takes over from the one it replaces.
inline constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A file beside the target, removed again unless it was moved into place.
class TemporaryFile {
public:
    TemporaryFile(std::wstring path, win32::unique_handle handle)
        : path_(std::move(path)), handle_(std::move(handle)) {}
    TemporaryFile(TemporaryFile&& other) noexcept
        : path_(std::move(other.path_)),
          handle_(std::move(other.handle_)),
          owned_(std::exchange(other.owned_, false)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        handle_.reset();
        if (owned_) ::DeleteFileW(path_.c_str());
    }

    const std::wstring& path() const { return path_; }
    HANDLE handle() const { return handle_.get(); }
    void close() { handle_.reset(); }
    void moved_into_place() { owned_ = false; }

private:
    std::wstring path_;
    win32::unique_handle handle_;
    bool owned_ = true;
};

}  // namespace updater
