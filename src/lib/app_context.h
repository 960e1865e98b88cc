#pragma once
// The application context: the program's identity, the one window the shell opens itself,
// the page's content-security policy and the embedded front end. Built once at start.
#include <span>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/assets.h"
#include "shell/config.h"

namespace lib {

inline constexpr std::string_view CSP = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the per-user data folder
    shell::WindowConfig main_window;
    std::string csp;
    std::span<const shell::assets::Asset> assets;
};

// The main window: page index.html, drawn under an overlaid title bar by the page itself.
shell::WindowConfig main_window_config();

AppContext app_context(std::span<const shell::assets::Asset> assets);

// What the shell is built from.
shell::Config shell_config(const AppContext& context);

// The built front end, generated from ui/dist when the program is built.
std::span<const shell::assets::Asset> front_end_assets();

}  // namespace lib
