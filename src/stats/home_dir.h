#pragma once
// The home folder as the page learns it: the path it walks the space map from and shortens
// paths by.
#include <string>

namespace stats {

// The user's home folder in its wire form (core/wire_path.h); empty when there is none.
std::string home_dir();

}  // namespace stats
