// The hand-off pair: settings lines of either kind, then every list line as a print entry.
#include "batch_print/core/handoff_settings.h"
#include "batch_print/core/integer_text.h"
#include "batch_print/core/print_entry.h"
#include "batch_print/core/print_list.h"
#include "common/text_file.h"
#include "fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the kind; the rest is the settings file, then a form feed and the list.
    if (size == 0) return 0;
    const HandoffKind kind = data[0] & 1 ? HandoffKind::Page : HandoffKind::Plain;
    const auto raw = fuzz::bytes(data + 1, size - 1);
    const auto split = std::min(raw.find('\f'), raw.size());
    HandoffSettings settings;
    try {
        settings = ParseHandoffSettings(kind, text::decode_lines(raw.substr(0, split), fuzz::latin1));
        fuzz::require(!settings.automatic || kind == HandoffKind::Page);
    } catch (const ConversionError&) {
    } catch (const MissingHandoffLine&) {
    }
    const auto list = split < raw.size() ? raw.substr(split + 1) : std::string_view{};
    for (const PrintListItem& item : MakePrintList(text::decode_lines(list, fuzz::latin1))) {
        try {
            ParseEntry(item.text, settings.DocPath);
        } catch (const ConversionError&) {
        }
    }
    return 0;
}
