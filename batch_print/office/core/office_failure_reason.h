#pragma once
// Why a step of Word's or Excel's failed, in words a user understands. Chosen by error number,
// never by Office's text, which is translated.
#include <cstdint>
#include <string>
#include <string_view>

namespace batch_print {

enum class OfficeProgram { Word, Excel };

inline constexpr char16_t kPasswordProtectedReason[] = u"文档有密码保护";

struct OfficeFailure {
    OfficeProgram program = OfficeProgram::Word;
    std::uint32_t code = 0;          // the HRESULT (or the EXCEPINFO's scode)
    std::u16string_view own_reason;  // Office's (or the system's) text with the code
    bool file_missing = false;       // the file to open is not there (learnt after the failure)
};

// "未安装 Word 或 WPS 文字" / "未安装 Excel 或 WPS 表格" when no server of the kind is registered,
// "文档有密码保护" for Word's wrong-password error, "文件不存在" for a file that is not there; else
// Office's own text.
std::u16string office_failure_reason(const OfficeFailure& failure);

}  // namespace batch_print
