// macOS's system roots are the safety rules' own list; nothing to add.
#include "platform/system_folders.h"

namespace platform {

std::span<const std::string_view> own_system_folders() { return {}; }

}  // namespace platform
