#include "menubar/menubar.h"

#include "core/build_config.h"

namespace menubar {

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

std::expected<void, std::string> init(shell::App& app) { return app.create_window(panel_config()); }

}  // namespace menubar
