// macOS has no open flag for it: readers put the access time back after reading.
#include "platform/no_atime.h"

namespace platform {

int no_atime_flag() { return 0; }

}  // namespace platform
