// Thumbnails, reveal and the screenshot folder on fixture homes: sips is the stand-in of
// this platform where a real image must come out, and a fixture where its arguments or its
// failure matter.
#include "scan/tools/thumbnails.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scan/tools/render.h"
#include "scan/tools/screenshots.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/png.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;
namespace shots = scan::screenshots;

// The listing as this machine runs it: no Spotlight, no defaults.
std::vector<shots::Shot> list() {
    // Each call is also a new listing, and tests below rely on that to clear remembered render
    // failures.
    support::redirect_to_missing("mdfind");
    support::redirect_to_missing("mdls");
    support::redirect_to_missing("defaults");
    return shots::list_screenshots();
}

// Decodes the thumbnail's data URL back to PNG bytes and reads its width and height. An answer
// that is not a PNG data URL, such as "", gives nullopt.
std::optional<std::pair<int, int>> size_of_url(const std::string& url) {
    auto png = support::png_of_data_url(url);
    return png ? support::png_size(*png) : std::nullopt;
}

// "(no folder)" makes a missing render folder fail any comparison with an empty list instead of
// passing it.
std::vector<std::string> left_in_render_folder() {
    auto folder = scan::render::private_folder();
    return folder ? support::names_in(*folder) : std::vector<std::string>{"(no folder)"};
}

// The inputs cover every padding length, empty input included. The last case yields + and /, the
// two characters beyond letters and digits.
TEST(Base64, StandardAlphabetWithPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(scan::render::base64(bytes), text) << text;
    EXPECT_EQ(scan::render::data_url("foo"), "data:image/png;base64,Zm9v");
}

// The gate accepts only paths the most recent listing returned, after resolving symlinks and dot
// segments, and answers with the listed path. A refused path gets an empty thumbnail and no
// reveal, and sips never runs for it.
TEST(ScreenshotGate, OnlyPathsOfTheLastListingPassComparedByTheirRealPlace) {
    support::FixtureHome home;
    const std::string shot = home.text("Desktop/Screenshot 1.png", "x");
    const std::string other = home.text("Desktop/IMG_0001.png", "x");
    const std::string link = home.symlink("Projects/to-shot.png", home / "Desktop/Screenshot 1.png");
    FixtureTool sips("sips"), open("open");

    // As at start: nothing listed yet.
    {
        // Clearing SEEN under its lock restores the state before any listing, so even the real
        // screenshot is refused.
        std::lock_guard lock(shots::found_set::SEEN.lock);
        shots::found_set::SEEN.paths.clear();
    }
    EXPECT_EQ(shots::screenshot_thumb(shot, 200), "");
    shots::reveal_screenshot(shot);

    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(shots::inside_screenshot_dir(shot), shot);
    EXPECT_EQ(shots::inside_screenshot_dir(link), shot);
    EXPECT_EQ(shots::inside_screenshot_dir(home / "Desktop/./Screenshot 1.png"), shot);
    // Refused: an unlisted image, the folder itself, a missing file, a bare relative name, and the
    // listed path followed by a NUL byte.
    for (const std::string& refused : {other, home / "Desktop", home / "Desktop/Screenshot 2.png", std::string("Screenshot 1.png"),
                                       shot + std::string("\0", 1)}) {
        EXPECT_EQ(shots::inside_screenshot_dir(refused), std::nullopt) << refused;
        EXPECT_EQ(shots::screenshot_thumb(refused, 200), "") << refused;
        shots::reveal_screenshot(refused);
    }
    EXPECT_EQ(sips.call_count(), 0u);

    // The symlink is revealed by its resolved path. open may run after this call returns, so the
    // test waits for it.
    shots::reveal_screenshot(link);
    ASSERT_TRUE(open.wait_for_calls(1));
    EXPECT_EQ(open.calls(), (FixtureTool::Calls{{"-R", shot}}));

    // Moved to the Trash and listed again: the old path names nothing any more.
    std::filesystem::rename(shot, home / ".Trash/Screenshot 1.png");
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(shots::inside_screenshot_dir(home / ".Trash/Screenshot 1.png"), std::nullopt);
    // A listing that finds nothing leaves nothing to ask for.
    std::filesystem::rename(home / ".Trash/Screenshot 1.png", shot);
    // Back at its old place the file is still refused, because the gate answers only from the
    // latest listing, and that listing found nothing.
    EXPECT_EQ(shots::inside_screenshot_dir(shot), std::nullopt);
    EXPECT_EQ(sips.call_count(), 0u);
    // One open call in total shows that every refused reveal was dropped.
    EXPECT_EQ(open.call_count(), 1u);
}

