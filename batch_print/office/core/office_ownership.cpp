#include "batch_print/office/core/office_ownership.h"

#include <algorithm>

#include "common/path_comparison.h"

namespace batch_print {
namespace {

// "文件已在 Word 中打开", "文件已在 WPS 文字中打开": a Latin name stands apart from the Chinese around it.
std::u16string open_in(std::u16string_view program) {
    const bool latin_end = !program.empty() && program.back() < 0x80;
    return u"文件已在 " + std::u16string(program) + (latin_end ? u" " : u"") + u"中打开";
}

}  // namespace

bool is_tools_instance(const InstanceFacts& facts, const std::vector<std::u16string>& tools_files) {
    if (!facts.started_by_tool || facts.shows_window.value_or(true) || !facts.open_files) return false;
    return std::all_of(facts.open_files->begin(), facts.open_files->end(),
                       [&](const std::u16string& open) { return find_open_file(tools_files, open).has_value(); });
}

std::optional<std::size_t> find_open_file(const std::vector<std::u16string>& open_files, std::u16string_view file) {
    for (std::size_t i = 0; i < open_files.size(); ++i)
        if (paths::same_path(open_files[i], file)) return i;
    return std::nullopt;
}

OpenedFile opened_file(std::optional<std::size_t> count_before, std::optional<std::size_t> count_after,
                       std::u16string_view returned_name, std::u16string_view file) {
    if (!paths::same_path(returned_name, file)) return OpenedFile::NotTheFile;
    // Without both counts the file cannot be shown to be new: it may be the user's.
    const bool new_file = count_before && count_after && *count_after > *count_before;
    return new_file ? OpenedFile::ToolsOwn : OpenedFile::AlreadyOpen;
}

std::u16string already_open_unsaved_reason(std::u16string_view program) {
    return open_in(program) + u"，且有未保存的修改";
}

std::u16string already_open_note(std::u16string_view program) { return open_in(program) + u"，按原样打印，未关闭"; }

std::u16string left_in_users_hands_note(std::u16string_view program) {
    return std::u16string(program) + u" left running (in the user's hands)";
}

}  // namespace batch_print
