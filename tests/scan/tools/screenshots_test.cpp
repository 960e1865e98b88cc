// The screenshot listing on fixture homes, with fixture mdfind, mdls and defaults printing
// macOS's own output.
#include "scan/tools/screenshots.h"
#include "scan/tools/thumbnails.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/birth_time.h"
#include "fs/util.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile_plists.h"
#include "support/mount_namespace.h"

namespace {

using scan::screenshots::Shot;
using support::FixtureTool;
using namespace std::chrono_literals;

// Keeps the listing's order, so tests can check sorting as well as membership.
std::vector<std::string> paths_of(const std::vector<Shot>& shots) {
    std::vector<std::string> out;
    for (const auto& shot : shots) out.push_back(shot.path);
    return out;
}

// Drops order and duplicates; tests pair it with a size check so that a repeated path still fails.
std::set<std::string> path_set(const std::vector<Shot>& shots) {
    auto list = paths_of(shots);
    return {list.begin(), list.end()};
}

// Mimics the line mdls prints before each file's attributes when it is given several files; the
// listing uses it to tell whose attribute line follows.
std::string header(const std::string& path) { return path + " -------------\n"; }

// A name counts when, after lower-casing, it begins with one of the known prefixes. A prefix later
// in the name, a near spelling, a lookalike character, a byte that is not UTF-8, or the empty name
// never counts.
TEST(ScreenshotNames, BeginningWithAPrefixOfAnyLanguageAfterLowerCasing) {
    const std::pair<std::string_view, bool> cases[] = {
        {"Screenshot 2024-01-01 at 10.00.00.png", true},
        {"Screen Shot 2020-01-01 at 9.00.00 AM.PNG", true},
        {"SCREEN RECORDING 2024.png", true},
        {"Bildschirmfoto 2024-01-01 um 10.00.00.png", true},
        {"Capture d'\xC3\xA9" "cran 2024.png", true},
        {"Capture d\xE2\x80\x99\xC3\xA9" "cran 2024.png", true},
        {"CAPTURE D'\xC3\x89" "CRAN.png", true},  // É
        {"Captura de pantalla 2024.png", true},
        {"Captura de Tela 2024.png", true},
        {"Schermafbeelding 2024.png", true},
        {"Immagine 2024.png", true},
        {"Sk\xC3\xA4rmavbild 2024.png", true},
        {"SK\xC3\x84RMAVBILD.png", true},  // Ä
        {"Skjermbilde 2024.png", true},
        {"SK\xC3\x86RMBILLEDE.png", true},  // Æ
        {"N\xC3\x84YTT\xC3\x96KUVA.png", true},  // Ä Ö
        {"Zrzut ekranu 2024.png", true},
        {"EKRAN RESM\xC4\xB0 2024.png", true},  // İ lowers to "i" and a combining dot
        {"\xD0\xA1\xD0\x9D\xD0\x98\xD0\x9C\xD0\x9E\xD0\x9A \xD0\xAD\xD0\x9A\xD0\xA0\xD0\x90\xD0\x9D\xD0\x90.png", true},
        {"\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\xB3\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x88 1.png",
         true},
        {"\xEC\x8A\xA4\xED\x81\xAC\xEB\xA6\xB0\xEC\x83\xB7 1.png", true},
        {"\xE8\x9E\xA2\xE5\xB9\x95\xE6\x88\xAA\xE5\x9C\x96 1.png", true},
        {"\xE6\x88\xAA\xE5\xB1\x8F" "2024.png", true},
        {"IMG_1234.jpg", false},
        {"My Screenshot.png", false},  // only the beginning counts
        {"Screenshoot.png", false},
        {"Screen\xC2\xA0Shot.png", false},
        {"\xC4\xB0mmagine.png", false},  // "i" and a combining dot is not "im"
        {"\xEF\xBC\xB3\xEF\xBD\x83reenshot.png", false},  // full-width letters stay full-width
        {"\xFFScreenshot.png", false},
        {"", false},
    };
    // Streaming the name makes a failing case identifiable among the many.
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(scan::screenshots::looks_like_screenshot(name), expected) << name;
    }
}