// Requested sizes are clamped to 96 through 1400, even for the largest uint32_t. Each attempt
// writes to a fresh file named after the process id and a counter that grows by one per render.
TEST(ScreenshotThumb, SizesAreBroughtIntoRangeAndEachRenderHasItsOwnFile) {
    support::FixtureHome home;
    const std::string shot = home.text("Desktop/Screenshot 1.png", "x");
    ASSERT_EQ(list().size(), 1u);
    FixtureTool sips("sips");  // exits 0 without writing: every answer is "" and nothing is cached
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0, "96"}, {50, "96"}, {95, "96"}, {96, "96"}, {480, "480"}, {1400, "1400"}, {1401, "1400"}, {5000, "1400"},
        {4294967295u, "1400"},
    };
    for (const auto& [asked, used] : cases) {
        ASSERT_EQ(list().size(), 1u);  // forgets the failure before, so every size is tried
        EXPECT_EQ(shots::screenshot_thumb(shot, asked), "") << asked;
    }

    auto calls = sips.calls();
    ASSERT_EQ(calls.size(), std::size(cases));
    const std::string folder = scan::render::private_folder().value();
    const std::string prefix = folder + "/quvel-thumb-" + std::to_string(getpid()) + "-";
    std::uint64_t first = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].size(), 8u);
        EXPECT_EQ(std::vector<std::string>(calls[i].begin(), calls[i].begin() + 7),
                  (std::vector<std::string>{"-s", "format", "png", "--resampleHeightWidthMax", cases[i].second, shot, "--out"}));
        ASSERT_TRUE(calls[i][7].starts_with(prefix) && calls[i][7].ends_with(".png")) << calls[i][7];
        // The counter's first value depends on earlier renders in this process, so only the step
        // of one between calls is checked.
        std::uint64_t number = std::stoull(calls[i][7].substr(prefix.size()));
        if (i == 0) first = number;
        EXPECT_EQ(number, first + i);
    }
    // The render folder is the process's own, and empty after every attempt.
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    // Only the owner may use the folder, and that owner is this process's effective user.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_TRUE(folder.starts_with(home.tmp() + "/"));
    EXPECT_EQ(left_in_render_folder(), std::vector<std::string>{});
}

TEST(ScreenshotThumb, TheStandInRendersARealPngOfTheAskedSize) {
    support::FixtureHome home;
    const std::string shot = support::write_image(home / "Desktop/Screenshot wide.png", 800, 400);
    const std::string photo = support::write_image(home / "Desktop/Screenshot photo.jpg", 300, 600, "jpeg");
    ASSERT_EQ(list().size(), 2u);

    auto wide = shots::screenshot_thumb(shot, 480);
    // The longer side is fitted and the aspect ratio kept. 800 by 400 at 480 gives 480 by 240. A
    // request of 50 is raised to 96, giving 96 by 48. The tall 300 by 600 JPEG at 200 gives 100 by
    // 200, still returned as a PNG.
    EXPECT_EQ(size_of_url(wide), std::pair(480, 240));
    EXPECT_EQ(size_of_url(shots::screenshot_thumb(shot, 50)), std::pair(96, 48));
    EXPECT_EQ(size_of_url(shots::screenshot_thumb(photo, 200)), std::pair(100, 200));
    EXPECT_EQ(left_in_render_folder(), std::vector<std::string>{});
    // The screenshots themselves are untouched.
    EXPECT_EQ(support::png_size(support::bytes_of(shot).value()), std::pair(800, 400));
}

