#include "batch_print/handoff/core/handoff_settings.h"

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace batch_print {
namespace {

std::u16string_view settings_file(HandoffKind kind) {
    return kind == HandoffKind::Plain ? kPlainSettingsFile : kPageSettingsFile;
}

std::u16string_view list_file(HandoffKind kind) { return kind == HandoffKind::Plain ? kPlainListFile : kPageListFile; }

// Lines are numbered from 1, as the suite documents them.
class SettingsLines {
public:
    SettingsLines(HandoffKind kind, const std::vector<std::u16string>& lines) : kind_(kind), lines_(lines) {}

    const std::u16string& text(size_t number) const {
        if (number > lines_.size()) throw MissingHandoffLine(settings_file(kind_), number);
        return lines_[number - 1];
    }
    int integer(size_t number) const {
        const std::u16string& line = text(number);
        try {
            return to_int32(line);
        } catch (const ConversionError&) {
            throw ConversionError(line, settings_file(kind_), number);
        }
    }

private:
    HandoffKind kind_;
    const std::vector<std::u16string>& lines_;
};

// Fills `settings` line by line, so a failing line leaves what came before it.
void read_settings_into(HandoffSettings& settings, HandoffKind kind, const std::vector<std::u16string>& lines) {
    const SettingsLines line(kind, lines);
    settings.document_folder = line.text(1);
    size_t next = 2;
    if (kind == HandoffKind::Page) {
        settings.automatic_flag = line.text(next++);
        settings.automatic = settings.automatic_flag == u"1";
    }
    settings.left = line.integer(next++);
    settings.top = line.integer(next++);
    settings.width = line.integer(next++);
    settings.height = line.integer(next++);
    if (kind == HandoffKind::Page) {
        settings.page_width_mm = line.integer(next++);
        settings.page_height_mm = line.integer(next++);
    }
}

void remove_ignoring_failure(const HandoffFolder& folder, std::u16string_view file) {
    try {
        folder.remove(file);
    } catch (...) {
        // A hand-off file left behind is read again next time; the load itself has succeeded.
    }
}

}  // namespace

MissingHandoffLine::MissingHandoffLine(std::u16string_view file, size_t line_number)
    : std::runtime_error(text::utf16_to_utf8(file) + " 没有第 " + std::to_string(line_number) + " 行") {}

HandoffSettingsRead read_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines) {
    HandoffSettingsRead read;
    try {
        read_settings_into(read.settings, kind, lines);
    } catch (...) {
        read.error = std::current_exception();
    }
    return read;
}

std::u16string HandoffFolder::read_text(std::u16string_view file) const {
    std::u16string text;
    for (const auto& line : read_lines(file)) {
        text += line;
        text += u'\n';
    }
    return text;
}

HandoffLoad load_handoff_files(const HandoffFolder& folder) {
    HandoffLoad load;
    try {
        if (folder.exists(kPlainSettingsFile))
            load.kind = HandoffKind::Plain;
        else if (folder.exists(kPageSettingsFile))
            load.kind = HandoffKind::Page;
        else
            return load;
        const HandoffKind kind = *load.kind;

        const auto settings_lines = folder.read_lines(settings_file(kind));
        auto list_text = folder.read_text(list_file(kind));

        auto read = read_handoff_settings(kind, settings_lines);
        load.settings = std::move(read.settings);
        if (read.error) {
            load.error = read.error;
            return load;
        }
        load.entries = print_list_from_text(std::move(list_text));

        if (kind == HandoffKind::Plain) {
            remove_ignoring_failure(folder, kPlainSettingsFile);
            remove_ignoring_failure(folder, kPlainListFile);
        } else {
            load.automatic_run = load.settings.automatic;
        }
    } catch (...) {
        load.error = std::current_exception();
    }
    return load;
}

}  // namespace batch_print
