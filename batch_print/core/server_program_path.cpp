/*
 * Takes the program path off the front of a command line by looking at the text alone, without
 * asking the file system. A quoted path, an ".exe" ending and the first word are tried in that
 * order.
 */
#include "server_program_path.h"

namespace batch_print {
namespace {

bool is_space(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// Where the first ".exe" that ends a word ends, or npos.
std::size_t end_of_exe(std::u16string_view text) {
    constexpr std::u16string_view exe = u".exe";
    // Adding on the left keeps a text shorter than four units from wrapping below zero. In
    // "WINWORD.EXE /Automation" the match starts at 7 and ends at 11, where the space follows.
    for (std::size_t at = 0; at + exe.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < exe.size() && same; ++i) same = ascii_lower(text[at + i]) == exe[i];
        const std::size_t end = at + exe.size();
        // An ".exe" inside a longer name, as in "a.exe.bak", does not count and the search goes
        // on.
        if (same && (end == text.size() || is_space(text[end]))) return end;
    }
    return std::u16string_view::npos;
}

}  // namespace

std::u16string server_program_path(std::u16string_view command) {
    while (!command.empty() && is_space(command.front())) command.remove_prefix(1);
    if (!command.empty() && command.front() == u'"') {
        command.remove_prefix(1);
        // Without a closing quote, find gives npos and the whole rest is taken.
        return std::u16string(command.substr(0, command.find(u'"')));
    }
    const std::size_t exe = end_of_exe(command);
    if (exe != std::u16string_view::npos) return std::u16string(command.substr(0, exe));
    std::size_t word = 0;
    while (word < command.size() && !is_space(command[word])) ++word;
    return std::u16string(command.substr(0, word));
}

std::u16string file_name_of(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    // A path without a separator comes back whole; one ending in a separator gives an empty name.
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace batch_print
