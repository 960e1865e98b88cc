/*
 * Places and toggles the menu-bar panel. on_tray_click reacts only to a left release.
 * panel_position offsets the click and uses inside to pull the panel back into the work area on
 * each axis. to_pixel turns the shell's double coordinates into saturated 32-bit pixels.
 */
#include "menubar/click.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace menubar {

std::int32_t to_pixel(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::round(value);
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // The comparison is done in double, where both int32 limits are exact, so out-of-range values
    // saturate instead of overflowing the cast.
    if (rounded <= low) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

namespace {

// `start` moved so that [start, start + length) lies inside [low, low + room) where it can,
// and on `low` where it is longer than the room.
std::int32_t inside(std::int32_t start, std::int32_t length, std::int32_t low, std::int32_t room) {
    // This is computed in 64 bits so that low + room cannot overflow, and a negative length counts
    // as 0. Example: start 1900, length 300, low 0 and room 2000 give high 1700, so the result is
    // 1700. When length exceeds room, high falls below low and the max sets the result to low.
    const std::int64_t high = std::int64_t{low} + room - std::max(0, length);
    std::int64_t placed = std::min<std::int64_t>(start, high);
    placed = std::max<std::int64_t>(placed, low);
    return static_cast<std::int32_t>(placed);
}

}  // namespace

Point panel_position(double x, double y, shell::Size panel, const std::optional<shell::Rect>& work_area) {
    // The offsets are physical pixels, applied before rounding.
    Point at{to_pixel(x - 170), to_pixel(y + 8)};
    if (!work_area || work_area->width <= 0 || work_area->height <= 0) return at;
    return {inside(at.x, panel.width, work_area->x, work_area->width),
            inside(at.y, panel.height, work_area->y, work_area->height)};
}

void on_tray_click(shell::App& app, const shell::TrayEvent& click) {
    using Event = shell::TrayEvent;
    if (click.button != Event::Button::left || click.phase != Event::Phase::release) return;
    shell::Window* panel = app.window(PANEL_WINDOW);
    if (!panel) return;
    auto visible = panel->is_visible();
    if (visible && *visible) {
        panel->hide();
        return;
    }
    const Point at = panel_position(click.x, click.y, panel->size(), click.work_area);
    panel->move_to(at.x, at.y);
    panel->show();
    panel->focus();
    app.emit("panel://opened", nullptr);
}

void hide_panel(shell::App& app) {
    if (shell::Window* panel = app.window(PANEL_WINDOW)) panel->hide();
}

}  // namespace menubar
