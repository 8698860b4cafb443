#include "updater/lock/core/update_lock_name.h"

#include "common/path_comparison.h"
#include "updater/outside_names.h"

namespace updater {
namespace {

std::u16string hex_digits(std::uint64_t value, int count) {
    std::u16string digits(static_cast<std::size_t>(count), u'0');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, value >>= 4) *it = u"0123456789ABCDEF"[value & 0xF];
    return digits;
}

std::u16string hashed(std::u16string_view prefix, std::u16string_view key) {
    return std::u16string(prefix) + hex_digits(fnv1a_64(key), 16);
}

}  // namespace

std::uint64_t fnv1a_64(std::u16string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char16_t unit : text)
        for (const unsigned byte : {unsigned(unit) & 0xFF, unsigned(unit) >> 8}) {
            hash ^= byte;
            hash *= 0x100000001B3;
        }
    return hash;
}

std::u16string folder_identity_key(std::uint32_t volume, std::uint64_t file_index) {
    return u"VOLUME " + hex_digits(volume, 8) + u" FILE " + hex_digits(file_index, 16);
}

std::u16string folder_key(std::u16string_view folder) {
    std::u16string key = paths::comparable(folder);
    while (!key.empty() && key.back() == u'\\') key.pop_back();
    return key + u'\\';
}

std::u16string update_lock_name(std::u16string_view key) { return hashed(kUpdateLockPrefix, key); }

std::u16string session_lock_name(std::u16string_view key) { return hashed(kSessionLockPrefix, key); }

std::u16string window_shown_event_name(std::u16string_view key) {
    return update_lock_name(key) + std::u16string(kWindowShownSuffix);
}

std::u16string logon_entry_name(std::u16string_view key) { return hashed(kLogonEntryPrefix, key); }

}  // namespace updater
