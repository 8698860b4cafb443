#include "updater/index/core/update_index.h"

namespace updater {

UpdateItem update_item(std::u16string_view line) {
    const auto tab = line.find(u'\t');
    if (tab == std::u16string_view::npos) return {};
    return {std::u16string(line.substr(0, tab))};
}

std::vector<UpdateItem> update_items(const std::vector<std::u16string>& lines) {
    std::vector<UpdateItem> items;
    items.reserve(lines.size());
    for (const auto& line : lines) items.push_back(update_item(line));
    return items;
}

}  // namespace updater
