#include "batch_print/office/core/office_failure_reason.h"

#include "batch_print/run/core/entry_outcome.h"

namespace batch_print {
namespace {

constexpr std::uint32_t kClassStringInvalid = 0x800401F3;  // CO_E_CLASSSTRING: no such ProgID
constexpr std::uint32_t kClassNotRegistered = 0x80040154;  // REGDB_E_CLASSNOTREG
constexpr std::uint32_t kWordWrongPassword = 0x800A1520;   // Word error 5408
constexpr std::uint32_t kWordFileNotFound = 0x800A1436;    // Word error 5174
constexpr std::uint32_t kSystemFileNotFound = 0x80070002;  // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t kSystemPathNotFound = 0x80070003;  // ERROR_PATH_NOT_FOUND

}  // namespace

std::u16string office_failure_reason(const OfficeFailure& failure) {
    const bool word = failure.program == OfficeProgram::Word;
    switch (failure.code) {
        case kClassStringInvalid:
        case kClassNotRegistered: return word ? u"未安装 Word 或 WPS 文字" : u"未安装 Excel 或 WPS 表格";
        case kSystemFileNotFound:
        case kSystemPathNotFound: return kMissingFileReason;
        default: break;
    }
    // Excel answers every failed open with its one general error (1004), whatever the cause.
    if (word && failure.code == kWordWrongPassword) return kPasswordProtectedReason;
    if (failure.file_missing || (word && failure.code == kWordFileNotFound)) return kMissingFileReason;
    return std::u16string(failure.own_reason);
}

}  // namespace batch_print
