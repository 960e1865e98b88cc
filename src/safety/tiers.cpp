#include "safety/tiers.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

#include "core/build_config.h"
#include "core/fail.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/home.h"
#include "platform/name_case.h"
#include "platform/system_folders.h"
#include "safety/tables.h"
#include "settings.h"

namespace safety::tiers {

std::string_view tier_text(Tier tier) {
    switch (tier) {
        case Tier::green: return "green";
        case Tier::amber: return "amber";
        case Tier::red: return "red";
    }
    return "red";
}

void to_json(Json& out, Tier tier) { out = tier_text(tier); }

namespace {

using Parts = std::vector<std::string>;
using Views = std::vector<std::string_view>;

Parts split(std::string_view path) {
    auto views = paths::components(path);
    return Parts(views.begin(), views.end());
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Two components name the same folder: byte for byte, or without regard to the case of
// ASCII letters where the volume compares names that way.
struct Names {
    bool fold = false;
    bool operator()(std::string_view a, std::string_view b) const {
        if (!fold) return a == b;
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return lower(x) == lower(y);
               });
    }
};

// `folder` is a leading run of `path` (the folder itself included).
bool under(const Parts& folder, const Views& path, Names names) {
    return folder.size() <= path.size() && std::equal(folder.begin(), folder.end(), path.begin(), names);
}
bool inside(const Parts& folder, const Views& path, Names names) {
    return folder.size() < path.size() && under(folder, path, names);
}
bool same(const Parts& folder, const Views& path, Names names) {
    return folder.size() == path.size() && under(folder, path, names);
}
// `path` is a leading run of `folder`: removing the path would remove the folder.
bool holds(const Views& path, const Parts& folder, Names names) {
    return path.size() <= folder.size() && std::equal(path.begin(), path.end(), folder.begin(), names);
}

bool any_under(const std::vector<Parts>& folders, const Views& path, Names names) {
    return std::any_of(folders.begin(), folders.end(), [&](const Parts& f) { return under(f, path, names); });
}
bool any_inside(const std::vector<Parts>& folders, const Views& path, Names names) {
    return std::any_of(folders.begin(), folders.end(), [&](const Parts& f) { return inside(f, path, names); });
}
bool any_same(const std::vector<Parts>& folders, const Views& path, Names names) {
    return std::any_of(folders.begin(), folders.end(), [&](const Parts& f) { return same(f, path, names); });
}
// `path` holds one of `folders` and is not that folder.
bool any_held(const std::vector<Parts>& folders, const Views& path, Names names) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const Parts& f) { return path.size() < f.size() && holds(path, f, names); });
}

bool has_dotdot_part(const Views& parts) {
    return std::find(parts.begin(), parts.end(), std::string_view("..")) != parts.end();
}

// The components the rules look at: a path that climbs out of a folder reads as /System.
Views rule_parts(std::string_view path) {
    auto parts = paths::components(path);
    if (has_dotdot_part(parts)) return {"/", "System"};
    return parts;
}

template <typename Rules>
bool protected_parts(const Rules& rules, const Views& parts) {
    return any_under(rules.whitelist, parts, rules.names) || any_under(rules.builtins_on, parts, rules.names) ||
           any_under(rules.always, parts, rules.names) || any_under(rules.system_roots, parts, rules.names);
}

bool app_support_cache_name(std::string_view part) {
    return std::find(std::begin(tables::APP_SUPPORT_CACHES), std::end(tables::APP_SUPPORT_CACHES), part) !=
           std::end(tables::APP_SUPPORT_CACHES);
}

// An app's cache folder, or inside one: the Library's caches, a sandbox's "Caches", a cache
// folder of an app's support data. Folder names an app chose are compared as written.
template <typename Rules>
bool in_app_cache(const Rules& r, const Views& parts) {
    if (any_under(r.library_caches, parts, r.names)) return true;
    auto named_below = [&](const Parts& folder, auto named) {
        return under(folder, parts, r.names) &&
               std::any_of(parts.begin() + static_cast<std::ptrdiff_t>(folder.size()), parts.end(), named);
    };
    return named_below(r.containers, [](std::string_view part) { return part == "Caches"; }) ||
           named_below(r.app_support, app_support_cache_name);
}

