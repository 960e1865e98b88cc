#pragma once
// What the program asks of its windows, whatever shell carries them.
#include "core/json.h"
#include "shell/app.h"

namespace lib {

inline constexpr std::string_view MAIN_WINDOW = "main";

// Shows, un-minimises and focuses the main window, each request whatever became of the
// one before. Does nothing when there is no main window.
void show_main_window(shell::App& app);

}  // namespace lib
