#pragma once
// Running part of a test in a forked child: to change process-wide limits, or to meet file
// modes at all (CI runs as root, which ignores them).
#include <sys/types.h>

#include <functional>
#include <string>

namespace support {

// The user and group "nobody", whom a child of root drops to.
inline constexpr uid_t NOBODY = 65534;
inline constexpr gid_t NOGROUP = 65534;

// Runs `body` in a forked child and answers the text it returned. With `unprivileged`, a
// child of root first drops to the user "nobody". A child that threw, crashed or could not
// drop answers a text beginning "child failed:". Assertions belong in the parent.
std::string in_child(const std::function<std::string()>& body, bool unprivileged = false);

// Lets other users pass through every folder from the run root down to `path` (adds the
// 0755 bits), so an unprivileged child can reach a test tree.
void open_path_to_others(const std::string& path);

// Gives `path` and everything below it (links themselves, never what they name) to the user
// and group `id`, as root may; inside the run root only.
void hand_over(const std::string& path, unsigned id);

}  // namespace support
