/*
 * Tests the Docker source against a fake docker executable. parse_docker_size must turn the
 * client's decimal sizes into bytes. docker_bin must pick the first candidate that exists. scan
 * runs `system df`, then `ps -a`, then the dangling-images listing, and builds its items from
 * their output. The fixture answers each call by its number, counted from 1 over the fixture's
 * whole life. Each set_stdout, set_status or set_delay names the call it applies to.
 */
#include "scan/docker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "support/fixture_docker.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;
using scan::docker::parse_docker_size;
using Calls = support::FixtureTool::Calls;

// What `docker system df --format '{{json .}}'` prints: one object per row.
constexpr std::string_view REPORT =
    R"j({"Active":"3","Reclaimable":"1.234GB (45%)","Size":"2.741GB","TotalCount":"12","Type":"Images"})j"
    "\n"
    R"j({"Active":"1","Reclaimable":"0B (0%)","Size":"12.3kB","TotalCount":"4","Type":"Containers"})j"
    "\n"
    R"j({"Active":"1","Reclaimable":"524.3MB (80%)","Size":"655.4MB","TotalCount":"3","Type":"Local Volumes"})j"
    "\n"
    R"j({"Active":"0","Reclaimable":"1.5GB","Size":"1.5GB","TotalCount":"57","Type":"Build Cache"})j"
    "\n";
// `docker ps -a --format '{{.Image}}'`: a container running a dangling image shows its ID.
constexpr std::string_view CONTAINERS = "nginx:latest\n3f57d9401f8d\n  postgres:16  \n\n";
// `docker images --filter dangling=true --format '{{.ID}}\t{{.Size}}'`.
constexpr std::string_view DANGLING = "3f57d9401f8d\t142MB\na1b2c3d4e5f6\t1.05GB\r\n9e8d7c6b5a49\t310kB\nno-tab 5GB\n";

// Calls is a list of argument lists, one per run of the fake tool; the report call is always the
// first.
const Calls REPORT_CALL = {{"system", "df", "--format", "{{json .}}"}};
const std::vector<std::string> PS_ARGS = {"ps", "-a", "--format", "{{.Image}}"};
const std::vector<std::string> IMAGES_ARGS = {"images", "--filter", "dangling=true", "--format", "{{.ID}}\t{{.Size}}"};

