#pragma once
// Removing an app's cache group ("appcache://<app folder>"): the folders the source finds
// for it now, each removed as green junk.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clean/location.h"
#include "clean/removal.h"

namespace clean::app_caches {

// What stops a folder of the group from going because of another disk inside it: the
// refusal, or none. The clean reads the mounts now, the offers the job's table.
using DiskCheck = std::function<std::optional<std::string>(const Location& at)>;

// The group's cache folders as they are now (not the scan's list: one that appeared since
// goes too), each located where it really is, none holding another disk; or the refusal
// that keeps the whole group.
std::expected<std::vector<Target>, std::string> group_targets(const Ground& ground, std::string_view request_path,
                                                              const DiskCheck& holds_disk);

// Finds the group's cache folders again and removes them, in the order found: what a folder's
// removal went past (a folder the user may not open among them) stays and the next folder
// goes on; a folder refused, or whose removal
// stopped short, stops the rest, keeping what went. A group with no cache folder on disk is
// refused: nothing was freed. The account covers every folder; `watch` is told what went.
removal::Account clean_app(const Ground& ground, std::string_view request_path, account::Watch* watch = nullptr);

}  // namespace clean::app_caches
