#pragma once
// What makes a file or folder itself, whatever path reaches it: its volume's serial number and
// its index on that volume.
#include <cstdint>
#include <optional>
#include <string>

namespace updater {

struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when path names nothing that can be opened.
std::optional<FileIdentity> file_identity(const std::wstring& path);

// Both paths reach one and the same file; false when either reaches none.
bool same_file(const std::wstring& a, const std::wstring& b);

}  // namespace updater
