#pragma once
// Emptying a folder a scan offered whole (a request of the contents kind), the folder itself
// kept.
#include <cstdint>

#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"

namespace clean::contents {

// What emptying came to: success, or the sentence of what stopped it; and the bytes the
// entries that went before it took.
struct Emptied {
    removal::Removed done;
    std::uint64_t went = 0;
};

// Removes every entry of the cleared folder, listed from the folder held open as the
// pattern's parent. Every entry is judged on its own before the first goes: one the rules
// refuse keeps them all, and its sentence is the answer. Each is then checked once more right
// before it goes; a failure there stops the rest, keeping what went.
Emptied clean_contents(const Ground& ground, const Cleared& cleared);

}  // namespace clean::contents
