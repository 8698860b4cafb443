#pragma once
// The pieces that both ways of putting a staged file in place share: reading the staged copy,
// writing and flushing its bytes, a file beside the target that goes again unless it is kept.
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
bool exists(const std::wstring& path);

// The hidden, system, archive and not-indexed attributes of from, given to file.
void take_attributes(const std::wstring& file, const std::wstring& from);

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
