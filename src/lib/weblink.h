#pragma once
// Pages of the maker's web site, opened in the user's browser by name: the front end
// carries no web addresses of its own.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace weblink {

// The full address of a known page ("support", "privacy", "download", "feedback").
std::optional<std::string> page_address(std::string_view name);

// Hands the page's address to the system's `open` and answers at once.
std::expected<void, std::string> open_page(std::string_view name);

}  // namespace weblink
