#include "batch_print/handoff/core/handoff_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace {

using batch_print::HandoffKind;
using Lines = std::vector<std::u16string>;

std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// A temporary folder of named files that records what is read and deleted, in order.
class RecordingFolder : public batch_print::HandoffFolder {
public:
    std::map<std::u16string, Lines> files;
    std::vector<std::u16string> undeletable;
    mutable std::vector<std::string> steps;

    bool exists(std::u16string_view file) const override { return files.count(std::u16string(file)) > 0; }
    Lines read_lines(std::u16string_view file) const override {
        steps.push_back("read " + utf8(file));
        const auto found = files.find(std::u16string(file));
        if (found == files.end()) throw std::runtime_error("cannot open " + utf8(file));
        return found->second;
    }
    void remove(std::u16string_view file) const override {
        steps.push_back("delete " + utf8(file));
        for (const auto& name : undeletable)
            if (name == file) throw std::runtime_error("in use");
        const_cast<RecordingFolder*>(this)->files.erase(std::u16string(file));
    }
};

// The settings that were read, in file order, as the window applies them.
std::vector<std::string> applied(const batch_print::HandoffSettings& s) {
    std::vector<std::string> steps;
    if (s.document_folder) steps.push_back("document_folder " + utf8(*s.document_folder));
    const auto number = [&](const char* name, const std::optional<int>& value) {
        if (value) steps.push_back(name + (" " + std::to_string(*value)));
    };
    number("left", s.left);
    number("top", s.top);
    number("width", s.width);
    number("height", s.height);
    number("page width", s.page_width_mm);
    number("page height", s.page_height_mm);
    return steps;
}

// Everything the load hands to the window, in the order the window applies it.
std::vector<std::string> applied(const batch_print::HandoffLoad& load) {
    auto steps = applied(load.settings);
    if (load.kind && !load.error) {
        std::string line = "append";
        for (const auto& item : load.entries)
            line += std::string(" [") + (item.checked ? "x" : " ") + "]" + utf8(item.text);
        steps.push_back(line);
    }
    if (load.automatic_run) steps.push_back("arm");
    return steps;
}

template <typename Error>
bool holds(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Error&) {
        return true;
    } catch (...) {
    }
    return false;
}

const Lines kPlainSettings = {u"D:\\文档\\", u"100", u"50", u"700", u"500"};
const Lines kPageSettings = {u"E:\\docs\\", u"1", u"10", u"20", u"800", u"600", u"148", u"210"};
const Lines kList = {u"   1  a.doc", u"", u"   2  图片.jpg"};

TEST(read_handoff_settings, PlainKindLeavesThePageSizeAndIsNeverAutomatic) {
    const auto read =
        batch_print::read_handoff_settings(HandoffKind::Plain, {u"D:\\x\\", u"1", u"-2", u"3", u"4", u"1"});
    const auto& s = read.settings;
    EXPECT_FALSE(read.error);
    EXPECT_EQ(s.document_folder, u"D:\\x\\");
    EXPECT_EQ((std::vector<int>{*s.left, *s.top, *s.width, *s.height}), (std::vector<int>{1, -2, 3, 4}));
    EXPECT_FALSE(s.page_width_mm) << "the page size stays as it was";
    EXPECT_FALSE(s.page_height_mm);
    EXPECT_FALSE(s.automatic);
}

// The page kind's second line, and whether it asks for an automatic run.
struct FlagCase {
    std::u16string flag;
    bool automatic;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << "flag \"" << utf8(c.flag) << '"'; }

class PageKindFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(PageKindFlag, IsAutomaticOnlyForExactlyOne) {
    auto lines = kPageSettings;
    lines[1] = GetParam().flag;
    const auto read = batch_print::read_handoff_settings(HandoffKind::Page, lines);
    const auto& s = read.settings;
    EXPECT_FALSE(read.error);
    EXPECT_EQ(s.automatic_flag, GetParam().flag);
    EXPECT_EQ(s.automatic, GetParam().automatic);
    EXPECT_EQ(s.document_folder, u"E:\\docs\\");
    EXPECT_EQ((std::vector<int>{*s.left, *s.top, *s.width, *s.height, *s.page_width_mm, *s.page_height_mm}),
              (std::vector<int>{10, 20, 800, 600, 148, 210}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PageKindFlag,
                         testing::Values(FlagCase{u"1", true}, FlagCase{u"0", false}, FlagCase{u"1 ", false},
                                         FlagCase{u" 1", false}, FlagCase{u"", false}, FlagCase{u"01", false}));

struct SettingsFailureCase {
    const char* name;
    HandoffKind kind;
    Lines lines;
    std::vector<std::string> applied;  // before the failing line
    bool conversion;                   // else a missing line
};

void PrintTo(const SettingsFailureCase& c, std::ostream* os) { *os << c.name; }

class HandoffSettingsFailure : public testing::TestWithParam<SettingsFailureCase> {};

// Each setting is kept as soon as its line converts; the first failure ends the walk there.
TEST_P(HandoffSettingsFailure, KeepsWhatWasReadBeforeTheFailingLine) {
    const auto& c = GetParam();
    const auto read = batch_print::read_handoff_settings(c.kind, c.lines);
    if (c.conversion)
        EXPECT_TRUE(holds<batch_print::ConversionError>(read.error));
    else
        EXPECT_TRUE(holds<batch_print::MissingHandoffLine>(read.error));
    EXPECT_EQ(applied(read.settings), c.applied);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffSettingsFailure,
    testing::Values(
        SettingsFailureCase{"plain_width_not_a_number",
                            HandoffKind::Plain,
                            {u"D:\\", u"100", u"50", u"abc", u"500"},
                            {"document_folder D:\\", "left 100", "top 50"},
                            true},
        SettingsFailureCase{"plain_left_with_blank",
                            HandoffKind::Plain,
                            {u"D:\\", u" 100", u"50", u"1", u"1"},
                            {"document_folder D:\\"},
                            true},
        SettingsFailureCase{
            "plain_overflow", HandoffKind::Plain, {u"D:\\", u"2147483648"}, {"document_folder D:\\"}, true},
        SettingsFailureCase{"plain_empty_file", HandoffKind::Plain, {}, {}, false},
        SettingsFailureCase{"plain_four_lines",
                            HandoffKind::Plain,
                            {u"D:\\", u"1", u"2", u"3"},
                            {"document_folder D:\\", "left 1", "top 2", "width 3"},
                            false},
        SettingsFailureCase{"page_no_flag_line", HandoffKind::Page, {u"E:\\"}, {"document_folder E:\\"}, false},
        SettingsFailureCase{"page_height_mm_bad",
                            HandoffKind::Page,
                            {u"E:\\", u"1", u"1", u"2", u"3", u"4", u"148", u"x"},
                            {"document_folder E:\\", "left 1", "top 2", "width 3", "height 4", "page width 148"},
                            true},
        SettingsFailureCase{"page_seven_lines",
                            HandoffKind::Page,
                            {u"E:\\", u"0", u"1", u"2", u"3", u"4", u"5"},
                            {"document_folder E:\\", "left 1", "top 2", "width 3", "height 4", "page width 5"},
                            false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MissingHandoffLine, NamesTheFileAndTheLine) {
    const auto read = batch_print::read_handoff_settings(HandoffKind::Page, {u"E:\\", u"1", u"1"});
    try {
        std::rethrow_exception(read.error);
    } catch (const batch_print::MissingHandoffLine& e) {
        EXPECT_EQ(std::string(e.what()), "GravelinParaSP.Dat 没有第 4 行");
    } catch (...) {
        FAIL() << "another error";
    }
}

TEST(load_handoff_files, PlainPairIsReadAppliedAppendedCheckedAndDeleted) {
    RecordingFolder folder;
    folder.files = {{u"GravelinPara.Dat", kPlainSettings}, {u"GravelinData.Dat", kList}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_EQ(load.kind, HandoffKind::Plain);
    EXPECT_FALSE(load.error);
    EXPECT_EQ(folder.steps, (std::vector<std::string>{"read GravelinPara.Dat", "read GravelinData.Dat",
                                                      "delete GravelinPara.Dat", "delete GravelinData.Dat"}));
    EXPECT_EQ(applied(load), (std::vector<std::string>{"document_folder D:\\文档\\", "left 100", "top 50", "width 700",
                                                       "height 500", "append [x]   1  a.doc [x] [x]   2  图片.jpg"}));
    EXPECT_TRUE(folder.files.empty());
}

TEST(load_handoff_files, FailedDeletionsAreIgnoredAndBothAreTried) {
    RecordingFolder folder;
    folder.files = {{u"GravelinPara.Dat", kPlainSettings}, {u"GravelinData.Dat", kList}};
    folder.undeletable = {u"GravelinPara.Dat", u"GravelinData.Dat"};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_EQ(load.kind, HandoffKind::Plain);
    EXPECT_FALSE(load.error);
    EXPECT_EQ(std::vector<std::string>(folder.steps.end() - 2, folder.steps.end()),
              (std::vector<std::string>{"delete GravelinPara.Dat", "delete GravelinData.Dat"}));
}

class LoadPagePair : public testing::TestWithParam<FlagCase> {};

TEST_P(LoadPagePair, IsAppliedKeptAndArmedOnlyForFlagOne) {
    auto settings = kPageSettings;
    settings[1] = GetParam().flag;
    RecordingFolder folder;
    folder.files = {{u"GravelinParaSP.Dat", settings}, {u"GravelinDataSP.Dat", {u"   1  x.jpg"}}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_EQ(load.kind, HandoffKind::Page);
    EXPECT_EQ(folder.steps, (std::vector<std::string>{"read GravelinParaSP.Dat", "read GravelinDataSP.Dat"}));
    std::vector<std::string> expected = {"document_folder E:\\docs\\",
                                         "left 10",
                                         "top 20",
                                         "width 800",
                                         "height 600",
                                         "page width 148",
                                         "page height 210",
                                         "append [x]   1  x.jpg"};
    if (GetParam().automatic) expected.push_back("arm");
    EXPECT_EQ(applied(load), expected);
    EXPECT_EQ(folder.files.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPagePair,
                         testing::Values(FlagCase{u"1", true}, FlagCase{u"0", false}, FlagCase{u"1 ", false}));

TEST(load_handoff_files, PlainPairWinsAndThePagePairStays) {
    RecordingFolder folder;
    folder.files = {{u"GravelinPara.Dat", kPlainSettings},
                    {u"GravelinData.Dat", kList},
                    {u"GravelinParaSP.Dat", kPageSettings},
                    {u"GravelinDataSP.Dat", kList}};
    EXPECT_EQ(batch_print::load_handoff_files(folder).kind, HandoffKind::Plain);
    EXPECT_EQ(folder.steps.front(), "read GravelinPara.Dat");
    for (const auto& step : folder.steps) EXPECT_EQ(step.find("SP.Dat"), std::string::npos) << step;
    EXPECT_EQ(folder.files.size(), 2u);
    EXPECT_EQ(folder.files.count(u"GravelinParaSP.Dat"), 1u);
}

TEST(load_handoff_files, NoSettingsFileLoadsNothing) {
    RecordingFolder folder;
    folder.files = {{u"GravelinData.Dat", kList}, {u"GravelinDataSP.Dat", kList}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_EQ(load.kind, std::nullopt);
    EXPECT_FALSE(load.error);
    EXPECT_TRUE(folder.steps.empty());
    EXPECT_TRUE(applied(load).empty());
}

TEST(load_handoff_files, MissingListFileEndsLoadingBeforeAnythingIsApplied) {
    RecordingFolder folder;
    folder.files = {{u"GravelinPara.Dat", kPlainSettings}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_TRUE(holds<std::runtime_error>(load.error));
    EXPECT_EQ(folder.steps, (std::vector<std::string>{"read GravelinPara.Dat", "read GravelinData.Dat"}));
    EXPECT_TRUE(applied(load).empty());
    EXPECT_EQ(folder.files.size(), 1u);
}

TEST(load_handoff_files, BadSettingsLineLeavesTheListEmptyAndTheFilesInPlace) {
    RecordingFolder folder;
    auto settings = kPlainSettings;
    settings[3] = u"宽";
    folder.files = {{u"GravelinPara.Dat", settings}, {u"GravelinData.Dat", kList}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_TRUE(holds<batch_print::ConversionError>(load.error));
    EXPECT_EQ(folder.steps, (std::vector<std::string>{"read GravelinPara.Dat", "read GravelinData.Dat"}));
    EXPECT_EQ(applied(load), (std::vector<std::string>{"document_folder D:\\文档\\", "left 100", "top 50"}));
    EXPECT_EQ(folder.files.size(), 2u);
}

TEST(load_handoff_files, AutomaticPageRunWithBadPageSizeIsNotArmed) {
    RecordingFolder folder;
    auto settings = kPageSettings;
    settings[7] = u"";
    folder.files = {{u"GravelinParaSP.Dat", settings}, {u"GravelinDataSP.Dat", kList}};
    const auto load = batch_print::load_handoff_files(folder);
    EXPECT_TRUE(holds<batch_print::ConversionError>(load.error));
    EXPECT_EQ(applied(load).back(), "page width 148");
    EXPECT_FALSE(load.automatic_run);
}

}  // namespace
