#pragma once
// The menu-bar panel: a small frameless window showing the front end's compact view.
#include <expected>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace menubar {

inline constexpr std::string_view PANEL_WINDOW = "panel";

// The panel window: index.html?panel=1, 340 by 580, frameless, always on top, not
// resizable, hidden until it is asked for.
shell::WindowConfig panel_config();

// The menu-bar icon "main-tray": the embedded image, the tooltip "Quvel", no menu.
shell::TrayConfig tray_config(shell::App& app);

// Builds the panel window, then the menu-bar icon; answers the shell's error when it cannot.
std::expected<void, std::string> init(shell::App& app);

}  // namespace menubar
