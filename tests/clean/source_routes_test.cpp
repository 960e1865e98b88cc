// The routes that end in the clean functions of the sources' requests and the container
// tool's prune.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "scan/docker.h"
#include "support/fixture_docker.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;
using support::bytes_of;
using support::present;

// Runs one request through clean::run with a fresh FakeApp, so no events carry over between calls;
// the false flag is the one the Trash tests set true for the Trash's confirmation, and the method
// defaults to deleting at once.
clean::CleanSummary clean_one(const Tiers& tiers, CleanRequest request, std::string_view method = "immediate") {
    support::FakeApp app;
    return clean::run(app, tiers, {std::move(request)}, false, method);
}

TEST(SourceRoutes, EmptyingAFolderIsRefusedWhereProtectedDataLies) {
    support::FixtureHome home;
    const std::string h = home.home();
    // Projects goes in the second list of Tiers; the last case below expects a Caches folder under
    // it to be refused like the protected home folders.
    const Tiers tiers(h, {h + "/Projects"}, {});
    home.text("Documents/letter", "letter");
    home.text("Documents/com.apple.quicklook.ThumbnailsAgent/thumb", "thumb");
    home.text("Projects/Library/Caches/x", "x");
    struct Case {
        std::string path, reason;
    };
    // Each contents pattern names a folder that is protected or holds protected data; the bare
    // root pattern draws the absolute-path refusal instead of "is protected".
    const Case cases[] = {
        {"/*", "Refused: only absolute paths"},
        {h + "/*", "Refused: " + h + "/* is protected"},
        {h + "/Documents/*", "Refused: " + h + "/Documents/* is protected"},
        {h + "/Documents/com.apple.quicklook.ThumbnailsAgent/*",
         "Refused: " + h + "/Documents/com.apple.quicklook.ThumbnailsAgent/* is protected"},
        {h + "/Projects/Library/Caches/*", "Refused: " + h + "/Projects/Library/Caches/* is protected"},
        {h + "/Library/*", "Refused: " + h + "/Library/* is protected"},
    };
    for (const auto& c : cases) {
        // sandbox_caches is the category allowed to ask for a folder's contents, as the next test
        // shows, so only the protection can refuse these.
        auto summary = clean_one(tiers, {c.path, "x", "sandbox_caches", 1, items::Kind::contents});
        ASSERT_EQ(summary.skipped.size(), 1u) << c.path;
        EXPECT_EQ(summary.skipped[0].reason, c.reason);
    }
    // The files under each refused pattern still hold their bytes.
    EXPECT_EQ(bytes_of(h + "/Documents/letter"), "letter");
    EXPECT_EQ(bytes_of(h + "/Documents/com.apple.quicklook.ThumbnailsAgent/thumb"), "thumb");
    EXPECT_EQ(bytes_of(h + "/Projects/Library/Caches/x"), "x");
}

