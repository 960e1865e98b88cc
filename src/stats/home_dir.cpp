/*
 * Encodes the platform home folder with wire::encode; empty without one.
 */
#include "stats/home_dir.h"

#include "core/wire_path.h"
#include "platform/home.h"

namespace stats {

std::string home_dir() {
    auto home = platform::home_folder();
    return home ? wire::encode(*home) : std::string();
}

}  // namespace stats