// What a folder below the home's Library is, by its kind; the empty text for any other.
template <typename Rules>
std::string library_words(const Rules& r, const Views& parts) {
    if (has_dotdot_part(parts)) return {};
    for (const auto& [folder, service] : r.synced) {
        if (under(folder, parts, r.names)) return fmt::format("{}{}", tables::SYNCED_FOLDER, service);
    }
    if (in_app_cache(r, parts)) return std::string(tables::CACHE_FOLDER);
    return {};
}

}  // namespace

struct Tiers::Rules {
    Names names;
    Parts home;
    std::vector<Parts> whitelist;
    std::vector<Parts> builtins_on;
    std::vector<Parts> always;  // protections no switch turns off: the program's own data
    std::vector<Parts> system_roots;
    std::vector<Parts> green_inside;
    std::vector<Parts> green_equal;
    std::vector<Parts> model_folders;
    std::vector<Parts> model_stores;
    Parts containers, app_support, downloads, trash, applications, own_data;
    // Where else the Trash shows: the folder itself, and folders inside it.
    std::vector<Parts> trash_whole, trash_part;
    std::vector<Parts> library_caches;
    std::vector<std::pair<Parts, std::string_view>> synced;  // a folder and its service's name
};

// Strictly inside a view of the whole folder, or at or below a view of a folder inside it.
bool Tiers::in_trash_shown(const std::vector<std::string_view>& parts) const {
    const Rules& r = *rules_;
    return any_inside(r.trash_whole, parts, r.names) || any_under(r.trash_part, parts, r.names);
}

std::string normalize(std::string_view path) {
    if (paths::has_dotdot(path)) return "/System";
    return std::string(path);
}

bool is_pseudo_path(std::string_view path) {
    return path.starts_with("docker://") || path.starts_with("snapshot://") || path.starts_with("appcache://");
}

Tiers::Tiers(std::string home, std::vector<std::string> whitelist, std::vector<std::string> unprotected,
             std::vector<std::string> also_protected, std::vector<TrashShown> trash_shown)
    : home_(std::move(home)),
      whitelist_(std::move(whitelist)),
      unprotected_(std::move(unprotected)),
      also_protected_(std::move(also_protected)),
      trash_shown_(std::move(trash_shown)) {
    auto rules = std::make_shared<Rules>();
    auto at_home = [&](std::string_view relative) { return split(paths::join(home_, relative)); };
    rules->names.fold = platform::names_ignore_case(home_);
    rules->home = split(home_);
    for (const auto& entry : whitelist_) rules->whitelist.push_back(split(entry));
    for (const auto& protection : BUILTIN_PROTECTIONS) {
        bool off = std::find(unprotected_.begin(), unprotected_.end(), protection.key) != unprotected_.end();
        if (!off) rules->builtins_on.push_back(at_home(protection.key));
    }
    for (auto root : SYSTEM_ROOTS) rules->system_roots.push_back(split(root));
    // The running system's own folders, except one that holds the home folder (root's home
    // on Linux): the home's own rules cover it, and the user's files below it stay theirs.
    const Views home_parts = paths::components(home_);
    for (auto folder : platform::own_system_folders()) {
        Parts parts = split(folder);
        if (!under(parts, home_parts, rules->names)) rules->system_roots.push_back(std::move(parts));
    }
    for (auto folder : tables::GREEN_INSIDE) rules->green_inside.push_back(at_home(folder));
    for (auto folder : tables::GREEN_EQUAL) rules->green_equal.push_back(at_home(folder));
    for (auto folder : tables::MODEL_FOLDERS) rules->model_folders.push_back(at_home(folder));
    for (auto folder : tables::MODEL_STORES) rules->model_stores.push_back(at_home(folder));
    for (auto folder : tables::LIBRARY_CACHES) rules->library_caches.push_back(at_home(folder));
    for (auto folder : tables::SYNCED_FOLDERS) {
        auto named = std::find_if(BUILTIN_PROTECTIONS.begin(), BUILTIN_PROTECTIONS.end(),
                                  [&](const Protection& p) { return p.key == folder; });
        rules->synced.emplace_back(at_home(folder), named == BUILTIN_PROTECTIONS.end() ? folder : named->name);
    }
    rules->containers = at_home("Library/Containers");
    rules->app_support = at_home("Library/Application Support");
    rules->downloads = at_home("Downloads");
    rules->trash = at_home(".Trash");
    rules->applications = split("/Applications");
    // The settings (with the whitelist) and the history live here: losing them would undo
    // every protection the user chose.
    rules->own_data = split(own_data_folder());
    rules->always.push_back(rules->own_data);
    for (const auto& folder : also_protected_) rules->always.push_back(split(folder));
    for (const auto& shown : trash_shown_) (shown.whole ? rules->trash_whole : rules->trash_part).push_back(split(shown.at));
    rules_ = std::move(rules);
}

