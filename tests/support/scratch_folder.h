#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <string>
#include <string_view>

namespace test_support {

class ScratchFolder {
public:
    ScratchFolder();  // under the system's temporary folder
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    // The folder with its trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

// Makes `folder` this process's temporary folder (TMP and TEMP), where the programs under test look
// for their hand-off files and write their records.
void use_as_temporary_folder(const ScratchFolder& folder);

void write_file(const std::wstring& path, std::string_view bytes);
std::string read_file(const std::wstring& path);  // empty when missing
bool exists(const std::wstring& path);
std::string utf8(const std::wstring& text);  // for fixture contents

}  // namespace test_support
