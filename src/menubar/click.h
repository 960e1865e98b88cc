#pragma once
// The menu-bar icon's click: it toggles the panel, which drops down just below the icon.
#include <cstdint>
#include <optional>

#include "menubar/menubar.h"
#include "shell/app.h"

namespace menubar {

// The nearest whole number, halves away from zero, brought into the signed 32-bit range;
// not-a-number becomes 0.
std::int32_t to_pixel(double value);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const Point&) const = default;
};

// Where the panel's top-left corner goes for a click at (x, y): 170 left of the click and 8
// below it, brought back inside `work_area` on each axis where the panel would stick out
// (against the area's left or top edge when the panel is larger than the area). Without a
// work area the offset stands as it is.
Point panel_position(double x, double y, shell::Size panel, const std::optional<shell::Rect>& work_area);

// A left release toggles the panel: a visible panel hides; a hidden one moves to its place
// for the click (panel_position), shows, takes the focus, and every window hears
// "panel://opened".
void on_tray_click(shell::App& app, const shell::TrayEvent& click);

// Hides the panel when it exists.
void hide_panel(shell::App& app);

}  // namespace menubar
