#pragma once
// Emptying a folder named by a path ending "/*", the folder itself kept.
#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"

namespace clean::contents {

// Removes every entry of the cleared folder, listed from the folder held open as the
// pattern's parent, each judged on its own right before it goes. Stops at the first failure
// with its sentence, keeping what went.
removal::Removed clean_contents(const Ground& ground, const Cleared& cleared);

}  // namespace clean::contents
