// The hand-off pair as the loader reads it from the temporary folder: settings of either kind,
// then the list, kept as one decoded text, whose entries must be the lines of the line reader.
#include <map>

#include "batch_print/handoff/core/handoff_settings.h"
#include "batch_print/list/core/integer_text.h"
#include "batch_print/list/core/print_entry.h"
#include "common/text_decoding.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

namespace {

class InMemoryFolder final : public HandoffFolder {
public:
    std::map<std::u16string, std::string, std::less<>> files;

    bool exists(std::u16string_view file) const override { return files.find(file) != files.end(); }
    std::vector<std::u16string> read_lines(std::u16string_view file) const override {
        return text::decode_lines(files.find(file)->second, fuzz::latin1);
    }
    std::u16string read_text(std::u16string_view file) const override {
        return text::decode_text(files.find(file)->second, fuzz::latin1);
    }
    void remove(std::u16string_view) const override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the pair; the rest is the settings file, then a form feed and the list.
    if (size == 0) return 0;
    const bool page_pair = data[0] & 1;
    const auto raw = fuzz::bytes(data + 1, size - 1);
    const auto split = std::min(raw.find('\f'), raw.size());
    const std::string list_bytes(split < raw.size() ? raw.substr(split + 1) : std::string_view{});
    InMemoryFolder folder;
    folder.files[page_pair ? u"GravelinParaSP.Dat" : u"GravelinPara.Dat"] = std::string(raw.substr(0, split));
    folder.files[page_pair ? u"GravelinDataSP.Dat" : u"GravelinData.Dat"] = list_bytes;

    const HandoffLoad load = load_handoff_files(folder);
    fuzz::require(load.kind.has_value());
    fuzz::require(!load.automatic_run || (page_pair && !load.error));
    if (load.error) {
        fuzz::require(load.entries.empty());
        return 0;
    }
    const auto lines = text::decode_lines(list_bytes, fuzz::latin1);
    fuzz::require(load.entries.size() == lines.size());
    for (std::size_t i = 0; i < load.entries.size(); ++i) {
        fuzz::require(load.entries.text(i) == lines[i] && load.entries.checked(i));
        try {
            parse_entry(load.entries.text(i), load.settings.document_folder.value_or(u""));
        } catch (const ConversionError&) {
        }
    }
    return 0;
}
