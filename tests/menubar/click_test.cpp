#include "menubar/click.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fake_app.h"

namespace {

using MouseButton = shell::TrayEvent::Button;
using ClickPhase = shell::TrayEvent::Phase;
using testing::ElementsAre;

TEST(TrayClick, OnlyALeftReleaseActs) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    menubar::on_tray_click(app, {MouseButton::right, ClickPhase::release, 10, 10});
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::press, 10, 10});
    menubar::on_tray_click(app, {MouseButton::middle, ClickPhase::release, 10, 10});
    EXPECT_TRUE(panel.requests.empty());
    EXPECT_TRUE(app.events().empty());
}

TEST(TrayClick, AHiddenPanelMovesBelowTheClickShowsFocusesAndIsAnnounced) {
    struct Case {
        double x, y;
        const char* move;
    };
    for (auto c : {Case{1500.4, 22.0, "move 1330,30"}, Case{1500.5, 22.5, "move 1331,31"},
                   Case{-0.5, -8.5, "move -171,-1"}}) {
        support::FakeApp app;
        auto& panel = app.add_window("panel");
        menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, c.x, c.y});
        EXPECT_THAT(panel.requests, ElementsAre("is_visible", c.move, "show", "focus")) << c.x;
        ASSERT_EQ(app.events().size(), 1u);
        EXPECT_EQ(app.events()[0].event, "panel://opened");
        EXPECT_TRUE(app.events()[0].payload.is_null());
    }
}

TEST(TrayClick, AVisiblePanelHidesAndNothingIsEmitted) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    panel.visible = true;
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 5, 5});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "hide"));
    EXPECT_TRUE(app.events().empty());
}

TEST(TrayClick, AFailedVisibilityQuestionActsAsHidden) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    panel.visible = std::unexpected(std::string("no window"));
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 200, 0});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 30,8", "show", "focus"));
    EXPECT_EQ(app.events().size(), 1u);
}

TEST(TrayClick, NoPanelMeansNothingHappens) {
    support::FakeApp app;
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 1, 1});
    menubar::hide_panel(app);
    EXPECT_TRUE(app.events().empty());
}

TEST(TrayClick, PixelsSaturateAndNotANumberIsZero) {
    EXPECT_EQ(menubar::to_pixel(std::nan("")), 0);
    EXPECT_EQ(menubar::to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(menubar::to_pixel(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(2147483646.6), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(-2.5), -3);

    support::FakeApp app;
    auto& panel = app.add_window("panel");
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, std::nan(""), 1e12});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 0,2147483647", "show", "focus"));
}

TEST(HidePanel, HidesWhateverItsState) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    menubar::hide_panel(app);
    menubar::hide_panel(app);
    EXPECT_THAT(panel.requests, ElementsAre("hide", "hide"));
}

}  // namespace
