/*
 * Derives the lock and event names from a folder: folder_key evens out the spelling, fnv1a_64
 * hashes it, and update_lock_name writes the hash after the prefix.
 */
#include "update_lock_name.h"

#include "observable.h"

namespace updater {

std::uint64_t fnv1a_64(std::u16string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char16_t unit : text)
        for (const unsigned byte : {unsigned(unit) & 0xFF, unsigned(unit) >> 8}) {
            hash ^= byte;
            hash *= 0x100000001B3;
        }
    return hash;
}

std::u16string folder_key(std::u16string_view folder) {
    std::u16string key(folder);
    for (char16_t& c : key)
        if (c == u'/') c = u'\\';
    while (!key.empty() && key.back() == u'\\') key.pop_back();
    return key + u'\\';
}

std::u16string update_lock_name(std::u16string_view folder) {
    std::uint64_t hash = fnv1a_64(folder_key(folder));
    std::u16string digits(16, u'0');
    // Fills from the right, lowest four bits first, so small hashes keep their leading zeros.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, hash >>= 4) *it = u"0123456789ABCDEF"[hash & 0xF];
    return std::u16string(kUpdateLockPrefix) + digits;
}

std::u16string window_shown_event_name(std::u16string_view folder) {
    return update_lock_name(folder) + std::u16string(kWindowShownSuffix);
}

}  // namespace updater
