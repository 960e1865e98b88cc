// A request stands for what a folder holds only when its kind says so: a file or a folder
// named "*", "?" or "[a]" is that one entry, sent back through the real `start_clean` row
// the way the page sends it.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "core/wire_path.h"
#include "scan/caches.h"
#include "support/call_row.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"

namespace {

using safety::tiers::Tiers;
using Tree = std::map<std::string, std::string>;

constexpr int DONE_WITHIN_MS = 60'000;

// Sends the requests through the command table and answers the job's summary.
Json clean_through_the_row(const Json& requests, bool confirmed) {
    support::FakeApp app;
    auto started = support::call_row(app, "start_clean", {{"items", requests}, {"trashConfirmed", confirmed}});
    EXPECT_TRUE(started.has_value()) << started.error();
    EXPECT_TRUE(app.wait_for("clean://done", 1, DONE_WITHIN_MS));
    return app.events().back().payload;
}

Json request(const std::string& path, const std::string& name, const std::string& category, std::uint64_t size) {
    return {{"path", wire::encode(path)}, {"name", name}, {"category", category}, {"size", size}, {"kind", "entry"}};
}

// The tree without the entry `name` and what lies below it.
Tree without(Tree tree, const std::string& name) {
    std::erase_if(tree, [&](const auto& entry) { return entry.first == name || entry.first.starts_with(name + "/"); });
    return tree;
}

std::vector<std::string> history_ops() {
    std::vector<std::string> out;
    for (const auto& entry : clean::log::read_history()) out.push_back(entry.op);
    return out;
}

// The place the entry lies in: beside installers and a folder, as a user's Downloads, a
// cache folder of one app, or the cache root the scan looks through.
struct Place {
    std::string what;
    std::string folder;  // relative to the home folder
};

struct Entry {
    std::string name;
    bool folder = false;
};

void lay_out(const support::FixtureHome& home, const std::string& folder, const Entry& target) {
    home.file(folder + "/setup.dmg", 9'000, 'd');
    home.file(folder + "/other.pkg", 7'000, 'p');
    home.text(folder + "/[a]", "bracket");
    home.text(folder + "/sub/inside", "inside");
    home.text(folder + "/sub/*", "a star deeper down");
    if (target.folder) {
        home.text(folder + "/" + target.name + "/inner", "the folder's own");
    } else {
        home.text(folder + "/" + target.name, "the file itself");
    }
}

TEST(RequestKind, APickedEntryNamedLikeAPatternIsExactlyThatEntryOnEveryRoute) {
    const Place places[] = {
        {"Downloads", "Downloads"},
        {"a cache folder", "Library/Caches/com.example"},
        {"the scanned cache root", "Library/Caches"},
    };
    const Entry entries[] = {{"*"}, {"?"}, {"*", true}};
    struct Route {
        std::string category;
        bool to_trash;
        std::string only_in;  // the place whose listing offers the category; every place when empty
    };
    const Route routes[] = {
        {"manual", true, ""},
        {"manual_delete", false, ""},
        {"downloads", true, "Downloads"},  // the Downloads listing's own item, through the review
    };
    for (const auto& place : places) {
        for (const auto& entry : entries) {
            for (const auto& route : routes) {
                if (!route.only_in.empty() && route.only_in != place.what) continue;
                const bool to_trash = route.to_trash;
                support::FixtureHome home;
                lay_out(home, place.folder, entry);
                const std::string folder = home / place.folder;
                const std::string target = folder + "/" + entry.name;
                const Tree before = support::tree_bytes(folder);
                const Tree contents = support::tree_bytes(target);
                const std::string context = fmt::format("{} {} in {}, {}", entry.folder ? "folder" : "file", entry.name,
                                                        place.what, route.category);

                const Json summary =
                    clean_through_the_row(Json::array({request(target, entry.name, route.category, 100)}), !to_trash);

                EXPECT_EQ(summary.at("skipped"), Json::array()) << context;
                EXPECT_EQ(summary.at(to_trash ? "trashed_bytes" : "freed_bytes"), 100) << context;
                EXPECT_FALSE(support::present(target)) << context;
                EXPECT_EQ(support::tree_bytes(folder), without(before, entry.name)) << context;
                if (to_trash) {
                    EXPECT_EQ(support::tree_bytes(home / (".Trash/" + entry.name)), contents) << context;
                    EXPECT_THAT(history_ops(), testing::ElementsAre("TRASH", "DONE")) << context;
                } else {
                    EXPECT_THAT(history_ops(), testing::ElementsAre("FREE", "DONE")) << context;
                }
            }
        }
    }
}

// A cache folder named "*" found by the scan goes back as the scan wrote it: the one folder,
// never the cache root's other folders.
TEST(RequestKind, ACacheFolderNamedStarThatTheScanOffersIsThatFolderAlone) {
    for (const std::string method : {"immediate", "trash"}) {
        support::FixtureHome home;
        home.file("Library/Caches/*/blob", 40'000);
        home.file("Library/Caches/com.other/blob", 40'000);
        home.file("Library/Caches/com.third/data/blob", 40'000);
        const std::string caches = home / "Library/Caches";
        const Tree before = support::tree_bytes(caches);
        support::FakeApp app;
        ASSERT_TRUE(support::call_row(app, "set_settings",
                                      {{"settings", {{"clean_method", method}, {"auto_empty_days", 0},
                                                     {"whitelist", Json::array()}, {"updates_auto", true},
                                                     {"unprotected", Json::array()}}}})
                        .has_value());

        const Json items = Json(*scan::caches::scan(Tiers(home.home(), {}, {})));
        Json sent = Json::array();
        for (const auto& item : items) {
            if (item.at("path") != wire::encode(caches + "/*")) continue;
            EXPECT_EQ(item.at("kind"), "entry");
            sent.push_back({{"path", item.at("path")}, {"name", item.at("name")}, {"category", item.at("category")},
                            {"size", item.at("size")}, {"kind", item.at("kind")}});
        }
        ASSERT_EQ(sent.size(), 1u) << items;

        const Json summary = clean_through_the_row(sent, false);
        EXPECT_EQ(summary.at("skipped"), Json::array()) << method;
        EXPECT_FALSE(support::present(caches + "/*")) << method;
        EXPECT_EQ(support::tree_bytes(caches), without(before, "*")) << method;
        EXPECT_EQ(support::present(home / ".Trash/*"), method == "trash") << method;
    }
}

// What a folder holds goes only as a whole that passed: one entry the rules refuse keeps them
// all, and a stop part-way counts what went before it.
TEST(RequestKind, AContentsRequestJudgesEveryEntryBeforeTheFirstGoes) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string saved = h + "/Library/Saved Application State";
    for (const char* app : {"com.a", "com.b", "com.c"}) home.file(fmt::format("Library/Saved Application State/{}.savedState/w", app), 8'000);
    const Tree before = support::tree_bytes(saved);
    Json contents = {{"path", wire::encode(saved + "/*")}, {"name", "Saved window states"},
                     {"category", "sandbox_caches"}, {"size", 24'000}, {"kind", "contents"}};

    // Asked of Downloads, where nothing rebuilds itself: not even the installers go.
    home.file("Downloads/setup.dmg", 9'000);
    home.file("Downloads/tool.pkg", 9'000);
    home.text("Downloads/notes.txt", "notes");
    const Tree downloads = support::tree_bytes(h + "/Downloads");
    Json summary = clean_through_the_row(Json::array({{{"path", wire::encode(h + "/Downloads/*")}, {"name", "Downloads"},
                                                       {"category", "sandbox_caches"}, {"size", 18'000},
                                                       {"kind", "contents"}}}),
                                         false);
    ASSERT_EQ(summary.at("skipped").size(), 1u);
    EXPECT_THAT(summary.at("skipped")[0].at("reason").get<std::string>(),
                testing::AllOf(testing::StartsWith("Refused: " + h + "/Downloads/"), testing::EndsWith(" is not green junk")));
    EXPECT_EQ(summary.at("freed_bytes"), 0);
    EXPECT_EQ(support::tree_bytes(h + "/Downloads"), downloads);
    EXPECT_THAT(history_ops(), testing::ElementsAre("SKIP", "DONE"));

    // The user protects one saved state: the folder that holds it is refused whole.
    support::FakeApp app;
    ASSERT_TRUE(support::call_row(app, "set_settings",
                                  {{"settings", {{"clean_method", "immediate"}, {"auto_empty_days", 0},
                                                 {"whitelist", Json::array({wire::encode(saved + "/com.b.savedState")})},
                                                 {"updates_auto", true}, {"unprotected", Json::array()}}}})
                    .has_value());
    summary = clean_through_the_row(Json::array({contents}), false);
    ASSERT_EQ(summary.at("skipped").size(), 1u);
    EXPECT_EQ(summary.at("skipped")[0].at("reason"), "Refused: " + saved + "/* is protected");
    EXPECT_EQ(support::tree_bytes(saved), before);

    // All pass; the second is swapped for another folder right before it goes: the first went
    // and is counted as what it took, the rest stay.
    std::map<std::string, std::uint64_t> sizes;
    for (const auto& name : support::names_in(saved)) sizes[name] = support::allocated_tree(saved + "/" + name);
    int acts = 0;
    std::string swapped;
    clean::testing::set_between([&](const clean::Location& at) {
        if (++acts != 2) return;
        swapped = at.name;
        std::filesystem::rename(saved + "/" + at.name, h + "/moved-away");
        std::filesystem::create_directory(saved + "/" + at.name);
    });
    support::FakeApp job;
    const auto run = clean::run(job, Tiers(h, {}, {}), {{saved + "/*", "Saved window states", "sandbox_caches", 24'000,
                                                          items::Kind::contents}},
                                false, "immediate");
    clean::testing::set_between({});
    ASSERT_EQ(run.skipped.size(), 1u);
    const auto left = support::names_in(saved);
    ASSERT_EQ(left.size(), 2u);
    std::uint64_t went = 0;
    for (const auto& [name, size] : sizes)
        if (std::find(left.begin(), left.end(), name) == left.end()) went += size;
    EXPECT_GT(went, 0u);
    EXPECT_EQ(run.skipped[0].reason, "Partly removed: " + clean::account::bytes_text(went) + " freed; it stopped at " +
                                         saved + "/" + swapped + ", which changed after it was checked, and the rest stays");
    EXPECT_EQ(run.skipped[0].went, went);
    EXPECT_EQ(run.freed_bytes, went);
    EXPECT_EQ(support::bytes_of(h + "/moved-away/w"), std::string(8'000, 'x'));
    auto history = clean::log::read_history();
    ASSERT_GE(history.size(), 3u);
    const auto& part = history[history.size() - 3];
    EXPECT_EQ(part.op, "FREE");
    EXPECT_EQ(part.bytes, went);
    EXPECT_EQ(history[history.size() - 2].op, "SKIP");
}

}  // namespace
