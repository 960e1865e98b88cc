/*
 * Throws programming errors as exceptions and prints a stopped thread's message to standard error.
 */
#include "core/fail.h"

#include <cstdio>

namespace fail {

void programming_error(const std::string& message) {
    throw ProgrammingError(message);
}

void report(std::string_view message) {
    // %.*s is given the size because a string_view need not end in NUL.
    std::fprintf(stderr, "quvel: programming error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace fail
