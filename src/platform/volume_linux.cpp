// Volume properties from statvfs, standing in for the URL resource values macOS answers.
#include <sys/statvfs.h>

#include <string>

#include "platform/volume.h"

#include "core/numbers.h"

namespace volume {

std::optional<std::uint64_t> volume_number(std::string_view path, std::string_view key) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    const bool total = key == TOTAL_CAPACITY;
    if (!total && key != AVAILABLE_CAPACITY_FOR_IMPORTANT_USAGE) return std::nullopt;
    struct statvfs info{};
    if (statvfs(std::string(path).c_str(), &info) != 0) return std::nullopt;
    // Available for important usage: what an unprivileged user may still fill.
    return numbers::saturating_product(total ? info.f_blocks : info.f_bavail, info.f_frsize);
}

}  // namespace volume
