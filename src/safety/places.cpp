#include "safety/places.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/paths.h"
#include "platform/mounts.h"

namespace safety::places {
namespace {

// The places by the names the rules give them, those of the user's own list that name no
// absolute folder left out.
std::vector<std::string> named(const tiers::Tiers& rules) {
    std::vector<std::string> out = {rules.home()};
    for (auto& folder : rules.protections_in_force()) out.push_back(std::move(folder));
    for (const auto& folder : rules.whitelist()) {
        if (paths::is_absolute(folder) && !paths::has_nul(folder)) out.push_back(folder);
    }
    out.push_back(rules.own_data_folder());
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

// Where each of `folders` really is, from the root, then every other place a mount shows it
// (the folder a bind mount shows, where it lies); those that cannot be followed are left out.
std::vector<std::string> real_locations(const std::vector<std::string>& folders) {
    std::vector<std::string> out;
    for (const auto& folder : folders) {
        if (!paths::is_absolute(folder) || paths::has_nul(folder)) continue;
        if (auto real = fs::open::real_path(folder)) out.push_back(std::move(*real));
    }
    auto elsewhere = platform::also_shown_at(out);
    out.insert(out.end(), std::make_move_iterator(elsewhere.begin()), std::make_move_iterator(elsewhere.end()));
    return out;
}

// Each real location of `folders` that reads otherwise than the folders' names, written as the
// rules write paths.
void add_real_locations(const std::vector<std::string>& folders, const tiers::Tiers& rules, const std::string& real_home,
                        std::vector<std::string>& out) {
    for (const auto& real : real_locations(folders)) {
        std::string shown = under_home(rules.home(), real_home, real);
        const bool named = std::any_of(folders.begin(), folders.end(),
                                       [&](const std::string& folder) { return paths::equal(shown, folder); });
        if (!named) out.push_back(std::move(shown));
    }
}

}  // namespace

Places read(const tiers::Tiers& rules) {
    Places places;
    for (auto& real : real_locations(named(rules))) {
        Place place{std::move(real), {}};
        place.chain = chain_of(place.actual);
        if (!place.chain.empty()) places.push_back(std::move(place));
    }
    return places;
}

bool is_or_holds(const Places& places, const fs::open::Identity& folder) {
    return std::any_of(places.begin(), places.end(), [&](const Place& place) {
        return std::find(place.chain.begin(), place.chain.end(), folder) != place.chain.end();
    });
}

std::string under_home(std::string_view home, std::string_view real_home, std::string_view real) {
    auto below = paths::below(real_home, real);
    if (!below) return std::string(real);
    std::string out(home);
    for (auto part : *below) out = paths::join(out, part);
    return out;
}

tiers::Tiers located(const tiers::Tiers& rules) {
    const std::string real_home = real_home_of(rules);
    std::vector<std::string> whitelist = rules.whitelist();
    add_real_locations(rules.whitelist(), rules, real_home, whitelist);
    std::vector<std::string> also = rules.also_protected();
    std::vector<std::string> protections = rules.protections_in_force();
    protections.push_back(rules.own_data_folder());
    add_real_locations(protections, rules, real_home, also);
    return tiers::Tiers(rules.home(), std::move(whitelist), rules.unprotected(), std::move(also));
}

}  // namespace safety::places
