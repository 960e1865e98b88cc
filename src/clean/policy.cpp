#include "clean/policy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include "clean/copies.h"
#include "clean/policy_rules.h"
#include "clean/refusals.h"
#include "clean/removal.h"
#include "core/errors.h"
#include "core/paths.h"
#include "fs/open.h"
#include "safety/places.h"
#include "scan/sandbox_caches.h"

namespace clean::policy {

// The one maker of clearances.
struct Issuer {
    static Cleared clear(Target target) { return Cleared(std::move(target)); }
    static void keeping(Cleared& cleared, std::vector<KeptCopy> keeps) { cleared.keeps_ = std::move(keeps); }
};

namespace {
std::atomic<std::uint64_t> decisions{0};
}  // namespace

void rules::count() { decisions.fetch_add(1, std::memory_order_relaxed); }

// Why a path picked by hand may not go, in the order the hand-picked routes test it: macOS's
// own folders and all in them are part of macOS; else what is, holds or leads to protected
// data is protected (the user, who may take a link for what it shows, is refused one that
// leads there too, although only the link would go), and so is the Trash folder, emptied
// through the Trash and never moved or removed whole, wherever it shows, and a folder that
// holds it; what lies in a folder the user protects is locked as macOS's own is.
safety::locks::Lock rules::picked_lock(const guard::Judged& judged) {
    using safety::locks::Lock;
    if (judged.macos) return Lock::part_of_macos;
    if (judged.holds_protected || judged.leads_to_protected || judged.trash_folder || judged.holds_trash)
        return Lock::protected_data;
    if (judged.system_locked) return Lock::part_of_macos;
    return Lock::none;
}

namespace {

using guard::Judged;
using rules::count;
using rules::picked_lock;
using rules::Refusal;
using safety::locks::Lock;
using safety::tiers::Tier;

// Takes the target by reference, so a refusal worked out among the same arguments still sees it.
Decision decided(Refusal refused, Target&& target) {
    if (refused) return std::unexpected(std::move(*refused));
    return Issuer::clear(std::move(target));
}

bool is_docker(std::string_view path) { return path == "docker://build-cache" || path == "docker://dangling-images"; }

bool is_contents(std::string_view path) { return path.size() >= 2 && path.ends_with("/*"); }

// The text names something at all: no NUL byte, and absolute unless it is a pseudo-path.
Refusal unusable(std::string_view path) {
    if (paths::has_nul(path)) return refusal::nul_byte();
    if (!paths::is_absolute(path) && !safety::tiers::is_pseudo_path(path)) return refusal::not_absolute();
    return std::nullopt;
}

// The Trash folder, wherever it shows, is emptied only item by item through the Trash: it is
// never removed or moved whole, and neither is a folder holding it.
bool is_or_holds_trash(const Judged& judged) { return judged.trash_folder || judged.holds_trash; }

// Protected data is never touched. A path with a ".." component is left to the route's own
// rules, which all refuse it.
Refusal protected_data(const Target& target, const Judged& judged) {
    if (auto refused = unusable(target.path)) return refused;
    if (paths::has_dotdot(target.path)) return std::nullopt;
    if (judged.holds_protected || is_or_holds_trash(judged)) return refusal::is_protected(target.path);
    return std::nullopt;
}

// What a hand-picked route refuses before anything else: protected data, and macOS's own and
// what the user protects (a path that climbs out of a folder counts as part of macOS).
Refusal picked_refusal(const Target& target, const Judged& judged) {
    const std::string& path = target.path;
    if (auto refused = unusable(path)) return refused;
    if (paths::has_dotdot(path)) return refusal::part_of_macos(path);
    switch (picked_lock(judged)) {
        case Lock::protected_data: return refusal::is_protected(path);
        case Lock::part_of_macos: return refusal::part_of_macos(path);
        case Lock::none:
        case Lock::holds_disk: break;
    }
    return std::nullopt;
}

// The act needs the place found for the path, and (where `link_free`) reached without a link.
Refusal unplaced(const Target& target, bool link_free) {
    if (!target.location) return guard::unreached(target);
    if (link_free && target.location->through_link) return refusal::through_link(target.path);
    return std::nullopt;
}

// The home folder's .Trash is a folder, not a link to one.
bool trash_is_real_folder(const Ground& ground) {
    struct stat status {};
    return ground.home() >= 0 && ::fstatat(ground.home(), ".Trash", &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// What every move to the Trash refuses once its route's own rules have passed.
Refusal any_move_to_trash_refusal(const Target& target, const Judged& judged) {
    const std::string& path = target.path;
    if (judged.in_trash_any) return refusal::already_in_trash(path);
    // A path that climbs out of a folder is treated as part of macOS everywhere.
    if (paths::has_dotdot(path)) return refusal::part_of_macos(path);
    if (!target.location && target.unreached == ENOENT) return refusal::already_gone();
    return unplaced(target, false);
}

// Green junk goes for good only where it lies as its path says: a link on the way would make
// the judgement of the text worthless.
Refusal green_junk_refusal(const Target& target, const Judged& judged) {
    const std::string& path = target.path;
    if (judged.tier != Tier::green) return refusal::not_green(path);
    if (judged.in_trash_any) return refusal::in_trash_needs_confirmation(path);
    if (judged.holds_protected || is_or_holds_trash(judged)) return refusal::is_protected(path);
    return unplaced(target, true);
}

// The container tool's two pseudo-paths go to its prune, which never depends on the tier.
Refusal green_deletion_refusal(const Target& target, const Judged& judged) {
    if (is_docker(target.path)) return std::nullopt;
    return green_junk_refusal(target, judged);
}

// Emptying a folder must not reach protected data through the folder itself: the folder may
// not hold it, nor lie in a protected place (the thumbnail folder's entries are removed
// without a tier test of their own). Nor may it be the Trash, where any mount shows it, or a
// folder inside it: what the Trash holds goes only through the Trash.
Refusal contents_folder_refusal(const Ground& ground, const Target& target) {
    const std::string& path = target.path;
    if (!is_contents(path)) return refusal::not_contents_pattern(path);
    const std::string folder = path.substr(0, path.size() - 2);
    if (!paths::is_absolute(folder) || paths::has_nul(folder)) return refusal::not_contents_pattern(path);
    auto judged = guard::judge(ground, Target{folder, std::nullopt, 0});
    const auto& rules = ground.rules();
    bool refused = judged.holds_protected || judged.tier == Tier::red;
    bool trash = judged.trash_folder || judged.in_trash_any;
    if (target.location) {
        const std::string real = target.location->folder_real();
        refused = refused || rules.holds_protected(real) || rules.classify(real) == Tier::red;
        trash = trash || rules.is_trash_folder(real) || rules.is_in_trash(real);
        struct stat folder {};
        if (::fstat(target.location->parent.get(), &folder) == 0) {
            refused = refused || guard::is_or_holds_place(ground, folder);
            const auto tie = safety::places::trash_tie(ground.places(), fs::open::identity_of(folder));
            trash = trash || tie == safety::places::TrashTie::trash || tie == safety::places::TrashTie::inside;
        }
    }
    if (refused) return refusal::is_protected(path);
    if (trash) return refusal::contents_in_trash(folder);
    if (!target.location && target.unreached == ENOENT) return refusal::unlistable(folder, ENOENT);
    return unplaced(target, true);
}

// The rules each entry of a request that stands for many, or of a job of its own, must pass.

// The thumbnail folder's entries: anything but protected data or macOS's own.
Refusal thumbnail_entry_refusal(const Ground& ground, const Target& entry) {
    if (auto refused = unplaced(entry, false)) return refused;
    const auto& rules = ground.rules();
    const Location& at = *entry.location;
    if (rules.holds_protected(at.real) || rules.is_protected(at.real)) return refusal::is_protected(entry.path);
    if (at.entry && guard::is_or_holds_place(ground, *at.entry)) return refusal::is_protected(entry.path);
    return std::nullopt;
}

// An uninstall moves each path to the Trash, refused where a clean route would refuse it.
Refusal uninstall_refusal(const Target& target, const Judged& judged) {
    const std::string& path = target.path;
    if (auto refused = unusable(path)) return refused;
    if (!paths::is_absolute(path)) return refusal::not_absolute();
    if (auto refused = protected_data(target, judged)) return refused;
    if (judged.tier == Tier::red) return refusal::is_protected(path);
    return any_move_to_trash_refusal(target, judged);
}

// Automatic emptying removes every due entry of the Trash except what holds protected data or
// lies in it: a Trash that shows a protected folder holds nothing of the user's to empty. An
// entry that shows the Trash itself again is no item of it.
Refusal due_trash_item_refusal(const Target& entry, const Judged& judged) {
    if (judged.holds_protected || judged.lies_in_protected || is_or_holds_trash(judged))
        return refusal::is_protected(entry.path);
    return std::nullopt;
}

// Root's removal takes only top-level entries of the home folder's own Trash, reached without a
// link, that neither hold protected data nor lie in it and hold no other disk. First what the
// path's text and the Trash folder allow.
Refusal admin_trash_item_text_refusal(const Ground& ground, std::string_view path) {
    const auto& tiers = ground.tiers();
    if (paths::has_nul(path)) return refusal::nul_byte();
    if (!paths::is_absolute(path)) return refusal::not_absolute();
    if (paths::has_dotdot(path)) return refusal::dotdot();
    if (!tiers.is_in_trash(path)) return refusal::not_in_trash(path);
    auto parent = paths::parent(path);
    auto name = paths::file_name(path);
    if (!parent || !name || !paths::equal(*parent, paths::join(tiers.home(), ".Trash")))
        return refusal::not_top_level(path);
    if (ground.home() < 0) return refusal::trash_unreadable(errors::os_text(ground.home_error()));
    struct stat status {};
    if (::fstatat(ground.home(), ".Trash", &status, AT_SYMLINK_NOFOLLOW) != 0)
        return refusal::trash_unreadable(errors::os_text(errno));
    if (!S_ISDIR(status.st_mode)) return refusal::trash_not_real();
    return std::nullopt;
}

// Once the text passed: the entry where it really is.
Refusal admin_trash_item_refusal(const Ground& ground, const Target& target) {
    const std::string& path = target.path;
    if (!target.location) {
        const int error = target.unreached;
        if (error == ELOOP || error == ENOTDIR) return refusal::trash_not_real();
        return refusal::trash_unreadable(errors::os_text(error));
    }
    const Location& at = *target.location;
    if (at.through_link || !at.from_home) return refusal::trash_not_real();
    if (!at.entry) {
        struct stat status {};
        const int error = ::fstatat(at.parent.get(), at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? ENOENT : errno;
        return refusal::unreadable(path, errors::os_text(error));
    }
    const Judged judged = guard::judge(ground, target);
    if (judged.holds_protected || judged.lies_in_protected) return refusal::is_protected(path);
    // Root's removal sees no mount below the Trash; one already there is refused as every
    // route of the user's refuses it.
    if (S_ISDIR(at.entry->st_mode)) {
        if (auto refused = removal::no_mount_inside(path, at.actual); !refused) return refused.error();
    }
    return std::nullopt;
}

// One function per route: its refusals in their order.

Refusal delete_trash_item_refusal(const Ground& ground, const Target& target, const Judged& judged, bool confirmed) {
    const std::string& path = target.path;
    if (auto refused = unusable(path)) return refused;
    if (!confirmed) return refusal::empty_unconfirmed();
    // The Trash wherever a mount shows it.
    if (!ground.rules().is_in_trash(path)) return refusal::not_in_trash(path);
    if (!trash_is_real_folder(ground)) return refusal::trash_not_real();
    if (auto refused = protected_data(target, judged)) return refused;
    // Inside the Trash by its text and by where it really is.
    if (target.location && !judged.in_trash_all) return refusal::not_in_trash(path);
    // A Trash that shows a protected folder holds nothing of the user's to empty.
    if (judged.lies_in_protected) return refusal::is_protected(path);
    return unplaced(target, true);
}

// A snapshot and an app's cache group are named by pseudo-paths, which their acts decode.
Refusal pseudo_path_refusal(const Target& target) {
    if (paths::has_nul(target.path)) return refusal::nul_byte();
    return std::nullopt;
}

Refusal empty_contents_refusal(const Ground& ground, const Target& target) {
    const std::string_view path = target.path;
    if (auto refused = unusable(path)) return refused;
    if (auto refused = unusable(path.substr(0, path.size() - 2))) return refused;
    return contents_folder_refusal(ground, target);
}

// Routes a scan found its way to act only where the path leads without a link: the scan
// never offers one, so a link there now was put in since.
Refusal move_to_trash_refusal(const Target& target, const Judged& judged) {
    if (auto refused = protected_data(target, judged)) return refused;
    if (judged.tier == Tier::red) return refusal::is_protected(target.path);
    if (target.location && target.location->through_link) return refusal::through_link(target.path);
    return any_move_to_trash_refusal(target, judged);
}

// A hand-picked path bypasses the tier: only macOS's own and what the user protected stay.
Refusal manual_trash_refusal(const Target& target, const Judged& judged) {
    if (auto refused = picked_refusal(target, judged)) return refused;
    return any_move_to_trash_refusal(target, judged);
}

// Goes for good only when the user confirmed it. A link on the way is followed to where it
// really leads, and judged there too.
Refusal manual_delete_refusal(const Target& target, const Judged& judged, bool confirmed) {
    const std::string& path = target.path;
    if (auto refused = unusable(path)) return refused;
    if (!confirmed) return refusal::delete_unconfirmed();
    if (auto refused = picked_refusal(target, judged)) return refused;
    if (judged.in_trash_any) return refusal::in_trash_needs_confirmation(path);
    return unplaced(target, false);
}

Refusal delete_green_refusal(const Target& target, const Judged& judged) {
    if (auto refused = protected_data(target, judged)) return refused;
    if (judged.tier != Tier::green) return refusal::not_green(target.path);
    return green_deletion_refusal(target, judged);
}

Refusal route_refusal(const Ground& ground, const Routed& routed, bool confirmed) {
    const Target& target = routed.target;
    const Judged& judged = routed.judged;
    switch (routed.route) {
        case CleanRoute::DeleteTrashItem: return delete_trash_item_refusal(ground, target, judged, confirmed);
        case CleanRoute::DeleteSnapshot:
        case CleanRoute::CleanAppCaches: return pseudo_path_refusal(target);
        case CleanRoute::EmptyContents: return empty_contents_refusal(ground, target);
        case CleanRoute::MoveToTrash: return move_to_trash_refusal(target, judged);
        case CleanRoute::ManualTrash: return manual_trash_refusal(target, judged);
        case CleanRoute::ManualDelete: return manual_delete_refusal(target, judged, confirmed);
        case CleanRoute::DeleteGreen: return delete_green_refusal(target, judged);
        case CleanRoute::SkipProtected: break;
    }
    return refusal::never_touched();
}

// A hand-picked path is always the one entry it names, whatever that is called ("*" too):
// only a request of the contents kind stands for what a folder holds.
CleanRoute route_of(const CleanRequest& request, const Judged& judged, std::string_view method) {
    const std::string& path = request.path;
    const std::string& category = request.category;
    if (category == "trash") return CleanRoute::DeleteTrashItem;
    // What a folder holds is not one item of the Trash: its own route refuses a folder that
    // shows the Trash.
    if (judged.in_trash_any && request.kind != items::Kind::contents) return CleanRoute::DeleteTrashItem;
    if (category == "app_datacaches") return CleanRoute::CleanAppCaches;
    if (category == "snapshots") return CleanRoute::DeleteSnapshot;
    if (category == "manual_delete") return CleanRoute::ManualDelete;
    if (category == "manual") return CleanRoute::ManualTrash;
    if (request.kind == items::Kind::contents) return CleanRoute::EmptyContents;
    switch (judged.tier) {
        case Tier::amber: return CleanRoute::MoveToTrash;
        case Tier::red: return CleanRoute::SkipProtected;
        case Tier::green: break;
    }
    if (method == "trash" && !is_docker(path)) return CleanRoute::MoveToTrash;
    // Only what an app recreates is deleted outright; the user's own files, installers
    // among them, go to the Trash whatever the method.
    if (!judged.rebuilds) return CleanRoute::MoveToTrash;
    return CleanRoute::DeleteGreen;
}

bool is_hand_picked(CleanRoute route) { return route == CleanRoute::ManualTrash || route == CleanRoute::ManualDelete; }

// Only the scan source that offers what a folder holds may ask for it.
bool from_contents_source(const CleanRequest& request) { return request.category == scan::sandbox_caches::NAME; }

}  // namespace

// The decision about a request whose path was located already.
Verdict rules::verdict_at(const Ground& ground, const CleanRequest& request, Target target, std::string_view method,
                          bool confirmed) {
    const Judged judged = guard::judge(ground, target);
    Routed routed{route_of(request, judged, method), std::move(target), judged};
    Refusal refused = routed.route == CleanRoute::EmptyContents && !from_contents_source(request)
                          ? refusal::not_contents_pattern(request.path)
                          : route_refusal(ground, routed, confirmed);
    const bool hand_picked = is_hand_picked(routed.route);
    if (!refused && hand_picked) refused = copies::last_copy_refusal(request.keeps, routed.target.path,
                                            routed.target.location ? &*routed.target.location : nullptr);
    Decision decision = decided(std::move(refused), std::move(routed.target));
    if (decision && hand_picked) Issuer::keeping(*decision, request.keeps);
    return Verdict{routed.route, routed.judged, std::move(decision)};
}

Verdict judge(const Ground& ground, const CleanRequest& request, std::string_view method, bool confirmed) {
    count();
    return rules::verdict_at(ground, request, locate(ground, request.path), method, confirmed);
}

Decision green_deletion(const Ground& ground, Target target) {
    count();
    const Judged judged = guard::judge(ground, target);
    return decided(green_deletion_refusal(target, judged), std::move(target));
}

Decision contents_folder(const Ground& ground, Target target) {
    count();
    return decided(contents_folder_refusal(ground, target), std::move(target));
}

namespace {

// Whether `folder` is the one thumbnail folder macOS names for this user right now.
bool is_named_thumbnail_folder(std::string_view folder) {
    if (paths::file_name(folder) != scan::sandbox_caches::QUICKLOOK_NAME) return false;
    auto expected = scan::sandbox_caches::quicklook_folder();
    return expected && paths::equal(*expected, folder);
}

}  // namespace

// The thumbnail folder lies outside the home, where no entry is green: it is emptied without
// the tier tests, but only the one folder macOS names for this user right now.
bool is_thumbnail_folder(const Location& inside) {
    auto folder = paths::parent(inside.actual);
    return folder && is_named_thumbnail_folder(*folder);
}

bool is_thumbnail_contents(std::string_view path) {
    return is_contents(path) && is_named_thumbnail_folder(path.substr(0, path.size() - 2));
}

Decision contents_entry(const Ground& ground, Target entry, bool thumbnails) {
    count();
    if (thumbnails) return decided(thumbnail_entry_refusal(ground, entry), std::move(entry));
    const Judged judged = guard::judge(ground, entry);
    // Entries go for good: the user's own green files (an installer) never go this way.
    if (judged.tier == Tier::green && !judged.rebuilds) return decided(refusal::not_green(entry.path), std::move(entry));
    return decided(green_junk_refusal(entry, judged), std::move(entry));
}

Decision uninstall_entry(const Ground& ground, std::string_view path) {
    count();
    Target target = locate(ground, path);
    const Judged judged = guard::judge(ground, target);
    return decided(uninstall_refusal(target, judged), std::move(target));
}

Decision trash_to_empty(const Ground& ground) {
    count();
    // A Trash that is a link could lead anywhere: then nothing is emptied.
    Target trash = locate(ground, paths::join(ground.tiers().home(), ".Trash/*"));
    return decided(unplaced(trash, true), std::move(trash));
}

Decision due_trash_entry(const Ground& ground, Location entry) {
    count();
    std::string shown = entry.shown;
    Target target{std::move(shown), std::move(entry), 0};
    const Judged judged = guard::judge(ground, target);
    return decided(due_trash_item_refusal(target, judged), std::move(target));
}

Decision admin_trash_item(const Ground& ground, std::string_view path) {
    count();
    if (auto refused = admin_trash_item_text_refusal(ground, path)) return std::unexpected(std::move(*refused));
    Target target = locate(ground, path);
    return decided(admin_trash_item_refusal(ground, target), std::move(target));
}

namespace testing {
std::uint64_t judgements() { return decisions.load(std::memory_order_relaxed); }
}  // namespace testing

}  // namespace clean::policy

namespace clean {

std::string_view route_name(CleanRoute route) {
    switch (route) {
        case CleanRoute::DeleteTrashItem: return "DeleteTrashItem";
        case CleanRoute::DeleteSnapshot: return "DeleteSnapshot";
        case CleanRoute::CleanAppCaches: return "CleanAppCaches";
        case CleanRoute::EmptyContents: return "EmptyContents";
        case CleanRoute::MoveToTrash: return "MoveToTrash";
        case CleanRoute::ManualTrash: return "ManualTrash";
        case CleanRoute::ManualDelete: return "ManualDelete";
        case CleanRoute::DeleteGreen: return "DeleteGreen";
        case CleanRoute::SkipProtected: return "SkipProtected";
    }
    return "SkipProtected";
}

Routed route_for(const Ground& ground, const CleanRequest& request, std::string_view method) {
    Target target = locate(ground, request.path);
    const guard::Judged judged = guard::judge(ground, target);
    const CleanRoute route = policy::route_of(request, judged, method);
    return Routed{route, std::move(target), judged};
}

}  // namespace clean
