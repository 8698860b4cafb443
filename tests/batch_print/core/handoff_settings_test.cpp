/*
 * Tests the reading of a settings file and its companion list at three depths: parsing settings
 * lines into a struct, applying them to a target one at a time, and loading a whole pair from a
 * folder. The apply and load tests run against an in-memory target that logs its calls as strings,
 * so comparing one vector checks both what happened and in which order. The tests build on fixed
 * sample lines and spoil one of them to reach a failure. Order matters throughout: both files are
 * read before anything is applied, and deleting or arming comes last.
 */
#include "batch_print/core/handoff_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_print/core/integer_text.h"
#include "common/utf.h"

namespace {

using batch_print::HandoffKind;
using Lines = std::vector<std::u16string>;

// Steps are kept as UTF-8 so that they compare with plain string literals; the Chinese names in
// the expected steps match only if those literals are UTF-8 as well.
std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// A temporary folder of named files and a window that records what is applied, in order.
class RecordingTarget : public batch_print::HandoffTarget {
public:
    // Stands for the folder: a name in the map is a file that exists, so what is left after a load
    // shows which files were deleted.
    std::map<std::u16string, Lines> files;
    // Names whose deletion throws, as for a file another program holds open.
    std::vector<std::u16string> undeletable;
    std::vector<std::string> steps;

    // Leaves no step, so a test that expects no steps still allows the loader to look for files.
    bool Exists(std::u16string_view file) override { return files.count(std::u16string(file)) > 0; }
    // The step is logged before the lookup, so a read that fails still shows up as the last thing
    // tried.
    Lines ReadLines(std::u16string_view file) override {
        steps.push_back("read " + utf8(file));
        const auto found = files.find(std::u16string(file));
        if (found == files.end()) throw std::runtime_error("cannot open " + utf8(file));
        return found->second;
    }
    // Logs the attempt first and throws before erasing, so a refused deletion is visible in the
    // steps while the file stays in the map.
    void Delete(std::u16string_view file) override {
        steps.push_back("delete " + utf8(file));
        for (const auto& name : undeletable)
            if (name == file) throw std::runtime_error("in use");
        files.erase(std::u16string(file));
    }
    void SetDocPath(const std::u16string& path) override { steps.push_back("DocPath " + utf8(path)); }
    void SetLeft(int v) override { steps.push_back("left " + std::to_string(v)); }
    void SetTop(int v) override { steps.push_back("top " + std::to_string(v)); }
    void SetWidth(int v) override { steps.push_back("width " + std::to_string(v)); }
    void SetHeight(int v) override { steps.push_back("height " + std::to_string(v)); }
    void SetPageWidth(int v) override { steps.push_back("page width " + std::to_string(v)); }
    void SetPageHeight(int v) override { steps.push_back("page height " + std::to_string(v)); }
    // The whole list becomes one step, which also shows that it arrives in a single call. An entry
    // with empty text leaves a bare "[x]", so blank lines can be seen in the result.
    void AppendEntries(batch_print::PrintList entries) override {
        std::string line = "append";
        for (const auto& item : entries) line += std::string(" [") + (item.checked ? "x" : " ") + "]" + utf8(item.text);
        steps.push_back(line);
    }
    void ArmAutomaticRun() override { steps.push_back("arm"); }
};

// Line order of the plain kind: document folder, left, top, width, height.
const Lines kPlainSettings = {u"D:\\文档\\", u"100", u"50", u"700", u"500"};
// The page kind has the automatic flag as its second line, which moves the window numbers down by
// one, and ends with the page width and height in millimetres.
const Lines kPageSettings = {u"E:\\docs\\", u"1", u"10", u"20", u"800", u"600", u"148", u"210"};
// The blank line in the middle must survive as an entry of its own.
const Lines kList = {u"   1  a.doc", u"", u"   2  图片.jpg"};

// The sixth line, "1", is surplus for this kind and must not be taken for a flag. Without page
// lines the size stays at 210 by 297 mm, and a negative top is accepted.
TEST(ParseHandoffSettings, PlainKindKeepsThePageDefaultsAndIsNeverAutomatic) {
    const auto s = batch_print::ParseHandoffSettings(HandoffKind::Plain, {u"D:\\x\\", u"1", u"-2", u"3", u"4", u"1"});
    EXPECT_EQ(s.DocPath, u"D:\\x\\");
    EXPECT_EQ((std::vector<int>{s.left, s.top, s.width, s.height}), (std::vector<int>{1, -2, 3, 4}));
    EXPECT_EQ(s.page_width_mm, 210);
    EXPECT_EQ(s.page_height_mm, 297);
    EXPECT_FALSE(s.automatic);
}

struct FlagCase {
    std::u16string flag;
    bool automatic;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << "flag \"" << utf8(c.flag) << '"'; }

class PageKindFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(PageKindFlag, IsAutomaticOnlyForExactlyOne) {
    auto lines = kPageSettings;
    lines[1] = GetParam().flag;
    const auto s = batch_print::ParseHandoffSettings(HandoffKind::Page, lines);
    EXPECT_EQ(s.automatic_flag, GetParam().flag);
    EXPECT_EQ(s.automatic, GetParam().automatic);
    EXPECT_EQ(s.DocPath, u"E:\\docs\\");
    EXPECT_EQ((std::vector<int>{s.left, s.top, s.width, s.height, s.page_width_mm, s.page_height_mm}),
              (std::vector<int>{10, 20, 800, 600, 148, 210}));
}

// The flag is compared as text, not as a number: "01" and "1 " do not count as "1".
INSTANTIATE_TEST_SUITE_P(Cases, PageKindFlag,
                         testing::Values(FlagCase{u"1", true}, FlagCase{u"0", false}, FlagCase{u"1 ", false},
                                         FlagCase{u" 1", false}, FlagCase{u"", false}, FlagCase{u"01", false}));

struct SettingsFailureCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    HandoffKind kind;
    Lines lines;
    std::vector<std::string> applied;  // before the failing line
    bool conversion;                   // else a missing line
};

