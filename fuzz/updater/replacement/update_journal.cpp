// The journal reader: whatever a torn or foreign file holds, it reads or refuses it without a
// fault; what it reads it reads back the same once written again; and a journal it lets the
// updater follow names nothing outside the program folder, and nothing but the update's own
// files beside each target.
#include "common/path_comparison.h"
#include "common/text_decoding.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/updater/windows_full_path.h"
#include "updater/replacement/core/leftover_names.h"
#include "updater/replacement/core/update_journal.h"

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Suite\\";

bool same_entries(const updater::Journal& a, const updater::Journal& b) {
    if (a.files.size() != b.files.size()) return false;
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        const auto &x = a.files[i], &y = b.files[i];
        if (x.line != y.line || x.path != y.path || x.target != y.target || x.prepared != y.prepared ||
            x.backup != y.backup)
            return false;
    }
    return true;
}

// Written again as the updater writes it: its entries, then its progress.
std::vector<std::u16string> written_again(const updater::Journal& journal) {
    auto lines = updater::journal_lines(journal.files);
    if (journal.whole) {
        lines.push_back(updater::swapped_line(journal.files.size() - 1));
        lines.push_back(updater::whole_line());
    } else if (journal.swapped > 0) {
        lines.push_back(updater::swapped_line(journal.swapped));
    }
    return lines;
}

// A name the updater may follow is its own full form under the folder: Windows resolves it to
// exactly the folder and the name.
void require_kept_to_the_folder(const updater::Journal& journal) {
    const auto require_exact = [](const std::u16string& name) {
        fuzz::require(fuzz::full_path({u"C:", u"Program Files", u"Suite"}, name) == std::u16string(kFolder) + name);
    };
    for (const auto& entry : journal.files) {
        require_exact(entry.target);
        for (const auto* beside : {&entry.prepared, &entry.backup}) {
            if (beside->empty()) continue;
            require_exact(*beside);
            fuzz::require(beside->starts_with(entry.target + u".~"));
            fuzz::require(updater::is_update_leftover(beside->substr(beside->find_last_of(u'\\') + 1)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = text::decode_lines(fuzz::bytes(data, size), fuzz::latin1);
    auto journal = updater::parse_journal(lines);
    if (!journal) return 0;
    fuzz::require(!journal->files.empty() && journal->swapped <= journal->files.size());
    fuzz::require(!journal->whole || journal->swapped == journal->files.size());
    for (const auto& entry : journal->files) fuzz::require(!entry.target.empty() && !entry.prepared.empty());

    if (journal->full_paths) {
        // An earlier updater's full paths: made relative, each is the folder and the name again.
        const auto relative = updater::relative_to(*journal, std::u16string(kFolder));
        if (!relative) return 0;
        for (std::size_t i = 0; i < journal->files.size(); ++i)
            fuzz::require(paths::comparable(std::u16string(kFolder) + relative->files[i].target) ==
                          paths::comparable(journal->files[i].target));
        journal = relative;
    }
    const auto again = updater::parse_journal(written_again(*journal));
    fuzz::require(again && same_entries(*again, *journal) && again->swapped == journal->swapped &&
                  again->whole == journal->whole);
    if (updater::keeps_to_its_folder(*journal)) require_kept_to_the_folder(*journal);
    return 0;
}
