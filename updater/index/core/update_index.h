#pragma once
// The update index: one line per staged file. A line's path (relative to the program folder)
// is the text before its first tab; the fields after the tab are not read.
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct UpdateItem {
    std::u16string path;  // empty when the line has no tab
};

UpdateItem update_item(std::u16string_view line);
std::vector<UpdateItem> update_items(const std::vector<std::u16string>& lines);

}  // namespace updater
