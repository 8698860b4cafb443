/*
 * Asks Windows for the volume serial number and file index behind a path and compares two such
 * pairs, so that hard links and different spellings of one file count as equal.
 */
#include "updater/replacement/file_identity.h"

#include <windows.h>

#include "win32/unique_handle.h"

namespace updater {

std::optional<FileIdentity> file_identity(const std::wstring& path) {
    // Reading attributes is never refused for sharing; a folder opens with backup semantics.
    const win32::unique_handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

bool same_file(const std::wstring& a, const std::wstring& b) {
    const auto first = file_identity(a);
    // Without the test of first, two paths that cannot be opened would compare equal, as two empty
    // optionals do.
    return first && first == file_identity(b);
}

}  // namespace updater
