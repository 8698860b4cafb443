#pragma once
// Whether an Office or WPS instance, or a file in it, is the tool's own: the one question asked
// before every act that can lose the user's work (quitting an instance, ending its process,
// closing or saving a file). What is the user's, or cannot be shown not to be, is never quit,
// ended, closed or saved: WPS runs the user's files in one shared process, and Word hands a
// session the user starts to a running hidden instance, so an instance the tool started can
// become the user's while the tool holds it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch_print {

// What is known of an instance at the moment of the act.
struct InstanceFacts {
    // The tool started the instance's process itself and knows which process it is.
    bool started_by_tool = false;
    // The process shows a window of its own (a visible top-level window that is not a dialog
    // box): someone works in it. Unknown counts as shown.
    std::optional<bool> shows_window;
    // The files open in it (their full names) when last listed; unknown when they could not be.
    std::optional<std::vector<std::u16string>> open_files;
};

// The tool's own: started by it, showing no window, holding no file but the tool's.
bool is_tools_instance(const InstanceFacts& facts, const std::vector<std::u16string>& tools_files);

// Where the file is among the open ones, if it is (paths compared as Windows compares them).
std::optional<std::size_t> find_open_file(const std::vector<std::u16string>& open_files, std::u16string_view file);

// What the object that Open returned turned out to be. Open hands back a file that is already
// open instead of opening it again ("False to activate the open document", Word's Documents.Open),
// so only a new one with the file's name is the tool's.
enum class OpenedFile {
    ToolsOwn,     // the count grew and the name is the file's
    AlreadyOpen,  // the file's name, but not shown to be new (a count unknown): the user's
    NotTheFile,   // another file: never touched
};
OpenedFile opened_file(std::optional<std::size_t> count_before, std::optional<std::size_t> count_after,
                       std::u16string_view returned_name, std::u16string_view file);

// program: the record name of the program ("Word", "WPS 文字").
// "文件已在 WPS 文字中打开，且有未保存的修改": the entry fails at once, so the user can save and print again.
std::u16string already_open_unsaved_reason(std::u16string_view program);
// "文件已在 Word 中打开，按原样打印，未关闭": printed as it stands and left open.
std::u16string already_open_note(std::u16string_view program);
// "打开后得到的不是要打印的文件".
inline constexpr char16_t kNotTheFileReason[] = u"打开后得到的不是要打印的文件";
// "WPS 表格 left running (in the user's hands)": an instance the tool let go of unquit.
std::u16string left_in_users_hands_note(std::u16string_view program);
// A program that refused named arguments was called again with them by position.
inline constexpr char16_t kPassedByPositionNote[] = u"named arguments refused: passed by position";

}  // namespace batch_print
