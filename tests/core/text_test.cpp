#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::vector<std::string> owned(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

// Every reader of a tool's output splits at the same six characters, and only at them.
TEST(Text, WordsSplitAtAsciiWhiteSpaceOnly) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t\n\r\f\v", {}},
        {"one", {"one"}},
        {"  PID  %CPU\tRSS COMM\r\n", {"PID", "%CPU", "RSS", "COMM"}},
        {"a\vb\fc\rd\ne", {"a", "b", "c", "d", "e"}},
        // Not white space: a NUL, a non-breaking space, other bytes above ASCII.
        {"a\0b"s, {"a\0b"s}},
        {"1\xC2\xA0" "2 \xFF", {"1\xC2\xA0" "2", "\xFF"}},
    };
    for (const auto& c : cases) EXPECT_EQ(owned(text::words(c.text)), c.words) << c.text;
}

TEST(Text, TakeWordMovesPastTheWordAndKeepsTheRest) {
    std::string_view rest = "  640  12.3   /Applications/My Tool.app  ";
    EXPECT_EQ(text::take_word(rest), "640");
    EXPECT_EQ(text::take_word(rest), "12.3");
    EXPECT_EQ(rest, "   /Applications/My Tool.app  ");
    EXPECT_EQ(text::trim(rest), "/Applications/My Tool.app");
    EXPECT_EQ(text::skip_blanks(rest), "/Applications/My Tool.app  ");
    rest = " \t ";
    EXPECT_EQ(text::take_word(rest), "");
    EXPECT_EQ(rest, "");
}

}  // namespace
