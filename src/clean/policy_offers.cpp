// The policy's read-only half: the locks of a listed folder's entries and the refusals of what
// a scan offers, each answered by the judge's own rules (policy_rules.h) and then by the first
// check of the route's act itself, asked with the job's mount table.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "clean/account.h"
#include "clean/app_caches.h"
#include "clean/contents.h"
#include "clean/policy.h"
#include "clean/policy_rules.h"
#include "clean/refusals.h"
#include "clean/removal.h"
#include "clean/trasher.h"
#include "core/paths.h"
#include "platform/mounts.h"
#include "platform/trash.h"
#include "scan/protected_data.h"
#include "scan/trash_bin.h"
#include "settings.h"

namespace clean::policy {

using rules::count;
using rules::picked_lock;
using rules::Refusal;
using safety::locks::Lock;
using safety::tiers::Tier;

std::vector<Lock> locks(const safety::tiers::Tiers& tiers, std::string_view folder,
                        const std::vector<safety::locks::Entry>& entries) {
    count();
    const Ground ground(tiers);
    const guard::Listing listing = guard::listing_of(ground, folder);
    std::vector<Lock> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        Lock lock = picked_lock(guard::judge_entry(ground, listing, entry.name, entry.folder, entry.link));
        if (lock == Lock::none && guard::holds_disk(listing, entry.name, entry.folder, entry.link)) lock = Lock::holds_disk;
        out.push_back(lock);
    }
    return out;
}

