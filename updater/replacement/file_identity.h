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

// One key for one program folder however its path is written (short or long names, any case, a
// mapped drive or its UNC path): its identity where the volume gives one, else its full, long,
// upper-cased path.
std::u16string program_folder_key(const std::wstring& folder);

}  // namespace updater
