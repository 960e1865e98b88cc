#include "uninstall/leftovers.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/build_config.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/open.h"
#include "fs/util.h"

namespace uninstall {

void to_json(Json& out, const Leftover& leftover) {
    static const json::Fields<Leftover> fields{"Leftover", {
        {"path", &Leftover::path, json::path},
        {"size", &Leftover::size},
        {"used_by", &Leftover::used_by, json::path},
    }};
    out = json::write(fields, leftover);
}

}  // namespace uninstall

namespace uninstall::leftovers {
namespace {

// Used as one path component it stays one: it can neither climb out nor reach elsewhere.
bool usable_component(std::string_view text) { return fs::open::plain_name(text); }

// An identifier that names one vendor's app: two words or more, none empty, and not in
// Apple's own domain, whose names every Mac holds (a bundle may claim any identifier; on a
// disk that ignores case "com.Apple" names Apple's folders too).
bool owns_its_names(std::string_view id) {
    if (id.empty() || id.front() == '.' || id.back() == '.' || id.find('.') == std::string_view::npos ||
        id.find("..") != std::string_view::npos) {
        return false;
    }
    const std::string lower = text::lower_ascii(id);
    return lower != "com.apple" && !lower.starts_with("com.apple.");
}

// An agent of the app: its identifier, a dot and more ("com.a.plist", "com.a.helper.plist"),
// never an identifier whose last word merely goes on ("com.a2.plist").
bool agent_of(std::string_view agent, std::string_view id) {
    return agent.size() > id.size() + 1 && agent.starts_with(id) && agent[id.size()] == '.';
}

// The name is the identifier, or the identifier, a dot and more.
bool begins_with_id(std::string_view name, std::string_view id) {
    return name.starts_with(id) && (name.size() == id.size() || name[id.size()] == '.');
}

// The folders where an app's files are named after the app itself.
constexpr std::string_view NAME_FOLDERS[] = {"Application Support", "Caches", "Logs"};

bool by_components(const std::string& a, const std::string& b) {
    auto left = paths::components(a);
    auto right = paths::components(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// One candidate: a folder of the Library and a name inside it.
struct Candidate {
    std::string folder;  // relative to home/Library
    std::string name;
    std::string path;
    std::size_t id_length;  // of the identifier it was found by; 0 when found by the app's name
};

// Another app's: its identifier is longer than the one the candidate was found by and
// begins the name.
bool claimed_by_another(const Candidate& candidate, const std::vector<std::string_view>& claiming_ids) {
    const std::string name = text::lossy(candidate.name);
    return std::any_of(claiming_ids.begin(), claiming_ids.end(), [&](std::string_view id) {
        return id.size() > candidate.id_length && begins_with_id(name, id);
    });
}

bool in_name_folder(const Candidate& candidate) {
    return std::find(std::begin(NAME_FOLDERS), std::end(NAME_FOLDERS), candidate.folder) != std::end(NAME_FOLDERS);
}

// The program's own, whatever app it is asked about: named by its identifier, or by its name
// where files are named after apps.
bool the_programs_own(const Candidate& candidate) {
    const std::string name = text::lossy(candidate.name);
    return begins_with_id(name, build::APP_ID) || (in_name_folder(candidate) && name == build::PRODUCT_NAME);
}

// The other apps that use the candidate too: one with the identifier it was found by, or
// one named as it is in a folder named after apps.
std::vector<std::string> also_used_by(const Candidate& candidate, std::string_view bundle_id, const Others& others) {
    const std::string name = text::lossy(candidate.name);
    std::vector<std::string> users;
    for (const auto& other : others) {
        const bool same_id = candidate.id_length > 0 && other.bundle_id == bundle_id;
        const bool same_name = in_name_folder(candidate) && !other.name.empty() && other.name == name;
        if (same_id || same_name) users.push_back(other.path);
    }
    return users;
}

}  // namespace

std::vector<Leftover> find(const safety::tiers::Tiers& tiers, std::string_view bundle_id, std::string_view name,
                           const Others& others) {
    const std::string library = paths::join(tiers.home(), "Library");
    std::vector<Candidate> candidates;
    std::size_t id_length = bundle_id.size();
    auto add = [&](std::string_view folder, std::string entry) {
        std::string path = paths::join(paths::join(library, folder), entry);
        candidates.push_back(Candidate{std::string(folder), std::move(entry), std::move(path), id_length});
    };

    if (usable_component(bundle_id) && owns_its_names(bundle_id)) {
        add("Caches", std::string(bundle_id));
        add("Preferences", fmt::format("{}.plist", bundle_id));
        add("Application Support", std::string(bundle_id));
        add("Logs", std::string(bundle_id));
        add("Saved Application State", fmt::format("{}.savedState", bundle_id));
        if (auto agents = fs::open::open_below_home(tiers.home(), "Library/LaunchAgents")) {
            for (auto& agent : fs::util::names_at(agents->get()).value_or(std::vector<std::string>{})) {
                if (agent_of(text::lossy(agent), bundle_id)) add("LaunchAgents", std::move(agent));
            }
        }
    }
    id_length = 0;
    if (usable_component(name)) {
        add("Application Support", std::string(name));
        add("Caches", std::string(name));
        add("Logs", std::string(name));
    }

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return by_components(a.path, b.path); });
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Candidate& a, const Candidate& b) { return paths::equal(a.path, b.path); }),
                     candidates.end());

    // Offered only where the Library's folder is reached without a link and the candidate is
    // no link itself, and measured there: never what a link leads to. The program's own
    // data is never anyone's leftover.
    // The other apps' identifiers that claim files at all, worked out once for every candidate.
    std::vector<std::string_view> claiming_ids;
    for (const auto& other : others) {
        if (owns_its_names(other.bundle_id)) claiming_ids.push_back(other.bundle_id);
    }
    std::vector<Leftover> out;
    for (auto& candidate : candidates) {
        if (tiers.is_own_data(candidate.path) || the_programs_own(candidate) ||
            claimed_by_another(candidate, claiming_ids)) {
            continue;
        }
        auto folder = fs::open::open_below_home(tiers.home(), paths::join("Library", candidate.folder));
        if (!folder) continue;
        struct stat status {};
        if (::fstatat(folder->get(), candidate.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(status.st_mode)) continue;
        auto users = also_used_by(candidate, bundle_id, others);
        out.push_back(Leftover{std::move(candidate.path), fs::util::size_at(folder->get(), candidate.name), std::move(users)});
    }
    return out;
}

}  // namespace uninstall::leftovers
