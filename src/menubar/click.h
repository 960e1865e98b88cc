#pragma once
// The menu-bar icon's click: it toggles the panel, which drops down just below the icon.
#include <cstdint>

#include "menubar/menubar.h"
#include "shell/app.h"

namespace menubar {

// The nearest whole number, halves away from zero, brought into the signed 32-bit range;
// not-a-number becomes 0.
std::int32_t to_pixel(double value);

// A left release toggles the panel: a visible panel hides; a hidden one moves to the click
// point less 170 and plus 8, shows, takes the focus, and every window hears "panel://opened".
void on_tray_click(shell::App& app, const shell::TrayEvent& click);

// Hides the panel when it exists.
void hide_panel(shell::App& app);

}  // namespace menubar
