/*
 * Checks the reason text that a failed Office call is reported with. Each row pairs a program, an
 * error number and a missing-file flag with the exact text expected. failure() gives all rows the
 * same description, so a row that gets this description back is one whose number has no wording of
 * its own for that program.
 */
#include "batch_print/office/core/office_failure_reason.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using batch_print::OfficeFailure;
using batch_print::OfficeProgram;

struct ReasonCase {
    const char* name;
    OfficeFailure failure;
    std::u16string reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class OfficeFailureReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(OfficeFailureReason, IsChosenByTheErrorNumber) {
    EXPECT_EQ(batch_print::office_failure_reason(GetParam().failure), GetParam().reason);
}

constexpr OfficeProgram Word = OfficeProgram::Word;
constexpr OfficeProgram Excel = OfficeProgram::Excel;
// Expected back unchanged where no fixed wording applies. The number in its brackets is plain text
// and does not follow the row's code: ServerGone passes 0x800706BA and still expects 0x800A03EC
// here.
constexpr std::u16string_view own = u"Office's own words (0x800A03EC)";

// The flag decides between two rows with Excel's 0x800A03EC: without it the description comes
// back, with it the reason is 文件不存在.
OfficeFailure failure(OfficeProgram program, std::uint32_t code, bool file_missing = false) {
    return {program, code, own, file_missing};
}

// The program is part of the key: 0x800A1520 means a password for Word but gives the plain
// description for Excel. The row names become test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, OfficeFailureReason,
    testing::Values(ReasonCase{"WordClassString", failure(Word, 0x800401F3), u"未安装 Word 或 WPS 文字"},
                    ReasonCase{"WordClassNotRegistered", failure(Word, 0x80040154), u"未安装 Word 或 WPS 文字"},
                    ReasonCase{"ExcelClassString", failure(Excel, 0x800401F3), u"未安装 Excel 或 WPS 表格"},
                    ReasonCase{"ExcelClassNotRegistered", failure(Excel, 0x80040154), u"未安装 Excel 或 WPS 表格"},
                    ReasonCase{"WordWrongPassword", failure(Word, 0x800A1520), u"文档有密码保护"},
                    // Excel's wrong password is its general error 1004: the number does not tell
                    // it apart.
                    ReasonCase{"ExcelGeneralError", failure(Excel, 0x800A03EC), std::u16string(own)},
                    ReasonCase{"ExcelGeneralErrorOnAMissingFile", failure(Excel, 0x800A03EC, true), u"文件不存在"},
                    ReasonCase{"WordFileNotFound", failure(Word, 0x800A1436), u"文件不存在"},
                    ReasonCase{"WordFileNotFoundErrorOfExcelIsNotOne", failure(Excel, 0x800A1436), std::u16string(own)},
                    ReasonCase{"WordPasswordErrorOfExcelIsNotOne", failure(Excel, 0x800A1520), std::u16string(own)},
                    ReasonCase{"SystemFileNotFound", failure(Excel, 0x80070002), u"文件不存在"},
                    ReasonCase{"SystemPathNotFound", failure(Word, 0x80070003), u"文件不存在"},
                    ReasonCase{"WordGeneralError", failure(Word, 0x800A03EC), std::u16string(own)},
                    ReasonCase{"ServerGone", failure(Word, 0x800706BA), std::u16string(own)},
                    ReasonCase{"NoCode", failure(Excel, 0), std::u16string(own)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
