#include "batch_print/ui/core/notification_texts.h"

#include <algorithm>

#include "common/utf.h"

namespace batch_print {
namespace {

constexpr char16_t kEllipsis = u'…';
constexpr std::u16string_view kTipPrefix = u"连续打印：";
constexpr std::u16string_view kClickLine = u"单击查看打印记录";
// A line of its own never takes more than this, so that a long reason leaves room for others.
constexpr std::size_t kLineLimit = 120;

bool is_trailing_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The first `count` code units, one fewer when that would split a pair.
std::u16string_view head(std::u16string_view text, std::size_t count) {
    if (count < text.size() && count > 0 && is_trailing_surrogate(text[count])) --count;
    return text.substr(0, count);
}

// The last `count` code units, one fewer when that would split a pair.
std::u16string_view tail(std::u16string_view text, std::size_t count) {
    std::size_t start = text.size() - std::min(count, text.size());
    if (start > 0 && start < text.size() && is_trailing_surrogate(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

std::u16string shortened_in_middle(std::u16string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::u16string(text);
    if (limit == 0) return {};
    const std::size_t kept = limit - 1;  // one for the ellipsis
    const std::size_t ending = kept / 2;
    return std::u16string(head(text, kept - ending)) + kEllipsis + std::u16string(tail(text, ending));
}

std::u16string entry_tip_text(std::size_t ordinal, std::size_t count, std::u16string_view file_name) {
    const std::u16string progress = std::u16string(kTipPrefix) + progress_text(ordinal, count) + u" ";
    if (progress.size() >= kTipLimit) return shortened_in_middle(progress, kTipLimit);
    return progress + shortened_in_middle(file_name, kTipLimit - progress.size());
}

std::u16string finished_tip_text(const RunSummary& summary) {
    return shortened_in_middle(std::u16string(kTipPrefix) + summary_text(summary), kTipLimit);
}

bool not_printed(const EntryOutcome& outcome) {
    return outcome.kind == OutcomeKind::Failed || outcome.kind == OutcomeKind::Stopped;
}

Notice unprinted_notice(const std::vector<UnprintedEntry>& entries, std::size_t unprinted) {
    unprinted = std::max(unprinted, entries.size());
    Notice notice{
        shortened_in_middle(std::u16string(kTipPrefix) + text::decimal(unprinted) + u" 项未打印", kNoticeTitleLimit),
        {}};
    std::size_t listed = 0;
    for (const UnprintedEntry& entry : entries) {
        const std::u16string line = shortened_in_middle(entry.file_name + u"：" + entry.outcome, kLineLimit);
        const std::size_t left_out = unprinted - listed - 1;
        // Room for this line, the line about the rest (if any) and the click line.
        std::size_t needed = notice.text.size() + line.size() + 1 + kClickLine.size();
        if (left_out > 0) needed += (u"另有 " + text::decimal(left_out) + u" 项未列出").size() + 1;
        if (needed > kNoticeTextLimit) break;
        notice.text += line + u"\n";
        ++listed;
    }
    if (listed < unprinted) notice.text += u"另有 " + text::decimal(unprinted - listed) + u" 项未列出\n";
    notice.text += kClickLine;
    notice.waiting_tip = shortened_in_middle(notice.title + u"\n" + std::u16string(kClickLine), kTipLimit);
    return notice;
}

}  // namespace batch_print
