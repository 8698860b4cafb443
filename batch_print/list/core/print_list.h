#pragma once
// The print list: entry texts in display order, each with its check mark. Entries are appended
// at loading and rewritten in place; never removed or reordered.
//
// A hand-off list can hold 100,000 entries, so the texts share one buffer (a loaded file's text
// is kept as it was decoded, each entry a slice of it) instead of one heap string per entry.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace batch_print {

// An entry as it is read; the text is valid until the list changes.
struct PrintListEntry {
    std::u16string_view text;
    bool checked = true;
};

// An entry as a value, for building small lists.
struct PrintListItem {
    std::u16string text;
    bool checked = true;
};

class PrintList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PrintListEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PrintListEntry;

        const_iterator() = default;
        const_iterator(const PrintList* list, size_t index) : list_(list), index_(index) {}
        PrintListEntry operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const PrintList* list_ = nullptr;
        size_t index_ = 0;
    };

    PrintList() = default;
    PrintList(std::initializer_list<PrintListItem> items);

    size_t size() const { return slices_.size(); }
    bool empty() const { return slices_.empty(); }
    PrintListEntry operator[](size_t index) const { return {text(index), checked(index)}; }
    std::u16string_view text(size_t index) const {
        const Slice& slice = slices_[index];
        return std::u16string_view(texts_).substr(slice.offset, slice.length);
    }
    bool checked(size_t index) const { return checks_[index] != 0; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void set_checked(size_t index, bool checked) { checks_[index] = checked ? 1 : 0; }
    void set_text(size_t index, std::u16string_view text);
    void push_back(std::u16string_view text, bool checked = true);
    // The entries of more, in their order, after the ones here.
    void append(PrintList&& more);

    // One checked entry per line of text (lines end at CR LF, LF or CR; a final line end adds no
    // empty entry). The text becomes the list's buffer as it is.
    static PrintList from_text(std::u16string text);

private:
    // Half the size of two size_t: at 100,000 entries that is memory the loading need not touch.
    struct Slice {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // Throws std::length_error past what a Slice can address.
    static Slice make_slice(size_t offset, size_t length);
    void drop_unused_text();
    // Whether text lies in the buffer, which a change may move.
    bool holds(std::u16string_view text) const;

    std::u16string texts_;
    std::vector<Slice> slices_;
    std::vector<unsigned char> checks_;
    // Characters of texts_ that no entry uses: rewritten texts that moved, line ends.
    size_t unused_ = 0;
};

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
PrintList print_list_from_lines(const std::vector<std::u16string>& lines);
inline PrintList print_list_from_text(std::u16string text) { return PrintList::from_text(std::move(text)); }

}  // namespace batch_print
