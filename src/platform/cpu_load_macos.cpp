// The host's tick counters from the Mach host statistics.
#include <mach/mach.h>

#include "platform/cpu_load.h"

namespace platform {

std::optional<CpuLoad> cpu_load() {
    host_cpu_load_info_data_t info{};
    mach_msg_type_number_t count = HOST_CPU_LOAD_INFO_COUNT;
    mach_port_t host = mach_host_self();
    // count carries the buffer's size in and the size filled out. The ticks are those of all
    // processors together.
    kern_return_t result = host_statistics64(host, HOST_CPU_LOAD_INFO, reinterpret_cast<host_info64_t>(&info), &count);
    // The host port from mach_host_self is released here whether or not the read succeeded.
    mach_port_deallocate(mach_task_self(), host);
    if (result != KERN_SUCCESS) return std::nullopt;
    return CpuLoad{info.cpu_ticks[CPU_STATE_USER], info.cpu_ticks[CPU_STATE_SYSTEM], info.cpu_ticks[CPU_STATE_IDLE],
                   info.cpu_ticks[CPU_STATE_NICE]};
}

}  // namespace platform
