#pragma once
// The hooks start-up registers with the shell: the setup hook, the window-event handler and
// the run-event handler.
#include <expected>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/config.h"

namespace lib {

// Once, when the event loop is ready: builds the menu-bar panel. Its failure is fatal.
std::expected<void, std::string> setup(shell::App& app);

// A close request on the main window hides it instead; every other window closes as usual.
void on_window_event(shell::Window& window, std::string_view label, shell::WindowEvent& event);

// A second launch of the program brings the main window back.
void on_run_event(shell::App& app, shell::RunEvent event);

}  // namespace lib
