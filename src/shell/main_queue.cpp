/*
 * Jobs and events from any thread are funnelled into one list under a mutex, and the main thread
 * takes the whole list at once and runs it in order. The scheduled flag makes only the first post
 * after a drain call wake.
 */
#include "shell/main_queue.h"

#include "core/threads.h"

namespace shell {

void MainQueue::post(std::function<void()> job) { push(std::move(job)); }

void MainQueue::post(QueuedEvent event) { push(std::move(event)); }

void MainQueue::push(Item item) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        if (!scheduled_) scheduled_ = wake = true;
    }
    // Wake runs after the lock is released, so a wake that posts or drains at once does not block
    // on the mutex.
    if (wake) wake_();
}

void MainQueue::drain() {
    std::vector<Item> items;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
        scheduled_ = false;
    }
    std::vector<QueuedEvent> batch;
    auto flush = [&] {
        if (batch.empty()) return;
        deliver_(batch);
        batch.clear();
    };
    for (auto& item : items) {
        if (auto* event = std::get_if<QueuedEvent>(&item)) {
            batch.push_back(std::move(*event));
        } else {
            // Flushing before each job keeps the order: E1, E2, J, E3 give deliver([E1, E2]), then
            // J, then deliver([E3]).
            flush();
            threads::run_guarded(std::get<std::function<void()>>(item));
        }
    }
    flush();
}

}  // namespace shell
