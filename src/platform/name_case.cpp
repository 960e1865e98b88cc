#include "platform/name_case.h"

#include <atomic>

namespace platform {
namespace {

// 0: ask the volume; 1: names ignore case; 2: they do not.
std::atomic<int> overridden{0};

}  // namespace

bool names_ignore_case(const std::string& path) {
    int forced = overridden.load();
    if (forced != 0) return forced == 1;
    return volume_ignores_case(path);
}

namespace testing {
void set_names_ignore_case(std::optional<bool> ignore) { overridden = !ignore ? 0 : *ignore ? 1 : 2; }
}  // namespace testing

}  // namespace platform
