// Names that are not UTF-8, the whole way: the sources' records as the page receives them,
// sent back unchanged through the real `start_clean` row, acted on by their own bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clean/log.h"
#include "core/wire_path.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "support/call_row.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"

namespace {

using safety::tiers::Tiers;

// `lstat` counts a symbolic link as present in its own right, without following it.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The item of a source's JSON whose path is the wire form of `bytes`, as the page finds it.
Json item_for(const Json& items, const std::string& bytes) {
    // The page matches items by the wire form of the bytes. A missing item adds a failure and
    // yields an empty object, so the rest of the test still runs.
    const std::string wanted = wire::encode(bytes);
    for (const auto& item : items)
        if (item.at("path") == wanted) return item;
    ADD_FAILURE() << "no item for " << wanted << " in " << items;
    return Json::object();
}

// What the page sends for an item it was shown.
Json request_of(const Json& item) {
    // Only these four keys, as the page sends back.
    return {{"path", item.at("path")}, {"name", item.at("name")}, {"category", item.at("category")},
            {"size", item.at("size")}};
}

// Each history entry is flattened to "op path" so the whole log compares in one check.
std::vector<std::string> ops_and_paths(const std::vector<clean::LogEntry>& history) {
    std::vector<std::string> out;
    for (const auto& entry : history) out.push_back(entry.op + " " + entry.path);
    return out;
}

TEST(WirePaths, NamesThatAreNotUtf8AreRemovedExactlyWhenAskedAndCounted) {
    support::FixtureHome home;
    const std::string h = home.home();
    // Each of these names ends in a single byte that is not valid UTF-8.
    const std::string cache = h + "/Library/Caches/caf\xE9";
    const std::string group_folder = h + "/Library/Application Support/App\xFF";
    const std::string trashed = h + "/.Trash/old\xFE";
    home.file("Library/Caches/caf\xE9/blob", 40'000);
    home.allocate("Library/Application Support/App\xFF/Cache/blob", 6'000'000);
    home.file("Library/Application Support/App\xFF/settings.json", 10);
    home.file(".Trash/old\xFE", 20'000);
    // Their look-alikes: the names the lossy text of theirs would name, and one left unasked.
    const std::vector<std::string> stay = {
        home.file("Library/Caches/caf\xEF\xBF\xBD/keep", 40'000),
        home.allocate("Library/Application Support/App\xEF\xBF\xBD/Cache/keep", 6'000'000),
        home.file(".Trash/old\xEF\xBF\xBD", 20'000),
        home.file("Library/Caches/other\xE9/keep", 40'000),
        group_folder + "/settings.json",
    };

    const Tiers tiers(h, {}, {});
    support::FakeApp app;
    const Json caches = Json(*scan::caches::scan(tiers));
    const Json groups = Json(*scan::app_datacaches::scan(tiers));
    auto trash = support::call_row(app, "list_trash");
    ASSERT_TRUE(trash.has_value());
    const Json asked[] = {item_for(caches, cache), item_for(groups, "appcache://App\xFF"), item_for(*trash, trashed)};
    // The display name is lossy, while the path keeps the exact bytes in wire form.
    EXPECT_EQ(asked[0].at("name"), "caf\uFFFD");

    Json requests = Json::array();
    for (const auto& item : asked) requests.push_back(request_of(item));
    // Paths that name nothing: never counted.
    const std::string never = h + "/Library/Caches/never\xE9";
    requests.push_back({{"path", wire::encode(never)}, {"name", "never"}, {"category", "caches"}, {"size", 5}});
    // A wire path whose %FF escape names no group folder.
    requests.push_back({{"path", "appcache://Gone%FF"}, {"name", "Gone"}, {"category", "app_datacaches"}, {"size", 7}});

    auto started = support::call_row(app, "start_clean", {{"items", requests}, {"trashConfirmed", true}});
    ASSERT_TRUE(started.has_value()) << started.error();
    ASSERT_TRUE(app.wait_for("clean://done"));

    EXPECT_FALSE(exists(cache));
    EXPECT_FALSE(exists(group_folder + "/Cache"));
    EXPECT_FALSE(exists(trashed));
    for (const auto& path : stay) EXPECT_TRUE(exists(path)) << path;

    // Everything freed is summed from the three sizes the page was shown. Trashed bytes stay 0,
    // since removing an item already in .Trash frees it.
    const std::uint64_t freed = asked[0].at("size").get<std::uint64_t>() + asked[1].at("size").get<std::uint64_t>() +
                                asked[2].at("size").get<std::uint64_t>();
    const Json summary = app.events().back().payload;
    EXPECT_EQ(summary.at("freed_bytes"), freed);
    EXPECT_EQ(summary.at("trashed_bytes"), 0);
    // The skipped records keep the wire path as sent, while the reason text shows the name
    // lossily.
    EXPECT_EQ(summary.at("skipped"),
              (Json{{{"name", "never"},
                     {"path", wire::encode(never)},
                     {"reason", "Already gone. Something else removed it first."},
                     {"size", 5},
                     {"went", 0}},
                    {{"name", "Gone"},
                     {"path", "appcache://Gone%FF"},
                     {"reason", "Nothing to remove: no cache folder of appcache://Gone\uFFFD that may go was found"},
                     {"size", 7},
                     {"went", 0}}}));
    // Each progress record carries the path exactly as it was sent.
    std::vector<Json> sent_back;
    for (const auto& event : app.events())
        if (event.event == "clean://progress") sent_back.push_back(event.payload.at("path"));
    std::vector<Json> sent(requests.begin(), requests.end());
    for (auto& request : sent) request = request.at("path");
    // One progress record comes per request, in request order, skipped ones included.
    EXPECT_EQ(sent_back, sent);

    const auto history = clean::log::read_history();
    // History stores lossy text: three FREE lines, two SKIP lines, then DONE with an empty path.
    EXPECT_EQ(ops_and_paths(history), (std::vector<std::string>{
                                          "FREE " + h + "/Library/Caches/caf\uFFFD",
                                          "FREE appcache://App\uFFFD",
                                          "FREE " + h + "/.Trash/old\uFFFD",
                                          "SKIP " + h + "/Library/Caches/never\uFFFD",
                                          "SKIP appcache://Gone\uFFFD",
                                          "DONE ",
                                      }));
    // The DONE line carries the freed total both as bytes and in its summary text.
    EXPECT_EQ(history.back().bytes, freed);
    EXPECT_EQ(history.back().detail, fmt::format("{} freed · 0 to Trash · 2 skipped", freed));
}

}  // namespace