class HandoffSettingsFailure : public testing::TestWithParam<SettingsFailureCase> {};

// Each setting is applied as soon as its line converts; the first failure ends the walk there.
TEST_P(HandoffSettingsFailure, KeepsWhatWasAppliedBeforeTheFailingLine) {
    const auto& c = GetParam();
    RecordingTarget sink;
    // EXPECT_THROW needs the exception type at compile time, so the case carries a bool and the
    // type is chosen by branching here.
    if (c.conversion)
        EXPECT_THROW(batch_print::ApplyHandoffSettings(c.kind, c.lines, sink), batch_print::ConversionError);
    else
        EXPECT_THROW(batch_print::ApplyHandoffSettings(c.kind, c.lines, sink), batch_print::MissingHandoffLine);
    EXPECT_EQ(sink.steps, c.applied);
}

// The overflow case is one above the largest 32-bit int, 2147483647. In the page cases the flag
// line produces no step, so "left" follows "DocPath" directly, and even a flag of "1" arms nothing
// here.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffSettingsFailure,
    testing::Values(
        SettingsFailureCase{"plain_width_not_a_number", HandoffKind::Plain, {u"D:\\", u"100", u"50", u"abc", u"500"},
                            {"DocPath D:\\", "left 100", "top 50"}, true},
        SettingsFailureCase{"plain_left_with_blank", HandoffKind::Plain, {u"D:\\", u" 100", u"50", u"1", u"1"},
                            {"DocPath D:\\"}, true},
        SettingsFailureCase{"plain_overflow", HandoffKind::Plain, {u"D:\\", u"2147483648"}, {"DocPath D:\\"}, true},
        SettingsFailureCase{"plain_empty_file", HandoffKind::Plain, {}, {}, false},
        SettingsFailureCase{"plain_four_lines", HandoffKind::Plain, {u"D:\\", u"1", u"2", u"3"},
                            {"DocPath D:\\", "left 1", "top 2", "width 3"}, false},
        SettingsFailureCase{"page_no_flag_line", HandoffKind::Page, {u"E:\\"}, {"DocPath E:\\"}, false},
        SettingsFailureCase{"page_height_mm_bad", HandoffKind::Page,
                            {u"E:\\", u"1", u"1", u"2", u"3", u"4", u"148", u"x"},
                            {"DocPath E:\\", "left 1", "top 2", "width 3", "height 4", "page width 148"}, true},
        SettingsFailureCase{"page_seven_lines", HandoffKind::Page, {u"E:\\", u"0", u"1", u"2", u"3", u"4", u"5"},
                            {"DocPath E:\\", "left 1", "top 2", "width 3", "height 4", "page width 5"}, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MissingHandoffLine, NamesTheFileAndTheLine) {
    try {
        batch_print::ParseHandoffSettings(HandoffKind::Page, {u"E:\\", u"1", u"1"});
        FAIL() << "no error";
    } catch (const batch_print::MissingHandoffLine& e) {
        EXPECT_EQ(std::string(e.what()), "GravelinParaSP.Dat has no line 4");
    }
}

TEST(LoadHandoffFiles, PlainPairIsReadAppliedAppendedCheckedAndDeleted) {
    RecordingTarget target;
    target.files = {{u"GravelinPara.Dat", kPlainSettings}, {u"GravelinData.Dat", kList}};
    EXPECT_EQ(batch_print::LoadHandoffFiles(target), HandoffKind::Plain);
    EXPECT_EQ(target.steps, (std::vector<std::string>{
                                "read GravelinPara.Dat", "read GravelinData.Dat", "DocPath D:\\文档\\", "left 100",
                                "top 50", "width 700", "height 500", "append [x]   1  a.doc [x] [x]   2  图片.jpg",
                                "delete GravelinPara.Dat", "delete GravelinData.Dat"}));
    EXPECT_TRUE(target.files.empty());
}

// A deletion that throws must neither reach the caller nor stop the second one from being tried.
TEST(LoadHandoffFiles, FailedDeletionsAreIgnoredAndBothAreTried) {
    RecordingTarget target;
    target.files = {{u"GravelinPara.Dat", kPlainSettings}, {u"GravelinData.Dat", kList}};
    target.undeletable = {u"GravelinPara.Dat", u"GravelinData.Dat"};
    EXPECT_EQ(batch_print::LoadHandoffFiles(target), HandoffKind::Plain);
    EXPECT_EQ(std::vector<std::string>(target.steps.end() - 2, target.steps.end()),
              (std::vector<std::string>{"delete GravelinPara.Dat", "delete GravelinData.Dat"}));
}

struct PageCase {
    std::u16string flag;
    bool armed;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << "flag \"" << utf8(c.flag) << '"'; }

class LoadPagePair : public testing::TestWithParam<PageCase> {};

// The full comparison also proves that no deletion is tried for this kind, and that arming comes
// only after the entries are appended.
TEST_P(LoadPagePair, IsAppliedKeptAndArmedOnlyForFlagOne) {
    auto settings = kPageSettings;
    settings[1] = GetParam().flag;
    RecordingTarget target;
    target.files = {{u"GravelinParaSP.Dat", settings}, {u"GravelinDataSP.Dat", {u"   1  x.jpg"}}};
    EXPECT_EQ(batch_print::LoadHandoffFiles(target), HandoffKind::Page);
    std::vector<std::string> expected = {"read GravelinParaSP.Dat", "read GravelinDataSP.Dat", "DocPath E:\\docs\\",
                                         "left 10",   "top 20",  "width 800",   "height 600",  "page width 148",
                                         "page height 210", "append [x]   1  x.jpg"};
    if (GetParam().armed) expected.push_back("arm");
    EXPECT_EQ(target.steps, expected);
    EXPECT_EQ(target.files.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPagePair,
                         testing::Values(PageCase{u"1", true}, PageCase{u"0", false}, PageCase{u"1 ", false}));

TEST(LoadHandoffFiles, PlainPairWinsAndThePagePairStays) {
    RecordingTarget target;
    target.files = {{u"GravelinPara.Dat", kPlainSettings}, {u"GravelinData.Dat", kList},
                    {u"GravelinParaSP.Dat", kPageSettings}, {u"GravelinDataSP.Dat", kList}};
    EXPECT_EQ(batch_print::LoadHandoffFiles(target), HandoffKind::Plain);
    EXPECT_EQ(target.steps.front(), "read GravelinPara.Dat");
    for (const auto& step : target.steps) EXPECT_EQ(step.find("SP.Dat"), std::string::npos) << step;
    EXPECT_EQ(target.files.size(), 2u);
    EXPECT_EQ(target.files.count(u"GravelinParaSP.Dat"), 1u);
}

TEST(LoadHandoffFiles, NoSettingsFileLoadsNothing) {
    RecordingTarget target;
    target.files = {{u"GravelinData.Dat", kList}, {u"GravelinDataSP.Dat", kList}};
    EXPECT_EQ(batch_print::LoadHandoffFiles(target), std::nullopt);
    EXPECT_TRUE(target.steps.empty());
}

// The list is read before the first setting is applied, so a missing list leaves the window
// untouched and the settings file in place.
TEST(LoadHandoffFiles, MissingListFileEndsLoadingBeforeAnythingIsApplied) {
    RecordingTarget target;
    target.files = {{u"GravelinPara.Dat", kPlainSettings}};
    EXPECT_THROW(batch_print::LoadHandoffFiles(target), std::runtime_error);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"read GravelinPara.Dat", "read GravelinData.Dat"}));
    EXPECT_EQ(target.files.size(), 1u);
}

