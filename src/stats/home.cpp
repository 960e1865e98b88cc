/*
 * Converts the platform home folder with text::lossy; empty without one.
 */
#include "stats/home.h"

#include "core/text.h"
#include "platform/home.h"

namespace stats {

std::string home_dir() {
    auto home = platform::home_folder();
    return home ? text::lossy(*home) : std::string();
}

}  // namespace stats
