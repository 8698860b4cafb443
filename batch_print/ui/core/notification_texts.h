#pragma once
// What the notification area says of an automatic run: the icon's tip as the run goes, and the
// notice at its end when entries were not printed. Each text fits the system's field for it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/run/core/entry_outcome.h"

namespace batch_print {

// The longest texts the system takes, in UTF-16 code units without the closing zero.
inline constexpr std::size_t kTipLimit = 127;
inline constexpr std::size_t kNoticeTitleLimit = 63;
inline constexpr std::size_t kNoticeTextLimit = 255;

// "连续打印：正在打印 3/50 报告.docx". A name too long for the tip loses its middle ("…"), so its
// beginning and its ending (the kind) stay readable.
std::u16string entry_tip_text(std::size_t ordinal, std::size_t count, std::u16string_view file_name);

// "连续打印：" + the summary ("完成：已打印 10，失败 2，跳过 1").
std::u16string finished_tip_text(const RunSummary& summary);

// Failed, or left out or cut short by a stop: what the notice counts.
bool not_printed(const EntryOutcome& outcome);

struct UnprintedEntry {
    std::u16string file_name;
    std::u16string outcome;  // as the list shows it ("失败：文件不存在")

    bool operator==(const UnprintedEntry&) const = default;
};

struct Notice {
    std::u16string title;
    std::u16string text;
    // The icon's tip while it waits for the user to see what was not printed.
    std::u16string waiting_tip = {};
};

// Title "连续打印：2 项未打印". Text: a line per entry ("报告.docx：失败：文件不存在") as far as
// they fit, then "另有 3 项未列出" when some did not (`unprinted` counts every entry not printed,
// named or not), and a last line saying that a click shows the run record. Waiting tip: the title
// and that click line, "连续打印：2 项未打印\n单击查看打印记录".
Notice unprinted_notice(const std::vector<UnprintedEntry>& entries, std::size_t unprinted);

// Text shortened to `limit` code units by an ellipsis in its middle, never splitting a
// surrogate pair.
std::u16string shortened_in_middle(std::u16string_view text, std::size_t limit);

}  // namespace batch_print