// Index 3 is the width. Folder, left and top stay applied, but the failure comes before the append
// and the deletions.
TEST(LoadHandoffFiles, BadSettingsLineLeavesTheListEmptyAndTheFilesInPlace) {
    RecordingTarget target;
    auto settings = kPlainSettings;
    settings[3] = u"宽";
    target.files = {{u"GravelinPara.Dat", settings}, {u"GravelinData.Dat", kList}};
    EXPECT_THROW(batch_print::LoadHandoffFiles(target), batch_print::ConversionError);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"read GravelinPara.Dat", "read GravelinData.Dat",
                                                      "DocPath D:\\文档\\", "left 100", "top 50"}));
    EXPECT_EQ(target.files.size(), 2u);
}

// Index 7 is the page height, the last line, and empty text does not convert. The flag "1" was
// read long before, yet arming must wait until all settings have been applied.
TEST(LoadHandoffFiles, AutomaticPageRunWithBadPageSizeIsNotArmed) {
    RecordingTarget target;
    auto settings = kPageSettings;
    settings[7] = u"";
    target.files = {{u"GravelinParaSP.Dat", settings}, {u"GravelinDataSP.Dat", kList}};
    EXPECT_THROW(batch_print::LoadHandoffFiles(target), batch_print::ConversionError);
    EXPECT_EQ(target.steps.back(), "page width 148");
}

}  // namespace
