#include "batch_print/run/core/printer_state_words.h"

#include <array>

namespace batch_print {
namespace {

struct StateWord {
    std::uint32_t bit;
    std::u16string_view word;
};

// Values of winspool.h.
constexpr std::uint32_t kWorkOffline = 0x400;  // PRINTER_ATTRIBUTE_WORK_OFFLINE

constexpr std::array kStatusWords{
    StateWord{0x00000080, u"脱机"},          // PRINTER_STATUS_OFFLINE
    StateWord{0x00001000, u"不可用"},        // PRINTER_STATUS_NOT_AVAILABLE
    StateWord{0x00000001, u"已暂停"},        // PRINTER_STATUS_PAUSED
    StateWord{0x00000002, u"出错"},          // PRINTER_STATUS_ERROR
    StateWord{0x00000010, u"缺纸"},          // PRINTER_STATUS_PAPER_OUT
    StateWord{0x00000008, u"卡纸"},          // PRINTER_STATUS_PAPER_JAM
    StateWord{0x00000040, u"纸张有问题"},    // PRINTER_STATUS_PAPER_PROBLEM
    StateWord{0x00000020, u"需要手动送纸"},  // PRINTER_STATUS_MANUAL_FEED
    StateWord{0x00400000, u"机盖打开"},      // PRINTER_STATUS_DOOR_OPEN
    StateWord{0x00040000, u"没有墨粉"},      // PRINTER_STATUS_NO_TONER
    StateWord{0x00020000, u"墨粉不足"},      // PRINTER_STATUS_TONER_LOW
    StateWord{0x00000800, u"出纸盒已满"},    // PRINTER_STATUS_OUTPUT_BIN_FULL
    StateWord{0x00200000, u"内存不足"},      // PRINTER_STATUS_OUT_OF_MEMORY
    StateWord{0x00100000, u"需要用户处理"},  // PRINTER_STATUS_USER_INTERVENTION
    StateWord{0x00000004, u"正在删除"},      // PRINTER_STATUS_PENDING_DELETION
};

constexpr std::uint32_t kOffline = kStatusWords[0].bit;

void add(std::u16string& words, std::u16string_view word) {
    if (!words.empty()) words += u"，";
    words += word;
}

}  // namespace

std::u16string printer_state_words(PrinterState state) {
    // "Use printer offline" is how a user takes a printer offline; it reads as the status does.
    if (state.attributes & kWorkOffline) state.status |= kOffline;
    std::u16string words;
    for (const StateWord& entry : kStatusWords)
        if (state.status & entry.bit) add(words, entry.word);
    return words;
}

std::u16string default_printer_text(const std::optional<std::u16string>& name, PrinterState state) {
    if (!name) return u"没有默认打印机";
    std::u16string text = u"打印机：" + *name;
    const std::u16string words = printer_state_words(state);
    if (!words.empty()) text += u"（" + words + u"）";
    return text;
}

}  // namespace batch_print
