#pragma once
// The user's home folder: $HOME when set and not empty, else the user database.
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> home_folder();

}  // namespace platform
