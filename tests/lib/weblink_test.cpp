/*
 * Tests weblink::open_page against a fixture open tool under a temporary home. Each of the four
 * known page names runs the tool once, with its site address as the only argument. Any other name,
 * or a tool that cannot start, comes back as an error sentence.
 */
#include "lib/weblink.h"

#include <gtest/gtest.h>

#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "update/site.h"

namespace {

std::string site(std::string_view path) { return "https://" + std::string(update::SITE_HOST) + std::string(path); }

TEST(WebPages, KnownNamesOpenTheirAddressAsTheOnlyArgument) {
    support::TempHome home;
    support::FixtureTool open("open");
    for (auto name : {"support", "privacy", "download", "feedback"})
        EXPECT_TRUE(weblink::open_page(name).has_value()) << name;
    // The four runs may finish in any order, so the test waits for all of them and compares them
    // as a multiset. Note that "privacy" maps to /privacy-policy.
    ASSERT_TRUE(open.wait_for_calls(4));
    auto calls = open.calls();
    ASSERT_EQ(calls.size(), 4u);
    std::multiset<std::vector<std::string>> seen(calls.begin(), calls.end());
    for (auto path : {"/support", "/privacy-policy", "/download", "/feedback"})
        EXPECT_EQ(seen.count({site(path)}), 1u) << path;
}

TEST(WebPages, UnknownNamesAndStartFailuresAnswerTheirSentences) {
    support::TempHome home;
    support::FixtureTool open("open");
    // Names are matched exactly: different case, surrounding spaces, the empty name and the path
    // form are all refused, and the tool is never run.
    for (std::string name : {"Download", " download", "download ", "", "privacy-policy"}) {
        EXPECT_EQ(weblink::open_page(name), std::unexpected(name + " is not a page Quvel knows about")) << name;
    }
    EXPECT_EQ(open.call_count(), 0u);

    // With the tool pointed at a missing file, the system's start-failure text follows "Could not
    // open your browser: ".
    support::redirect_to_missing("open");
    auto failed = weblink::open_page("feedback");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "Could not open your browser: No such file or directory (os error 2)");
}

}  // namespace