std::vector<std::string> Tiers::protections_in_force() const {
    std::vector<std::string> out;
    for (const auto& protection : BUILTIN_PROTECTIONS) {
        bool off = std::find(unprotected_.begin(), unprotected_.end(), protection.key) != unprotected_.end();
        if (!off) out.push_back(paths::join(home_, protection.key));
    }
    return out;
}

std::string Tiers::own_data_folder() const {
    return paths::join(home_, std::string("Library/Application Support/") + build::APP_ID);
}

Tiers Tiers::with_real_home() {
    settings::Settings stored = settings::load();
    auto home = platform::home_folder();
    if (!home) fail::programming_error("no home directory");
    return Tiers(std::move(*home), std::move(stored.whitelist), std::move(stored.unprotected));
}

bool Tiers::unusable(std::string_view path) const {
    return paths::has_nul(path) || (!paths::is_absolute(path) && !is_pseudo_path(path));
}

bool Tiers::is_in_trash(std::string_view path) const {
    if (unusable(path)) return false;
    auto parts = paths::components(path);
    if (has_dotdot_part(parts)) return false;
    return inside(rules_->trash, parts, rules_->names) || in_trash_shown(parts);
}

bool Tiers::is_trash_folder(std::string_view path) const {
    if (unusable(path)) return false;
    auto parts = paths::components(path);
    if (has_dotdot_part(parts)) return false;
    return same(rules_->trash, parts, rules_->names) || any_same(rules_->trash_whole, parts, rules_->names);
}

bool Tiers::holds_trash(std::string_view path) const {
    if (unusable(path)) return false;
    auto parts = paths::components(path);
    if (has_dotdot_part(parts) || is_in_trash(path)) return false;
    const Rules& r = *rules_;
    return (parts.size() < r.trash.size() && holds(parts, r.trash, r.names)) || any_held(r.trash_whole, parts, r.names) ||
           any_held(r.trash_part, parts, r.names);
}

bool Tiers::is_protected(std::string_view normalized) const {
    if (unusable(normalized)) return true;
    return protected_parts(*rules_, rule_parts(normalized));
}

bool Tiers::is_system_locked(std::string_view path) const {
    if (unusable(path)) return true;
    auto parts = rule_parts(path);
    return any_under(rules_->whitelist, parts, rules_->names) || any_under(rules_->system_roots, parts, rules_->names);
}

bool Tiers::is_macos(std::string_view path) const {
    if (unusable(path)) return true;
    return any_under(rules_->system_roots, rule_parts(path), rules_->names);
}

bool Tiers::holds_protected(std::string_view path) const {
    if (unusable(path)) return true;
    auto parts = rule_parts(path);
    if (parts.size() == 1 && parts.front() == "/") return true;
    const Names names = rules_->names;
    if (same(rules_->home, parts, names)) return true;
    auto held = [&](const std::vector<Parts>& folders) {
        return std::any_of(folders.begin(), folders.end(), [&](const Parts& f) { return holds(parts, f, names); });
    };
    return held(rules_->system_roots) || held(rules_->whitelist) || held(rules_->builtins_on) || held(rules_->always);
}

bool Tiers::is_own_data(std::string_view path) const {
    if (unusable(path)) return false;
    auto parts = rule_parts(path);
    return under(rules_->own_data, parts, rules_->names) || holds(parts, rules_->own_data, rules_->names);
}

