#pragma once
// The program of a COM class's LocalServer32 command, as Office registers it:
//   "C:\Program Files\Microsoft Office\root\Office16\WINWORD.EXE" /Automation
//   C:\PROGRA~2\MICROS~1\Office16\WINWORD.EXE /Automation
//   %ProgramFiles%\Microsoft Office\Office16\EXCEL.EXE /automation -Embedding
// Environment variables and short names are the Windows side's to resolve; here the text only.
#include <string>
#include <string_view>
#include <vector>

namespace batch_print {

// The program path at the start of the command: the quoted text, else everything up to the
// first ".exe" that ends a word (an unquoted path may hold spaces), else the first word.
std::u16string server_program_path(std::u16string_view command);

// The program at the start of the command and every argument that names a program (a path that
// ends in ".exe"), in order: a launcher registered as the server names the program it starts:
//   "C:\Office\launcher.exe" "C:\Office16\WINWORD.EXE" -> both paths
std::vector<std::u16string> named_program_paths(std::u16string_view command);

}  // namespace batch_print
