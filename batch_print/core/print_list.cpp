/*
 * Builds the print list from lines and edits its marks and copies fields in place.
 */
#include "print_list.h"

#include "common/utf.h"

namespace batch_print {

namespace {
constexpr size_t kCopiesWidth = 4;
}

std::u16string pad_left(std::u16string_view text, int width) {
    std::u16string padded(text);
    // The sign is tested first, since a negative width would become a huge size_t.
    if (width > 0 && static_cast<size_t>(width) > padded.size())
        padded.insert(0, static_cast<size_t>(width) - padded.size(), u' ');
    return padded;
}

std::u16string with_copies(std::u16string_view entry_text, int count) {
    // The minimum keeps substr from throwing on a text under four characters. A count of 12
    // becomes two blanks and "12"; 12345 is not cut, so it pushes the rest one place right.
    const auto rest = entry_text.substr(std::min(kCopiesWidth, entry_text.size()));
    return pad_left(text::ascii(std::to_string(count)), kCopiesWidth) + std::u16string(rest);
}

void check_all(PrintList& list) {
    for (auto& item : list) item.checked = true;
}

void uncheck_all(PrintList& list) {
    for (auto& item : list) item.checked = false;
}

void invert_checks(PrintList& list) {
    for (auto& item : list) item.checked = !item.checked;
}

void set_copies_of_checked(PrintList& list, int count) {
    for (auto& item : list)
        if (item.checked) item.text = with_copies(item.text, count);
}

PrintList print_list_from_lines(std::vector<std::u16string> lines) {
    PrintList list;
    list.reserve(lines.size());
    for (auto& line : lines) list.push_back({std::move(line), true});
    return list;
}

}  // namespace batch_print
