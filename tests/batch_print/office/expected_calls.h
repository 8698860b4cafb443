#pragma once
// The calls the tool makes to the Word and Excel stand-ins (and to the WPS programs, which follow
// their object models), as the call log summarises them (office_log.h), for comparing whole
// sequences.
#include <string>
#include <vector>

namespace expected_calls {

template <typename... Lists>
std::vector<std::string> concatenated(const Lists&... lists) {
    std::vector<std::string> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

// The dummy password that makes a protected file fail at once instead of asking.
inline const std::string password = "BSTR:#no-password#";

// The tool's look at the files open in an instance ("Word": its documents; "Excel": its
// workbooks), before every act that could lose the user's work.
std::vector<std::string> files_look(const std::string& program, const std::vector<std::wstring>& files);

// The guards, each value read before it is set.
extern const std::vector<std::string> word_settings;
extern const std::vector<std::string> excel_settings;

std::string document_open(const std::wstring& path);
// A new Word: the guards; the document opened unless it is open there already, and taken only
// as a new one of its name; each copy; the document closed and Word quit, neither saving.
std::vector<std::string> word_sequence(const std::wstring& path, int printouts);

std::string workbook_open(const std::wstring& path);
extern const std::string print_out;  // a workbook's
// The workbook opened and taken as the one Open returned, once it is known to be new.
std::vector<std::string> workbook_opened(const std::wstring& path);
// Opened, printed, saved and closed; then the instance looked at, to keep it only if it is still
// the tool's own.
std::vector<std::string> workbook_sequence(const std::wstring& path, int copies);
// The Office shutdown: the instance looked at, then quit.
extern const std::vector<std::string> excel_quit;

}  // namespace expected_calls
