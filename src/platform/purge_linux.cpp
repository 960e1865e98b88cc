#include "platform/purge.h"

namespace platform {
namespace {

// Dirty pages cannot be dropped: sync writes them back first, then "3" asks the kernel to
// drop the clean page cache and the reclaimable slab objects. The number is written by the
// shell's own echo, so nothing but the shell and sync is run.
constexpr std::string_view LINE = "/bin/sync && echo 3 > /proc/sys/vm/drop_caches";
constexpr std::string_view PROGRAMS[] = {"/bin/sh", "/bin/sync"};

}  // namespace

PurgeCommand purge_command() { return {LINE, PROGRAMS}; }

}  // namespace platform
