#pragma once
// The process's one pool of walking threads (a oneTBB arena sized to the cores, at most 8,
// shared by every caller at once) and the folder sizing that spreads over it: a walk hands
// parts of its tree to idle threads, and idle threads steal them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/files.h"
#include "fs/removable.h"

namespace fs::pool {

// How many threads walk at once, at most: the cores this process may use, at most 8.
std::size_t size();

// The sum of the allocated sizes of every regular file below the folder open at `root`
// (closed by the walk), which is `root_name` inside `base` as fs::walk::walk takes it. Counts
// exactly what the single-thread walk counts.
std::uint64_t size_of_tree(int base, std::string root_name, files::Fd root);

// The same sum, with what `user`'s own removal of the tree would leave of it (fs/removable.h).
removable::Measured measure_tree(int base, std::string root_name, files::Fd root, const removable::User& user);

// Runs `part` over the ranges of [0, count), at least `grain` long, on the pool's threads
// (the caller's among them), and returns when every range is done: for many small steps
// that need no order, such as one status call for each entry of a large folder.
void for_ranges(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& part);

namespace testing {
// The most walks that ran at once on the pool since the last reset.
std::size_t peak_walks();
void reset_peak();
}  // namespace testing

}  // namespace fs::pool
