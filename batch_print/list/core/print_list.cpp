#include "batch_print/list/core/print_list.h"

#include <algorithm>
#include <stdexcept>

#include "common/utf.h"

namespace batch_print {

namespace {
constexpr size_t kCopiesWidth = 4;
}

PrintList::PrintList(std::initializer_list<PrintListItem> items) {
    slices_.reserve(items.size());
    checks_.reserve(items.size());
    for (const auto& item : items) push_back(item.text, item.checked);
}

PrintList::Slice PrintList::make_slice(size_t offset, size_t length) {
    if (offset > UINT32_MAX || length > UINT32_MAX - offset) throw std::length_error("打印列表过长。");
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
}

bool PrintList::holds(std::u16string_view text) const {
    return !texts_.empty() && text.data() >= texts_.data() && text.data() < texts_.data() + texts_.size();
}

void PrintList::push_back(std::u16string_view text, bool checked) {
    if (holds(text)) return push_back(std::u16string(text), checked);
    slices_.push_back(make_slice(texts_.size(), text.size()));
    checks_.push_back(checked ? 1 : 0);
    texts_.append(text);
}

// A text that fits where the old one was is written over it; a longer one goes to the end of
// the buffer, and the buffer is packed once more than half of it is unused.
void PrintList::set_text(size_t index, std::u16string_view text) {
    if (holds(text)) return set_text(index, std::u16string(text));
    Slice& slice = slices_[index];
    if (text.size() <= slice.length) {
        text.copy(texts_.data() + slice.offset, text.size());
        unused_ += slice.length - text.size();
        slice.length = static_cast<std::uint32_t>(text.size());
        return;
    }
    unused_ += slice.length;
    slice = make_slice(texts_.size(), text.size());
    texts_.append(text);
    if (unused_ > texts_.size() / 2) drop_unused_text();
}

void PrintList::drop_unused_text() {
    std::u16string packed;
    packed.reserve(texts_.size() - unused_);
    for (Slice& slice : slices_) {
        const size_t offset = packed.size();
        packed.append(texts_, slice.offset, slice.length);
        slice.offset = static_cast<std::uint32_t>(offset);
    }
    texts_ = std::move(packed);
    unused_ = 0;
}

void PrintList::append(PrintList&& more) {
    if (empty()) {
        *this = std::move(more);
        return;
    }
    const size_t shift = texts_.size();
    texts_ += more.texts_;
    slices_.reserve(slices_.size() + more.slices_.size());
    for (const Slice& slice : more.slices_) slices_.push_back(make_slice(slice.offset + shift, slice.length));
    checks_.insert(checks_.end(), more.checks_.begin(), more.checks_.end());
    unused_ += more.unused_;
    more = PrintList();
}

PrintList PrintList::from_text(std::u16string text) {
    PrintList list;
    const size_t lines = static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                                           [](char16_t c) { return c == u'\r' || c == u'\n'; })) +
                         1;
    list.slices_.reserve(lines);
    size_t start = 0;
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        list.slices_.push_back(make_slice(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) list.slices_.push_back(make_slice(start, size - start));
    list.checks_.assign(list.slices_.size(), 1);
    list.unused_ = size;
    for (const Slice& slice : list.slices_) list.unused_ -= slice.length;
    list.texts_ = std::move(text);
    return list;
}

std::u16string pad_left(std::u16string_view text, int width) {
    std::u16string padded(text);
    if (width > 0 && static_cast<size_t>(width) > padded.size())
        padded.insert(0, static_cast<size_t>(width) - padded.size(), u' ');
    return padded;
}

std::u16string with_copies(std::u16string_view entry_text, int count) {
    const auto rest = entry_text.substr(std::min(kCopiesWidth, entry_text.size()));
    return pad_left(text::ascii(std::to_string(count)), kCopiesWidth) + std::u16string(rest);
}

void check_all(PrintList& list) {
    for (size_t i = 0; i < list.size(); ++i) list.set_checked(i, true);
}

void uncheck_all(PrintList& list) {
    for (size_t i = 0; i < list.size(); ++i) list.set_checked(i, false);
}

void invert_checks(PrintList& list) {
    for (size_t i = 0; i < list.size(); ++i) list.set_checked(i, !list.checked(i));
}

// Mostly the count has the width of the field, so each text is rewritten where it is.
void set_copies_of_checked(PrintList& list, int count) {
    const std::u16string field = pad_left(text::ascii(std::to_string(count)), kCopiesWidth);
    std::u16string rewritten;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list.checked(i)) continue;
        const std::u16string_view text = list.text(i);
        rewritten.assign(field);
        rewritten.append(text.substr(std::min(kCopiesWidth, text.size())));
        list.set_text(i, rewritten);
    }
}

PrintList print_list_from_lines(const std::vector<std::u16string>& lines) {
    PrintList list;
    for (const auto& line : lines) list.push_back(line, true);
    return list;
}

}  // namespace batch_print
