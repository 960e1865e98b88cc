/*
 * Sets up the menu-bar presence: the hidden panel window and the tray icon whose events go to
 * on_tray_click.
 */
#include "menubar/menubar.h"

#include "core/build_config.h"
#include "menubar/click.h"

namespace menubar {

// The 44 by 44 image, generated into the build from tray_icon.png.
extern const std::string_view TRAY_ICON_PNG;

shell::WindowConfig panel_config() {
    shell::WindowConfig window;
    window.label = std::string(PANEL_WINDOW);
    window.page = "index.html?panel=1";
    window.title = build::PRODUCT_NAME;
    window.width = 340;
    window.height = 580;
    window.resizable = false;
    window.decorations = false;
    window.always_on_top = true;
    window.visible = false;
    return window;
}

shell::TrayConfig tray_config(shell::App& app) {
    return shell::TrayConfig{
        .id = "main-tray",
        .png = TRAY_ICON_PNG,
        .tooltip = build::PRODUCT_NAME,
        .on_event = [&app](const shell::TrayEvent& event) { on_tray_click(app, event); },
    };
}

std::expected<void, std::string> init(shell::App& app) {
    // When the window cannot be made, its error is answered and no tray icon is created.
    if (auto panel = app.create_window(panel_config()); !panel) return panel;
    return app.create_tray_icon(tray_config(app));
}

}  // namespace menubar
