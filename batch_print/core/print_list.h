#pragma once
// The print list: entry texts in display order, each with its check mark.
#include <string>
#include <vector>

namespace batch_print {

struct PrintListItem {
    std::u16string text;
    bool checked = true;
};

using PrintList = std::vector<PrintListItem>;

}  // namespace batch_print
