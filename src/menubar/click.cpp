#include "menubar/click.h"

#include <cmath>
#include <limits>

namespace menubar {

std::int32_t to_pixel(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::round(value);
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (rounded <= low) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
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
    // The offsets are physical pixels, applied before rounding.
    panel->move_to(to_pixel(click.x - 170), to_pixel(click.y + 8));
    panel->show();
    panel->focus();
    app.emit("panel://opened", nullptr);
}

void hide_panel(shell::App& app) {
    if (shell::Window* panel = app.window(PANEL_WINDOW)) panel->hide();
}

}  // namespace menubar
