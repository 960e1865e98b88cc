#include "menubar/click.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "support/fake_app.h"

namespace menubar {
// Lets gtest print a Point as (x, y) when a position comparison fails.
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace menubar

namespace {

using MouseButton = shell::TrayEvent::Button;
using ClickPhase = shell::TrayEvent::Phase;
using testing::ElementsAre;

// A right release, a left press and a middle release are all ignored: the panel gets no request,
// not even the visibility question, and nothing is emitted.
TEST(TrayClick, OnlyALeftReleaseActs) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    menubar::on_tray_click(app, {MouseButton::right, ClickPhase::release, 10, 10, {}});
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::press, 10, 10, {}});
    menubar::on_tray_click(app, {MouseButton::middle, ClickPhase::release, 10, 10, {}});
    EXPECT_TRUE(panel.requests.empty());
    EXPECT_TRUE(app.events().empty());
}

TEST(TrayClick, AHiddenPanelMovesBelowTheClickShowsFocusesAndIsAnnounced) {
    struct Case {
        double x, y;
        const char* move;
    };
    // The offset is applied before rounding, and halves round away from zero. 1500.5 less 170 is
    // 1330.5, giving 1331, and 22.5 plus 8 is 30.5, giving 31. -0.5 less 170 is -170.5, giving
    // -171, and -8.5 plus 8 is -0.5, giving -1.
    for (auto c : {Case{1500.4, 22.0, "move 1330,30"}, Case{1500.5, 22.5, "move 1331,31"},
                   Case{-0.5, -8.5, "move -171,-1"}}) {
        support::FakeApp app;
        auto& panel = app.add_window("panel");
        menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, c.x, c.y, {}});
        EXPECT_THAT(panel.requests, ElementsAre("is_visible", c.move, "show", "focus")) << c.x;
        ASSERT_EQ(app.events().size(), 1u);
        EXPECT_EQ(app.events()[0].event, "panel://opened");
        // The opened event carries a null payload.
        EXPECT_TRUE(app.events()[0].payload.is_null());
    }
}

// The panel keeps its offset from the click where it fits, and is brought inside the work
// area of the click's monitor on each axis where it would not: a 1600 by 900 screen, the
// 340 by 580 panel, the icon at every corner and edge.
TEST(PanelPosition, StaysInsideTheWorkAreaAtEveryCornerAndEdge) {
    const shell::Size panel{340, 580};
    const shell::Rect screen{0, 0, 1600, 900};
    struct Case {
        const char* where;
        double x, y;
        shell::Size panel;
        std::optional<shell::Rect> area;
        menubar::Point at;
    };
    // Top right: 1586 less 170 is 1416, past 1600 less 340 = 1260, so x becomes 1260. Bottom
    // right: 890 plus 8 is 898, and 898 plus 580 passes 900, so y becomes 900 less 580 = 320. Top
    // left: -160 is raised to 0.
    const Case cases[] = {
        {"top right", 1586, 12, panel, screen, {1260, 20}},
        {"top left", 10, 12, panel, screen, {0, 20}},
        {"top, room on both sides", 800, 12, panel, screen, {630, 20}},
        {"bottom right", 1586, 890, panel, screen, {1260, 320}},
        {"bottom left", 10, 890, panel, screen, {0, 320}},
        {"bottom middle", 800, 890, panel, screen, {630, 320}},
        {"left edge", 5, 100, panel, screen, {0, 108}},
        {"right edge", 1595, 100, panel, screen, {1260, 108}},
        {"right edge, half way down", 1595, 450, panel, screen, {1260, 320}},
        {"exactly fits on the right", 1430, 12, panel, screen, {1260, 20}},
        // A second monitor right of the first, under a 28-pixel bar of the desktop's.
        {"second monitor, top right", 3500, 14, panel, shell::Rect{1600, 28, 1920, 1052}, {3180, 28}},
        // A monitor left of the first has negative coordinates.
        {"monitor left of the first", -20, 10, panel, shell::Rect{-1280, 0, 1280, 1024}, {-340, 18}},
        // Twice the pixels: the panel and the area both in physical pixels.
        {"scaled display, top right", 3172, 24, shell::Size{680, 1160}, shell::Rect{0, 0, 3200, 1800}, {2520, 32}},
        {"panel larger than the area", 150, 10, panel, shell::Rect{0, 0, 300, 500}, {0, 0}},
        {"no work area known", 1586, 12, panel, std::nullopt, {1416, 20}},
        {"an empty work area counts as none", 1586, 12, panel, shell::Rect{0, 0, 0, 0}, {1416, 20}},
    };
    // On the second monitor, 3330 is held to 1600 + 1920 - 340 = 3180, and 22 is raised to the
    // area's top at 28. With no area, or an empty one, the unclamped 1416, 20 stands. A panel
    // larger than its area goes to the area's origin.
    for (const auto& c : cases) {
        EXPECT_EQ(menubar::panel_position(c.x, c.y, c.panel, c.area), c.at) << c.where;
    }
}

// Here the placement uses the panel's outer size and the work area carried by the event, and it
// lands on the same clamped 1260, 20 as the table's top-right case.
TEST(TrayClick, TheClickPlacesThePanelBySizeAndTheWorkAreaItCarries) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    panel.outer = {340, 580};
    const shell::Rect work_area{0, 0, 1600, 900};
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 1586, 12, work_area});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 1260,20", "show", "focus"));
}

// A visible panel is only hidden: it gets no move, show or focus, and no event is emitted.
TEST(TrayClick, AVisiblePanelHidesAndNothingIsEmitted) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    panel.visible = true;
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 5, 5, {}});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "hide"));
    EXPECT_TRUE(app.events().empty());
}

// An error from the visibility question is treated as hidden: 200 less 170 gives 30 and 0 plus 8
// gives 8.
TEST(TrayClick, AFailedVisibilityQuestionActsAsHidden) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    panel.visible = std::unexpected(std::string("no window"));
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 200, 0, {}});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 30,8", "show", "focus"));
    EXPECT_EQ(app.events().size(), 1u);
}

// Without a panel window, neither the click nor hide_panel emits anything.
TEST(TrayClick, NoPanelMeansNothingHappens) {
    support::FakeApp app;
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, 1, 1, {}});
    menubar::hide_panel(app);
    EXPECT_TRUE(app.events().empty());
}

// NaN becomes 0, values and infinities beyond the int32 range saturate at its ends, and
// 2147483646.6 rounds up to the maximum. -2.5 becomes -3, so halves round away from zero.
TEST(TrayClick, PixelsSaturateAndNotANumberIsZero) {
    EXPECT_EQ(menubar::to_pixel(std::nan("")), 0);
    EXPECT_EQ(menubar::to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(menubar::to_pixel(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(2147483646.6), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(menubar::to_pixel(-2.5), -3);

    support::FakeApp app;
    auto& panel = app.add_window("panel");
    // NaN less 170 stays NaN and so becomes 0 rather than -170, while 1e12 plus 8 saturates to
    // 2147483647.
    menubar::on_tray_click(app, {MouseButton::left, ClickPhase::release, std::nan(""), 1e12, {}});
    EXPECT_THAT(panel.requests, ElementsAre("is_visible", "move 0,2147483647", "show", "focus"));
}

// hide_panel never asks about visibility first, so two calls make two hide requests.
TEST(HidePanel, HidesWhateverItsState) {
    support::FakeApp app;
    auto& panel = app.add_window("panel");
    menubar::hide_panel(app);
    menubar::hide_panel(app);
    EXPECT_THAT(panel.requests, ElementsAre("hide", "hide"));
}

}  // namespace
