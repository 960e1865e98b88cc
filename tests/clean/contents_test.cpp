// Emptying a folder named by a path ending "/*", on a fixture home.
#include "clean/contents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "clean/policy.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "support/per_user_caches.h"

namespace {

namespace fs = std::filesystem;
using safety::tiers::Tiers;
using support::file_at;
using support::PerUserCaches;
using support::QUICKLOOK;


// Uses lstat, so a symlink counts as present by itself and a dangling one is not followed.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Folds a Removed into one comparable string: "success" when it holds a value, its error text
// otherwise.
std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

// Takes the same steps a clean takes: build a Ground from the tiers, locate the path, then have
// policy accept it as a contents folder. A refusal at that point returns before clean_contents
// runs, so nothing on disk is touched; otherwise the result goes back through account::answer.
clean::removal::Removed clean_contents(const Tiers& tiers, const std::string& path) {
    const clean::Ground ground(tiers);
    auto folder = clean::policy::contents_folder(ground, clean::locate(ground, path));
    if (!folder) return std::unexpected(folder.error());
    return clean::account::answer(clean::contents::clean_contents(ground, *folder));
}

TEST(CleanContents, RefusesWhatIsNotAnAbsoluteContentsPattern) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string saved = home / "Library/Saved Application State";
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", 10);
    // The last entry is built with an explicit length of 7 so the embedded NUL stays in the
    // string; a plain literal would end at the NUL and test "/tmp" instead.
    const std::string refused[] = {saved, saved + "/", "*", "/*x", "", "relative/*", std::string("/tmp\0/*", 7)};
    for (const auto& path : refused) {
        EXPECT_EQ(message(clean_contents(tiers, path)), "Refused: " + path + " is not a contents pattern") << path;
    }
    EXPECT_EQ(message(clean_contents(tiers, "/*")), "Refused: /* is not a contents pattern");
    EXPECT_EQ(message(clean_contents(tiers, home / "Library/Nothing/*")),
              "Couldn't read " + (home / "Library/Nothing") + ": not present on this Mac");
    EXPECT_TRUE(exists(saved + "/com.a.savedState/windows.plist"));
}

// The link inside the folder goes as a link: its target in Documents is never followed, and the
// folder itself stays, empty.
TEST(CleanContents, EmptiesAGreenFolderAndKeepsTheFolder) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string saved = home / "Library/Saved Application State";
    home.file("Library/Saved Application State/com.a.savedState/windows.plist", 10);
    home.file("Library/Saved Application State/com.b.savedState/data.data", 10);
    home.symlink("Library/Saved Application State/link", home.folder("Documents/kept"));
    home.file("Documents/kept/file", 10);
    EXPECT_EQ(message(clean_contents(tiers, saved + "/*")), "success");
    EXPECT_TRUE(fs::is_directory(saved));
    EXPECT_TRUE(fs::is_empty(saved));
    EXPECT_TRUE(exists(home / "Documents/kept/file"));
}

// A listing that breaks off part-way is no listing: nothing goes, and the answer says why.
TEST(CleanContents, AListingThatBreaksOffIsAnErrorAndLeavesEverything) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    const std::string folder = home / "Library/Caches/com.example";
    for (int i = 0; i < 10; ++i) home.text("Library/Caches/com.example/entry" + std::to_string(i), "junk");
    const auto before = support::tree_bytes(folder);
    {
        // The inner braces end the broken listings before tree_bytes reads the folder again, so
        // the final comparison runs on a working listing.
        support::BrokenListings broken(3, EIO);
        EXPECT_EQ(message(clean_contents(tiers, folder + "/*")),
                  "Couldn't read " + folder + ": Input/output error (os error 5)");
    }
    EXPECT_EQ(support::tree_bytes(folder), before);
}

