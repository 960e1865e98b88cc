#pragma once
// What the program registers with the window shell and the fixed record the shell is built
// from. Toolkit-free, so that the hooks are tested without a display.
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "shell/app.h"
#include "shell/assets.h"

namespace shell {

// One event of one window, as the window-event handler sees it.
struct WindowEvent {
    enum class Kind { close_requested };
    Kind kind = Kind::close_requested;
    // Set by the handler to keep the window alive.
    bool close_prevented = false;

    void prevent_close() { close_prevented = true; }
};

// Application-level events of the event loop. `reopen` is a second launch of the program
// while it runs.
enum class RunEvent { ready, reopen, exit_requested, exit };

// The answer to one call from a page: a JSON value, or the user's sentence.
using Reply = std::function<void(std::expected<Json, std::string>)>;

using SetupHook = std::function<std::expected<void, std::string>(App&)>;
using WindowEventHandler = std::function<void(Window&, std::string_view label, WindowEvent&)>;
using RunEventHandler = std::function<void(App&, RunEvent)>;
using CommandHandler = std::function<void(App&, std::string_view name, const Json& args, const Reply& reply)>;

// The shell's rejection of a command that no handler knows.
inline std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

// The record the shell is built from: identity, the windows it opens itself when its event
// loop is ready, the page's content-security policy and the embedded front end.
struct Config {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string csp;
    std::span<const assets::Asset> assets;
    // Where the web views keep their storage and cache; empty keeps them in memory only.
    std::string data_folder;
    // A development server whose pages may also use the bridge ("http://localhost:1420");
    // empty in shipped builds.
    std::string dev_server;
};

}  // namespace shell
