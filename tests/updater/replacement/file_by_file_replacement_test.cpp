// The former way of replacing a file, kept as the baseline of the replacement benchmark
// (benchmarks/updater/replacement/), on real files: the comparison means something only while
// it still does what it did.
#include <gtest/gtest.h>

#include <functional>

#include "benchmarks/updater/replacement/file_by_file_replacement.h"
#include "install_folder.h"
#include "win32/unique_handle.h"
#include "win32/win32_error.h"

namespace {

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using updater::replace_file;
using updater_tests::file_names;
using updater_tests::open_unshared;

// A folder's files with their contents, to show that nothing was left beside a target.
class ReplaceFileTest : public testing::Test {
public:
    std::map<std::wstring, std::string> contents() const { return updater_tests::folder_contents(folder.path()); }
    ScratchFolder folder;
    std::wstring source = folder.file(L"staged.bin");
    std::wstring target = folder.file(L"installed.bin");
};

TEST_F(ReplaceFileTest, ReplacesALargerFileWithExactlyTheSourceBytes) {
    std::string bytes(3 * 1024 * 1024 + 17, '\0');  // several chunks, with a ragged end
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    write_file(source, bytes);
    write_file(target, std::string(5 * 1024 * 1024, 'o'));
    replace_file(source, target);
    EXPECT_EQ(read_file(target), bytes);
    EXPECT_EQ(file_names(folder.path()), (std::vector<std::wstring>{L"installed.bin", L"staged.bin"}));
}

TEST_F(ReplaceFileTest, CreatesANewTargetAndCopiesAnEmptyFile) {
    write_file(source, "");
    replace_file(source, target);
    EXPECT_TRUE(test_support::exists(target));
    EXPECT_EQ(read_file(target), "");
    write_file(source, "new");
    replace_file(source, folder.file(L"second.bin"));
    EXPECT_EQ(read_file(folder.file(L"second.bin")), "new");
}

TEST_F(ReplaceFileTest, KeepsTheTargetsAttributes) {
    write_file(source, "new");
    write_file(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    replace_file(source, target);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

struct CopyFailure {
    const char* name;
    std::function<void(ReplaceFileTest&, std::vector<win32::unique_handle>&)> arrange;
    std::wstring target;
};

void PrintTo(const CopyFailure& c, std::ostream* out) { *out << c.name; }

class ReplaceFileFailure : public ReplaceFileTest, public testing::WithParamInterface<CopyFailure> {};

TEST_P(ReplaceFileFailure, ThrowsAndLeavesTheTargetAndItsFolderAsTheyWere) {
    write_file(source, "new contents");
    write_file(target, "old contents of the installed file");
    std::vector<win32::unique_handle> held;
    GetParam().arrange(*this, held);
    const auto names_before = file_names(folder.path());
    EXPECT_THROW(replace_file(source, folder.file(GetParam().target)), win32::win32_error);
    held.clear();
    // A read-only file would outlive the scratch folder and meet a later test of the same
    // process id.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(file_names(folder.path()), names_before);
    EXPECT_EQ(read_file(target), "old contents of the installed file");
    if (std::string(GetParam().name) == "TargetReadOnly") {
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFileFailure,
    testing::Values(
        CopyFailure{"SourceMissing", [](auto& test, auto&) { ::DeleteFileW(test.source.c_str()); }, L"installed.bin"},
        CopyFailure{"TargetHeldOpen", [](auto& test, auto& held) { held.push_back(open_unshared(test.target)); },
                    L"installed.bin"},
        CopyFailure{"TargetReadOnly",
                    [](auto& test, auto&) { ::SetFileAttributesW(test.target.c_str(), FILE_ATTRIBUTE_READONLY); },
                    L"installed.bin"},
        CopyFailure{"SourceHeldOpen", [](auto& test, auto& held) { held.push_back(open_unshared(test.source)); },
                    L"installed.bin"},
        CopyFailure{"TargetFolderMissing", [](auto&, auto&) {}, L"missing\\installed.bin"}),
    [](const testing::TestParamInfo<CopyFailure>& param_info) { return std::string(param_info.param.name); });

TEST_F(ReplaceFileTest, InPlaceFormRewritesExactlyOrRefusesALockedTarget) {
    write_file(source, "short");
    write_file(target, "a much longer old file");
    updater::copy_file_in_place(source, target);
    EXPECT_EQ(read_file(target), "short");

    auto held = open_unshared(target);
    EXPECT_THROW(updater::copy_file_in_place(source, target), win32::win32_error);
    held.reset();
    EXPECT_EQ(read_file(target), "short");
}

}  // namespace
