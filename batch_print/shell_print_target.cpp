/*
 * Hands each file, its path widened, to the printing code for its kind.
 */
#include "shell_print_target.h"

#include "win32/wide.h"

namespace batch_print {

void ShellPrintTarget::PrintDocX(const std::u16string& FileName, int Copys) {
    batch_print::PrintDocX(win32::wide(FileName), Copys);
}

void ShellPrintTarget::LoadXls(const std::u16string& SelDocFile) { excel_.LoadXls(win32::wide(SelDocFile)); }

void ShellPrintTarget::PrintJPG(const std::u16string& SouJPGFile) {
    // Qualified because the bare name would find this one-argument member.
    batch_print::PrintJPG(owner_, win32::wide(SouJPGFile), page_);
}

}  // namespace batch_print
