#pragma once
// Emptying a folder named by a path ending "/*", the folder itself kept.
#include "clean/location.h"
#include "clean/removal.h"

namespace clean::contents {

// Removes every entry of the folder, listed from the folder held open as the target's parent
// and each judged on its own: green junk only, except in the QuickLook thumbnail folder
// macOS names right now. Stops at the first failure with its sentence, keeping what went.
removal::Removed clean_contents(const Ground& ground, const Target& target);

}  // namespace clean::contents
