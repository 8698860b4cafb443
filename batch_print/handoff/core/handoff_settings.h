#pragma once
// The hand-off files that the suite's main program leaves in the temporary folder: a settings
// file and a list file, in a plain pair and a page pair. Loading reads them into one value that
// the window applies.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/list/core/print_list.h"
#include "batch_print/outside_names.h"

namespace batch_print {

enum class HandoffKind { Plain, Page };

// The settings in file order; a setting is there when its line was read and converted.
struct HandoffSettings {
    std::optional<std::u16string> document_folder;
    std::u16string automatic_flag;  // line 2 of the page kind, as written
    bool automatic = false;         // the flag is exactly "1"; never for the plain kind
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> page_width_mm;
    std::optional<int> page_height_mm;
};

// A settings file that ends before a line its kind needs.
class MissingHandoffLine : public std::runtime_error {
public:
    MissingHandoffLine(std::u16string_view file, size_t line_number);
};

// The settings lines read in order up to the first that fails (ConversionError or
// MissingHandoffLine in `error`); what converted before it is kept.
struct HandoffSettingsRead {
    HandoffSettings settings;
    std::exception_ptr error;
};
HandoffSettingsRead read_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines);

// The temporary folder as loading sees it; file names are relative to it.
class HandoffFolder {
public:
    virtual ~HandoffFolder() = default;
    virtual bool exists(std::u16string_view file) const = 0;
    // The whole file as lines; raises when it cannot be read.
    virtual std::vector<std::u16string> read_lines(std::u16string_view file) const = 0;
    // The whole file as one decoded text, for the list; by default the lines, each ended by LF.
    virtual std::u16string read_text(std::u16string_view file) const;
    // May raise; loading ignores it.
    virtual void remove(std::u16string_view file) const = 0;
};

// What the hand-off pair held, for the window to apply once.
struct HandoffLoad {
    std::optional<HandoffKind> kind;  // nothing: neither settings file exists
    HandoffSettings settings;         // what was read before an error
    PrintList entries;                // only when every settings line was read
    bool automatic_run = false;       // the page kind with the flag exactly "1", loaded completely
    std::exception_ptr error;         // what ended the reading, if anything
};

// Loads the plain pair if its settings file exists, else the page pair if its settings file
// exists. Both files are read before any setting; an error ends the reading where it happens.
// Only a completely loaded plain pair is deleted; the page pair always stays.
HandoffLoad load_handoff_files(const HandoffFolder& folder);

}  // namespace batch_print