// Only the text after the last dot of the last path component is compared, ignoring ASCII case. A
// bare ".png", a trailing dot and a dotted folder above a plain file all fail. An extension that
// would match only after lower-casing a non-ASCII letter also fails.
TEST(ScreenshotNames, OnlyTheNineImageExtensionsInAnyCase) {
    const std::pair<std::string_view, bool> cases[] = {
        {"/a/b.png", true},   {"b.PNG", true},       {"b.JpEg", true},     {"b.jpg", true},
        {"b.tif", true},      {"b.TIFF", true},      {"b.gif", true},      {"b.bmp", true},
        {"b.pdf", true},      {"b.HEIC", true},      {"/a.png/b.png", true},
        {"b.mov", false},     {"b.png.zip", false},  {".png", false},      {"png", false},
        {"b.", false},        {"/", false},          {"b.p\xFFg", false},  {"b.t\xC4\xB0" "f", false},
        {"b.\xEF\xBC\xB0NG", false},  {"/a.png/b", false},
    };
    // The path is streamed so the failing case can be told apart.
    for (const auto& [path, expected] : cases) EXPECT_EQ(scan::screenshots::has_image_ext(path), expected) << path;
}

// The key order is fixed, and the raw byte 0xFF is percent-escaped in the path so it can
// round-trip. The name is text only, so the same byte becomes the replacement character there.
TEST(ShotJson, KeysInOrderThePathInItsWireFormTheNamesAsText) {
    Shot shot{"/Users/a/Desktop/S\xff.png", "S\xff.png", 10, 20, "Desktop"};
    EXPECT_EQ(json::dump(Json(shot)),
              "{\"path\":\"/Users/a/Desktop/S%FF.png\",\"name\":\"S\xEF\xBF\xBD.png\",\"size\":10,"
              "\"taken_ms\":20,\"folder\":\"Desktop\"}");
}

// Names or Spotlight flags can each admit a file, and a file seen both ways is listed once. The
// named Desktop shot stays even though mdls reports 0. IMG_5678 stays because its flag is 1, while
// IMG_1234's "(null)" drops it. The Desktop link stays by its own name. The deep Projects file is
// missed because Spotlight named an image, so no walk runs. The folder, the text file and the
// movie are never images.
TEST(ScreenshotListing, NamesOrSpotlightFlagsDecideAndEachFileComesOnce) {
    support::FixtureHome home;
    const std::string named = home.text("Desktop/Screen Shot 2024-01-01 at 10.00.00.PNG", "shot");
    const std::string both = home.text("Desktop/Screenshot twice.png", "twice");
    const std::string photo = home.text("Downloads/IMG_1234.jpg", "camera");
    const std::string flagged = home.text("Downloads/IMG_5678.jpg", "capture");
    const std::string link = home.symlink("Desktop/Screenshot link.png", "Screenshot twice.png");
    const std::string spotlight_only = home.text("Projects/capture.heic", "found by spotlight");
    home.text("Movies/Screen Recording 2024.mov", "movie");
    home.folder("Documents/Screenshot folder.png");
    home.text("Pictures/Screenshot notes.txt", "not an image");
    home.text("Projects/deep/Screenshot unseen.png", "the walk does not run");

    FixtureTool mdfind("mdfind"), mdls("mdls");
    // Spotlight's answer mixes a CRLF line end, a relative path, a file that no longer exists and
    // a movie. Only absolute, existing image paths join the candidates, so none of these adds
    // anything.
    mdfind.set_stdout(spotlight_only + "\r\n" + both + "\n" + "Desktop/Screenshot relative.png\n" + home / "gone.png\n" +
                      home / "Movies/Screen Recording 2024.mov\n");
    // The padded spaces around key, "=" and value still parse, so spotlight_only is confirmed.
    mdls.set_stdout(header(flagged) + "kMDItemIsScreenCapture = 1\n" + header(photo) + "kMDItemIsScreenCapture = (null)\n" +
                    header(spotlight_only) + "  kMDItemIsScreenCapture  =  1  \n" + header(named) +
                    "kMDItemIsScreenCapture = 0\n");

    auto shots = scan::screenshots::list_screenshots();
    EXPECT_EQ(path_set(shots), (std::set<std::string>{named, both, flagged, link, spotlight_only}));
    EXPECT_EQ(shots.size(), 5u);

    // Spotlight is asked once, limited to the home folder, for items flagged as screen captures.
    EXPECT_EQ(mdfind.calls(), (FixtureTool::Calls{{"-onlyin", home.home(), "kMDItemIsScreenCapture == 1"}}));
    // Every candidate goes to mdls once, in path order.
    ASSERT_EQ(mdls.call_count(), 1u);
    // The mdls arguments are the two options followed by every candidate sorted by path. "Screen
    // Shot" sorts before "Screenshot" because a space is below 's', and Desktop comes before
    // Downloads, which comes before Projects. Candidates kept by name are asked about too.
    std::vector<std::string> asked = mdls.calls().front();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 2),
              (std::vector<std::string>{"-name", "kMDItemIsScreenCapture"}));
    EXPECT_EQ(std::vector<std::string>(asked.begin() + 2, asked.end()),
              (std::vector<std::string>{named, link, both, photo, flagged, spotlight_only}));

    // Shows that a file admitted only by its flag still gets its name, folder and size filled in.
    auto found = std::find_if(shots.begin(), shots.end(), [&](const Shot& s) { return s.path == flagged; });
    ASSERT_NE(found, shots.end());
    // The name is the last path component, and the folder is the home folder it sits in.
    EXPECT_EQ(found->name, "IMG_5678.jpg");
    EXPECT_EQ(found->folder, "Downloads");
    // The space it takes, as the space map and the Downloads list show the same file.
    EXPECT_EQ(found->size, scan::fs_util::file_on_disk(flagged));
    // "capture" is 7 bytes, but the size counts allocated blocks, so it exceeds the content
    // length.
    EXPECT_GT(found->size, 7u);
    EXPECT_GT(found->taken_ms, 0u);
}

