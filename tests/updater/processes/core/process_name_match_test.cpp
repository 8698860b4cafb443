#include "updater/processes/core/process_name_match.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    std::u16string image;
    std::u16string name;
    bool hit;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.image) << " for " << testing::PrintToString(c.name);
}

class ImageNameMatches : public testing::TestWithParam<MatchCase> {};

TEST_P(ImageNameMatches, SubstringWithAsciiFolding) {
    EXPECT_EQ(updater::image_name_matches(GetParam().image, GetParam().name), GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ImageNameMatches,
    testing::Values(MatchCase{u"Gravelin.exe", u"Gravelin.exe", true},
                    MatchCase{u"xGravelin.exe", u"Gravelin.exe", true},  // substring, not equality
                    MatchCase{u"gravelin.exe", u"Gravelin.exe", true},   // a to z folded
                    MatchCase{u"GRAVELIN.EXE", u"gravelin.exe", true},
                    MatchCase{u"Gravelin.exe.bak", u"Gravelin.exe", true},
                    MatchCase{u"Gravelin2.exe", u"Gravelin.exe", false}, MatchCase{u"Gravelin", u"Gravelin.exe", false},
                    MatchCase{u"Kestrow.exe", u"Scrivane.exe", false},
                    MatchCase{u"Ärger.exe", u"ärger.exe", false},  // only a to z fold
                    MatchCase{u"Ärger.exe", u"Ärger.EXE", true},
                    MatchCase{u"ＳCRIVANE.EXE", u"ｓcrivane.exe", false}));  // nor full-width letters

}  // namespace
