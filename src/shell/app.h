#pragma once
// The application handle: what feature code may ask of the window layer. Two implementations
// exist, the GTK shell (shell/gtk) and a recording fake for tests (tests/support).
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace shell {

// A native window, found again by its label whenever it is needed. Requests that the
// window system refuses are ignored by every caller, so they answer nothing.
class Window {
public:
    virtual ~Window() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void unminimize() = 0;
    virtual void focus() = 0;
    virtual std::expected<bool, std::string> is_visible() = 0;
    // Top-left corner, in physical screen pixels.
    virtual void move_to(std::int32_t x, std::int32_t y) = 0;
};

class App {
public:
    virtual ~App() = default;
    // Sends `payload` to every window's page that listens to `event`. Safe from any thread;
    // events from one thread arrive in the order they were emitted.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    // Runs `job` on the main thread, after the current event.
    virtual void run_on_main(std::function<void()> job) = 0;
    // Main thread only. Null when there is no window with this label.
    virtual Window* window(std::string_view label) = 0;
    // Asks the event loop to end the process with `status`; answers why it could not.
    virtual std::expected<void, std::string> exit(int status) = 0;
    // The async runtime: a small pool for tasks, and one for blocking work.
    virtual void spawn_task(std::function<void()> job) = 0;
    virtual void spawn_blocking(std::function<void()> job) = 0;
};

}  // namespace shell
