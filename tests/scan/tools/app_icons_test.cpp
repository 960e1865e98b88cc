// App icons on fixture bundles, with a fixture defaults printing macOS's answers, and sips
// as a fixture (to see what it is given) or as this platform's stand-in (for a real icon).
#include "scan/tools/app_icons.h"

#include <gtest/gtest.h>

#include "scan/tools/render.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile_plists.h"
#include "support/png.h"
#include "sysbin.h"

namespace {

using support::FixtureTool;

std::string missing_setting(const std::string& bundle) {
    return "\nThe domain/default pair of (" + bundle + "/Contents/Info, CFBundleIconFile) does not exist\n";
}

std::size_t cached_entries() {
    std::lock_guard lock(appicon::cache::CACHE.lock);
    return appicon::cache::CACHE.entries.size();
}

// The icon file sips was given, or "" when it was not run.
std::string converted(const FixtureTool& sips) {
    auto calls = sips.calls();
    if (calls.empty()) return "";
    EXPECT_EQ(calls.size(), 1u);
    const auto& args = calls.back();
    EXPECT_EQ(args.size(), 8u);
    if (args.size() != 8) return "?";
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
              (std::vector<std::string>{"-s", "format", "png", "--resampleHeightWidthMax", "64"}));
    EXPECT_EQ(args[6], "--out");
    // Each conversion has a file of its own, as conversions run side by side.
    const std::string prefix = scan::render::private_folder().value() + "/quvel-icon-" + std::to_string(getpid()) + "-";
    EXPECT_TRUE(args[7].starts_with(prefix) && args[7].ends_with(".png")) << args[7];
    EXPECT_EQ(args[7], prefix + std::to_string(appicon::conversion::N.load() - 1) + ".png");
    return args[5];
}

TEST(AppIcon, OnlyAbsoluteAppPathsWithoutDotDotAreLookedAt) {
    support::FixtureHome home;
    const std::string bundle = home.app_bundle("Applications/A.app");
    home.file("Applications/A.app/Contents/Resources/AppIcon.icns", 100);
    FixtureTool defaults("defaults"), sips("sips");
    const std::size_t before = cached_entries();
    for (const std::string& text : {std::string(""), std::string("app"), std::string(".app"), home / "Applications/A.APP",
                                    bundle + "/", std::string("Applications/A.app"), std::string("./A.app"),
                                    home / "Applications/../Applications/A.app", std::string("/Applications/A\0.app", 20)}) {
        EXPECT_EQ(appicon::app_icon(text), "") << text;
    }
    EXPECT_EQ(defaults.call_count(), 0u);
    EXPECT_EQ(sips.call_count(), 0u);
    EXPECT_EQ(cached_entries(), before);
}

TEST(AppIcon, TheSettingNamesTheIconElseAppIconIcns) {
    support::FixtureHome home;
    struct Case {
        std::string setting;  // what defaults prints
        int status;
        std::vector<std::string> resources;  // files in Contents/Resources
        std::string expected;                // below Contents/Resources, or "" for no conversion
    };
    const Case cases[] = {
        {"AppIcon\n", 0, {"AppIcon.icns"}, "AppIcon.icns"},
        {"Custom.icns\n", 0, {"Custom.icns", "AppIcon.icns"}, "Custom.icns"},
        {"Custom\n", 0, {"Custom.icns", "AppIcon.icns"}, "Custom.icns"},
        {"Custom.png\n", 0, {"Custom.png", "Custom.png.icns"}, "Custom.png.icns"},
        {"Custom.ICNS\n", 0, {"Custom.ICNS", "Custom.ICNS.icns"}, "Custom.ICNS.icns"},
        {"", 1, {"AppIcon.icns"}, "AppIcon.icns"},
        {"Gone\n", 0, {"AppIcon.icns"}, "AppIcon.icns"},
        {"  \n", 0, {"AppIcon.icns"}, "AppIcon.icns"},
        {"Custom\n", 1, {"Custom.icns", "AppIcon.icns"}, "AppIcon.icns"},
        {"Gone\n", 0, {}, ""},
        {"", 1, {}, ""},
        // Anything but a single name is not looked up, even where a file would be found.
        {"../../../Outside\n", 0, {"AppIcon.icns"}, "AppIcon.icns"},
        {"/sub/Icon\n", 0, {"sub/Icon.icns", "AppIcon.icns"}, "AppIcon.icns"},
        {"sub/Icon\n", 0, {"sub/Icon.icns", "AppIcon.icns"}, "AppIcon.icns"},
        {".\n", 0, {"..icns", "AppIcon.icns"}, "AppIcon.icns"},
        {"..\n", 0, {"...icns", "AppIcon.icns"}, "AppIcon.icns"},
        {"../../../Outside\n", 0, {}, ""},
        // A name is one line as long as a file name may be, ".icns" included.
        {std::string(250, 'i') + "\n", 0, {std::string(250, 'i') + ".icns", "AppIcon.icns"}, std::string(250, 'i') + ".icns"},
        {std::string(251, 'i') + "\n", 0, {"AppIcon.icns"}, "AppIcon.icns"},
        {"Custom\nOther\n", 0, {"Custom.icns", "Custom\nOther.icns", "AppIcon.icns"}, "AppIcon.icns"},
        {std::string(1 << 20, 'i'), 0, {"AppIcon.icns"}, "AppIcon.icns"},
    };
    home.file("Applications/Outside.icns", 100);
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "Applications/Case" + std::to_string(++n) + ".app";
        std::string bundle = home.app_bundle(name);
        for (const auto& file : c.resources) home.file(name + "/Contents/Resources/" + file, 100);
        FixtureTool defaults("defaults"), sips("sips");
        defaults.set_stdout(c.setting).set_status(c.status);
        if (c.status != 0) defaults.set_stderr(missing_setting(bundle));

        EXPECT_EQ(appicon::app_icon(bundle), "") << c.setting;  // the fixture sips writes nothing
        EXPECT_EQ(defaults.calls(), (FixtureTool::Calls{{"read", bundle + "/Contents/Info", "CFBundleIconFile"}}));
        EXPECT_EQ(converted(sips), c.expected.empty() ? "" : bundle + "/Contents/Resources/" + c.expected) << c.setting;
        sysbin::testing::reset();
    }
    EXPECT_EQ(support::names_in(scan::render::private_folder().value()), std::vector<std::string>{});
}

