/*
 * Tests the app's start-up wiring against a FakeApp shell: the window and run-event handlers, the
 * panel window and menu-bar icon that setup builds, how setup passes shell failures on, and the
 * main window, policy and shell configuration that app_context and shell_config produce. Each test
 * builds its own FakeApp, whose windows record every request made of them as a string, in call
 * order, so each expectation also fixes the order of the calls. Tests that call setup first create
 * a TempHome.
 */
#include "lib/setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/app_context.h"
#include "menubar/menubar.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace {

using testing::ElementsAre;

// Only a close request on the window labelled exactly "main" is stopped, and it becomes a single
// hide request instead.
TEST(Setup, CloseRequestOnTheMainWindowHidesIt) {
    support::FakeApp app;
    auto& main = app.add_window("main");
    shell::WindowEvent event;
    lib::on_window_event(main, "main", event);
    EXPECT_TRUE(event.close_prevented);
    EXPECT_THAT(main.requests, ElementsAre("hide"));
}

// These labels differ from "main" by case, a trailing space or a missing letter, so the match is
// exact. None of them has its close stopped, and none gets any request.
TEST(Setup, CloseRequestsOnOtherWindowsAreLeftAlone) {
    support::FakeApp app;
    for (std::string label : {"panel", "Main", "main ", "mai"}) {
        auto& window = app.add_window(label);
        shell::WindowEvent event;
        lib::on_window_event(window, label, event);
        EXPECT_FALSE(event.close_prevented) << label;
        EXPECT_TRUE(window.requests.empty()) << label;
    }
}

TEST(Setup, ReopenShowsUnminimisesAndFocusesTheMainWindow) {
    support::FakeApp app;
    auto& main = app.add_window("main");
    main.visible = true;  // shown or not, the same three requests
    lib::on_run_event(app, shell::RunEvent::reopen);
    EXPECT_THAT(main.requests, ElementsAre("show", "unminimize", "focus"));
    // Only reopen acts. Ready, exit_requested and exit add no requests, so the count stays at the
    // three made above.
    for (auto other : {shell::RunEvent::ready, shell::RunEvent::exit_requested, shell::RunEvent::exit}) {
        lib::on_run_event(app, other);
    }
    EXPECT_EQ(main.requests.size(), 3u);
}

// setup must succeed and create exactly one window, the panel: hidden, fixed at 340 by 580,
// without decorations and kept above other windows. app.window then finds it by its label.
TEST(Setup, BuildsTheHiddenPanelWindow) {
    support::TempHome home;
    support::FakeApp app;
    ASSERT_TRUE(lib::setup(app));
    ASSERT_EQ(app.created_windows.size(), 1u);
    const auto& panel = app.created_windows[0];
    EXPECT_EQ(panel.label, "panel");
    EXPECT_EQ(panel.page, "index.html?panel=1");
    EXPECT_EQ(panel.title, "Quvel");
    EXPECT_EQ(panel.width, 340);
    EXPECT_EQ(panel.height, 580);
    EXPECT_FALSE(panel.resizable);
    EXPECT_FALSE(panel.decorations);
    EXPECT_TRUE(panel.always_on_top);
    EXPECT_FALSE(panel.visible);
    EXPECT_NE(app.window("panel"), nullptr);
}

TEST(Setup, BuildsTheMenuBarIconWhoseClickTogglesThePanel) {
    support::TempHome home;
    support::FakeApp app;
    ASSERT_TRUE(lib::setup(app));
    ASSERT_EQ(app.tray_icons.size(), 1u);
    const auto& icon = app.tray_icons[0];
    EXPECT_EQ(icon.id, "main-tray");
    EXPECT_EQ(icon.tooltip, "Quvel");
    // The embedded 44 by 44 PNG.
    ASSERT_GT(icon.png.size(), 24u);
    EXPECT_EQ(icon.png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    // In the PNG format the IHDR width and height sit at bytes 16 to 23, each a four-byte
    // big-endian number, and 0x2c is 44 for both.
    EXPECT_EQ(icon.png.substr(16, 8), std::string_view("\0\0\0\x2c\0\0\0\x2c", 8));

    icon.on_event({shell::TrayEvent::Button::left, shell::TrayEvent::Phase::release, 1500.4, 22.0, {}});
    auto& panel = *static_cast<support::FakeWindow*>(app.window("panel"));
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 1330,30", "show", "focus"));
    ASSERT_EQ(app.events().size(), 1u);
    EXPECT_EQ(app.events()[0].event, "panel://opened");
}

// When a window labelled panel already exists, setup returns the shell's message and makes no tray
// icon, so the panel is built before the icon. A tray failure set on a second app comes back
// unchanged as the error.
TEST(Setup, PassesTheShellsErrorOn) {
    support::TempHome home;
    support::FakeApp app;
    app.add_window("panel");
    auto result = lib::setup(app);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "a window labelled panel already exists");
    EXPECT_TRUE(app.tray_icons.empty());

    support::FakeApp no_tray;
    no_tray.tray_failure = "no status icons here";
    EXPECT_EQ(lib::setup(no_tray), std::unexpected(std::string("no status icons here")));
}

// app_context here is called with an empty argument. The main window it describes is visible,
// resizable and decorated with an overlaid title bar, and it cannot shrink below 980 by 660.
TEST(AppContext, TheMainWindowAndThePolicy) {
    auto context = lib::app_context({});
    EXPECT_EQ(context.product_name, "Quvel");
    EXPECT_EQ(context.version, "1.0.7");
    EXPECT_EQ(context.csp, "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
    const auto& main = context.main_window;
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Quvel");
    EXPECT_EQ(std::tie(main.width, main.height, main.min_width, main.min_height), std::make_tuple(1180, 780, 980, 660));
    EXPECT_EQ(main.background, "#1C1C1E");
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.decorations);
    EXPECT_TRUE(main.overlay_title_bar);
    EXPECT_FALSE(main.always_on_top);
    EXPECT_TRUE(main.visible);

    // shell_config carries only the main window, the context's identifier and csp, and the data
    // folder that settings reports.
    auto config = lib::shell_config(context);
    ASSERT_EQ(config.windows.size(), 1u);
    EXPECT_EQ(config.windows[0].label, "main");
    EXPECT_EQ(config.identifier, context.identifier);
    EXPECT_EQ(config.csp, context.csp);
    EXPECT_EQ(config.data_folder, settings::data_folder());
}

}  // namespace
