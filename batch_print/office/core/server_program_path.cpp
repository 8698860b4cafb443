/*
 * Cuts a command line into program paths by its text alone, without asking the file system. Both
 * public functions rest on take_program_path, which takes one path off the front and hands back
 * the remainder; named_program_paths feeds that remainder in again until it is empty. The pieces
 * in between are views into the caller's command, the results copies.
 */
#include "batch_print/office/core/server_program_path.h"

#include "common/utf.h"

namespace batch_print {
namespace {

bool is_space(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the first ".exe" (in any case) that ends a word ends, or npos.
std::size_t end_of_exe(std::u16string_view text) {
    constexpr std::u16string_view exe = u".EXE";
    for (std::size_t at = 0; at + exe.size() <= text.size(); ++at) {
        const std::size_t end = at + exe.size();
        // The word must end here, so "a.exec" is passed over.
        if (text::ascii_upper(text.substr(at, exe.size())) == exe && (end == text.size() || is_space(text[end])))
            return end;
    }
    return std::u16string_view::npos;
}

// Looks at the last four characters only, where a match can end at 4 alone.
bool ends_in_exe(std::u16string_view path) { return path.size() >= 4 && end_of_exe(path.substr(path.size() - 4)) == 4; }

// The program path at the start of the command, and the rest of the command after it.
struct Taken {
    std::u16string_view path;
    std::u16string_view rest;
};

Taken take_program_path(std::u16string_view command) {
    while (!command.empty() && is_space(command.front())) command.remove_prefix(1);
    if (!command.empty() && command.front() == u'"') {
        command.remove_prefix(1);
        const std::size_t quote = command.find(u'"');
        // Without a closing quote the path runs to the end, leaving no rest.
        if (quote == std::u16string_view::npos) return {command, {}};
        return {command.substr(0, quote), command.substr(quote + 1)};
    }
    std::size_t end = end_of_exe(command);
    if (end == std::u16string_view::npos) {
        end = 0;
        while (end < command.size() && !is_space(command[end])) ++end;
    }
    return {command.substr(0, end), command.substr(end)};
}

}  // namespace

std::u16string server_program_path(std::u16string_view command) {
    return std::u16string(take_program_path(command).path);
}

std::vector<std::u16string> named_program_paths(std::u16string_view command) {
    Taken taken = take_program_path(command);
    std::vector<std::u16string> paths;
    if (!taken.path.empty()) paths.emplace_back(taken.path);
    // Each pass takes at least one character off the rest, so the loop ends. Switches such as
    // /Automation are dropped by the ".exe" test, which the first path is not put to.
    while (!taken.rest.empty()) {
        taken = take_program_path(taken.rest);
        if (ends_in_exe(taken.path)) paths.emplace_back(taken.path);
    }
    return paths;
}

}  // namespace batch_print