TEST(SourceRoutes, FolderContentsAndAppCacheGroups) {
    support::FixtureHome home;
    const std::string h = home.home();
    const Tiers tiers(h, {}, {});
    home.file("Library/Saved Application State/com.a.savedState/window", 3'000);
    home.file("Library/Saved Application State/com.b.savedState/window", 3'000);
    home.file("Library/Application Support/Slack/Cache/blob", 3'000);
    home.file("Library/Application Support/Slack/Code Cache/js/blob", 3'000);
    home.text("Library/Application Support/Slack/storage/settings.json", "{}");

    // Picked by hand, the same text names an entry called "*", which is not there.
    const std::string pattern = h + "/Library/Saved Application State/*";
    // Category manual takes the text as one literal entry, and no entry is named "*", so the
    // result is the already-gone skip and both saved states stay.
    auto picked = clean_one(tiers, {pattern, "*", "manual", 6000, items::Kind::contents});
    ASSERT_EQ(picked.skipped.size(), 1u);
    EXPECT_EQ(picked.skipped[0].reason, "Already gone. Something else removed it first.");
    EXPECT_EQ(support::names_in(h + "/Library/Saved Application State").size(), 2u);
    // Only the source that offers a folder's contents may ask for them.
    auto other = clean_one(tiers, {pattern, "Saved window states", "caches", 6000, items::Kind::contents});
    ASSERT_EQ(other.skipped.size(), 1u);
    EXPECT_EQ(other.skipped[0].reason, "Refused: " + pattern + " is not a contents pattern");
    EXPECT_EQ(support::names_in(h + "/Library/Saved Application State").size(), 2u);

    // From the source that offers contents, both entries go while the folder itself stays; the
    // freed 6000 is the two 3000-byte files.
    auto contents = clean_one(tiers, {pattern, "Saved window states", "sandbox_caches", 6000, items::Kind::contents});
    EXPECT_TRUE(contents.skipped.empty());
    EXPECT_EQ(contents.freed_bytes, 6000u);
    EXPECT_TRUE(present(h + "/Library/Saved Application State"));
    EXPECT_TRUE(support::names_in(h + "/Library/Saved Application State").empty());

    auto group = clean_one(tiers, {"appcache://Slack", "Slack", "app_datacaches", 6000}, "trash");
    EXPECT_TRUE(group.skipped.empty());
    EXPECT_EQ(group.freed_bytes, 6000u);
    EXPECT_FALSE(present(h + "/Library/Application Support/Slack/Cache"));
    EXPECT_FALSE(present(h + "/Library/Application Support/Slack/Code Cache"));
    EXPECT_EQ(bytes_of(h + "/Library/Application Support/Slack/storage/settings.json"), "{}");
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
}

// The apps removed their saved states after the scan: whether the folder was empty when the
// clean came or its entries left while it went, nothing was freed, and nothing says so.
TEST(SourceRoutes, FolderContentsWithNothingLeftAreAlreadyGone) {
    const std::string gone = "Already gone. Something else removed it first.";
    for (const bool while_it_goes : {false, true}) {
        support::FixtureHome home;
        const std::string h = home.home();
        const std::string saved = h + "/Library/Saved Application State";
        home.file("Library/Saved Application State/com.a.savedState/window", 3'000);
        home.file("Library/Saved Application State/com.b.savedState/window", 3'000);
        // Measured before anything is removed, so the request carries the size a scan would have
        // seen; the SKIP line below must log exactly this size.
        const std::uint64_t size = support::allocated_tree(saved);
        if (!while_it_goes) {
            for (const auto& name : support::names_in(saved)) std::filesystem::remove_all(saved + "/" + name);
        } else {
            // Each entry leaves right before its turn.
            clean::testing::set_between([](const clean::Location& at) {
                if (at.name != "*") std::filesystem::remove_all(at.actual);
            });
        }
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(h, {}, {}),
                                  {{saved + "/*", "Saved window states", "sandbox_caches", size, items::Kind::contents}},
                                  false, "immediate");
        // Cleared before the expectations, so a failing assertion cannot leave the hook set for
        // later tests.
        clean::testing::set_between({});

        const std::string context = while_it_goes ? "entries leave as it goes" : "emptied before";
        EXPECT_EQ(summary.freed_bytes, 0u) << context;
        ASSERT_EQ(summary.skipped.size(), 1u) << context;
        EXPECT_EQ(summary.skipped[0].reason, gone) << context;
        // The last progress event reports the item as skipped, not as cleaned.
        EXPECT_EQ(app.events().back().payload.at("verb"), "skipped") << context;
        std::vector<std::string> lines;
        for (const auto& e : clean::log::read_history()) lines.push_back(fmt::format("{}|{}|{}", e.op, e.bytes, e.detail));
        // The history holds exactly two lines: a SKIP with the measured size, then a DONE counting
        // nothing freed and one skipped.
        EXPECT_THAT(lines, testing::ElementsAre(fmt::format("SKIP|{}|{}", size, gone), "DONE|0|0 freed · 0 to Trash · 1 skipped"))
            << context;
        // In both orders the folder itself stays, empty.
        EXPECT_TRUE(present(saved)) << context;
        EXPECT_TRUE(support::names_in(saved).empty()) << context;
    }
}

TEST(SourceRoutes, SnapshotsGoThroughTmutil) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    support::FixtureTool tmutil("tmutil");
    // A request with category snapshots reaches tmutil with the bare stamp, and the freed figure
    // is the request's own size, 5.
    auto summary = clean_one(tiers, {"snapshot://com.apple.TimeMachine.2024-03-05-142233.local", "Snapshot", "snapshots", 5});
    EXPECT_TRUE(summary.skipped.empty());
    EXPECT_EQ(summary.freed_bytes, 5u);
    EXPECT_EQ(tmutil.calls(), (support::FixtureTool::Calls{{"deletelocalsnapshots", "2024-03-05-142233"}}));
}

TEST(SourceRoutes, ContainerItemsArePrunedWhateverTheMethod) {
    support::FixtureHome home;
    const Tiers tiers(home.home(), {}, {});
    support::FixtureTool docker("docker", support::FixtureTool::Registry::leave);
    // Limits the docker the clean may find to this fixture's, so its recorded calls show every
    // prune the cleans ran.
    support::DockerCandidates only({docker.path()});
    // Each method in turn; 7 and 8 freed add up to 15 both times.
    for (const char* method : {"immediate", "trash"}) {
        auto build = clean_one(tiers, {"docker://build-cache", "Build cache", "docker", 7}, method);
        auto images = clean_one(tiers, {"docker://dangling-images", "Dangling images", "docker", 8}, method);
        EXPECT_EQ(build.freed_bytes + images.freed_bytes, 15u) << method;
    }
    // Both methods prune the same way, build cache before images: four calls in all, two per
    // method.
    EXPECT_EQ(docker.calls(), (support::FixtureTool::Calls{{"builder", "prune", "-f"},
                                                          {"image", "prune", "-f"},
                                                          {"builder", "prune", "-f"},
                                                          {"image", "prune", "-f"}}));
}

}  // namespace
