#pragma once
// The recording fake of the shell: windows that log what was asked of them, events kept in
// the order they were emitted, tasks run on real threads so that answers can overtake.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app.h"
#include "support/waits.h"

namespace support {

struct FakeWindow : shell::Window {
    std::vector<std::string> requests;  // "show", "hide", "unminimize", "focus", "move 1330,30", "is_visible"
    std::expected<bool, std::string> visible = false;
    shell::Size outer;  // what size() answers; create_window sets the configured size

    void show() override;
    void hide() override;
    void unminimize() override;
    void focus() override;
    std::expected<bool, std::string> is_visible() override;
    void move_to(std::int32_t x, std::int32_t y) override;
    shell::Size size() override { return outer; }
};

struct EmittedEvent {
    std::string event;
    Json payload;
};

class FakeApp : public shell::App {
public:
    FakeApp();
    ~FakeApp() override;

    void emit(std::string_view event, const Json& payload) override;
    void run_on_main(std::function<void()> job) override;
    shell::Window* window(std::string_view label) override;
    std::expected<void, std::string> create_window(const shell::WindowConfig& config) override;
    std::expected<void, std::string> create_tray_icon(shell::TrayConfig config) override;
    std::expected<void, std::string> exit(int status) override;
    void spawn_task(std::function<void()> job) override;
    void spawn_blocking(std::function<void()> job) override;

    // Adds a window with this label (the fake starts with none).
    FakeWindow& add_window(const std::string& label);
    // A copy of every event so far, in emission order.
    std::vector<EmittedEvent> events() const;
    // Waits until an event named `event` has been emitted `count` times; false on timeout.
    bool wait_for(std::string_view event, std::size_t count = 1,
                  int timeout_ms = static_cast<int>(SYSTEM_WAIT.count())) const;
    // Runs the jobs queued with run_on_main, in order.
    void drain_main();
    // Waits until every task and blocking job has ended.
    void join_tasks();

    // Every configuration create_window was given, in order.
    std::vector<shell::WindowConfig> created_windows;
    // Every menu-bar icon built, in order; a test clicks one through its `on_event`.
    std::vector<shell::TrayConfig> tray_icons;
    // Set to a sentence to make create_tray_icon() fail with it.
    std::string tray_failure;
    std::vector<int> exit_requests;
    // Set to a sentence to make exit() fail with it.
    std::string exit_failure;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<EmittedEvent> events_;
    std::vector<std::function<void()>> main_jobs_;
    std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
    std::size_t running_tasks_ = 0;
};

}  // namespace support
