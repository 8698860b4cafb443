#pragma once
// The hand-off files that the suite's main program leaves in the temporary folder: a settings
// file and a list file, in a plain pair and a page pair, and the order in which they are applied.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "print_list.h"

namespace batch_print {

enum class HandoffKind { Plain, Page };

inline constexpr std::u16string_view kPlainSettingsFile = u"GravelinPara.Dat";
inline constexpr std::u16string_view kPlainListFile = u"GravelinData.Dat";
inline constexpr std::u16string_view kPageSettingsFile = u"GravelinParaSP.Dat";
inline constexpr std::u16string_view kPageListFile = u"GravelinDataSP.Dat";

struct HandoffSettings {
    std::u16string document_folder;
    std::u16string automatic_flag;  // line 2 of the page kind, as written
    bool automatic = false;         // the flag is exactly "1"; never for the plain kind
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int page_width_mm = 210;
    int page_height_mm = 297;
};

// A settings file that ends before a line its kind needs.
class MissingHandoffLine : public std::runtime_error {
public:
    MissingHandoffLine(std::u16string_view file, size_t line_number);
};

// Receives each setting as soon as its line has converted, in file order, so that what came
// before a failing line is already applied.
class HandoffSettingsSink {
public:
    virtual ~HandoffSettingsSink() = default;
    virtual void SetDocumentFolder(const std::u16string& document_folder) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetPageWidth(int millimetres) = 0;
    virtual void SetPageHeight(int millimetres) = 0;
};

// Walks the settings lines of the kind in order, handing each to the sink once converted.
// Raises ConversionError or MissingHandoffLine at the first line that fails.
HandoffSettings apply_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines,
                                     HandoffSettingsSink& sink);

// The same without a sink.
HandoffSettings parse_handoff_settings(HandoffKind kind, const std::vector<std::u16string>& lines);

// What loading needs from the window and the file system. File names are relative to the
// temporary folder.
class HandoffTarget : public HandoffSettingsSink {
public:
    virtual bool Exists(std::u16string_view file) = 0;
    // The whole file as lines; raises when it cannot be read.
    virtual std::vector<std::u16string> ReadLines(std::u16string_view file) = 0;
    // The whole file as one decoded text, for the list; by default the lines, each ended by LF.
    virtual std::u16string ReadText(std::u16string_view file);
    // May raise; loading ignores it.
    virtual void Delete(std::u16string_view file) = 0;
    virtual void AppendEntries(PrintList entries) = 0;
    // Called for the page kind whose flag is exactly "1", after the entries are in.
    virtual void ArmAutomaticRun() = 0;
};

// Loads the plain pair if its settings file exists, else the page pair if its settings file
// exists; returns the kind loaded, or nothing. Both files are read before anything is applied;
// an error ends the loading where it happens and leaves what was applied. Only a completely
// loaded plain pair is deleted; the page pair always stays.
std::optional<HandoffKind> load_handoff_files(HandoffTarget& target);

}  // namespace batch_print