// The tier, and for green whether it is green because it rebuilds itself.
struct Tiers::Ruling {
    Tier tier;
    bool rebuilds = false;
};

Tiers::Ruling Tiers::rule(std::string_view path) const {
    constexpr Ruling RED{Tier::red}, AMBER{Tier::amber}, OWN_GREEN{Tier::green, false}, REBUILDS{Tier::green, true};
    if (unusable(path)) return RED;
    const Rules& r = *rules_;
    const Names names = r.names;
    auto parts = rule_parts(path);
    if (protected_parts(r, parts)) return RED;
    if (path == "docker://build-cache" || path == "docker://dangling-images") return REBUILDS;

    if (any_under(r.model_stores, parts, names)) return AMBER;
    for (const auto& folder : r.model_folders) {
        if (under(folder, parts, names) || holds(parts, folder, names)) return AMBER;
    }
    // Where the Trash shows elsewhere it is the Trash, whatever folder it shows in: its items
    // are the user's, never an app's to rebuild.
    if (any_same(r.trash_whole, parts, names)) return AMBER;
    if (in_trash_shown(parts)) return OWN_GREEN;
    for (const auto& folder : r.green_inside) {
        if (inside(folder, parts, names)) return REBUILDS;
    }
    for (const auto& folder : r.green_equal) {
        if (same(folder, parts, names)) return REBUILDS;
    }
    // Folder names an app chose are compared as written: only the places above ignore case.
    if (under(r.containers, parts, names) && std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
            return part == "Caches" || part == "Saved Application State";
        }))
        return REBUILDS;
    if (under(r.app_support, parts, names)) {
        auto below = parts.begin() + static_cast<std::ptrdiff_t>(r.app_support.size());
        if (std::any_of(below, parts.end(), app_support_cache_name)) return REBUILDS;
    }
    // rule_parts never ends in "." or "..", so a child's last component is always a name.
    auto child_of = [&](const Parts& folder) {
        return parts.size() == folder.size() + 1 && under(folder, parts, names);
    };
    // Installers are safe to remove, but the user downloaded them: no app brings them back.
    if (child_of(r.downloads)) {
        auto extension = paths::extension(parts.back());
        if (extension && (*extension == "dmg" || *extension == "pkg")) return OWN_GREEN;
    }
    if (child_of(r.applications) && parts.back().starts_with("Install macOS")) return OWN_GREEN;
    if (inside(r.trash, parts, names)) return OWN_GREEN;
    return AMBER;
}

Tier Tiers::classify(std::string_view path) const { return rule(path).tier; }

bool Tiers::rebuilds(std::string_view path) const { return rule(path).rebuilds; }

std::string Tiers::describe(std::string_view path) const {
    auto parts = paths::components(path);
    if (inside(rules_->home, parts, Names{})) {
        std::string_view first = parts[rules_->home.size()];
        if (first == tables::LIBRARY && parts.size() > rules_->home.size() + 1) return library_words(*rules_, parts);
        for (const auto& place : tables::HOME_PLACES) {
            if (place.first == first) return std::string(place.sentence);
        }
    }
    for (const auto& place : tables::TEXT_PLACES) {
        if (path.starts_with(place.start)) return std::string(place.sentence);
    }
    return "";
}

