#pragma once
// Removing an app's cache group ("appcache://<app folder>"): the folders the source finds
// for it now, each removed as green junk.
#include <string_view>

#include "clean/location.h"
#include "clean/removal.h"

namespace clean::app_caches {

// Finds the group's cache folders again and removes them, in the order found: what a folder's
// removal went past stays and the next folder goes on; a folder refused, or whose removal
// stopped short, stops the rest, keeping what went. A group with no cache folder on disk is
// refused: nothing was freed. The account covers every folder; `watch` is told what went.
removal::Account clean_app(const Ground& ground, std::string_view request_path, account::Watch* watch = nullptr);

}  // namespace clean::app_caches
