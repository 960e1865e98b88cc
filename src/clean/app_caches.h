#pragma once
// Removing an app's cache group ("appcache://<app folder>"): the folders the source finds
// for it now, each removed as green junk.
#include <string_view>

#include "clean/location.h"
#include "clean/removal.h"

namespace clean::app_caches {

// Finds the group's cache folders again and removes them, in the order found; stops at the
// first failure with its sentence, keeping what went. A group with no cache folder on disk
// is refused: nothing was freed.
removal::Removed clean_app(const Ground& ground, std::string_view request_path);

}  // namespace clean::app_caches
