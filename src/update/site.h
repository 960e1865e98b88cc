#pragma once
// Where the maker's web site lives: one build setting for the pages and the update manifest.
#include <string_view>

#include "core/build_config.h"

namespace update {

inline constexpr std::string_view SITE_HOST = build::SITE_HOST;
inline constexpr std::string_view DOWNLOAD_HOST = build::DOWNLOAD_HOST;

}  // namespace update
