#include "print_list.h"

#include "common/utf.h"

namespace batch_print {

namespace {
constexpr size_t kCopiesWidth = 4;
}

std::u16string PadLeft(std::u16string_view text, int width) {
    std::u16string padded(text);
    if (width > 0 && static_cast<size_t>(width) > padded.size())
        padded.insert(0, static_cast<size_t>(width) - padded.size(), u' ');
    return padded;
}

std::u16string RewriteCopies(std::u16string_view entry_text, int count) {
    const auto rest = entry_text.substr(std::min(kCopiesWidth, entry_text.size()));
    return PadLeft(text::ascii(std::to_string(count)), kCopiesWidth) + std::u16string(rest);
}

void SelectAll(PrintList& list) {
    for (auto& item : list) item.checked = true;
}

void SelectNone(PrintList& list) {
    for (auto& item : list) item.checked = false;
}

void InvertSelection(PrintList& list) {
    for (auto& item : list) item.checked = !item.checked;
}

void SetCopiesOfCheckedEntries(PrintList& list, int count) {
    for (auto& item : list)
        if (item.checked) item.text = RewriteCopies(item.text, count);
}

PrintList MakePrintList(std::vector<std::u16string> lines) {
    PrintList list;
    list.reserve(lines.size());
    for (auto& line : lines) list.push_back({std::move(line), true});
    return list;
}

}  // namespace batch_print
