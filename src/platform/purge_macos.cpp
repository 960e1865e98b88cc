#include "platform/purge.h"

namespace platform {
namespace {

// macOS's own purge writes back and drops the disk buffers.
constexpr std::string_view LINE = "/usr/sbin/purge";
constexpr std::string_view PROGRAMS[] = {"/bin/sh", "/usr/sbin/purge"};

}  // namespace

PurgeCommand purge_command() { return {LINE, PROGRAMS}; }

}  // namespace platform