TEST(ScreenshotThumb, CachedPerFileAndSizeUntilTheFileChanges) {
    support::FixtureHome home;
    const std::string shot = support::write_image(home / "Desktop/Screenshot 1.png", 400, 200);
    ASSERT_EQ(list().size(), 1u);
    const std::string made = shots::screenshot_thumb(shot, 200);
    ASSERT_EQ(size_of_url(made), std::pair(200, 100));

    {
        FixtureTool sips("sips");
        sips.set_status(1);
        EXPECT_EQ(shots::screenshot_thumb(shot, 200), made);  // from the cache
        // A path with a ./ segment resolves to the same file and hits the same cache entry.
        EXPECT_EQ(shots::screenshot_thumb(home / "Desktop/./Screenshot 1.png", 200), made);
        EXPECT_EQ(sips.call_count(), 0u);
        EXPECT_EQ(shots::screenshot_thumb(shot, 300), "");  // another size is another entry
        EXPECT_EQ(sips.call_count(), 1u);

        // Edited since: rendered anew.
        support::write_image(shot, 200, 400);
        // Moving the modification time an hour ahead marks a new version, so the cached size-200
        // entry is skipped and sips runs again.
        home.set_times("Desktop/Screenshot 1.png", std::chrono::system_clock::now() + std::chrono::hours(1));
        EXPECT_EQ(shots::screenshot_thumb(shot, 200), "");
        EXPECT_EQ(sips.call_count(), 2u);
    }
    // The failing fixture is gone once the block closes. A new listing then clears the remembered
    // failure, so the next render really runs.
    sysbin::testing::reset();
    ASSERT_EQ(list().size(), 1u);  // a new listing tries what failed before
    const std::string again = shots::screenshot_thumb(shot, 200);
    // 100 by 200 comes from the rewritten 200 by 400 image, so the earlier 200 by 100 result was
    // not reused.
    EXPECT_EQ(size_of_url(again), std::pair(100, 200));
    FixtureTool sips("sips");
    EXPECT_EQ(shots::screenshot_thumb(shot, 200), again);  // the new rendering replaced the old
    EXPECT_EQ(sips.call_count(), 0u);
}

// A file sips rejects and a PDF each return "" on both rounds. No render output is left behind,
// and both screenshots stay in place.
TEST(ScreenshotThumb, AnImageSipsCannotConvertAnswersEmptyEachTimeAndLeavesNoFile) {
    support::FixtureHome home;
    const std::string broken = home.text("Desktop/Screenshot broken.png", "not an image at all");
    const std::string pdf = home.text("Desktop/Screenshot page.pdf", "%PDF-1.4\n");
    ASSERT_EQ(list().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shots::screenshot_thumb(broken, 200), "");
        EXPECT_EQ(shots::screenshot_thumb(pdf, 200), "");
    }
    EXPECT_EQ(left_in_render_folder(), std::vector<std::string>{});
    EXPECT_TRUE(support::present(broken));
    EXPECT_TRUE(support::present(pdf));
}

// A failure is remembered per file and version, not per size, so 480 and 1200 together cost one
// sips call. A second file gets its own try.
TEST(ScreenshotThumb, AFailedRenderRunsSipsOncePerFileVersionUntilTheNextListing) {
    support::FixtureHome home;
    const std::string shot = home.text("Desktop/Screenshot 1.png", "x");
    const std::string other = home.text("Desktop/Screenshot 2.png", "x");
    ASSERT_EQ(list().size(), 2u);
    FixtureTool sips("sips");
    sips.set_status(1);
    EXPECT_EQ(shots::screenshot_thumb(shot, 480), "");
    EXPECT_EQ(shots::screenshot_thumb(shot, 480), "");
    EXPECT_EQ(shots::screenshot_thumb(shot, 1200), "");  // the preview size too
    EXPECT_EQ(sips.call_count(), 1u);
    EXPECT_EQ(shots::screenshot_thumb(other, 480), "");  // another file is tried
    EXPECT_EQ(sips.call_count(), 2u);

    // Changed since: tried once more.
    home.set_times("Desktop/Screenshot 1.png", std::chrono::system_clock::now() + std::chrono::hours(1));
    // The new modification time counts as a new version, which earns exactly one more attempt for
    // both calls together.
    EXPECT_EQ(shots::screenshot_thumb(shot, 480), "");
    EXPECT_EQ(shots::screenshot_thumb(shot, 480), "");
    EXPECT_EQ(sips.call_count(), 3u);

    // The next listing forgets what failed.
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(shots::screenshot_thumb(shot, 480), "");
    EXPECT_EQ(sips.call_count(), 4u);
}

