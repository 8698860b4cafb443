#pragma once
// What a test of a whole print run hands Gravelin.exe: a document folder with the listed files,
// the page hand-off pair, and a temporary folder of its own.
#include <map>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace gravelin_test {

// A picture made at build time (PICTURE_FIXTURES), as a Windows path.
std::wstring picture_fixture(const std::wstring& name);

// A document folder with the files of the list: pictures are a real landscape picture, everything
// else a few bytes (Office stand-ins open only files that exist).
class DocumentFolder {
public:
    explicit DocumentFolder(const std::vector<std::wstring>& files);
    std::wstring path() const { return folder_.path(); }

private:
    test_support::ScratchFolder folder_;
};

// The page pair: the document folder, the automatic flag ("1" or "0"), a window position and an
// A4 page; the list's lines as given.
void write_page_handoff(const test_support::ScratchFolder& temp, const std::wstring& doc_path, const std::string& flag,
                        const std::vector<std::string>& entries);

// The default printer of the test's Wine prefix; empty when none is set.
std::wstring default_printer_name();

// TMP and TEMP for a Gravelin.exe that works in `temp`.
std::map<std::wstring, std::wstring> temporary_folder_environment(const test_support::ScratchFolder& temp);

}  // namespace gravelin_test
