#pragma once
// Replacing an installed file with its staged copy, never leaving it truncated.
#include <string>

// Copies Source over Target. The copy is written to a temporary file beside Target, flushed,
// and swapped in (an existing Target keeps its attributes and security); on any failure
// Target stays as it was, the temporary file is removed and a win32_error is thrown. Where
// no file can be created in Target's folder but Target itself is writable, Target is
// rewritten in place instead. Target's folder must exist.
void CopyFileStream(const std::wstring& Source, const std::wstring& Target);

namespace updater {

// The in-place rewrite of an existing target: exactly Source's bytes, flushed.
void copy_file_in_place(const std::wstring& source, const std::wstring& target);

}  // namespace updater
