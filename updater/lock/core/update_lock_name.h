#pragma once
// The names of the kernel objects that let one updater at a time work on a program folder, and
// of the logon entry of its interrupted update. Each is derived from the folder's key, so two
// installations on one machine do not block each other.
#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// FNV-1a (64 bits) over the text's UTF-16 code units, low byte first.
std::uint64_t fnv1a_64(std::u16string_view text);

// The key of a folder that the system identifies by its volume and file index: the same for
// every path that reaches it (short or long names, any case, a mapped drive or its UNC path).
std::u16string folder_identity_key(std::uint32_t volume, std::uint64_t file_index);

// The key of a folder known only by its path: the path as paths compare
// (common/path_comparison.h), with exactly one trailing '\'. The caller gives the full, long,
// upper-cased form.
std::u16string folder_key(std::u16string_view folder);

// "Global\Kestrow.Update.<16 hex digits of the key's hash>": a backslash is allowed in a kernel
// object's name only after its namespace, so the key goes in as its hash.
std::u16string update_lock_name(std::u16string_view key);

// The same name in the session's own namespace ("Local\...").
std::u16string session_lock_name(std::u16string_view key);

// The lock's name with ".WindowShown": the event that tells a second updater that the first
// one's window is there to be brought forward.
std::u16string window_shown_event_name(std::u16string_view key);

// "Kestrow.Recovery.<16 hex digits of the key's hash>", the logon entry's value name.
std::u16string logon_entry_name(std::u16string_view key);

}  // namespace updater