TEST(ParseDockerSize, ReadsTheClientsDecimalUnits) {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    // One tenth to the power 401 of a terabyte is far below the smallest positive double. It tests
    // the underflow case.
    const std::string TINY_TB = "0." + std::string(400, '0') + "1TB";
    // The cases require: lower- or upper-case decimal units, a leading plus sign or dot, text
    // after a white-space run ignored, and Unicode spaces counted as white space. Binary units, a
    // space before the unit, a missing unit, a minus sign, commas and exponents all give 0. Values
    // too large saturate at the maximum.
    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"1.5GB", 1'500'000'000},
        {"12.3kB", 12'300},
        {"512B", 512},
        {"0B", 0},
        {"1.2GB (45%)", 1'200'000'000},
        {"  1.2GB\t(45%)", 1'200'000'000},
        {"\u00a01.2GB\u3000x", 1'200'000'000},  // Unicode white space around the run
        {"263.4MB", 263'399'999},              // the product lies just below and is cut
        {".5KB", 500},
        {"+2TB", 2'000'000'000'000},
        {"3.tb", 3'000'000'000'000},
        {"1.2GiB", 0},
        {"1.2 GB", 0},
        {"GB", 0},
        {"", 0},
        {"   ", 0},
        {"-5MB", 0},
        {"1,5GB", 0},
        {"1.2.3MB", 0},
        {"1e3B", 0},
        {"NaNB", 0},
        {"12", 0},
        {"20000000TB", MAX},
        {"18446744073709551615B", MAX},
        {std::string_view("9999999999999999999999999999999999999999999999999999999999999999999999B"), MAX},
        // Too small for a double is nothing, not the largest count.
        {TINY_TB, 0},
    };
    // 263.4 as a double lies slightly below 263.4, so times 1,000,000 it truncates to 263,399,999.
    for (const auto& [text, bytes] : cases) EXPECT_EQ(parse_docker_size(text), bytes) << text;
}

TEST(DockerBin, TakesTheFirstPlaceThatExists) {
    support::FixtureHome home;
    const std::string first = home.file("tools/one/docker", 1);
    const std::string second = home.file("tools/two/docker", 1);
    {
        support::DockerCandidates places({home / "tools/none/docker", first, second});
        // The missing first path is passed over and the second candidate wins, even though the
        // third also exists.
        EXPECT_EQ(scan::docker::docker_bin(), first);
    }
    {
        support::DockerCandidates places({home / "tools/none/docker", home / "tools/dangling"});
        // The link is created after the candidates are set. Its target does not exist, so neither
        // candidate counts and the result is empty.
        home.symlink("tools/dangling", home / "tools/missing");
        EXPECT_EQ(scan::docker::docker_bin(), std::nullopt);
    }
}

TEST(DockerSource, ReportsTheBuildCacheAndTheDanglingImagesNoContainerUses) {
    support::FixtureHome home;
    support::FixtureDocker docker(home.root() + "/docker-bin");
    // Calls 1, 2 and 3 receive the df report, the container images and the dangling-image list.
    docker.tool.set_stdout(REPORT, 1).set_stdout(CONTAINERS, 2).set_stdout(DANGLING, 3);
    Tiers tiers(home.home(), {}, {});

    auto found = scan::docker::scan(tiers);
    ASSERT_TRUE(found.has_value()) << found.error();
    // The dangling total is 1.05GB plus 310kB, 1,050,310,000. The first image is run by a
    // container, and the tab-less line cannot be read; neither is counted. The dangling item comes
    // first even though the build cache is larger.
    const std::vector<scan::ScanItem> expected = {
        {"docker://dangling-images", "docker", "Docker dangling images", 1'050'310'000, Tier::green,
         "Unreferenced layers from old builds."},
        {"docker://build-cache", "docker", "Docker build cache", 1'500'000'000, Tier::green,
         "Build steps Docker re-creates on the next build."},
    };
    EXPECT_EQ(json::dump(Json(*found)), json::dump(Json(expected)));
    Calls calls = REPORT_CALL;
    calls.push_back(PS_ARGS);
    calls.push_back(IMAGES_ARGS);
    EXPECT_EQ(docker.tool.calls(), calls);
    // 17 characters means the format holds a single tab character between the two fields, matching
    // how DANGLING separates them.
    EXPECT_EQ(IMAGES_ARGS.back().size(), 17u);
}

TEST(DockerSource, RowsThatGiveNothingGiveNoItem) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    support::FixtureDocker docker(home.root() + "/docker-bin");

    // Nothing to reclaim: an empty list, and neither image command runs.
    docker.tool.set_stdout(R"j({"Type":"Images","Reclaimable":"0B (0%)"})j"
                           "\n"
                           R"j({"Type":"Build Cache","Reclaimable":"0B"})j"
                           "\n",
                           1);
    auto empty = scan::docker::scan(tiers);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(docker.tool.call_count(), 1u);

    // Every dangling image is some container's: no dangling item, though the row gave a size.
    docker.tool.set_stdout(REPORT, 2).set_stdout("3f57d9401f8d\n", 3).set_stdout("3f57d9401f8d\t142MB\n", 4);
    auto used = scan::docker::scan(tiers);
    ASSERT_TRUE(used.has_value());
    ASSERT_EQ(used->size(), 1u);
    EXPECT_EQ((*used)[0].path, "docker://build-cache");

    // Unreadable lines and values are passed over; the container listing failing counts every
    // dangling image, the image listing failing counts none.
    docker.tool.set_stdout("not json\n[1,2]\n\"Images\"\n"
                           R"j({"Type":"Images","Reclaimable":5})j"
                           "\n"
                           R"j({"Type":"Build Cache","Reclaimable":"lots"})j"
                           "\n"
                           R"j({"Type":"Images","Reclaimable":"1GB"})j"
                           "\n",
                           5);
    // Call 6, the container listing, fails, so both dangling images count: 142MB plus 1GB gives
    // 1,142,000,000.
    docker.tool.set_status(1, 6).set_stdout("3f57d9401f8d\t142MB\na1b2c3d4e5f6\t1GB\n", 7);
    auto counted = scan::docker::scan(tiers);
    ASSERT_TRUE(counted.has_value());
    ASSERT_EQ(counted->size(), 1u);
    EXPECT_EQ((*counted)[0].size, 1'142'000'000u);

    // Call 9 lists no containers, but call 10 fails. Its output is ignored even though present, so
    // only the build-cache item remains.
    docker.tool.set_stdout(REPORT, 8).set_stdout("", 9).set_status(1, 10).set_stdout(DANGLING, 10);
    auto none = scan::docker::scan(tiers);
    ASSERT_TRUE(none.has_value());
    ASSERT_EQ(none->size(), 1u);
    EXPECT_EQ((*none)[0].path, "docker://build-cache");
}

TEST(DockerSource, SkipSentences) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string installed = "Docker isn't installed on this Mac";
    const std::string running = "Docker isn't running. Start Docker Desktop to include it";
    {
        // Both a missing candidate and an existing but non-executable one give the "isn't
        // installed" sentence.
        support::DockerCandidates none({home / "no/docker"});
        EXPECT_EQ(scan::docker::scan(tiers).error(), installed);
    }
    {
        support::DockerCandidates unstartable({home.file("bin/docker", 5)});  // not executable
        EXPECT_EQ(scan::docker::scan(tiers).error(), installed);
    }
    support::FixtureDocker docker(home.root() + "/docker-bin");
    // A failing report call with the daemon's connection error gives the "isn't running" sentence.
    docker.tool.set_stderr(
        "Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?\n", 1);
    docker.tool.set_status(1, 1);
    EXPECT_EQ(scan::docker::scan(tiers).error(), running);

    // A daemon that never answers cannot hold back the scan.
    docker.tool.set_stdout(REPORT, 2).set_delay(std::chrono::seconds(30), 2);
    sysbin::testing::cap_limits(std::chrono::milliseconds(200));
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(scan::docker::scan(tiers).error(), running);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(DockerSource, HungImageCommandsOnlyLoseTheirItem) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    support::FixtureDocker docker(home.root() + "/docker-bin");
    // Call 3, the dangling-image listing, hangs. Only that item is lost; the build-cache item from
    // call 1 still stands.
    docker.tool.set_stdout(REPORT, 1).set_stdout(CONTAINERS, 2).set_delay(std::chrono::seconds(30), 3);
    // Long enough for the two calls that answer on a loaded machine, short for the one that hangs.
    sysbin::testing::cap_limits(std::chrono::seconds(3));
    auto found = scan::docker::scan(tiers);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].path, "docker://build-cache");
}

}  // namespace
