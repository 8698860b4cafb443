/*
 * Turns the lines of a hand-off settings file into typed settings and loads a settings and list
 * pair into a target. The loader picks the kind, reads both files, then walks the settings lines
 * with a running number, passing on each value as it converts. The target is itself the sink of
 * that walk. Parsing alone runs the same walk against a sink that does nothing, so both share one
 * line layout.
 */
#include "handoff_settings.h"

#include "common/utf.h"
#include "integer_text.h"

namespace batch_print {
namespace {

std::u16string_view settings_file(HandoffKind kind) {
    return kind == HandoffKind::Plain ? kPlainSettingsFile : kPageSettingsFile;
}

std::u16string_view list_file(HandoffKind kind) {
    return kind == HandoffKind::Plain ? kPlainListFile : kPageListFile;
}

// Lines are numbered from 1, as the suite documents them.
class SettingsLines {
public:
    SettingsLines(HandoffKind kind, const std::vector<std::u16string>& lines) : kind_(kind), lines_(lines) {}

    // The number must be at least 1: a 0 would pass the check and wrap the index.
    const std::u16string& text(size_t number) const {
        if (number > lines_.size()) throw MissingHandoffLine(settings_file(kind_), number);
        return lines_[number - 1];
    }
    int integer(size_t number) const { return to_int32(text(number)); }

private:
    HandoffKind kind_;
    // Held by reference, so the caller's lines must outlive this object.
    const std::vector<std::u16string>& lines_;
};

class NoSink : public HandoffSettingsSink {
public:
    void SetDocumentFolder(const std::u16string&) override {}
    void SetLeft(int) override {}
    void SetTop(int) override {}
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void SetPageWidth(int) override {}
    void SetPageHeight(int) override {}
};

void delete_ignoring_failure(HandoffTarget& target, std::u16string_view file) {
    try {
        target.Delete(file);
    } catch (...) {
    }
}

}  // namespace

MissingHandoffLine::MissingHandoffLine(std::u16string_view file, size_t line_number)
    : std::runtime_error(text::utf16_to_utf8(file) + " has no line " + std::to_string(line_number)) {}

// When a line fails, the returned struct is lost; only the sink keeps the earlier values.
HandoffSettings apply_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines,
                                     HandoffSettingsSink& sink) {
    const SettingsLines line(kind, lines);
    HandoffSettings settings;
    settings.document_folder = line.text(1);
    sink.SetDocumentFolder(settings.document_folder);

    size_t next = 2;
    if (kind == HandoffKind::Page) {
        settings.automatic_flag = line.text(next++);
        settings.automatic = settings.automatic_flag == u"1";
    }
    settings.left = line.integer(next++);
    sink.SetLeft(settings.left);
    settings.top = line.integer(next++);
    sink.SetTop(settings.top);
    settings.width = line.integer(next++);
    sink.SetWidth(settings.width);
    settings.height = line.integer(next++);
    sink.SetHeight(settings.height);

    if (kind == HandoffKind::Page) {
        settings.page_width_mm = line.integer(next++);
        sink.SetPageWidth(settings.page_width_mm);
        settings.page_height_mm = line.integer(next++);
        sink.SetPageHeight(settings.page_height_mm);
    }
    return settings;
}

HandoffSettings parse_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines) {
    NoSink none;
    return apply_handoff_settings(kind, lines, none);
}

std::u16string HandoffTarget::ReadText(std::u16string_view file) {
    std::u16string text;
    for (const auto& line : ReadLines(file)) {
        text += line;
        text += u'\n';
    }
    return text;
}

std::optional<HandoffKind> load_handoff_files(HandoffTarget& target) {
    HandoffKind kind;
    if (target.Exists(kPlainSettingsFile))
        kind = HandoffKind::Plain;
    else if (target.Exists(kPageSettingsFile))
        kind = HandoffKind::Page;
    else
        return std::nullopt;

    // Reading the list before applying settings keeps an unreadable list from leaving changed
    // settings without entries.
    const auto settings_lines = target.ReadLines(settings_file(kind));
    auto list_text = target.ReadText(list_file(kind));

    const auto settings = apply_handoff_settings(kind, settings_lines, target);
    target.AppendEntries(print_list_from_text(std::move(list_text)));

    // Deleting comes last, so an error above leaves the pair in place. Each file is guarded
    // separately, so a failure on the first does not spare the second.
    if (kind == HandoffKind::Plain) {
        delete_ignoring_failure(target, kPlainSettingsFile);
        delete_ignoring_failure(target, kPlainListFile);
    } else if (settings.automatic) {
        target.ArmAutomaticRun();
    }
    return kind;
}

}  // namespace batch_print
