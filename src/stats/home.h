#pragma once
#include <string>

namespace stats {

// The user's home folder as text (invalid UTF-8 replaced); empty when there is none.
std::string home_dir();

}  // namespace stats
