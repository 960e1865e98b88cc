#pragma once
// Programming errors: conditions that cannot happen in a sound installation. They stop the
// thread that meets them (a worker's job then ends without its done event); see threads.h.
#include <stdexcept>
#include <string>

namespace fail {

struct ProgrammingError : std::logic_error {
    using std::logic_error::logic_error;
};

[[noreturn]] void programming_error(const std::string& message);

// Prints the message of a programming error that stopped a thread to standard error.
void report(std::string_view message);

}  // namespace fail
