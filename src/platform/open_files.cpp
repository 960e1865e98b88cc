#include "platform/open_files.h"

#include <sys/resource.h>

#include <initializer_list>

namespace platform {

void raise_open_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur == limit.rlim_max) return;
    // An unlimited hard limit is still capped by the kernel; try the hard limit, then
    // values every system accepts.
    for (rlim_t wanted : {limit.rlim_max, rlim_t{1} << 20, rlim_t{65536}, rlim_t{10240}}) {
        if (wanted <= limit.rlim_cur || wanted > limit.rlim_max) continue;
        rlimit raised{wanted, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return;
    }
}

}  // namespace platform
