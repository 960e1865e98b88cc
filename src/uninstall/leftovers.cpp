#include "uninstall/leftovers.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_util.h"

namespace uninstall {

void to_json(Json& out, const Leftover& leftover) {
    out = Json::object();
    out["path"] = text::lossy(leftover.path);
    out["size"] = leftover.size;
}

}  // namespace uninstall

namespace uninstall::leftovers {
namespace {

// Used as one path component it stays one: it can neither climb out nor reach elsewhere.
bool usable_component(std::string_view text) {
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}

bool by_components(const std::string& a, const std::string& b) {
    auto left = paths::components(a);
    auto right = paths::components(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

bool exists_following_links(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

std::vector<Leftover> find(const safety::tiers::Tiers& tiers, std::string_view bundle_id, std::string_view name) {
    const std::string library = paths::join(tiers.home(), "Library");
    auto in = [&](std::string_view folder, std::string_view entry) {
        return paths::join(paths::join(library, folder), entry);
    };

    std::vector<std::string> candidates;
    if (usable_component(bundle_id)) {
        candidates.push_back(in("Caches", bundle_id));
        candidates.push_back(in("Preferences", fmt::format("{}.plist", bundle_id)));
        candidates.push_back(in("Application Support", bundle_id));
        candidates.push_back(in("Logs", bundle_id));
        candidates.push_back(in("Saved Application State", fmt::format("{}.savedState", bundle_id)));
        if (auto agents = scan::fs_util::children(paths::join(library, "LaunchAgents"))) {
            for (auto& agent : *agents) {
                auto file = paths::file_name(agent);
                if (file && text::lossy(*file).starts_with(bundle_id)) candidates.push_back(std::move(agent));
            }
        }
    }
    if (usable_component(name)) {
        candidates.push_back(in("Application Support", name));
        candidates.push_back(in("Caches", name));
        candidates.push_back(in("Logs", name));
    }

    std::stable_sort(candidates.begin(), candidates.end(), by_components);
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const std::string& a, const std::string& b) { return paths::equal(a, b); }),
                     candidates.end());

    std::vector<Leftover> out;
    for (auto& candidate : candidates) {
        if (!exists_following_links(candidate)) continue;
        auto size = scan::fs_util::size_of(candidate);
        out.push_back(Leftover{std::move(candidate), size});
    }
    return out;
}

}  // namespace uninstall::leftovers
