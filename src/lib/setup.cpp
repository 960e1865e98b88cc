#include "lib/setup.h"

#include "clean/auto_empty.h"
#include "core/threads.h"
#include "lib/windows.h"
#include "menubar/menubar.h"

namespace lib {

std::expected<void, std::string> setup(shell::App& app) {
    if (auto built = menubar::init(app); !built) return built;
    // Started on every launch; the job itself reads whether there is anything to do.
    threads::spawn_detached([] { clean::auto_empty::run_if_enabled(); });
    return {};
}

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
