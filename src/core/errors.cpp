/*
 * Formats a system error number as the system's message followed by "(os error n)".
 */
#include "core/errors.h"

#include <fmt/format.h>

#include <system_error>

namespace errors {

std::string os_text(int error_number) {
    return fmt::format("{} (os error {})", std::system_category().message(error_number), error_number);
}

}  // namespace errors
