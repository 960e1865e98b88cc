// Version texts and the comparison the check and the install both make.
#include "update/version.h"

#include <gtest/gtest.h>

namespace {

using update::Triple;

// parts accepts one to three dot-separated ASCII decimal numbers with missing ones read as 0,
// leading zeros allowed, surrounding blanks trimmed and anything after - or + ignored; each number
// may reach 4294967295 but not one more.
TEST(Version, PartsReadsTriplesAndRejectsEverythingElse) {
    struct Case {
        const char* text;
        std::optional<Triple> parts;
    };
    const Case cases[] = {
        {"1.0.7", Triple{1, 0, 7}},
        {"2", Triple{2, 0, 0}},
        {"2.1", Triple{2, 1, 0}},
        {"007.08.9", Triple{7, 8, 9}},
        {" \t1.0.8\n ", Triple{1, 0, 8}},
        {"\u00a01.0.8\u3000", Triple{1, 0, 8}},  // Unicode blanks too
        {"1.0.7-beta", Triple{1, 0, 7}},
        {"1.0.7+5", Triple{1, 0, 7}},
        {"1.0.7-beta.2+x.y", Triple{1, 0, 7}},
        {"4294967295.0.0", Triple{4294967295u, 0, 0}},
        {"4294967296.0.0", std::nullopt},
        {"1.0.8.1", std::nullopt},
        {"1..8", std::nullopt},
        {"1.0.", std::nullopt},
        {".1", std::nullopt},
        {"1.0.x", std::nullopt},
        {"v1.0.8", std::nullopt},
        {"1.0 .8", std::nullopt},
        {"+1.0.8", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"１.0.8", std::nullopt},  // a full-width digit is not 0-9
    };
    for (const auto& c : cases) {
        auto parts = update::parts(c.text);
        // Presence is compared before the value, so a wrong rejection or acceptance is reported
        // even where no triple can be compared.
        EXPECT_EQ(parts.has_value(), c.parts.has_value()) << '"' << c.text << '"';
        if (parts && c.parts) {
            EXPECT_EQ(*parts, *c.parts) << c.text;
        }
    }
}

TEST(Version, NewerOnlyWhenBothParseAndThePublishedOneIsGreater) {
    EXPECT_EQ(update::running_version(), "1.0.7");
    struct Case {
        const char* published;
        bool newer;
    };
    // Suffixes are ignored, so 1.0.7-beta and 1.0.7+5 equal 1.0.7 and are not newer.
    const Case cases[] = {
        {"1.0.8", true},   {"1.1", true},        {"2", true},        {" 1.0.8 ", true},  {"1.0.10", true},
        {"1.0.7", false},  {"1.0.6", false},     {"1.0.7-beta", false}, {"1.0.7+5", false}, {"0.9.99", false},
        {"1.0.8.1", false}, {"1..8", false},     {"1.0.x", false},   {"", false},        {"v1.0.8", false},
    };
    for (const auto& c : cases) EXPECT_EQ(update::is_newer(c.published, "1.0.7"), c.newer) << c.published;
    // Numbers, not texts, are compared; minor outranks patch, major outranks both.
    EXPECT_TRUE(update::is_newer("1.0.10", "1.0.9"));
    EXPECT_TRUE(update::is_newer("1.10.0", "1.9.99"));
    EXPECT_FALSE(update::is_newer("1.9.99", "2.0.0"));
    // A running version that cannot be read makes nothing newer.
    EXPECT_FALSE(update::is_newer("1.0.8", "not a version"));
}

}  // namespace
