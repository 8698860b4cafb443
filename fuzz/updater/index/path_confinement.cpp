// The path confinement's promise: an index path it accepts, joined to the program folder and made a
// full path the way Windows does, names something under that folder.
#include "common/path_comparison.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/updater/windows_full_path.h"
#include "updater/index/core/path_confinement.h"

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Suite\\";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Half of the inputs as Latin-1 (dots, slashes and letters are frequent), half as UTF-16.
    if (size == 0) return 0;
    const auto raw = fuzz::bytes(data + 1, size - 1);
    const std::u16string path = data[0] & 1 ? fuzz::utf16(raw) : fuzz::latin1(raw);
    if (!updater::is_confined_relative_path(path)) return 0;
    for (const char16_t c : path) fuzz::require(c >= 0x20);  // no control character passes
    const std::u16string full = fuzz::full_path({u"C:", u"Program Files", u"Suite"}, path);
    // Inside or the folder itself (which the later full-path check refuses), never above it.
    fuzz::require(paths::lies_inside_folder(full, kFolder) || full + u"\\" == kFolder);
    return 0;
}
