/*
 * Records what code asks of the shell. Windows log each request. Events, main-thread jobs and the
 * running-task count share one mutex. changed_ is signalled on each emitted event and each
 * finished task, which wakes both wait_for and join_tasks. Jobs passed to run_on_main run only
 * when a test calls drain_main. The destructor waits for running tasks, so no detached thread
 * outlives the app it captured.
 */
#include "support/fake_app.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "core/threads.h"

namespace support {

void FakeWindow::show() { requests.push_back("show"); }
void FakeWindow::hide() { requests.push_back("hide"); }
void FakeWindow::unminimize() { requests.push_back("unminimize"); }
void FakeWindow::focus() { requests.push_back("focus"); }
// Logs the request and returns visible, which a test may set to an error.
std::expected<bool, std::string> FakeWindow::is_visible() {
    requests.push_back("is_visible");
    return visible;
}
void FakeWindow::move_to(std::int32_t x, std::int32_t y) { requests.push_back(fmt::format("move {},{}", x, y)); }

FakeApp::FakeApp() = default;

FakeApp::~FakeApp() { join_tasks(); }

void FakeApp::emit(std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
    changed_.notify_all();
}

void FakeApp::run_on_main(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    main_jobs_.push_back(std::move(job));
}

shell::Window* FakeApp::window(std::string_view label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

// The configuration is recorded even when the label already exists and the call then fails.
std::expected<void, std::string> FakeApp::create_window(const shell::WindowConfig& config) {
    created_windows.push_back(config);
    if (windows_.contains(config.label)) return std::unexpected(fmt::format("a window labelled {} already exists", config.label));
    auto& window = add_window(config.label);
    window.visible = config.visible;
    window.outer = {config.width, config.height};
    return {};
}

std::expected<void, std::string> FakeApp::create_tray_icon(shell::TrayConfig config) {
    // A nonempty tray_failure makes the call fail without recording the icon.
    if (!tray_failure.empty()) return std::unexpected(tray_failure);
    tray_icons.push_back(std::move(config));
    return {};
}

// The request is recorded before the failure check, so a failed exit still shows up in
// exit_requests.
std::expected<void, std::string> FakeApp::exit(int status) {
    exit_requests.push_back(status);
    if (!exit_failure.empty()) return std::unexpected(exit_failure);
    return {};
}

// The count rises before the thread starts, so a join_tasks that follows can never see zero while
// the job is still pending.
void FakeApp::spawn_task(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        ++running_tasks_;
    }
    // Each task runs on its own detached thread and finishes unordered with the others. The count
    // drops under the lock only after the job ends, followed by a wake-up.
    std::thread([this, job = std::move(job)] {
        threads::run_guarded(job);
        std::lock_guard lock(mutex_);
        --running_tasks_;
        changed_.notify_all();
    }).detach();
}

// Blocking jobs take the task path, so join_tasks waits for them as well.
void FakeApp::spawn_blocking(std::function<void()> job) { spawn_task(std::move(job)); }

FakeWindow& FakeApp::add_window(const std::string& label) {
    auto& slot = windows_[label];
    // An existing window with the same label is replaced.
    slot = std::make_unique<FakeWindow>();
    return *slot;
}

std::vector<EmittedEvent> FakeApp::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// The predicate recounts every matching event on each wake-up. Events emitted before the call
// count, and spurious wake-ups are ignored.
bool FakeApp::wait_for(std::string_view event, std::size_t count, int timeout_ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        std::size_t seen = 0;
        for (const auto& e : events_) seen += e.event == event;
        return seen >= count;
    });
}

void FakeApp::drain_main() {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        // The queue is swapped out under the lock and its jobs run outside it. A job may call
        // run_on_main or emit without deadlocking; jobs it queues wait for the next drain.
        jobs.swap(main_jobs_);
    }
    for (auto& job : jobs) job();
}

void FakeApp::join_tasks() {
    std::unique_lock lock(mutex_);
    // Waits on changed_ until every spawned task has decremented the count; an empty count returns
    // at once.
    changed_.wait(lock, [&] { return running_tasks_ == 0; });
}

}  // namespace support
