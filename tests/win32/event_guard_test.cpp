#include "win32/event_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "message_box_answerer.h"

namespace {

TEST(EventGuard, EscapingErrorBecomesOneMessageBoxWithItsText) {
    win32::set_application_title(L"Gravelin");
    test_support::MessageBoxAnswerer answerer;
    bool after = false;
    win32::guarded(nullptr, [] { throw std::runtime_error("'x1' is not a valid integer value"); });
    after = true;
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, L"'x1' is not a valid integer value");
    EXPECT_EQ(answerer.seen()[0].caption, L"Gravelin");
    EXPECT_TRUE(after);
}

TEST(EventGuard, HandlerWithoutErrorShowsNothing) {
    test_support::MessageBoxAnswerer answerer;
    int calls = 0;
    win32::guarded(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(answerer.seen().empty());
}

}  // namespace
