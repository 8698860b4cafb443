#pragma once
// Reads a whole text file with the suite's rule (mark, else the ANSI code page) into lines.
#include <string>
#include <vector>

namespace win32 {

// Throws win32_error when the file cannot be opened or read.
std::vector<std::u16string> read_text_file_lines(const std::wstring& path);

// The same, as one text with its line ends.
std::u16string read_text_file(const std::wstring& path);

std::u16string decode_ansi(std::string_view bytes);  // CP_ACP

bool file_exists(const std::wstring& path);

}  // namespace win32
