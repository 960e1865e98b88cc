/*
 * Checks where the cache, container and snapshot sources sit in the source table, and that each of
 * them runs its own scan when the environment gives it nothing to find.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "scan/scan.h"
#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

TEST(SourceTable, TheCacheContainerAndSnapshotSourcesFollowEachOtherInOrder) {
    auto table = scan::sources();
    auto at = std::find_if(table.begin(), table.end(), [](const scan::Source& s) { return s.name == "app_datacaches"; });
    ASSERT_NE(at, table.end());
    const std::string_view expected[] = {"app_datacaches", "sandbox_caches", "docker", "snapshots"};
    // Four rows must remain from app_datacaches onward, or the at[i] reads below would go past the
    // end of the table.
    ASSERT_GE(table.end() - at, 4);
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(at[static_cast<std::ptrdiff_t>(i)].name, expected[i]);
    // app_datacaches is the seventh row, zero-based index 6, which matches its place in ORDER in
    // sources_test.cpp.
    EXPECT_EQ(at - table.begin(), 6);
}

// tmutil exits 1, getconf cannot be run and Docker is looked for in a folder that does not exist.
// The two cache sources therefore look and find nothing (nullopt), while docker and snapshots each
// report their own skip sentence.
TEST(SourceTable, EachRowRunsItsOwnSource) {
    support::FixtureHome home;
    safety::tiers::Tiers tiers(home.home(), {}, {});
    support::FixtureTool tmutil("tmutil");
    tmutil.set_status(1);
    support::redirect_to_missing("getconf");
    support::DockerCandidates no_docker({home / "no/docker"});
    std::vector<scan::SourceResult> results;
    for (const auto& source : scan::sources()) {
        if (source.name == "app_datacaches" || source.name == "sandbox_caches" || source.name == "docker" ||
            source.name == "snapshots") {
            results.push_back(scan::run_source(source, tiers));
        }
    }
    const std::vector<scan::SourceResult> expected = {
        {"app_datacaches", {}, std::nullopt},
        {"sandbox_caches", {}, std::nullopt},
        {"docker", {}, "Docker isn't installed on this Mac"},
        {"snapshots", {}, "macOS wouldn't list snapshots right now"},
    };
    EXPECT_EQ(results, expected);
}

}  // namespace
