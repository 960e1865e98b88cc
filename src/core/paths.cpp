/*
 * Splits paths into component views and answers every comparison, containment and name question
 * from those lists, so all of them treat doubled and trailing slashes alike. The views point into
 * the caller's text, which must outlive them.
 */
#include "core/paths.h"

#include <algorithm>

namespace paths {

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    if (!path.empty() && path.front() == '/') {
        out.emplace_back(path.substr(0, 1));
        at = 1;
    }
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        // A leading "." says "relative to here" and is kept; anywhere else it adds nothing.
        if (!part.empty() && (part != "." || out.empty())) out.push_back(part);
        at = end + 1;
    }
    return out;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool has_dotdot(std::string_view path) {
    auto parts = components(path);
    return std::find(parts.begin(), parts.end(), std::string_view("..")) != parts.end();
}

bool contains(std::string_view folder, std::string_view path) {
    auto outer = components(folder);
    auto inner = components(path);
    // The comparison is by whole components, so "/a" contains "/a/b" but not "/ab". An empty
    // folder has no components and so contains every path.
    return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

bool strictly_inside(std::string_view folder, std::string_view path) {
    auto outer = components(folder);
    auto inner = components(path);
    return outer.size() < inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

bool equal(std::string_view a, std::string_view b) { return components(a) == components(b); }

// Leading slashes of relative are dropped, and one separator is added only when base lacks it:
// join("/srv", "/x") gives "/srv/x". An empty relative returns base unchanged.
std::string join(std::string_view base, std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    std::string out;
    out.reserve(base.size() + 1 + relative.size());
    out = base;
    if (relative.empty()) return out;
    if (!out.empty() && out.back() != '/') out += '/';
    out += relative;
    return out;
}

std::optional<std::string_view> file_name(std::string_view path) {
    auto parts = components(path);
    if (parts.empty()) return std::nullopt;
    std::string_view last = parts.back();
    if (last == "/" || last == ".." || last == ".") return std::nullopt;
    return last;
}

std::optional<std::string> parent(std::string_view path) {
    auto parts = components(path);
    if (parts.empty() || (parts.size() == 1 && parts.front() == "/")) return std::nullopt;
    parts.pop_back();
    std::string out;
    for (std::string_view part : parts) {
        // The path is rebuilt from its components: "/a/b" gives "/a" because no separator follows
        // the root, and a single relative component such as "a" gives an empty string.
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    return out;
}

std::optional<std::string_view> extension(std::string_view name) {
    // ".." is checked by name because its last dot is not at 0. ".bashrc" gives nothing,
    // "a.tar.gz" gives "gz", and "name." gives an empty extension.
    if (name == "..") return std::nullopt;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

std::optional<std::vector<std::string_view>> below(std::string_view folder, std::string_view path) {
    auto outer = components(folder);
    auto inner = components(path);
    if (outer.size() > inner.size() || !std::equal(outer.begin(), outer.end(), inner.begin())) return std::nullopt;
    inner.erase(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(outer.size()));
    return inner;
}

}  // namespace paths