// With neither tool present, a file whose only claim is a Spotlight flag cannot be found; names
// alone decide.
TEST(ScreenshotListing, WithoutMdlsNamesAloneDecide) {
    support::FixtureHome home;
    const std::string named = home.text("Desktop/Screenshot 1.png", "shot");
    home.text("Downloads/IMG_5678.jpg", "capture");
    // Both tools are made absent rather than silent.
    support::redirect_to_missing("mdfind");
    support::redirect_to_missing("mdls");
    EXPECT_EQ(paths_of(scan::screenshots::list_screenshots()), std::vector<std::string>{named});
}

// There are 401 files, numbered 0 to 400, and none has a screenshot name, so only flags can admit
// them. The first mdls run takes 400 paths and the second takes the one left over.
TEST(ScreenshotListing, ConfirmsFourHundredPathsPerMdlsRun) {
    support::FixtureHome home;
    std::vector<std::string> files;
    for (int i = 0; i <= 400; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Desktop/IMG_%04d.png", i);
        files.push_back(home.text(name, "x"));
    }
    FixtureTool mdfind("mdfind"), mdls("mdls");
    mdfind.set_stdout("");
    // The output for the first run confirms files[7] only. A header naming a path that was never
    // asked about confirms nothing, and a key that merely starts with the attribute name is
    // ignored.
    mdls.set_stdout(header(files[0]) + "kMDItemIsScreenCapture = (null)\n" + header(files[7]) +
                        "kMDItemIsScreenCapture = 1\n" + header(home / "elsewhere.png") + "kMDItemIsScreenCapture = 1\n" +
                        "kMDItemIsScreenCaptureX = 1\n",
                    1);
    // Given a single file, mdls prints no header.
    mdls.set_stdout("kMDItemIsScreenCapture = 1\n", 2);

    auto shots = scan::screenshots::list_screenshots();
    // files[400] is confirmed by the headerless line of the single-file run.
    EXPECT_EQ(path_set(shots), (std::set<std::string>{files[7], files[400]}));
    auto calls = mdls.calls();
    ASSERT_EQ(calls.size(), 2u);
    // Two option arguments plus 400 paths.
    EXPECT_EQ(calls[0].size(), 2u + 400u);
    EXPECT_EQ(calls[0][2], files[0]);
    EXPECT_EQ(calls[0].back(), files[399]);
    EXPECT_EQ(calls[1], (std::vector<std::string>{"-name", "kMDItemIsScreenCapture", files[400]}));
}