namespace {

// The mount points of a job's table, written canonically; the table's error where it could
// not be read.
removal::MountPoints points_of(const std::expected<platform::MountTable, int>& table) {
    if (!table) return std::unexpected(table.error());
    std::vector<std::string> points;
    points.reserve(table->size());
    for (const auto& mount : *table) points.push_back(canonical(mount.point));
    return points;
}

// What one job's offers are judged against, settled when the job starts: its ground, the mount
// points of the table the ground read its places in, and the file system the Trash takes
// items from.
struct OfferGround {
    OfferGround(const safety::tiers::Tiers& tiers, std::string clean_method)
        : ground(tiers),
          method(std::move(clean_method)),
          mounts(points_of(ground.mounts())),
          trash(platform::trash_file_system()) {}
    Ground ground;
    std::string method;
    removal::MountPoints mounts;
    std::optional<platform::FileSystem> trash;
};

// The sentence a first check answered, or none.
Refusal refused(removal::Removed checked) {
    if (!checked) return std::move(checked.error());
    return std::nullopt;
}

// An app's cache group as its clean finds it: its folders found afresh, none holding another
// disk, each cleared for removal for good.
Refusal app_cache_group(const OfferGround& job, std::string_view path) {
    auto targets = app_caches::group_targets(job.ground, path, [&](const Location& at) {
        return refused(removal::no_mount_in(job.mounts, at.shown, at.actual));
    });
    if (!targets) return std::move(targets.error());
    for (auto& target : *targets) {
        auto folder = green_deletion(job.ground, std::move(target));
        if (!folder) return std::move(folder.error());
    }
    return std::nullopt;
}

// The first check of the act the route runs (clean.cpp's `carry_out`), on what the policy
// cleared: the Trash item's deletion is `removal::remove`.
Refusal act_refusal(const OfferGround& job, CleanRoute route, const Cleared& cleared) {
    switch (route) {
        case CleanRoute::DeleteTrashItem:
        case CleanRoute::ManualDelete: return refused(removal::first_check(job.mounts, cleared));
        case CleanRoute::DeleteGreen: return refused(removal::green_first_check(job.mounts, cleared));
        case CleanRoute::MoveToTrash:
        case CleanRoute::ManualTrash: return refused(trasher::first_check(job.mounts, job.trash, cleared.at()));
        case CleanRoute::EmptyContents: return refused(contents::first_check(job.mounts, cleared));
        case CleanRoute::CleanAppCaches: return app_cache_group(job, cleared.path());
        case CleanRoute::DeleteSnapshot:
        case CleanRoute::SkipProtected: break;
    }
    return std::nullopt;
}

// The protected-data source offers its items red by design, for their sizes: what the clean
// leaves of them is what its own reason says.
bool red_by_design(const safety::locks::Offer& offer) {
    return offer.tier == Tier::red && offer.category == scan::protected_data::NAME;
}

std::string offer_refusal(const OfferGround& job, const safety::locks::Offer& offer, Target target,
                          CleanRoute& route) {
    count();
    const CleanRequest request{std::string(offer.path), "", std::string(offer.category), 0, offer.kind};
    // Only the Trash's own listing asks for the Trash's confirmation: what another source
    // offers that lies in the Trash, where a mount shows it, is asked for without it.
    const bool confirmed = offer.category == scan::trash_bin::NAME;
    const Verdict verdict = rules::verdict_at(job.ground, request, std::move(target), job.method, confirmed);
    route = verdict.route;
    if (verdict.route == CleanRoute::SkipProtected && red_by_design(offer)) return {};
    if (!verdict.decision) return verdict.decision.error();
    return act_refusal(job, verdict.route, *verdict.decision).value_or(std::string());
}

// The routes that remove an item entry by entry for good, going past what the user may not
// remove; the Trash's keeps its own way on to an administrator.
bool leaves_what_stays(CleanRoute route) {
    return route == CleanRoute::DeleteGreen || route == CleanRoute::EmptyContents ||
           route == CleanRoute::CleanAppCaches;
}

// An offer whose route leaves what the user may not remove is offered by what would go: none
// of it, and it is refused as its removal would answer; part, and it says what stays.
safety::locks::Answer what_goes(CleanRoute route, const safety::locks::Offer& offer) {
    const std::uint64_t stays = offer.stays.bytes();
    if (!leaves_what_stays(route) || stays == 0) return {};
    const std::uint64_t goes = offer.size > stays ? offer.size - stays : 0;
    if (goes == 0) return {refusal::left_to_others(offer.stays.foreign > 0 ? offer.stays.owner : std::nullopt), 0, {}};
    return {{}, goes, account::part_goes(goes, offer.stays)};
}

safety::locks::Answer offer_answer(const OfferGround& job, const safety::locks::Offer& offer, Target target) {
    CleanRoute route = CleanRoute::SkipProtected;
    std::string refused = offer_refusal(job, offer, std::move(target), route);
    if (!refused.empty()) return {std::move(refused), std::nullopt, {}};
    return what_goes(route, offer);
}

// The folder an offer's path names its entry in, as `locate` reads the path; empty where
// `locate` finds no such folder (a pseudo-path, a path it refuses to follow).
std::string folder_of(std::string_view path) {
    if (paths::has_nul(path) || !paths::is_absolute(path) || paths::has_dotdot(path)) return {};
    const std::string text = canonical(path);
    auto name = paths::file_name(text);
    if (!name || *name == ".") return {};
    return paths::parent(text).value_or(std::string());
}

// The entry of `path` in the folder another entry was found in, as `locate` would find it.
Target beside(const Location& other, std::string_view path) {
    const std::string name(*paths::file_name(canonical(path)));
    struct stat status {};
    const bool there = ::fstatat(other.parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    Location at = other.sibling(name, status, std::string(path));
    if (!there) at.entry.reset();
    return Target{std::string(path), std::move(at), 0};
}

// The last folder opened for an offer, held through one of its entries.
struct Way {
    std::optional<Location> entry;
    std::string folder;
};

// Where `path` (naming an entry of `folder`) really is, as `locate` finds it; a folder met just
// before is not opened again.
Target find(const Ground& ground, Way& way, std::string_view path, const std::string& folder) {
    if (way.entry && !folder.empty() && folder == way.folder) return beside(*way.entry, path);
    Target target = locate(ground, path);
    way.entry.reset();
    if (!folder.empty() && target.location) way = {beside(*target.location, target.location->shown).location, folder};
    return target;
}

// The offers' indexes with the entries of one folder next to each other.
std::vector<std::size_t> by_folder(const std::vector<std::string>& folders) {
    std::vector<std::size_t> order(folders.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return folders[a] < folders[b]; });
    return order;
}

// Each offer judged once, a folder opened once however many of its entries are offered.
std::vector<safety::locks::Answer> offer_answers(const OfferGround& job,
                                                 const std::vector<safety::locks::Offer>& offers) {
    std::vector<std::string> folders;
    folders.reserve(offers.size());
    for (const auto& offer : offers) folders.push_back(folder_of(offer.path));
    std::vector<safety::locks::Answer> out(offers.size());
    Way way;
    for (std::size_t i : by_folder(folders))
        out[i] = offer_answer(job, offers[i], find(job.ground, way, offers[i].path, folders[i]));
    return out;
}

std::vector<std::string> offer_refusals(const OfferGround& job, const std::vector<safety::locks::Offer>& offers) {
    std::vector<std::string> out;
    out.reserve(offers.size());
    for (auto& answer : offer_answers(job, offers)) out.push_back(std::move(answer.refused));
    return out;
}

}  // namespace

safety::locks::Offers offers(const safety::tiers::Tiers& tiers) {
    return offers(tiers, settings::load_from(settings::settings_file()).clean_method);
}

safety::locks::Offers offers(const safety::tiers::Tiers& tiers, std::string method) {
    auto job = std::make_shared<const OfferGround>(tiers, std::move(method));
    return {job->ground.rules(),
            [job](const std::vector<safety::locks::Offer>& offers) { return offer_refusals(*job, offers); },
            [job](const std::vector<safety::locks::Offer>& offers) { return offer_answers(*job, offers); }};
}

}  // namespace clean::policy
