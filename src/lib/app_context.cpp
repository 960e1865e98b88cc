/*
 * Builds the program's start-up description. main_window_config fixes the main window's page, size
 * limits and look. app_context bundles that window with the build's identity, the content policy
 * and the embedded assets. shell_config copies the context into the shell's own configuration and
 * adds the development server and the data folder.
 */
#include "lib/app_context.h"

#include "core/build_config.h"
#include "lib/windows.h"
#include "settings.h"

namespace lib {

shell::WindowConfig main_window_config() {
    shell::WindowConfig window;
    window.label = std::string(MAIN_WINDOW);
    window.page = "index.html";
    window.title = build::PRODUCT_NAME;
    window.width = 1180;
    window.height = 780;
    window.min_width = 980;
    window.min_height = 660;
    window.background = "#1C1C1E";
    window.resizable = true;
    window.decorations = true;
    window.overlay_title_bar = true;
    window.always_on_top = false;
    window.visible = true;
    return window;
}

AppContext app_context(std::span<const shell::assets::Asset> assets) {
    return AppContext{build::PRODUCT_NAME, build::VERSION, build::APP_ID, main_window_config(), std::string(CSP),
                      assets};
}

shell::Config shell_config(const AppContext& context) {
    shell::Config config;
    config.product_name = context.product_name;
    config.version = context.version;
    config.identifier = context.identifier;
    // Only the main window is listed, so it is the one window the shell creates from this
    // configuration.
    config.windows = {context.main_window};
    config.csp = context.csp;
    config.assets = context.assets;
    config.dev_server = build::DEV_SERVER;
    // The web views' storage sits beside the settings, in the per-user data folder.
    config.data_folder = settings::data_folder();
    return config;
}

}  // namespace lib
