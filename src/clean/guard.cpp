#include "clean/guard.h"

#include <sys/stat.h>

#include <cerrno>

#include "clean/refusals.h"
#include "core/paths.h"
#include "safety/places.h"

namespace clean::guard {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

Tier stricter(Tier a, Tier b) { return static_cast<int>(a) >= static_cast<int>(b) ? a : b; }

bool file_path(std::string_view path) { return !paths::has_nul(path) && paths::is_absolute(path); }

}  // namespace

Judged judge(const Ground& ground, const Target& target) {
    const Tiers& rules = ground.rules();
    // Only file paths are rewritten; a pseudo-path's text is what names it.
    const std::string text = file_path(target.path) ? canonical(target.path) : target.path;
    Judged out{};
    out.tier = rules.classify(text);
    out.holds_protected = rules.holds_protected(text);
    out.system_locked = rules.is_system_locked(text);
    out.rebuilds = rules.rebuilds(text);
    const bool text_in_trash = rules.is_in_trash(text);
    out.in_trash_any = text_in_trash;
    out.in_trash_all = false;
    if (!target.location) return out;

    const Location& at = *target.location;
    out.tier = stricter(out.tier, rules.classify(at.real));
    out.holds_protected = out.holds_protected || rules.holds_protected(at.real);
    out.system_locked = out.system_locked || rules.is_system_locked(at.real);
    out.rebuilds = out.rebuilds && rules.rebuilds(at.real);
    const bool real_in_trash = rules.is_in_trash(at.real);
    out.in_trash_any = text_in_trash || real_in_trash;
    out.in_trash_all = text_in_trash && real_in_trash;
    if (!at.entry) return out;
    out.holds_protected = out.holds_protected || is_or_holds_place(ground, *at.entry);
    if (S_ISLNK(at.entry->st_mode)) {
        auto leads = fs::open::real_path(at.actual);
        struct stat target_status {};
        out.leads_to_protected = leads && (rules.holds_protected(ground.as_home(*leads)) ||
                                           (::stat(leads->c_str(), &target_status) == 0 &&
                                            is_or_holds_place(ground, target_status)));
    }
    return out;
}

bool is_or_holds_place(const Ground& ground, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return false;
    return safety::places::is_or_holds(safety::places::read(ground.tiers()), fs::open::identity_of(status));
}

std::string unreached(const Target& target) {
    if (target.unreached == ENOENT) return refusal::already_gone();
    if (target.unreached == EINVAL) return refusal::not_removable(target.path);
    return refusal::unresolved(target.path, target.unreached);
}

}  // namespace clean::guard