TEST(ScreenshotThumb, ReadingTheScreenshotLeavesItsAccessTimeAlone) {
    support::FixtureHome home;
    const std::string shot = support::write_image(home / "Desktop/Screenshot 1.png", 800, 400);
    ASSERT_EQ(list().size(), 1u);
    // Older than its modification: a relatime mount would update it on any read.
    const struct timespec times[2] = {{1'000'000'000, 0}, {UTIME_OMIT, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, shot.c_str(), times, 0), 0);
    ASSERT_EQ(size_of_url(shots::screenshot_thumb(shot, 480)), std::pair(480, 240));
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    // The access time stays exactly as set, so rendering must read the screenshot without updating
    // it.
    EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000);
    EXPECT_EQ(st.st_atim.tv_nsec, 0);
}

TEST(ScreenshotThumb, AStaleFileAtTheRenderNameIsNeverTakenForTheThumbnail) {
    support::FixtureHome home;
    const std::string shot = home.text("Desktop/Screenshot 1.png", "x");
    ASSERT_EQ(list().size(), 1u);
    const std::string folder = scan::render::private_folder().value();
    // N is the counter the next render takes its file name from, so this plants an image at
    // exactly the name sips will be told to write.
    const std::uint64_t next = shots::render_thumb::N.load();
    const std::string name = "quvel-thumb-" + std::to_string(getpid()) + "-" + std::to_string(next) + ".png";
    support::write_image(folder + "/" + name, 10, 10);
    FixtureTool sips("sips");  // succeeds without writing anything
    // Even though sips exits 0, the planted file is not read back as the thumbnail, and it is
    // cleared from the folder as well.
    EXPECT_EQ(shots::screenshot_thumb(shot, 200), "");
    EXPECT_EQ(left_in_render_folder(), std::vector<std::string>{});
}

TEST(RenderFolder, MadeAgainWhenItIsNoLongerPrivate) {
    support::FixtureHome home;
    const std::string first = scan::render::private_folder().value();
    // While the folder is still private, the same path is returned again.
    EXPECT_EQ(scan::render::private_folder(), first);
    // Opening the mode to 0755 makes the next call create a different folder.
    ASSERT_EQ(chmod(first.c_str(), 0755), 0);
    const std::string second = scan::render::private_folder().value();
    EXPECT_NE(second, first);
    std::filesystem::remove(second);
    // A symlink at the second path pointing to the first is not accepted either, so a third folder
    // unlike both is made.
    std::filesystem::create_directory_symlink(first, second);
    const std::string third = scan::render::private_folder().value();
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
}

TEST(ScreenshotFolderCommands, TheFolderAndWhetherItExistsAndOpeningIt) {
    support::FixtureHome home;
    support::redirect_to_missing("defaults");
    // With defaults unavailable, the folder is the home's Desktop.
    EXPECT_EQ(shots::screenshot_folder(), (shots::ScreenshotFolder{home / "Desktop", true}));
    EXPECT_EQ(json::dump(Json(shots::screenshot_folder())), "{\"path\":\"" + home / "Desktop" + "\",\"exists\":true}");

    FixtureTool open("open");
    shots::open_screenshot_folder();
    ASSERT_TRUE(open.wait_for_calls(1));
    // open gets the folder path alone, with no flags.
    EXPECT_EQ(open.calls(), (FixtureTool::Calls{{home / "Desktop"}}));

    std::filesystem::remove(home / "Desktop");
    // Once the folder is removed, exists turns false while path stays the same.
    EXPECT_EQ(shots::screenshot_folder(), (shots::ScreenshotFolder{home / "Desktop", false}));

    // A screencapture setting that leads into an app is never handed to open.
    home.folder("Applications/Evil.app/Contents/MacOS");
    FixtureTool defaults("defaults");
    // defaults names a folder inside an app bundle, so open still gets the Desktop path.
    defaults.set_stdout("~/Applications/Evil.app\n");
    shots::open_screenshot_folder();
    ASSERT_TRUE(open.wait_for_calls(2));
    EXPECT_EQ(open.calls().back(), std::vector<std::string>{home / "Desktop"});
}

TEST(ScreenshotFolderCommands, AHomeThatIsNoAbsolutePathIsNeverHandedToATool) {
    support::FixtureHome home;
    home.text("Desktop/Screenshot 1.png", "x");
    FixtureTool open("open"), mdfind("mdfind"), defaults("defaults");
    const auto here = std::filesystem::current_path();
    // The working directory is set to the home's root, so the relative HOME "home" would name a
    // real folder if it were ever used.
    std::filesystem::current_path(home.root());
    ASSERT_EQ(setenv("HOME", "home", 1), 0);
    // listed records whether the listing came back empty, so it can be checked after the
    // environment is restored.
    const bool listed = shots::list_screenshots().empty();
    const auto folder = shots::screenshot_folder();
    shots::open_screenshot_folder();
    // HOME and the working directory are restored before any expectation, so a failure cannot
    // leave them changed for later tests.
    setenv("HOME", home.home().c_str(), 1);
    std::filesystem::current_path(here);
    EXPECT_TRUE(listed);
    // A relative HOME gives an empty, nonexistent folder, and no listing, folder lookup or open
    // runs any tool.
    EXPECT_EQ(folder, (shots::ScreenshotFolder{"", false}));
    EXPECT_EQ(mdfind.call_count() + defaults.call_count() + open.call_count(), 0u);
}

}  // namespace