TEST(AppIcon, WithoutDefaultsThereIsNoIcon) {
    support::FixtureHome home;
    const std::string bundle = home.app_bundle("Applications/A.app");
    home.file("Applications/A.app/Contents/Resources/AppIcon.icns", 100);
    support::redirect_to_missing("defaults");
    FixtureTool sips("sips");
    EXPECT_EQ(appicon::app_icon(bundle), "");
    EXPECT_EQ(sips.call_count(), 0u);
}

TEST(AppIcon, EveryAnswerIsKeptAndNoToolRunsTwiceForOneText) {
    support::FixtureHome home;
    const std::string none = home.app_bundle("Applications/None.app");
    const std::string real = home.app_bundle("Applications/Real.app");
    // The stand-in reads images by their content, so a PNG serves as the icon file here.
    home.folder("Applications/Real.app/Contents/Resources");
    support::write_image(real + "/Contents/Resources/AppIcon.icns", 256, 128);

    FixtureTool defaults("defaults");
    defaults.set_status(1);
    EXPECT_EQ(appicon::app_icon(none), "");
    EXPECT_EQ(appicon::app_icon(none), "");
    EXPECT_EQ(defaults.call_count(), 1u);

    // Real conversions through the stand-in.
    const std::string icon = appicon::app_icon(real);
    auto png = support::png_of_data_url(icon);
    ASSERT_TRUE(png);
    EXPECT_EQ(support::png_size(*png), std::pair(64, 32));
    EXPECT_EQ(support::names_in(scan::render::private_folder().value()), std::vector<std::string>{});

    support::redirect_to_missing("sips");
    EXPECT_EQ(appicon::app_icon(real), icon);
    EXPECT_EQ(defaults.call_count(), 2u);
    // The same bundle written another way is another entry, worked out afresh.
    const std::string dotted = home / "Applications/./Real.app";
    EXPECT_EQ(appicon::app_icon(dotted), "");
    EXPECT_EQ(defaults.call_count(), 3u);
    EXPECT_EQ(appicon::app_icon(dotted), "");
    EXPECT_EQ(defaults.call_count(), 3u);
    // Kept even when the app is gone.
    std::filesystem::remove_all(real);
    EXPECT_EQ(appicon::app_icon(real), icon);
}

