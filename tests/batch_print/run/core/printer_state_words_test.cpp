/*
 * Checks the words shown for a printer's state. A table of states runs through one parameterized
 * test that compares the words exactly, empty text included, and a separate test checks the
 * sentence that joins a printer's name with those words.
 */
#include "batch_print/run/core/printer_state_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batch_print::PrinterState;

struct StateCase {
    const char* label;
    PrinterState state;
    std::u16string words;
};

// GoogleTest finds this through the argument's namespace and prints the label for a failing case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.label; }

class PrinterStateWords : public testing::TestWithParam<StateCase> {};

TEST_P(PrinterStateWords, SayWhatKeepsThePrinterFromPrinting) {
    EXPECT_EQ(batch_print::printer_state_words(GetParam().state), GetParam().words);
}

// The two numbers of a state are separate sets of bits: 0x400 says nothing in the first but 脱机 in
// the second, and 0x80 with 0x400 still says it once. The labels become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bits, PrinterStateWords,
    testing::Values(StateCase{"Ready", {0, 0}, u""},
                    // Busy, printing, processing, warming up, waiting, power save: nothing wrong.
                    StateCase{"BusyAndPrinting", {0x200 | 0x400 | 0x4000 | 0x10000 | 0x2000 | 0x1000000, 0}, u""},
                    StateCase{"Offline", {0x80, 0}, u"脱机"}, StateCase{"UsedOffline", {0, 0x400}, u"脱机"},
                    StateCase{"OfflineBothWays", {0x80, 0x400}, u"脱机"}, StateCase{"Paused", {0x1, 0}, u"已暂停"},
                    StateCase{"Error", {0x2, 0}, u"出错"}, StateCase{"PaperOut", {0x10, 0}, u"缺纸"},
                    StateCase{"PaperJam", {0x8, 0}, u"卡纸"}, StateCase{"TonerLow", {0x20000, 0}, u"墨粉不足"},
                    StateCase{"DoorOpen", {0x400000, 0}, u"机盖打开"},
                    StateCase{"NotAvailable", {0x1000, 0}, u"不可用"},
                    StateCase{"UserIntervention", {0x100000, 0}, u"需要用户处理"},
                    // Several at once, in the table's order whatever the order of the bits.
                    StateCase{"PausedOfflineOutOfPaper", {0x10 | 0x1 | 0x80, 0}, u"脱机，已暂停，缺纸"},
                    StateCase{"UnknownBitsSayNothing", {0x80000000u, 0x1}, u""}),
    [](const testing::TestParamInfo<StateCase>& param_info) { return param_info.param.label; });

// 0x80 | 0x10 puts two words in the brackets, a state without words drops the brackets, and a
// missing name gives the fixed sentence whatever the state.
TEST(DefaultPrinterText, NamesThePrinterAndItsState) {
    EXPECT_EQ(batch_print::default_printer_text(u"HP LaserJet", {}), u"打印机：HP LaserJet");
    EXPECT_EQ(batch_print::default_printer_text(u"HP LaserJet", {0x80 | 0x10, 0}),
              u"打印机：HP LaserJet（脱机，缺纸）");
    EXPECT_EQ(batch_print::default_printer_text(std::nullopt, {0x80, 0}), u"没有默认打印机");
}

}  // namespace
