#pragma once
// Replacing one installed file with its staged copy at once, never leaving it truncated: the
// update's former way, file by file, kept for the benchmark that sets it beside today's.
#include <string>

namespace updater {

// Copies source over target. The copy is written to a temporary file beside target, flushed,
// and swapped in (an existing target keeps its attributes and security); on any failure
// target stays as it was, the temporary file is removed and a win32_error is thrown. Where
// no file can be created in target's folder but target itself is writable, target is
// rewritten in place instead. Target's folder must exist.
void replace_file(const std::wstring& source, const std::wstring& target);

// The in-place rewrite of an existing target: exactly source's bytes, flushed.
void copy_file_in_place(const std::wstring& source, const std::wstring& target);

}  // namespace updater
