/*
 * Checks the rules for the copies field: which texts count as a number of copies, what message
 * goes with a refused one, and which keys may be typed. A text ends in one of three ways: accepted
 * with its number, refused with its number and a message, or a ConversionError when it is no whole
 * number that an int can hold.
 */
#include "batch_print/ui/core/copies_rules.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "batch_print/list/core/integer_text.h"

namespace {

struct CountCase {
    const char* name;
    std::u16string field;
    std::u16string field_after;
    bool accepted;
    int count;
    std::u16string_view message;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class AcceptCountCases : public testing::TestWithParam<CountCase> {};

TEST_P(AcceptCountCases, AcceptsZeroTo9999) {
    const auto& c = GetParam();
    // Copied because the parameter is const while the check may rewrite its argument: an empty
    // field comes back as "1".
    auto field = c.field;
    const auto check = batch_print::check_copies_field(field);
    EXPECT_EQ(field, c.field_after);
    EXPECT_EQ(check.accepted, c.accepted);
    EXPECT_EQ(check.count, c.count);
    EXPECT_EQ(check.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptCountCases,
    testing::Values(CountCase{"empty_becomes_one", u"", u"1", true, 1, u""},
                    CountCase{"zero", u"0", u"0", true, 0, u""}, CountCase{"most", u"9999", u"9999", true, 9999, u""},
                    CountCase{"leading_zeros", u"007", u"007", true, 7, u""},
                    CountCase{"too_many", u"10000", u"10000", false, 10000, batch_print::kTooManyCopiesMessage},
                    CountCase{"negative", u"-1", u"-1", false, -1, batch_print::kNegativeCountMessage},
                    CountCase{"most_negative", u"-2147483648", u"-2147483648", false, -2147483648,
                              batch_print::kNegativeCountMessage}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(check_copies_field, MessagesAreTheDialogTexts) {
    EXPECT_EQ(batch_print::kNegativeCountMessage, u"请输入正确的打印份数！");
    EXPECT_EQ(batch_print::kTooManyCopiesMessage, u"最大打印份数不能超过9999份");
}

class AcceptCountNotANumber : public testing::TestWithParam<std::u16string> {};

TEST_P(AcceptCountNotANumber, RaisesConversionError) {
    auto field = GetParam();
    EXPECT_THROW(batch_print::check_copies_field(field), batch_print::ConversionError);
}

// Blanks around the digits are refused, not trimmed. 2147483648 is one more than an int holds, so
// it throws, whereas 10000 converts and is refused with a message.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptCountNotANumber,
                         testing::Values(u"abc", u" 5", u"5 ", u"1.5", u"2147483648", u"99999999999"));

TEST(copies_key_allowed, PassesBackspaceAndDigitsOnly) {
    // An int counts here because a char16_t would wrap from 0xFFFF to 0 and never end the loop.
    for (int code = 0; code < 0x10000; ++code) {
        const bool expected = code == 8 || (code >= '0' && code <= '9');
        EXPECT_EQ(batch_print::copies_key_allowed(static_cast<char16_t>(code)), expected) << code;
    }
}

}  // namespace
