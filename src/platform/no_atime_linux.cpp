// Linux takes O_NOATIME for files the caller owns (or from a privileged caller).
#include <fcntl.h>

#include "platform/no_atime.h"

namespace platform {

int no_atime_flag() { return O_NOATIME; }

}  // namespace platform
