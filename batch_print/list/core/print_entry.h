#pragma once
// One line of the print list: copies in characters 1-4, a two-character gap, then the file's
// path under the document folder, optionally followed by "&" and more text.
#include <string>
#include <string_view>

namespace batch_print {

enum class EntryKind { WordDoc, ExcelBook, Picture, Other };

struct PrintEntry {
    int copies = 0;
    std::u16string full_path;
    EntryKind kind = EntryKind::Other;
};

// The kind comes from the last three or four characters of the whole entry text, so a tail
// after "&" decides it.
EntryKind entry_kind_of(std::u16string_view entry_text);

// Raises ConversionError when the copies field is not an integer.
PrintEntry parse_entry(std::u16string_view entry_text, std::u16string_view document_folder);

}  // namespace batch_print
