// Removing an app's cache group: the folders found for it now, each judged where it is.
#include "clean/app_caches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fs/util.h"
#include "support/child.h"
#include "support/fixture_home.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tiers;

// lstat does not follow a final symlink, so a link counts as present by itself; any failure, not
// only a missing path, reads as absent.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string NOTHING_IN(const std::string& group) {
    return "Nothing to remove: no cache folder of " + group + " that may go was found";
}

// Turns a Removed into one comparable string: "success" when it holds a value, otherwise its error
// text.
std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

// Runs the cleaner under a Ground made from these tiers, then passes its result through
// clean::account::answer, which produces the Removed that the tests compare.
clean::removal::Removed clean_app(const Tiers& tiers, const std::string& path) {
    return clean::account::answer(clean::app_caches::clean_app(clean::Ground(tiers), path));
}

TEST(CleanApp, RefusesWhatIsNotOnePlainAppFolderName) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    home.file("Documents/Cache/keep", 10);
    home.file("Library/Application Support/App/Cache/keep", 10);
    const std::string refused[] = {
        "appcache:/App",
        "appcache:App",
        "appcache//App",
        "apcache://App",
        "/Library/Application Support/App",
        "appcache://",
        "appcache://.",
        "appcache://..",
        "appcache://../../../Documents",
        "appcache://App/Cache",
        "appcache://" + (home / "Documents"),
        std::string("appcache://App\0x", 16),
    };
    // The refusal repeats the offending path verbatim, NUL byte included.
    for (const auto& path : refused) {
        EXPECT_EQ(message(clean_app(tiers, path)), "Refused: " + path + " is not an app cache") << path;
    }
    // After every refusal, both a Cache folder outside Application Support and the app's real
    // Cache must still hold their files.
    EXPECT_TRUE(exists(home / "Documents/Cache/keep"));
    EXPECT_TRUE(exists(home / "Library/Application Support/App/Cache/keep"));
}

TEST(CleanApp, RemovesTheCacheFoldersPresentNowAndNothingElse) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    // The app mixes cache folders at two depths with a cookie file and a settings file, and a
    // second app has its own Cache; only App/Cache and App/Profile/GPUCache may vanish.
    const std::string app = home.folder("Library/Application Support/App");
    home.file("Library/Application Support/App/Cache/a", 10);
    home.file("Library/Application Support/App/Profile/GPUCache/b", 10);
    home.file("Library/Application Support/App/Profile/Cookies", 10);
    home.file("Library/Application Support/App/settings.json", 10);
    home.file("Library/Application Support/Other/Cache/c", 10);

    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), "success");
    EXPECT_FALSE(exists(app + "/Cache"));
    EXPECT_FALSE(exists(app + "/Profile/GPUCache"));
    EXPECT_TRUE(exists(app + "/Profile/Cookies"));
    EXPECT_TRUE(exists(app + "/settings.json"));
    EXPECT_TRUE(exists(home / "Library/Application Support/Other/Cache/c"));

    // A cache that appeared since goes too; a group with no cache folder left freed nothing.
    home.file("Library/Application Support/App/New/ShaderCache/d", 10);
    // The cache folders are found afresh on each call, so New/ShaderCache, made after the first
    // run, goes on the second.
    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), "success");
    EXPECT_FALSE(exists(app + "/New/ShaderCache"));
    // An app whose caches are all gone and an app that does not exist get the same
    // nothing-to-remove answer, not a refusal.
    for (std::string group : {"appcache://App", "appcache://Gone"})
        EXPECT_EQ(message(clean_app(tiers, group)), NOTHING_IN(group));
    EXPECT_TRUE(exists(app + "/Profile/Cookies"));
}

TEST(CleanApp, AProtectedCacheFolderIsRefusedAndStays) {
    support::FixtureHome home;
    const std::string kept = home / "Library/Application Support/App/Cache";
    // Passing the Cache path in the constructor's second list is what makes it protected here; the
    // only cache folder is then off limits, so the answer reads as if none were found.
    Tiers tiers(home.home(), {kept}, {});
    home.file("Library/Application Support/App/Cache/a", 10);
    // Red: not a cache folder that may go, so nothing was freed.
    EXPECT_EQ(message(clean_app(tiers, "appcache://App")), NOTHING_IN("appcache://App"));
    EXPECT_TRUE(exists(kept + "/a"));
}

// What the user may not remove in one cache folder stays; the other folders go all the same.
TEST(CleanApp, GoesPastWhatMayNotGoAndCountsWhatWent) {
    // lchown to another owner needs root.
    if (geteuid() != 0) GTEST_SKIP() << "handing the folders to another user needs root";
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string app = home.folder("Library/Application Support/App");
    for (const char* part : {"one", "two", "three"}) {
        home.file("Library/Application Support/App/" + std::string(part) + "/Cache/file", 10);
    }
    const std::string second = app + "/two/Cache";
    home.file("Library/Application Support/App/two/Cache/locked/stuck", 10);
    // went sums the blocks of the three plain files only; the file under locked stays, so its
    // blocks are left out of the expected freed figure.
    std::uint64_t went = 0;
    for (const char* part : {"one", "two", "three"}) went += support::allocated(app + "/" + part + "/Cache/file");
    // The whole tree passes to one other owner, then locked loses write permission (0555), so
    // unlinking stuck inside it fails for anyone but root.
    for (const auto& entry : fs::recursive_directory_iterator(app)) {
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((second + "/locked").c_str(), 0555), 0);
    support::open_path_to_others(app);

    // The clean runs inside support::in_child, and only its message string comes back for
    // comparison.
    std::string answer = support::in_child([&] { return message(clean_app(tiers, "appcache://App")); }, true);
    // Expected: the first and third Cache folders go, the second loses its file, and the locked
    // entry is counted as the one item that stays.
    EXPECT_EQ(answer, "Partly removed: " + clean::account::bytes_text(went) + " freed; 1 item inside is locked and stays");
    EXPECT_FALSE(exists(app + "/one/Cache"));
    EXPECT_FALSE(exists(app + "/three/Cache"));
    EXPECT_FALSE(exists(second + "/file"));
    EXPECT_TRUE(exists(second + "/locked/stuck"));
}

}  // namespace