TEST(CleanContents, AFolderReachedThroughALinkIsNotEmptied) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    // Clears the fixture's folder so the symlinks below can take its name.
    fs::remove(home / "Library/Saved Application State");
    const std::string pattern = home / "Library/Saved Application State/*";
    home.file("Documents/work/report.txt", 10);
    home.file("Projects/work/notes.txt", 10);

    // Into protected data: refused as what it really is.
    home.symlink("Library/Saved Application State", home.folder("Documents/work"));
    EXPECT_EQ(message(clean_contents(tiers, pattern)), "Refused: " + pattern + " is protected");
    // Anywhere else: refused all the same, its entries never judged by the folder's name.
    fs::remove(home / "Library/Saved Application State");
    home.symlink("Library/Saved Application State", home / "Projects/work");
    // This link's target lies outside protected data, so the only refusal left is the link itself.
    EXPECT_EQ(message(clean_contents(tiers, pattern)), "Refused: " + pattern + " is reached through a link");
    EXPECT_TRUE(exists(home / "Documents/work/report.txt"));
    EXPECT_TRUE(exists(home / "Projects/work/notes.txt"));
}

TEST(CleanContents, OnlyTheQuickLookFolderMacOSNamesNowSkipsTheTierTests) {
    support::FixtureHome home;
    Tiers tiers(home.home(), {}, {});
    PerUserCaches getconf(home);
    const std::string quicklook = getconf.quicklook();
    file_at(quicklook + "/exclusive/thumbnails.data", 100);
    file_at(quicklook + "/index.sqlite", 100);
    // Look-alikes: the same name elsewhere, a path that reaches it through "..", a link.
    const std::string elsewhere = home / "Downloads/" + std::string(QUICKLOOK);
    file_at(elsewhere + "/thumbnails.data", 100);
    // The "x" folder is created below so this path, which climbs through "x/..", resolves.
    const std::string climbing = getconf.cache_dir + "/x/../" + std::string(QUICKLOOK);
    fs::create_directories(getconf.cache_dir + "/x");
    const std::string linked_cache = home.tmp() + "/other/C";
    fs::create_directories(linked_cache);
    // The QuickLook name here is a directory symlink into Documents, placed under a folder that
    // getconf is later told to report.
    fs::create_directory_symlink(home.folder("Documents/thumbs"), linked_cache + "/" + std::string(QUICKLOOK));
    home.file("Documents/thumbs/photo.jpg", 100);

    EXPECT_EQ(message(clean_contents(tiers, elsewhere + "/*")),
              "Refused: " + elsewhere + "/thumbnails.data is not green junk");
    EXPECT_TRUE(exists(elsewhere + "/thumbnails.data"));
    // A path that climbs counts as part of macOS, and a folder that is a link into Documents
    // as what it really is: each refused whole.
    EXPECT_EQ(message(clean_contents(tiers, climbing + "/*")), "Refused: " + climbing + "/* is protected");
    EXPECT_TRUE(exists(quicklook + "/index.sqlite"));

    // getconf now names the linked cache folder, yet the link still resolves into Documents and is
    // refused as protected.
    getconf.tool.set_stdout(linked_cache + "\n");
    EXPECT_EQ(message(clean_contents(tiers, linked_cache + "/" + std::string(QUICKLOOK) + "/*")),
              "Refused: " + linked_cache + "/" + std::string(QUICKLOOK) + "/* is protected");
    EXPECT_TRUE(exists(home / "Documents/thumbs/photo.jpg"));

    // While getconf names another folder, or none, the real one is not special either.
    getconf.tool.set_stdout("");
    EXPECT_TRUE(message(clean_contents(tiers, quicklook + "/*")).ends_with(" is not green junk"));
    EXPECT_TRUE(exists(quicklook + "/index.sqlite"));

    // A doubled slash and a trailing newline in getconf's output still match the real cache
    // folder, so its QuickLook contents are emptied, while the folder stays.
    getconf.tool.set_stdout(getconf.cache_dir + "//\n");
    EXPECT_EQ(message(clean_contents(tiers, quicklook + "/*")), "success");
    EXPECT_TRUE(fs::is_directory(quicklook));
    EXPECT_TRUE(fs::is_empty(quicklook));
}

}  // namespace