// With several files asked, a line that comes before any header cannot be tied to a file, so
// nothing is confirmed.
TEST(ScreenshotListing, ALineWithoutHeaderConfirmsNothingInABatchOfSeveral) {
    support::FixtureHome home;
    home.text("Desktop/IMG_1.png", "x");
    home.text("Desktop/IMG_2.png", "x");
    FixtureTool mdfind("mdfind"), mdls("mdls");
    mdls.set_stdout("kMDItemIsScreenCapture = 1\n");
    EXPECT_TRUE(scan::screenshots::list_screenshots().empty());
}

// The setting is trimmed, and a leading "~" alone or "~/" stands for home. Anything that is not
// absolute, not an existing folder or a package falls back to the Desktop, as does a failing
// status, more than one line, or a line over 1,024 bytes. A link to a folder is returned as
// written, unresolved. Only the last folder is tested as a package, so a folder inside Evil.app is
// accepted. Bundle counts as a package through its Contents/Info.plist.
TEST(ScreenshotFolder, TheSettingCountsOnlyAsAnAbsoluteExistingFolderThatIsNoPackage) {
    support::FixtureHome home;
    const std::string desktop = home / "Desktop";
    const std::string shots = home.folder("Pictures/Shots");
    home.folder("Pictures/Evil.app/Contents/MacOS");
    home.text("Pictures/Bundle/Contents/Info.plist", "<plist/>");
    home.symlink("Pictures/Link", "Evil.app");
    home.symlink("Pictures/ToShots", "Shots");
    home.text("Pictures/file.png", "x");
    const std::string outside = home.root() + "/Elsewhere";
    std::filesystem::create_directories(outside);
    struct Case {
        std::string out;
        int status;
        std::string expected;
    };
    // Each "/." lengthens the text without changing the folder it names. "~/Pictures/Shots" is 16
    // bytes, so 504 repeats make exactly 1,024 and 505 make 1,026.
    auto dots = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += "/.";
        return out;
    };
    const Case cases[] = {
        {"~/Pictures/Shots\n", 0, shots},
        {"  " + shots + "  \n", 0, shots},
        {"~", 0, home.home()},
        {outside + "\n", 0, outside},
        {"~/Pictures/ToShots", 0, home / "Pictures/ToShots"},
        {"~/Pictures/Gone\n", 0, desktop},
        {"Pictures/Shots\n", 0, desktop},
        {"~Pictures/Shots\n", 0, desktop},
        {"~/Pictures/Evil.app\n", 0, desktop},
        {"~/Pictures/Evil.app/Contents/MacOS\n", 0, home / "Pictures/Evil.app/Contents/MacOS"},
        {"~/Pictures/Bundle\n", 0, desktop},
        {"~/Pictures/Link\n", 0, desktop},
        {"~/Pictures/file.png\n", 0, desktop},
        {"\n", 0, desktop},
        {"~/Pictures/Shots\n", 1, desktop},
        // One line, as long as a path may be.
        {"~/Pictures/Shots\n~/Pictures/Shots\n", 0, desktop},
        {"~/Pictures/Shots" + dots(504) + "\n", 0, home / "Pictures/Shots" + dots(504)},  // 1,024 bytes
        {"~/Pictures/Shots" + dots(505) + "\n", 0, desktop},
        {std::string(1 << 20, '/'), 0, desktop},
    };
    // A fresh fixture per case isolates its recorded calls, and each lookup must make exactly one
    // defaults read with these arguments.
    for (const auto& c : cases) {
        FixtureTool defaults("defaults");
        defaults.set_stdout(c.out).set_status(c.status);
        EXPECT_EQ(scan::screenshots::screenshot_dir(), c.expected) << c.out;
        EXPECT_EQ(defaults.calls(), (FixtureTool::Calls{{"read", "com.apple.screencapture", "location"}}));
    }
    // With defaults absent, the Desktop is the answer.
    support::redirect_to_missing("defaults");
    EXPECT_EQ(scan::screenshots::screenshot_dir(), desktop);
}

