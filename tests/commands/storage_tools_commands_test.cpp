// The Downloads, apps, screenshot and icon rows, called the way the bridge calls them, on a
// fixture home with this platform's own tools: no Spotlight or defaults, the sips stand-in.
#include <gtest/gtest.h>

#include "commands/dispatch.h"
#include "support/fake_app.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/png.h"

namespace {

using support::FixtureTool;

class StorageToolCommands : public testing::Test {
protected:
    // Returns an "no answer" error when handle never calls back, after recording a test failure,
    // so the test can go on.
    commands::Outcome call(std::string_view name, const Json& args = Json::object()) {
        std::optional<commands::Outcome> result;
        commands::handle(commands::table(), app, name, args, [&](commands::Outcome outcome) { result = std::move(outcome); });
        EXPECT_TRUE(result.has_value()) << name << " was not answered";
        return result.value_or(std::unexpected(std::string("no answer")));
    }

    // home is declared before app, so it is constructed before app and destroyed after it.
    support::FixtureHome home;
    support::FakeApp app;
};

TEST_F(StorageToolCommands, ScreenshotsOfTheHomeGetRealThumbnails) {
    const std::string shot = support::write_image(home / "Desktop/Screenshot 2024-05-01 at 09.00.00.png", 800, 600);
    home.text("Desktop/IMG_0001.png", "a photo");

    // Only the screenshot-named file is listed; the IMG_ file in the same folder is not.
    auto listed = call("list_screenshots");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    const Json& first = listed->at(0);
    std::vector<std::string> keys;
    for (const auto& item : first.items()) keys.push_back(item.key());
    // Checks the exact key order of each listed entry, not just which keys are present.
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "size", "taken_ms", "folder"}));
    EXPECT_EQ(first.at("path"), shot);
    EXPECT_EQ(first.at("name"), "Screenshot 2024-05-01 at 09.00.00.png");
    EXPECT_EQ(first.at("folder"), "Desktop");

    // The longest side is scaled to the requested size with the aspect kept: 800 to 480 is a
    // factor of 0.6, and 600 × 0.6 = 360.
    auto thumb = call("screenshot_thumb", {{"path", shot}, {"size", 480}});
    ASSERT_TRUE(thumb && thumb->is_string());
    auto png = support::png_of_data_url(thumb->get<std::string>());
    ASSERT_TRUE(png);
    EXPECT_EQ(support::png_size(*png), std::pair(480, 360));

    // The largest u32 request gives a 1400-pixel longest side. Here that enlarges the 800 × 600
    // original by 1.75 to 1400 × 1050.
    auto largest = call("screenshot_thumb", {{"path", shot}, {"size", 4294967295u}});
    ASSERT_TRUE(largest && largest->is_string());
    EXPECT_EQ(support::png_size(support::png_of_data_url(largest->get<std::string>()).value()), std::pair(1400, 1050));

    // A file that is not a listed screenshot answers an empty string, not an error.
    EXPECT_EQ(call("screenshot_thumb", {{"path", home / "Desktop/IMG_0001.png"}, {"size", 200}}), Json(""));
    // A negative size fails to decode as u32, so only the error's prefix is checked.
    auto negative = call("screenshot_thumb", {{"path", shot}, {"size", -1}});
    ASSERT_FALSE(negative);
    EXPECT_TRUE(negative.error().starts_with("invalid args `size` for command `screenshot_thumb`: ")) << negative.error();
    EXPECT_EQ(call("screenshot_thumb", {{"path", shot}}).error(),
              "invalid args `size` for command `screenshot_thumb`: command screenshot_thumb missing required key size");
}

TEST_F(StorageToolCommands, RevealAndTheScreenshotFolder) {
    const std::string shot = home.text("Desktop/Screenshot 1.png", "x");
    ASSERT_TRUE(call("list_screenshots"));
    FixtureTool open("open");
    EXPECT_EQ(call("reveal_screenshot", {{"path", shot}}), Json(nullptr));
    EXPECT_EQ(call("reveal_screenshot", {{"path", home / "Desktop"}}), Json(nullptr));
    EXPECT_EQ(call("open_screenshot_folder"), Json(nullptr));
    ASSERT_TRUE(open.wait_for_calls(2));
    auto calls = open.calls();
    // The calls are sorted because the invocations may arrive in either order. Revealing a file
    // passes -R; opening a folder passes the path alone.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (FixtureTool::Calls{{"-R", shot}, {home / "Desktop"}}));
    EXPECT_EQ(call("screenshot_folder"), (Json{{"path", home / "Desktop"}, {"exists", true}}));
}

TEST_F(StorageToolCommands, DownloadsAppsAndIcons) {
    const std::string file = home.file("Downloads/setup.dmg", 8192);
    // The single download is listed with an empty note.
    auto downloads = call("scan_downloads_all");
    ASSERT_TRUE(downloads);
    ASSERT_EQ(downloads->size(), 1u);
    EXPECT_EQ(downloads->at(0).at("path"), file);
    EXPECT_EQ(downloads->at(0).at("note"), "");

    FixtureTool uname("uname");
    // With this machine type reported, no apps are listed as unsupported.
    uname.set_stdout("x86_64\n");
    EXPECT_EQ(call("scan_unsupported_apps"), Json::array());

    const std::string bundle = home.app_bundle("Applications/A.app");
    // A bundle with no icon answers an empty string; leaving out the bundle key fails instead.
    EXPECT_EQ(call("app_icon", {{"bundle", bundle}}), Json(""));
    EXPECT_FALSE(call("app_icon"));
}

}  // namespace
