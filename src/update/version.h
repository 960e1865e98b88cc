#pragma once
// Version texts as number triples, and whether a published version is newer than this one.
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace update {

// This program's own version.
std::string_view running_version();

struct Triple {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    auto operator<=>(const Triple&) const = default;
};

// "1.2.3", "1.2" (patch 0) or "1" (minor and patch 0), blanks around it and a "-..." or
// "+..." suffix ignored; nothing for any other text.
std::optional<Triple> parts(std::string_view version);

// True only when both texts are versions and `published` is the greater one.
bool is_newer(std::string_view published, std::string_view running);

}  // namespace update
