#include <unistd.h>

#include "platform/name_case.h"

namespace platform {

// pathconf answers 0 on a case-insensitive volume (APFS and HFS+ by default). A volume that
// cannot be asked counts as case-insensitive: the stricter reading for the protections.
bool volume_ignores_case(const std::string& path) { return ::pathconf(path.c_str(), _PC_CASE_SENSITIVE) != 1; }

}  // namespace platform
