// A source whose folder, or a folder on the way to it below the home, is a link reports
// nothing from it: no later clean can be offered a path through a link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/paths.h"
#include "scan/ai_models.h"
#include "scan/app_datacaches.h"
#include "scan/caches.h"
#include "scan/downloads.h"
#include "scan/installers.h"
#include "scan/ios_backups.h"
#include "scan/logs.h"
#include "scan/node_modules.h"
#include "scan/orphans.h"
#include "scan/protected_data.h"
#include "scan/sandbox_caches.h"
#include "scan/trash_bin.h"
#include "scan/xcode.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tiers;

struct Case {
    const char* source;
    scan::Found (*scan)(const Tiers&);
    std::string linked;  // the folder below the home that becomes a link
    // What the source reports when found below `base` (the linked folder's place).
    std::function<void(const support::FixtureHome&, const std::string& base)> plant;
};

std::vector<Case> cases() {
    auto file = [](std::string rel, std::uint64_t bytes) {
        return [=](const support::FixtureHome& home, const std::string& base) {
            home.allocate(paths::join(base, rel), bytes);
        };
    };
    return {
        {"caches", scan::caches::scan, "Library/Caches", file("com.big/blob", 50'000)},
        {"logs", scan::logs::scan, "Library/Logs", file("app/today.log", 50'000)},
        {"trash", scan::trash_bin::scan, ".Trash", file("old.zip", 50'000)},
        {"downloads", scan::downloads::scan, "Downloads", file("big.zip", 11'000'000)},
        {"installers", scan::installers::scan, "Downloads", file("setup.dmg", 50'000)},
        {"xcode", scan::xcode::scan, "Library/Developer", file("Xcode/DerivedData/App/x", 50'000)},
        {"app_datacaches", scan::app_datacaches::scan, "Library/Application Support", file("App/Cache/blob", 6'000'000)},
        {"sandbox_caches", scan::sandbox_caches::scan, "Library/Containers",
         file("com.app/Data/Library/Caches/blob", 2'000'000)},
        {"sandbox_caches", scan::sandbox_caches::scan, "Library/Saved Application State",
         file("com.app.savedState/w", 2'000'000)},
        {"ios_backups", scan::ios_backups::scan, "Library/Application Support/MobileSync",
         file("Backup/0123456789abcdef/Manifest.db", 50'000)},
        {"ai_models", scan::ai_models::scan, ".ollama", file("models/blob", 50'000)},
        {"node_modules", scan::node_modules::scan, "Projects", file("app/node_modules/x", 2'000'000)},
        {"orphans", scan::orphans::scan, "Library/Containers", file("com.docker.docker/Data/disk.raw", 600'000'000)},
        {"protected", scan::protected_data::scan, "Library/Mail", file("V10/mail.emlx", 50'000)},
    };
}

std::size_t items_below(const scan::Found& found, const std::string& folder) {
    if (!found) return 0;
    std::size_t count = 0;
    // An app cache group names its folders by the app's name only.
    for (const auto& item : *found) count += paths::contains(folder, item.path) || item.path.starts_with("appcache://");
    return count;
}

TEST(LinkFreeSources, NothingIsReportedThroughALinkedFolder) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(std::string(c.source) + " with " + c.linked);
        support::FixtureHome home;
        support::redirect_to_missing("getconf");
        const Tiers tiers(home.home(), {}, {});
        const std::string folder = home / c.linked;

        // Where it really lies, it is reported: the fixture is what the source looks for.
        fs::create_directories(folder);
        c.plant(home, c.linked);
        ASSERT_GT(items_below(c.scan(tiers), folder), 0u);

        // Moved into Documents and reached through a link, it is not.
        fs::rename(folder, home / "Documents/moved");
        fs::create_directory_symlink(home / "Documents/moved", folder);
        EXPECT_EQ(items_below(c.scan(tiers), folder), 0u);
        EXPECT_EQ(items_below(c.scan(tiers), home / "Documents"), 0u);
    }
}

TEST(LinkFreeSources, GPT4AllsCacheNamedFoldersAreNoAppCache) {
    support::FixtureHome home;
    home.allocate("Library/Application Support/nomic.ai/GPT4All/Cache/model.bin", 6'000'000);
    home.allocate("Library/Application Support/nomic.ai/GPT4All/models/Cache/m.gguf", 6'000'000);
    auto found = scan::app_datacaches::scan(Tiers(home.home(), {}, {}));
    ASSERT_TRUE(found) << found.error();
    EXPECT_TRUE(found->empty());
}

}  // namespace
