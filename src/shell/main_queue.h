#pragma once
// The one queue through which other threads reach the main thread: jobs and events, in the
// order each thread posted them. `wake` asks the main loop to call `drain` soon; it is called
// once per batch, from whichever thread posted first into an empty queue.
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace shell {

struct QueuedEvent {
    std::string event;
    std::string payload;  // JSON text
};

class MainQueue {
public:
    using Deliver = std::function<void(std::vector<QueuedEvent>&)>;

    MainQueue(std::function<void()> wake, Deliver deliver) : wake_(std::move(wake)), deliver_(std::move(deliver)) {}

    void post(std::function<void()> job);
    void post(QueuedEvent event);

    // Main thread: runs what was queued up to now. Consecutive events are delivered as one
    // batch; a job runs only after the events queued before it were delivered.
    void drain();

private:
    using Item = std::variant<std::function<void()>, QueuedEvent>;
    void push(Item item);

    std::mutex mutex_;
    std::vector<Item> items_;
    bool scheduled_ = false;
    std::function<void()> wake_;
    Deliver deliver_;
};

}  // namespace shell
