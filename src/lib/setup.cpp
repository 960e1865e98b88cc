#include "lib/setup.h"

#include "lib/windows.h"
#include "menubar/menubar.h"

namespace lib {

std::expected<void, std::string> setup(shell::App& app) { return menubar::init(app); }

void on_window_event(shell::Window& window, std::string_view label, shell::WindowEvent& event) {
    if (label != MAIN_WINDOW) return;
    if (event.kind != shell::WindowEvent::Kind::close_requested) return;
    event.prevent_close();
    window.hide();
}

void on_run_event(shell::App& app, shell::RunEvent event) {
    if (event == shell::RunEvent::reopen) show_main_window(app);
}

}  // namespace lib
