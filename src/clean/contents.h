#pragma once
// Emptying a folder a scan offered whole (a request of the contents kind), the folder itself
// kept.
#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"

namespace clean::contents {

// What emptying the cleared folder refuses before it lists it, from `points` (read right before
// it starts, or once by a job whose offers ask what it would refuse): another disk mounted
// anywhere below the folder.
removal::Removed first_check(const removal::MountPoints& points, const Cleared& cleared);

// Removes every entry of the cleared folder, listed from the folder held open as the
// pattern's parent. Every entry is judged on its own before the first goes: one the rules
// refuse keeps them all, and its sentence is the answer. Each is then checked once more right
// before it goes: one refused then, or whose removal stopped short, stops the rest; what an
// entry's removal went past (one the user may not open or remove among them) stays and the
// next entry goes on. A folder with nothing left in it is "Already gone": nothing was freed.
// The account covers them all; `watch` is told what went while it goes.
removal::Account clean_contents(const Ground& ground, const Cleared& cleared, account::Watch* watch = nullptr);

}  // namespace clean::contents
