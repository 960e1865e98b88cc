// A hostile home's links, plain ones and ones the path resolver cannot follow to the end
// while the kernel can: met as a cache folder, as ~/Library/Caches itself during a scan and
// a quick clean, and inside the Trash. Nothing outside the fixture's junk may be touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/policy.h"
#include "menubar/quick_clean.h"
#include "scan/caches.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"

namespace {

namespace fs = std::filesystem;
using clean::CleanRequest;
using safety::tiers::Tiers;
using support::present;

enum class Kind { plain, unfollowable };

// A link at `link` to `target`, of either kind.
struct Link {
    std::unique_ptr<support::UnfollowableLink> unfollowable;
    Link(const support::FixtureHome& home, Kind kind, const std::string& link, const std::string& target) {
        if (kind == Kind::plain) {
            fs::create_directory_symlink(target, link);
        } else {
            unfollowable = std::make_unique<support::UnfollowableLink>(home, link, target);
        }
    }
    ~Link() = default;
};

// A refusal, or the protected route's own answer.
const auto REFUSED = testing::AnyOf(testing::StartsWith("Refused: "), testing::Eq("Protected. Quvel never touches this"));

const char* name_of(Kind kind) { return kind == Kind::plain ? "a plain link" : "an unfollowable link"; }

// The fixture Documents: what a removal through a link would reach.
void fill_documents(const support::FixtureHome& home) {
    home.text("Documents/letter.txt", "letter");
    home.text("Documents/com.example/settings", "settings");
    home.text("Documents/Projects/app/main.c", "int main;");
}

clean::CleanSummary clean_all(const support::FixtureHome& home, std::vector<CleanRequest> requests, bool confirmed) {
    support::FakeApp app;
    return clean::run(app, Tiers(home.home(), {}, {}), requests, confirmed, "immediate");
}

TEST(HostileLinks, AsACacheFolderOnlyTheLinkGoes) {
    for (Kind kind : {Kind::plain, Kind::unfollowable}) {
        support::FixtureHome home;
        const std::string h = home.home();
        fill_documents(home);
        home.text("Library/Caches/com.junk/blob", "junk");
        Link link(home, kind, h + "/Library/Caches/evil", h + "/Documents");
        const auto documents = support::tree_bytes(h + "/Documents");

        auto summary = clean_all(home,
                                 {{h + "/Library/Caches/evil/letter.txt", "letter", "caches", 1},
                                  {h + "/Library/Caches/evil/com.example", "com.example", "caches", 1},
                                  {h + "/Library/Caches/evil/*", "evil", "sandbox_caches", 1},
                                  {h + "/Library/Caches/com.junk", "com.junk", "caches", 1},
                                  {h + "/Library/Caches/evil", "evil", "caches", 1}},
                                 true);
        ASSERT_EQ(summary.skipped.size(), 3u) << name_of(kind);
        for (const auto& skipped : summary.skipped) EXPECT_THAT(skipped.reason, REFUSED) << name_of(kind);
        EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents) << name_of(kind);
        EXPECT_FALSE(present(h + "/Library/Caches/com.junk")) << name_of(kind);
        EXPECT_FALSE(present(h + "/Library/Caches/evil")) << name_of(kind);
    }
}

TEST(HostileLinks, TheCachesFolderItselfGivesTheScanAndTheQuickCleanNothing) {
    for (Kind kind : {Kind::plain, Kind::unfollowable}) {
        support::FixtureHome home;
        const std::string h = home.home();
        fill_documents(home);
        fs::remove_all(h + "/Library/Caches");
        Link link(home, kind, h + "/Library/Caches", h + "/Documents");
        home.text("Library/Logs/old.log", std::string(5000, 'l'));
        const auto documents = support::tree_bytes(h + "/Documents");
        const Tiers tiers(h, {}, {});

        auto caches = scan::caches::scan(tiers);
        ASSERT_FALSE(caches) << name_of(kind);
        EXPECT_THAT(caches.error(), testing::StartsWith("Couldn't read " + h + "/Library/Caches: "));

        // The quick clean asks nothing: it is handed only what the scan reached link-free.
        std::vector<CleanRequest> handed;
        support::FakeApp app;
        menubar::run_quick_clean(app, clean::policy::offers(tiers, "immediate"), menubar::quick_clean_sources(),
                                 [&](shell::App& on, std::vector<CleanRequest> requests, bool confirmed) {
                                     handed = requests;
                                     clean::run(on, tiers, requests, confirmed, "immediate");
                                 });
        for (const auto& request : handed) {
            EXPECT_THAT(request.path, testing::Not(testing::StartsWith(h + "/Library/Caches"))) << name_of(kind);
        }
        EXPECT_THAT(handed, testing::Contains(testing::Field(&CleanRequest::path, h + "/Library/Logs/old.log")));
        EXPECT_FALSE(present(h + "/Library/Logs/old.log"));

        // A request made up for it anyway is refused.
        auto summary = clean_all(home, {{h + "/Library/Caches/letter.txt", "letter", "caches", 1},
                                        {h + "/Library/Caches/Projects", "Projects", "caches", 1}},
                                 false);
        ASSERT_EQ(summary.skipped.size(), 2u) << name_of(kind);
        EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents) << name_of(kind);
    }
}

TEST(HostileLinks, InsideTheTrashOnlyTheLinkGoes) {
    for (Kind kind : {Kind::plain, Kind::unfollowable}) {
        support::FixtureHome home;
        const std::string h = home.home();
        fill_documents(home);
        Link link(home, kind, h + "/.Trash/evil", h + "/Documents");
        home.text(".Trash/old.zip", "old");
        const auto documents = support::tree_bytes(h + "/Documents");

        auto summary = clean_all(home,
                                 {{h + "/.Trash/evil/letter.txt", "letter", "trash", 1},
                                  {h + "/.Trash/evil/Projects", "Projects", "manual", 1},
                                  {h + "/.Trash/evil/com.example/", "com.example", "trash", 1}},
                                 true);
        ASSERT_EQ(summary.skipped.size(), 3u) << name_of(kind);
        for (const auto& skipped : summary.skipped) EXPECT_THAT(skipped.reason, REFUSED) << name_of(kind);
        EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents) << name_of(kind);

        // Emptying the Trash, by hand or on schedule, removes the link as the link.
        auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 3); };
        EXPECT_GT(clean::auto_empty::empty_older_than(Tiers(h, {}, {}), 1, later), 0u);
        EXPECT_TRUE(support::names_in(h + "/.Trash").empty()) << name_of(kind);
        EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents) << name_of(kind);
    }
}

TEST(HostileLinks, ARequestThatCannotBeResolvedIsRefusedNeverJudgedOnItsText) {
    support::FixtureHome home;
    const std::string h = home.home();
    fill_documents(home);
    home.folder("Library/Caches/com.app");
    support::UnfollowableLink link(home, h + "/Library/Caches/com.app/data", h + "/Documents");
    const auto documents = support::tree_bytes(h + "/Documents");
    const std::string path = h + "/Library/Caches/com.app/data/letter.txt";

    auto summary = clean_all(home,
                             {{path, "letter", "caches", 1},
                              {path, "letter", "manual_delete", 1},
                              {path, "letter", "manual", 1}},
                             true);
    ASSERT_EQ(summary.skipped.size(), 3u);
    for (const auto& skipped : summary.skipped)
        EXPECT_EQ(skipped.reason, "Refused: can't tell where " + path + " really is (File name too long (os error 36))");
    EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents);
}

}  // namespace
