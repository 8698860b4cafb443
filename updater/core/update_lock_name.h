#pragma once
// The name of the kernel object that lets one updater at a time work on a program folder. It
// is derived from the folder, so two installations on one machine do not block each other.
#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// FNV-1a (64 bits) over the text's UTF-16 code units, low byte first.
std::uint64_t fnv1a_64(std::u16string_view text);

// The folder as one key: '/' read as '\', exactly one trailing '\'. The caller gives the full,
// long, upper-cased form, so every spelling of one folder gives the same key.
std::u16string folder_key(std::u16string_view folder);

// "Local\Kestrow.Update.<16 hex digits of the key's hash>": a backslash is allowed in a kernel
// object's name only after its namespace, so the folder goes in as its hash.
std::u16string update_lock_name(std::u16string_view folder);

// The lock's name with ".WindowShown": the event that tells a second updater that the first
// one's window is there to be brought forward.
std::u16string window_shown_event_name(std::u16string_view folder);

}  // namespace updater