// A child's components are the folder's with its name added, so a rule folder no longer
// than the folder decides for every child, and one a component longer leaves it to the name.
Tiers::EntryAnswers Tiers::answers_inside(std::string_view folder) const {
    EntryAnswers answers;
    if (unusable(folder)) return answers;
    auto parts = paths::components(folder);
    if (has_dotdot_part(parts)) return answers;
    const Names names = rules_->names;

    // Whether every entry lies under one of `folders`, none does, or the entry's name decides.
    auto inside_any = [&](std::initializer_list<const std::vector<Parts>*> folders) -> std::optional<bool> {
        bool name_decides = false;
        for (const auto* rules : folders) {
            for (const Parts& rule : *rules) {
                if (under(rule, parts, names)) return true;
                if (rule.size() == parts.size() + 1 && std::equal(rule.begin(), rule.end() - 1, parts.begin(), names))
                    name_decides = true;
            }
        }
        if (name_decides) return std::nullopt;
        return false;
    };
    answers.locked = inside_any({&rules_->whitelist, &rules_->system_roots});
    answers.macos = inside_any({&rules_->system_roots});
    // An entry holds a protected folder only when one lies below the folder: its next name
    // then decides.
    bool below = false;
    for (const auto* folders : {&rules_->whitelist, &rules_->system_roots, &rules_->builtins_on, &rules_->always}) {
        for (const Parts& rule : *folders) {
            if (rule.size() > parts.size() && std::equal(parts.begin(), parts.end(), rule.begin(), names)) below = true;
        }
    }
    if (rules_->home.size() > parts.size() && std::equal(parts.begin(), parts.end(), rules_->home.begin(), names))
        below = true;
    if (!below) answers.holds = false;

    const Parts& home = rules_->home;
    if (same(home, parts, Names{})) return answers;  // the name is the place
    if (inside(home, parts, Names{})) {
        std::string_view first = parts[home.size()];
        // Inside a cache or a synced folder every entry is of its kind; elsewhere in the
        // Library (the Library itself too) the entry's name decides.
        if (first == tables::LIBRARY) {
            std::string words = parts.size() > home.size() + 1 ? library_words(*rules_, parts) : std::string();
            if (!words.empty()) answers.info = std::move(words);
            return answers;
        }
        for (const auto& place : tables::HOME_PLACES) {
            if (place.first == first) {
                answers.info = std::string(place.sentence);
                return answers;
            }
        }
    }
    // The text tests below see the folder, a slash, then the name.
    std::string base(folder);
    if (base.empty() || base.back() != '/') base += '/';
    for (const auto& place : tables::TEXT_PLACES) {
        if (base.starts_with(place.start)) {
            answers.info = describe(base + "x");  // any name gives this answer
            return answers;
        }
        if (place.start.starts_with(base)) return answers;  // the name may complete it
    }
    answers.info = std::string();
    return answers;
}

void to_json(Json& out, const ProtectedEntry& entry) {
    static const json::Fields<ProtectedEntry> fields{"ProtectedEntry", {
        {"key", &ProtectedEntry::key},
        {"name", &ProtectedEntry::name},
        {"path", &ProtectedEntry::path},
        {"note", &ProtectedEntry::note},
        {"on", &ProtectedEntry::on},
        {"removable", &ProtectedEntry::removable},
    }};
    out = json::write(fields, entry);
}

std::vector<ProtectedEntry> builtin_protected() {
    std::string home = platform::home_folder().value_or("");
    std::vector<std::string> off = settings::load().unprotected;
    std::vector<ProtectedEntry> out;
    out.reserve(BUILTIN_PROTECTIONS.size() + 1);
    for (const auto& protection : BUILTIN_PROTECTIONS) {
        out.push_back(ProtectedEntry{
            .key = std::string(protection.key),
            .name = std::string(protection.name),
            .path = text::lossy(paths::join(home, protection.key)),
            .note = std::string(protection.note),
            .on = std::find(off.begin(), off.end(), protection.key) == off.end(),
            .removable = true,
        });
    }
    std::string roots;
    for (auto root : SYSTEM_ROOTS) {
        if (!roots.empty()) roots += ", ";
        roots += root;
    }
    out.push_back(ProtectedEntry{
        .key = "",
        .name = std::string(tables::MACOS_NAME),
        .path = std::move(roots),
        .note = std::string(tables::MACOS_NOTE),
        .on = true,
        .removable = false,
    });
    return out;
}

std::expected<void, std::string> set_protection(std::string_view key, bool on) {
    bool known = std::any_of(BUILTIN_PROTECTIONS.begin(), BUILTIN_PROTECTIONS.end(),
                             [&](const Protection& protection) { return protection.key == key; });
    if (!known) return std::unexpected(fmt::format("{} is not one of the built-in protections", key));
    settings::Settings stored = settings::load();
    std::erase(stored.unprotected, key);
    if (!on) stored.unprotected.emplace_back(key);
    return settings::save(stored);
}

}  // namespace safety::tiers
