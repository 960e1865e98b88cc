#pragma once
// The application handle: what feature code may ask of the window layer. Two implementations
// exist, the GTK shell (shell/gtk) and a recording fake for tests (tests/support).
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace shell {

// How a window is built. The page is an address relative to the program's own origin
// ("index.html", "index.html?panel=1"); sizes are logical points.
struct WindowConfig {
    std::string label;
    std::string page;
    std::string title;
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t min_width = 0;  // 0: no minimum
    std::int32_t min_height = 0;
    std::string background;  // "#RRGGBB" shown before the page paints; empty for the toolkit's
    bool resizable = true;
    bool decorations = true;
    // No title bar: the page reaches the top edge and the shell draws the window buttons over it.
    bool overlay_title_bar = false;
    bool always_on_top = false;
    bool visible = true;  // shown and focused when created
};

// A width and height, and a rectangle of the screen, in physical screen pixels.
struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One mouse event on the menu-bar icon, at a position in physical screen pixels, with the
// work area (the screen less the desktop's own bars) of the monitor that holds it, when the
// window system tells.
struct TrayEvent {
    enum class Button { left, middle, right };
    enum class Phase { press, release };
    Button button = Button::left;
    Phase phase = Phase::release;
    double x = 0;
    double y = 0;
    std::optional<Rect> work_area;
};

// The menu-bar icon: an identifier, an encoded PNG (shown without an image when it cannot
// be decoded), a tooltip, no menu, and a handler for its mouse events (main thread).
struct TrayConfig {
    std::string id;
    std::string_view png;
    std::string tooltip;
    std::function<void(const TrayEvent&)> on_event;
};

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
    // The outer size, in physical screen pixels (the size it will have, while it is hidden).
    virtual Size size() = 0;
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
    // Main thread only. Builds a window with its web view showing the configured page;
    // answers why it could not (a label already in use, a window system that refused).
    virtual std::expected<void, std::string> create_window(const WindowConfig& config) = 0;
    // Main thread only. Builds the menu-bar icon; a missing tray host is not an error.
    virtual std::expected<void, std::string> create_tray_icon(TrayConfig config) = 0;
    // Asks the event loop to end the process with `status`; answers why it could not.
    virtual std::expected<void, std::string> exit(int status) = 0;
    // The async runtime: a small pool for tasks, and one for blocking work.
    virtual void spawn_task(std::function<void()> job) = 0;
    virtual void spawn_blocking(std::function<void()> job) = 0;
};

}  // namespace shell
