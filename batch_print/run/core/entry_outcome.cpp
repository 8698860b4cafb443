#include "batch_print/run/core/entry_outcome.h"

#include "common/utf.h"

namespace batch_print {

void RunSummary::count(const EntryOutcome& outcome) {
    switch (outcome.kind) {
        case OutcomeKind::Printed: ++printed; break;
        case OutcomeKind::Failed: ++failed; break;
        case OutcomeKind::Skipped: ++skipped; break;
        case OutcomeKind::Stopped: ++stopped; break;
    }
}

std::u16string outcome_text(const EntryOutcome& outcome) {
    switch (outcome.kind) {
        case OutcomeKind::Printed:
            if (outcome.not_saved.empty() || outcome.not_saved_on_purpose) return u"已打印";
            return u"已打印，未保存：" + outcome.not_saved;
        case OutcomeKind::Failed:
            // The copy is named only when others were printed: otherwise the whole entry failed.
            if (outcome.failed_copy > 0 && outcome.copies_printed > 0)
                return u"失败：第 " + text::decimal(outcome.failed_copy) + u" 份：" + outcome.reason;
            return u"失败：" + outcome.reason;
        case OutcomeKind::Skipped: return u"已跳过：不打印此类文件";
        case OutcomeKind::Stopped:
            if (outcome.copies_printed > 0)
                return u"已停止：第 " + text::decimal(outcome.copies_printed + 1) + u" 份起未打印";
            return u"未打印：已停止";
    }
    return {};
}

std::u16string record_note(const EntryOutcome& outcome) {
    std::u16string note = outcome.office_note.empty() ? outcome.served_by : outcome.office_note;
    const auto add = [&note](const std::u16string& part) {
        if (!part.empty()) note += (note.empty() ? u"" : u"；") + part;
    };
    add(outcome.office_remarks);
    if (outcome.kind == OutcomeKind::Printed && outcome.not_saved_on_purpose) add(u"未保存：" + outcome.not_saved);
    return note;
}

std::u16string progress_text(std::size_t ordinal, std::size_t count) {
    return u"正在打印 " + text::decimal(ordinal) + u"/" + text::decimal(count);
}

std::u16string summary_text(const RunSummary& summary) {
    std::u16string text = u"完成：已打印 " + text::decimal(summary.printed) + u"，失败 " +
                          text::decimal(summary.failed) + u"，跳过 " + text::decimal(summary.skipped);
    if (summary.stopped > 0) text += u"，已停止 " + text::decimal(summary.stopped);
    return text;
}

}  // namespace batch_print
