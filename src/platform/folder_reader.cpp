/*
 * Keeps the test-set break shared by every FolderReader. break_listings_after stores it in two
 * atomics, each reader copies it once in its constructor through planned_break, and counted_down
 * spends that copy entry by entry.
 */
#include "platform/folder_reader.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<std::size_t> break_after{0};
std::atomic<int> break_error{0};

}  // namespace

FolderReader::Break FolderReader::planned_break() {
    return Break{break_after.load(std::memory_order_relaxed), break_error.load(std::memory_order_relaxed)};
}

// Lets entries through while the count lasts, so entries of 2 lets two through and stops at the
// third. At zero it records the error, marks the reader done and empties the buffered range, so
// every later next call returns false.
bool FolderReader::counted_down() {
    if (break_.entries > 0) {
        --break_.entries;
        return false;
    }
    error_ = break_.error;
    done_ = true;
    pos_ = end_;
    return true;
}

namespace testing {
void break_listings_after(std::size_t entries, int error) {
    break_after.store(entries, std::memory_order_relaxed);
    break_error.store(error, std::memory_order_relaxed);
}
}  // namespace testing

}  // namespace platform
