#pragma once
// The print list: entry texts in display order, each with its check mark. Entries are appended
// at loading and rewritten in place; never removed or reordered.
#include <string>
#include <string_view>
#include <vector>

namespace batch_print {

struct PrintListItem {
    std::u16string text;
    bool checked = true;
};

using PrintList = std::vector<PrintListItem>;

// Blanks in front up to width characters; a longer text comes back unchanged.
std::u16string pad_left(std::u16string_view text, int width);

// The copies field (the first four characters) replaced by the count, right-aligned in four;
// the gap and the file part stay as they are.
std::u16string with_copies(std::u16string_view entry_text, int count);

void check_all(PrintList& list);
void uncheck_all(PrintList& list);
void invert_checks(PrintList& list);

// Rewrites the copies field of every checked entry; unchecked ones and the marks stay.
void set_copies_of_checked(PrintList& list, int count);

// One checked entry per line of a hand-off list file, in file order.
PrintList print_list_from_lines(std::vector<std::u16string> lines);

}  // namespace batch_print
