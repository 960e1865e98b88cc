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
// it crosses to the page in its wire form. `used_by` names the other installed copies that
// still use it (the same identifier, or the same name where files are named after apps): it
// stays while one of them does.
struct Leftover {
    std::string path;
    std::uint64_t size = 0;
    std::vector<std::string> used_by;

    bool operator==(const Leftover&) const = default;
};
void to_json(Json& out, const Leftover& leftover);

}  // namespace uninstall

namespace uninstall::leftovers {

// Another installed app: where it lies, its identifier (empty when none) and its name.
struct Other {
    std::string path;
    std::string bundle_id;
    std::string name;
};
using Others = std::vector<Other>;

// The candidates below home/Library named after the identifier and the name (each only
// when it is one usable path component), sorted by path component by component, without
// repeats, kept when their folder in the Library is reached without a link and they are
// there and no link themselves, each with its size measured there. Launch agents count when
// named by the identifier, a dot and more; an identifier of one word, or one of Apple's
// ("com.apple..."), names no candidate.
// The program's own files are never among them: its data folder, anything named by its
// identifier, and its name in the folders named after apps, whatever the app asked about is
// called. A candidate another app claims is not this app's: a name belongs to the longest
// identifier it begins with, followed by "." or its end. One that another app with the same
// identifier (or, in the folders named after apps, the same name) uses too is this app's and
// that one's: it is found with that app in `used_by`.
std::vector<Leftover> find(const safety::tiers::Tiers& tiers, std::string_view bundle_id, std::string_view name,
                           const Others& others);

}  // namespace uninstall::leftovers
