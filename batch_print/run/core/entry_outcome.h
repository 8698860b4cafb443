#pragma once
// What a print run did with each entry, and the texts that show it to the user and in the run
// record.
#include <cstddef>
#include <string>

namespace batch_print {

enum class OutcomeKind {
    Printed,  // every copy was handed over (to Office or the spooler)
    Failed,   // a step or a copy failed; reason says why
    Skipped,  // a checked entry of a kind the tool does not print
    Stopped,  // a stop request left it out, or cut it short
};

struct EntryOutcome {
    OutcomeKind kind = OutcomeKind::Printed;
    int copies_printed = 0;
    // The first copy that failed, counted from 1; 0 when the failure was not one of a copy
    // (opening the file, saving the workbook).
    int failed_copy = 0;
    // In the words of the system that failed.
    std::u16string reason;
    // For the run record, when Office did not answer: whether that Office was ended or left
    // running.
    std::u16string office_note = {};
    // The program that served the entry where it was not Word or Excel ("WPS 文字", "WPS 表格").
    std::u16string served_by = {};
    // How that program was handled, for the run record (PrintTarget::document_remarks).
    std::u16string office_remarks = {};
    // A printed workbook that was not saved: why. The list shows it after "已打印，未保存：" when
    // the save failed; when the workbook was left unsaved on purpose (it could only be opened
    // read-only, or it is the user's) the list shows "已打印" and only the run record says why.
    std::u16string not_saved;
    bool not_saved_on_purpose = false;
};

struct RunSummary {
    int printed = 0;
    int failed = 0;
    int skipped = 0;
    int stopped = 0;
    // A copies field that did not convert ended the run at an entry that got no outcome.
    bool ended_by_error = false;

    void count(const EntryOutcome& outcome);
};

// The reason given when the file to print is not there.
inline constexpr char16_t kMissingFileReason[] = u"文件不存在";

// Why a workbook that could only be opened read-only was not saved.
inline constexpr char16_t kReadOnlyWorkbookReason[] = u"工作簿只能以只读方式打开";

// "已打印", "已打印，未保存：" + why, "失败：" + reason, "失败：第 2 份：" + reason (some copies were printed),
// "已跳过：不打印此类文件", "未打印：已停止", "已停止：第 3 份起未打印" (cut short after 2 copies).
std::u16string outcome_text(const EntryOutcome& outcome);

// What the run record adds to the outcome text: the program that served the entry where it was
// not Word or Excel, or what became of an Office that did not answer (which names the program);
// the remarks on how the program was handled; "未保存：" + why for a workbook left unsaved on
// purpose; joined by "；"; empty otherwise.
std::u16string record_note(const EntryOutcome& outcome);

// "正在打印 3/12": the ordinal of the entry being printed among the entries to print.
std::u16string progress_text(std::size_t ordinal, std::size_t count);

// "完成：已打印 10，失败 2，跳过 1", followed by "，已停止 3" when a stop left entries out.
std::u16string summary_text(const RunSummary& summary);

}  // namespace batch_print
