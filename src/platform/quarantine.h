#pragma once
// Marking a downloaded file for the system's download checks, on the open file itself, so
// the mark lands on the file that was checked whatever its path leads to by then.
#include <string_view>

namespace platform {

// The name of the extended attribute that carries the mark on this system.
std::string_view quarantine_attribute();

// Sets the mark of the file open at `fd` to `value`; answers 0 or the error number.
int set_quarantine(int fd, std::string_view value);

}  // namespace platform
