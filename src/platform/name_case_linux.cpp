#include "platform/name_case.h"

namespace platform {

// Linux file systems keep every byte of a name apart (casefold directories aside, which a
// home folder does not use).
bool volume_ignores_case(const std::string&) { return false; }

}  // namespace platform
