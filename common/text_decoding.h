#pragma once
// Reading the suite's text files: the byte-order mark decides the encoding,
// otherwise the system's ANSI code page; lines end at CR LF, LF or CR.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Decodes bytes in the system's ANSI code page (Windows: MultiByteToWideChar with CP_ACP).
using AnsiDecoder = std::function<std::u16string(std::string_view bytes)>;

// Whole-file contents to UTF-16. A UTF-8, UTF-16 LE or UTF-16 BE mark is honoured and
// dropped; invalid bytes become U+FFFD.
std::u16string decode_text(std::string_view bytes, const AnsiDecoder& decode_ansi);

// Splits at CR LF, lone LF and lone CR; a final line break adds no empty line.
std::vector<std::u16string> split_lines(std::u16string_view text);

// The same as split_lines(decode_text(bytes, decode_ansi)). UTF-8 is decoded line by line
// straight into the lines, without the whole text in between.
std::vector<std::u16string> decode_lines(std::string_view bytes, const AnsiDecoder& decode_ansi);

}  // namespace text
