#pragma once
// What an app left behind in the user's Library, found by its bundle identifier and name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "safety/tiers.h"

namespace uninstall {

// One leftover. The path keeps its own bytes, so the uninstaller moves what was found;
// it crosses to the page in its wire form.
struct Leftover {
    std::string path;
    std::uint64_t size = 0;

    bool operator==(const Leftover&) const = default;
};
void to_json(Json& out, const Leftover& leftover);

}  // namespace uninstall

namespace uninstall::leftovers {

// What the other installed apps claim: the names their identifiers begin and their own
// names.
struct Others {
    std::vector<std::string> bundle_ids;
    std::vector<std::string> names;
};

// The candidates below home/Library named after the identifier and the name (each only
// when it is one usable path component), sorted by path component by component, without
// repeats, kept when their folder in the Library is reached without a link and they are
// there and no link themselves, each with its size measured there. Launch agents count when
// named by the identifier, a dot and more; an identifier of one word, or one of Apple's
// ("com.apple..."), names no candidate. The program's own data folder is never among them.
// A candidate belongs to the app only when no other app claims it: a name belongs to the
// longest identifier it begins with, followed by "." or its end, and an app's own name
// in the folders named after apps is that app's.
std::vector<Leftover> find(const safety::tiers::Tiers& tiers, std::string_view bundle_id, std::string_view name,
                           const Others& others);

}  // namespace uninstall::leftovers
