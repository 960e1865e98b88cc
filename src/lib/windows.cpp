/*
 * Brings the main window back into view when the shell still holds one.
 */
#include "lib/windows.h"

namespace lib {

void show_main_window(shell::App& app) {
    shell::Window* main = app.window(MAIN_WINDOW);
    if (!main) return;
    main->show();
    main->unminimize();
    main->focus();
}

}  // namespace lib