// On this platform, through the defaults and sips stand-ins: the Info list (XML or binary)
// names the icon file, and the icon file's PNG image that suits 64 pixels best is the icon.
TEST(AppIcon, TheInfoListsIconFileGivesItsBestImageThroughThisPlatformsTools) {
    support::FixtureHome home;
    using Format = support::BundleInfo::Format;
    constexpr std::uint32_t RED = 0xff0000ff, GREEN = 0x00ff00ff, BLUE = 0x0000ffff;
    const std::string rle = std::string(4, '\0') + "run-length data, not a PNG";
    struct Case {
        std::string app;
        support::BundleInfo info;
        std::string icon;  // below Contents/Resources
        std::vector<std::pair<std::string, std::string>> entries;
        std::optional<std::uint32_t> colour;  // none: no icon
    };
    const Case cases[] = {
        {"Zoom", {"us.zoom.xos", "AppIcon", Format::xml}, "AppIcon.icns",
         {{"icp4", support::png_bytes(16, 16, RED)}, {"it32", rle}, {"ic07", support::png_bytes(128, 128, GREEN)},
          {"ic08", support::png_bytes(256, 256, BLUE)}},
         GREEN},
        {"Figma", {"com.figma.Desktop", "Figma.icns", Format::binary}, "Figma.icns",
         {{"icp5", support::png_bytes(32, 32, RED)}, {"icp6", support::png_bytes(48, 48, BLUE)}}, BLUE},
        {"Old", {"com.example.old", "Old", Format::binary}, "Old.icns", {{"it32", rle}, {"t8mk", rle}}, std::nullopt},
        // Only the older packed encoding, as older apps ship it.
        {"Older", {"com.example.older", "Older", Format::xml}, "Older.icns",
         {{"it32", std::string(4, '\0') + support::packed_icon_rgb(128, [](int, int) { return 0x00ff00u; })},
          {"t8mk", std::string(128 * 128, '\xff')}},
         GREEN},
    };
    for (const auto& c : cases) {
        std::string bundle = home.app_bundle("Applications/" + c.app + ".app", c.info);
        home.text("Applications/" + c.app + ".app/Contents/Resources/" + c.icon, support::icon_file(c.entries));
        auto png = support::png_of_data_url(appicon::app_icon(bundle));
        ASSERT_EQ(png.has_value(), c.colour.has_value()) << c.app;
        if (!png) continue;
        EXPECT_EQ(support::png_size(*png), std::pair(64, 64)) << c.app;
        EXPECT_EQ(support::png_pixel(*png, 32, 32), c.colour) << c.app;
    }
    EXPECT_EQ(support::names_in(scan::render::private_folder().value()), std::vector<std::string>{});
}

// An Info list that would expand past what a list may cost, in objects, bytes or nesting,
// names no icon file, at once: the bundle's AppIcon.icns is its icon, and without one it has
// none.
// Info lists past what a list may cost, and lists within every limit whose icon name is a
// megabyte long or prints as forty: no icon file is named, and the bundle's usual icon is
// the one shown.
TEST(AppIcon, AnInfoListPastTheLimitsOrNamingAHugeIconNamesNoIconFile) {
    support::FixtureHome home;
    auto hostile = support::hostile_values("CFBundleIconFile");
    std::vector<std::string> lists;
    for (auto& list : hostile) lists.push_back(std::move(list.bytes));
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (bool fallback : {true, false}) {
            const std::string app = "Applications/Bomb" + std::to_string(i) + (fallback ? "" : "-bare") + ".app";
            const std::string bundle = home.app_bundle(app);
            home.text(app + "/Contents/Info.plist", lists[i]);
            home.text(app + "/Contents/Resources/Bomb.icns", support::icon_file({{"ic07", support::png_bytes(128, 128, 0xff0000ff)}}));
            if (fallback) {
                home.text(app + "/Contents/Resources/AppIcon.icns",
                          support::icon_file({{"ic07", support::png_bytes(128, 128, 0x00ff00ff)}}));
            }
            auto png = support::png_of_data_url(appicon::app_icon(bundle));
            ASSERT_EQ(png.has_value(), fallback) << app;
            if (png) {
                EXPECT_EQ(support::png_pixel(*png, 32, 32), 0x00ff00ffu) << app;
            }
        }
    }
}

TEST(AppIcon, AFailedConversionIsKeptAndLeavesNoFile) {
    support::FixtureHome home;
    const std::string bundle = home.app_bundle("Applications/Broken.app");
    home.text("Applications/Broken.app/Contents/Resources/AppIcon.icns", "icns\0\0\0\x10 not decodable");
    FixtureTool defaults("defaults");
    defaults.set_status(1);
    EXPECT_EQ(appicon::app_icon(bundle), "");  // the stand-in refuses it
    EXPECT_EQ(appicon::app_icon(bundle), "");
    EXPECT_EQ(defaults.call_count(), 1u);
    EXPECT_EQ(support::names_in(scan::render::private_folder().value()), std::vector<std::string>{});
    EXPECT_TRUE(support::present(bundle + "/Contents/Resources/AppIcon.icns"));
}

}  // namespace
