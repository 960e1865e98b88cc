#include "safety/places.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/paths.h"
#include "platform/mounts.h"

namespace safety::places {
namespace {

struct Named {
    Kind kind;
    std::string folder;
};

// The places by the names the rules give them, those of the user's own list that name no
// absolute folder left out.
std::vector<Named> named(const tiers::Tiers& rules) {
    std::vector<Named> out = {{Kind::home, rules.home()}};
    for (auto& folder : rules.protections_in_force()) out.push_back({Kind::protection, std::move(folder)});
    for (const auto& folder : rules.whitelist()) {
        if (paths::is_absolute(folder) && !paths::has_nul(folder)) out.push_back({Kind::chosen, folder});
    }
    out.push_back({Kind::protection, rules.own_data_folder()});
    out.push_back({Kind::trash, paths::join(rules.home(), ".Trash")});
    return out;
}

// Every folder from `actual` up to the root, by identity; the chain ends where one cannot be
// read.
std::vector<fs::open::Identity> chain_of(const std::string& actual) {
    std::vector<fs::open::Identity> chain;
    std::optional<std::string> at = actual;
    while (at) {
        struct stat status {};
        if (::stat(at->c_str(), &status) != 0) break;
        chain.push_back(fs::open::identity_of(status));
        at = paths::parent(*at);
    }
    return chain;
}

std::string real_home_of(const tiers::Tiers& rules) { return fs::open::real_path(rules.home()).value_or(rules.home()); }

void add_place(Places& places, Kind kind, std::string actual, bool whole = true) {
    Place place{kind, std::move(actual), {}, whole};
    place.chain = chain_of(place.actual);
    if (!place.chain.empty()) places.push_back(std::move(place));
}

}  // namespace

Places read(const tiers::Tiers& rules, const platform::MountTable& mounts) {
    // The protected places by kind, and the Trash apart.
    std::vector<Kind> kinds;
    std::vector<std::string> reals, trash;
    Places places;
    for (const auto& place : named(rules)) {
        if (!paths::is_absolute(place.folder) || paths::has_nul(place.folder)) continue;
        auto real = fs::open::real_path(place.folder);
        if (!real) continue;
        add_place(places, place.kind, *real);
        if (place.kind == Kind::trash) {
            trash.push_back(std::move(*real));
            continue;
        }
        kinds.push_back(place.kind);
        reals.push_back(std::move(*real));
    }
    // A mount that shows a folder inside the home shows nothing the home protects as such.
    for (auto& shown : platform::shown_elsewhere(mounts, reals)) {
        if (shown.whole || kinds[shown.folder] != Kind::home) add_place(places, kinds[shown.folder], std::move(shown.at));
    }
    // The Trash is what its own folder holds: a disk mounted inside it is never emptied with
    // it, so that disk's other mounts show nothing of the Trash.
    for (auto& shown : platform::shown_elsewhere(mounts, trash, platform::Inner::apart))
        add_place(places, Kind::trash, std::move(shown.at), shown.whole);
    return places;
}

Places read(const tiers::Tiers& rules) {
    return read(rules, platform::read_mount_table().value_or(platform::MountTable{}));
}

bool is_or_holds(const Places& places, const fs::open::Identity& folder) {
    return std::any_of(places.begin(), places.end(), [&](const Place& place) {
        return place.kind != Kind::trash && std::find(place.chain.begin(), place.chain.end(), folder) != place.chain.end();
    });
}

TrashTie trash_tie(const Places& places, const fs::open::Identity& folder) {
    TrashTie tie = TrashTie::none;
    for (const auto& place : places) {
        if (place.kind != Kind::trash) continue;
        auto at = std::find(place.chain.begin(), place.chain.end(), folder);
        if (at == place.chain.begin()) return place.whole ? TrashTie::trash : TrashTie::inside;
        if (at != place.chain.end()) tie = TrashTie::holds;
    }
    return tie;
}

std::string under_home(std::string_view home, std::string_view real_home, std::string_view real) {
    auto below = paths::below(real_home, real);
    if (!below) return std::string(real);
    std::string out(home);
    for (auto part : *below) out = paths::join(out, part);
    return out;
}

tiers::Tiers located(const tiers::Tiers& rules, const Places& places) {
    const std::string real_home = real_home_of(rules);
    const std::vector<Named> names = named(rules);
    std::vector<std::string> whitelist = rules.whitelist();
    std::vector<std::string> also = rules.also_protected();
    std::vector<tiers::TrashShown> trash = rules.trash_shown();
    for (const auto& place : places) {
        if (place.kind == Kind::home) continue;
        std::string shown = under_home(rules.home(), real_home, place.actual);
        const bool known = place.whole && std::any_of(names.begin(), names.end(), [&](const Named& name) {
            return name.kind == place.kind && paths::equal(shown, name.folder);
        });
        if (known) continue;
        if (place.kind == Kind::trash) trash.push_back({std::move(shown), place.whole});
        else (place.kind == Kind::chosen ? whitelist : also).push_back(std::move(shown));
    }
    return tiers::Tiers(rules.home(), std::move(whitelist), rules.unprotected(), std::move(also), std::move(trash));
}

tiers::Tiers located(const tiers::Tiers& rules) { return located(rules, read(rules)); }

}  // namespace safety::places