// A screenshot setting's list that would cost past what a list may cost, under the
// location's key or another, or whose location is a megabyte long or prints as forty, read
// by the real defaults: the folder is the Desktop, at once.
TEST(ScreenshotFolder, AListThatWouldCostPastTheLimitsLeavesTheDesktop) {
    // Spotlight names plain.png, an image, so no walk runs. The Desktop shot is then found by name
    // from the Desktop folder alone.
    support::FixtureHome home;
    const std::string on_desktop = home.text("Desktop/Screenshot 2.png", "x");
    const std::string unflagged = home.text("Projects/plain.png", "x");
    FixtureTool mdfind("mdfind"), mdls("mdls");
    mdfind.set_stdout(unflagged + "\n");
    const std::string lists[] = {support::reference_bomb("location"),     support::heavy_references("location"),
                                 support::heavy_references("NSUnusedKey"), support::nested_xml("location"),
                                 support::nested_behind_apostrophe("location"),
                                 support::nested_behind_quoted_bracket("location"),
                                 support::long_string("location", 1 << 20, '/'), support::loud_value("location")};
    for (const auto& list : lists) {
        // Each list overwrites the same preferences file, so every iteration reads only its own
        // list.
        home.text("Library/Preferences/com.apple.screencapture.plist", list);
        EXPECT_EQ(scan::screenshots::screenshot_dir(), home / "Desktop");
        EXPECT_EQ(scan::screenshots::screenshot_folder().path, home / "Desktop");
        EXPECT_EQ(paths_of(scan::screenshots::list_screenshots()), std::vector<std::string>{on_desktop});
    }
}

// The folder named by the setting is read in addition to the usual ones. When the setting falls
// back to the Desktop, the Shots file is not found, since no walk runs.
TEST(ScreenshotListing, ReadsTheScreenshotFolderBesideTheUsualOnes) {
    support::FixtureHome home;
    const std::string in_shots = home.text("Pictures/Shots/Screenshot 1.png", "x");
    const std::string on_desktop = home.text("Desktop/Screenshot 2.png", "x");
    const std::string unflagged = home.text("Projects/plain.png", "x");
    FixtureTool defaults("defaults"), mdfind("mdfind"), mdls("mdls");
    defaults.set_stdout("~/Pictures/Shots\n");
    mdfind.set_stdout(unflagged + "\n");  // Spotlight names an image, so the walk does not run
    EXPECT_EQ(path_set(scan::screenshots::list_screenshots()), (std::set<std::string>{in_shots, on_desktop}));

    defaults.set_stdout("~/Pictures/Gone\n");
    EXPECT_EQ(path_set(scan::screenshots::list_screenshots()), (std::set<std::string>{on_desktop}));
}

