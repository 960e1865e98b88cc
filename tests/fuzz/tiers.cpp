// Paths from the page and from folder listings through the safety rules and the
// explanations: whatever the bytes, a path that climbs out, holds a NUL byte, is relative or
// lies in the system's folders or a protected folder is red, and never counts as in the Trash.
#include "check.h"
#include "core/paths.h"
#include "explain.h"
#include "platform/system_folders.h"
#include "safety/tiers.h"

namespace {

using safety::tiers::Tier;

const safety::tiers::Tiers& rules() {
    static const safety::tiers::Tiers tiers("/Users/anna", {"/Users/anna/Projects"}, {"Desktop"});
    return tiers;
}

bool in_locked_folder(std::string_view path) {
    if (paths::contains("/Users/anna/Projects", path)) return true;
    for (auto root : safety::tiers::SYSTEM_ROOTS) {
        if (paths::contains(root, path)) return true;
    }
    for (auto folder : platform::own_system_folders()) {
        if (paths::contains(folder, path)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view path = fuzz::bytes(data, size);
    const auto& tiers = rules();
    Tier tier = tiers.classify(path);
    bool usable = !paths::has_nul(path) && (paths::is_absolute(path) || safety::tiers::is_pseudo_path(path));
    if (!usable || paths::has_dotdot(path) || in_locked_folder(path)) {
        fuzz::check(tier == Tier::red, "refused paths are red");
        fuzz::check(tiers.is_system_locked(path), "refused paths are locked");
        fuzz::check(tiers.is_protected(safety::tiers::normalize(path)), "refused paths are protected");
    }
    if (!usable || paths::has_dotdot(path)) fuzz::check(!tiers.is_in_trash(path), "refused paths are not in the Trash");
    if (paths::contains(path, "/Users/anna") || paths::contains(path, "/Users/anna/Documents"))
        fuzz::check(tiers.holds_protected(path), "a folder holding the home or the documents holds protected data");
    (void)tiers.describe(path);

    // The safety word says what removing the thing by hand means, not its tier: only what
    // macOS needs or the user protected is always locked.
    auto explained = explain::explain(tiers, path);
    fuzz::check(explained.safety == "safe" || explained.safety == "caution" || explained.safety == "locked",
                "one of the three safety words");
    if (tiers.is_system_locked(path)) fuzz::check(explained.safety == "locked", "locked paths are explained as locked");
    return 0;
}
