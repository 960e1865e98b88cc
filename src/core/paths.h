#pragma once
// Paths as raw bytes, compared by whole components: doubled and trailing "/" are ignored,
// "." is ignored except as the first component, ".." is a component like any other. The
// root of an absolute path is its first component, written "/".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paths {

std::vector<std::string_view> components(std::string_view path);

bool is_absolute(std::string_view path);
bool has_nul(std::string_view path);
// True when some component is "..".
bool has_dotdot(std::string_view path);

// `folder` contains `path` when its components are a leading run of the path's (itself included).
bool contains(std::string_view folder, std::string_view path);
// Contains and not equal.
bool strictly_inside(std::string_view folder, std::string_view path);
bool equal(std::string_view a, std::string_view b);

// `base` joined with `relative`; an absolute `relative` is appended as relative, never
// replacing `base` (callers join names they do not control).
std::string join(std::string_view base, std::string_view relative);

// The last component when it is a name (not "/", not ".."); nothing otherwise.
std::optional<std::string_view> file_name(std::string_view path);
// The path without its last component; nothing for "/" and for an empty path.
std::optional<std::string> parent(std::string_view path);
// The text after the last dot of a name; nothing when the name has no dot, or its only
// dot is its first character.
std::optional<std::string_view> extension(std::string_view name);

// The components below `folder` when `folder` contains `path` (empty when equal).
std::optional<std::vector<std::string_view>> below(std::string_view folder, std::string_view path);

}  // namespace paths
