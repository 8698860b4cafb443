#include "batch_print/list/core/print_entry.h"

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace batch_print {
namespace {

constexpr size_t kCopiesWidth = 4;
constexpr size_t kFilePartStart = 6;

std::u16string upper_tail(std::u16string_view text, size_t length) {
    return text::ascii_upper(text.substr(text.size() > length ? text.size() - length : 0));
}

std::u16string_view trim_control_and_blanks(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    return text;
}

}  // namespace

EntryKind entry_kind_of(std::u16string_view entry_text) {
    const auto tail3 = upper_tail(entry_text, 3);
    const auto tail4 = upper_tail(entry_text, 4);
    if (tail3 == u"DOC" || tail4 == u"DOCX") return EntryKind::WordDoc;
    if (tail3 == u"XLS" || tail4 == u"XLSX") return EntryKind::ExcelBook;
    if (tail3 == u"JPG" || tail4 == u"JPEG") return EntryKind::Picture;
    return EntryKind::Other;
}

PrintEntry parse_entry(std::u16string_view entry_text, std::u16string_view document_folder) {
    PrintEntry entry;
    entry.copies = to_int32(trim_control_and_blanks(entry_text.substr(0, kCopiesWidth)));

    auto file_part = entry_text.substr(std::min(kFilePartStart, entry_text.size()));
    file_part = file_part.substr(0, file_part.find(u'&'));
    entry.full_path = std::u16string(document_folder) + std::u16string(file_part);
    entry.kind = entry_kind_of(entry_text);
    return entry;
}

}  // namespace batch_print
