#pragma once
// The standard text of a system error number, as every sentence that names one shows it.
#include <string>

namespace errors {

// "{the system's message} (os error {n})".
std::string os_text(int error_number);

}  // namespace errors
