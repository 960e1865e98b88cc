// `purge` on Linux: writes every dirty page back to its disk, then asks the kernel to drop
// the clean page cache and the reclaimable slab objects (3 into /proc/sys/vm/drop_caches),
// so the memory held for file data is freed, as macOS's purge frees its disk buffers. Only
// root may do that; anyone else gets macOS's refusal. It takes no arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "linux_data.h"

namespace {

constexpr std::string_view USAGE = "usage: purge\n";

}  // namespace

int main(int argc, char**) {
    if (argc != 1) return standin::fail(USAGE);
    // Dirty pages cannot be dropped; written back first, they can.
    sync();
    const std::string target = standin::proc_file("sys/vm/drop_caches");
    files::Fd fd(open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    bool dropped = fd.valid() && files::write_all(fd.get(), "3\n");
    int error = errno;
    if (!fd.close() && dropped) {
        dropped = false;
        error = errno;
    }
    if (!dropped) {
        return standin::fail(std::string("Unable to purge disk buffers: ") + std::strerror(error) + "\n");
    }
    return 0;
}
