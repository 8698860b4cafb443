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
    const auto read = read_handoff_settings(kind, text::decode_lines(raw.substr(0, split), fuzz::latin1));
    fuzz::require(!read.settings.automatic || kind == HandoffKind::Page);
    const std::u16string folder = read.settings.document_folder.value_or(u"");
    // The list as loading makes it (one decoded text) holds the same lines as the line reader.
    const auto list_bytes = split < raw.size() ? raw.substr(split + 1) : std::string_view{};
    const PrintList list = print_list_from_text(text::decode_text(list_bytes, fuzz::latin1));
    const auto lines = text::decode_lines(list_bytes, fuzz::latin1);
    fuzz::require(list.size() == lines.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        fuzz::require(list.text(i) == lines[i] && list.checked(i));
        try {
            parse_entry(list.text(i), folder);
        } catch (const ConversionError&) {
        }
    }
    return 0;
}