// The walk reaches files whose parent is at most five folders below home, and misses the file six
// folders down. It skips Library, hidden folders, the dependency and build folder names shown, and
// Applications. It skips folders linked from elsewhere, but keeps a link to a file under the
// link's own path.
TEST(ScreenshotWalk, FindsNamedImagesSixLevelsDownOutsideLibrariesToolsAndLinks) {
    support::FixtureHome home;
    const std::string three = home.text("Projects/a/Screenshot three.png", "x");
    const std::string six = home.text("l1/l2/l3/l4/l5/Screenshot six.png", "x");
    home.text("l1/l2/l3/l4/l5/l6/Screenshot seven.png", "x");
    const std::string top = home.text("Screenshot top.png", "x");
    const std::string file_link = home.symlink("Projects/Screenshot link.png", "a/Screenshot three.png");
    home.text("Library/Screenshot lib.png", "x");
    home.text(".hidden/Screenshot hidden.png", "x");
    home.text("Projects/node_modules/Screenshot nm.png", "x");
    home.text("Projects/Pods/Screenshot pods.png", "x");
    home.text("Projects/target/Screenshot target.png", "x");
    home.text("Projects/vendor/Screenshot vendor.png", "x");
    home.text("Projects/Applications/Screenshot apps.png", "x");
    home.text("Projects/a/IMG_0001.png", "x");
    home.text("Projects/a/Screenshot clip.mov", "x");
    home.folder("Projects/Screenshot folder.png");
    home.file_outside("outside/Screenshot outside.png", 1);
    home.symlink("Projects/linked", home.root() + "/outside");

    const std::set<std::string> expected = {three, six, top, file_link};
    // Comparing the vector's size with the set's size proves that no path is returned twice.
    auto walked = scan::screenshots::walk_home_for_named(home.home());
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), expected);
    EXPECT_EQ(walked.size(), expected.size());

    // The listing walks only when Spotlight names no image file.
    support::redirect_to_missing("mdls");
    support::redirect_to_missing("mdfind");
    // With no Spotlight at all, the listing falls back to the walk and finds the same four.
    EXPECT_EQ(path_set(scan::screenshots::list_screenshots()), expected);
    FixtureTool mdfind("mdfind");
    mdfind.set_stdout(home / "Projects/a/Screenshot clip.mov\n");
    // Naming only a movie does not count as naming an image, so the walk still runs.
    EXPECT_EQ(path_set(scan::screenshots::list_screenshots()), expected);
    mdfind.set_stdout(home / "Projects/a/IMG_0001.png\n");
    // Naming an image stops the walk. IMG_0001.png has no screenshot name and mdls is absent, so
    // nothing is listed.
    EXPECT_TRUE(scan::screenshots::list_screenshots().empty());
}

// Another disk mounted below the home folder is not the home's: the walk does not look in it.
TEST(ScreenshotWalk, NeverWalksIntoAnotherDiskMountedBelowTheHome) {
    // The file on the mounted disk has a screenshot name, so only the mount boundary keeps it out
    // of the walk.
    support::FixtureHome home;
    const std::string own = home.text("Projects/Screenshot own.png", "x");
    const std::string at = home.folder("Projects/disk");
    home.file_outside("disk/Screenshot on disk.png", 1);

    // Joins the paths into one string so the result can leave the mount namespace.
    auto ran = support::with_bind_mounts({{home.root() + "/disk", at}}, [&] {
        std::string out;
        for (const auto& path : scan::screenshots::walk_home_for_named(home.home())) out += path + ";";
        return out;
    });
    // Bind mounts need privileges the runner may lack, so the test is skipped rather than failed.
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, own + ";");
}

// The listing is sorted newest first, with equal times broken by path. The hard link shares its
// inode with "second", so their times match, and "Documents" sorts before "Pictures".
TEST(ScreenshotListing, NewestFirstAndEqualTimesInPathOrder) {
    support::FixtureHome home;
    using std::chrono::system_clock;
    const auto march = system_clock::time_point(std::chrono::milliseconds(1709648530000));
    const std::string older = home.text("Desktop/Screenshot older.png", "x");
    home.set_times("Desktop/Screenshot older.png", march);
    // The sleeps make creation times rise in the same order as the set times, so the expected
    // order holds whichever clock is used.
    std::this_thread::sleep_for(20ms);
    const std::string newer = home.text("Downloads/Screenshot newer.png", "x");
    home.set_times("Downloads/Screenshot newer.png", march + 24h);
    std::this_thread::sleep_for(20ms);
    // One file under two names: the same times.
    const std::string second = home.text("Pictures/Screenshot same.png", "x");
    home.set_times("Pictures/Screenshot same.png", march + 48h);
    const std::string first = home.hard_link("Documents/Screenshot same.png", "Pictures/Screenshot same.png");

    support::redirect_to_missing("mdfind");
    support::redirect_to_missing("mdls");
    auto shots = scan::screenshots::list_screenshots();
    EXPECT_EQ(paths_of(shots), (std::vector<std::string>{first, second, newer, older}));
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].taken_ms, shots[1].taken_ms);
    // When the file system keeps creation times, they decide, not the modification time.
    if (auto born = platform::birth_time(older)) {
        EXPECT_EQ(shots[3].taken_ms, scan::screenshots::ms(born));
        EXPECT_NE(shots[3].taken_ms, 1709648530000u);
    } else {
        EXPECT_EQ(shots[3].taken_ms, 1709648530000u);
    }
}

}  // namespace
