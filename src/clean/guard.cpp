/*
 * Applies the job's rules to a request's path both as it is written and where it really is, and
 * combines the answers so the stricter one wins. `judge` first asks the rules about the canonical
 * text. When the target was located, it then asks about the real location if that reads
 * differently, and compares the entry's folder, and a folder entry itself, against the protected
 * places and the Trash by identity. `listing_of` works out once per folder what that folder's own
 * place decides and which entries hold a mount. `judge_entry` reuses that listing for each entry,
 * so an entry costs a name join, plus one lstat only where the folder holds a place or the Trash.
 * Mounts come from the table the Ground read when the job started.
 */
#include "clean/guard.h"

#include <sys/stat.h>

#include <cerrno>

#include "clean/refusals.h"
#include "core/paths.h"
#include "platform/mounts.h"
#include "safety/places.h"

namespace clean::guard {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

// The larger enum value is the stricter tier, and a tie returns `a`; for example, tiers 1 and 2
// give 2.
Tier stricter(Tier a, Tier b) { return static_cast<int>(a) >= static_cast<int>(b) ? a : b; }

// Only an absolute path with no NUL is a file path. Anything else is a pseudo-path, judged by its
// text alone and never canonicalised.
bool file_path(std::string_view path) { return !paths::has_nul(path) && paths::is_absolute(path); }

// The link at `actual` (a path from the root) leads, at the end of every link, to a folder that
// holds protected data.
bool leads_to_protected(const Ground& ground, const std::string& actual) {
    // real_path follows every link in the chain, so a chain that ends in a protected folder is
    // caught. A link that cannot be resolved is not counted as leading to protected data.
    auto leads = fs::open::real_path(actual);
    if (!leads) return false;
    // The target is checked first by its text, written under home, and then by identity through
    // stat, which follows links, so a place reached under another name is still found.
    if (ground.rules().holds_protected(ground.as_home(*leads))) return true;
    struct stat status {};
    return ::stat(leads->c_str(), &status) == 0 && is_or_holds_place(ground, status);
}

// What the folder's own place answers for each entry, or the entry's own answer.
bool locked(const Tiers& rules, const Tiers::EntryAnswers& answers, std::string_view path) {
    // An answer set by the folder's own place, worked out in advance by answers_inside, wins. The
    // rules are asked about the full entry path only when that answer is empty.
    return answers.locked ? *answers.locked : rules.is_system_locked(path);
}
bool holds(const Tiers& rules, const Tiers::EntryAnswers& answers, std::string_view path) {
    return answers.holds ? *answers.holds : rules.holds_protected(path);
}
bool macos(const Tiers& rules, const Tiers::EntryAnswers& answers, std::string_view path) {
    return answers.macos ? *answers.macos : rules.is_macos(path);
}

// The stricter answers once the rules read where the path really is too.
void add_real_place(const Tiers& rules, std::string_view real, bool text_in_trash, Judged& out) {
    // Each flag is OR-ed, so the real location can only add protection. rebuilds is AND-ed because
    // it loosens: text under a rebuilt cache whose real place lies elsewhere gives false.
    out.tier = stricter(out.tier, rules.classify(real));
    out.holds_protected = out.holds_protected || rules.holds_protected(real);
    out.lies_in_protected = out.lies_in_protected || rules.is_protected(real);
    out.system_locked = out.system_locked || rules.is_system_locked(real);
    out.macos = out.macos || rules.is_macos(real);
    out.trash_folder = out.trash_folder || rules.is_trash_folder(real);
    out.holds_trash = out.holds_trash || rules.holds_trash(real);
    out.rebuilds = out.rebuilds && rules.rebuilds(real);
    // These two flags are overwritten rather than merged, because judge set them from the text
    // alone.
    const bool real_in_trash = rules.is_in_trash(real);
    out.in_trash_any = text_in_trash || real_in_trash;
    out.in_trash_all = text_in_trash && real_in_trash;
}

// The Trash by what it is: the folder the entry lies in, and a folder entry itself.
void add_trash_identity(const Ground& ground, const Location& at, Judged& out) {
    using safety::places::TrashTie;
    // By the parent folder's identity: an entry whose folder is the Trash, or lies inside it, lies
    // in the Trash under any name, even when neither path says so.
    const TrashTie folder = safety::places::trash_tie(ground.places(), at.parent_id);
    if (folder == TrashTie::trash || folder == TrashTie::inside) out.in_trash_any = true;
    // Only a folder entry can itself be the Trash or hold it; files and links stop here.
    if (!at.entry || !S_ISDIR(at.entry->st_mode)) return;
    switch (safety::places::trash_tie(ground.places(), fs::open::identity_of(*at.entry))) {
        case TrashTie::trash: out.trash_folder = true; break;
        case TrashTie::inside: out.in_trash_any = true; break;
        // Once the entry already lies in the Trash, this leaves holds_trash as it was.
        case TrashTie::holds: out.holds_trash = out.holds_trash || !out.in_trash_any; break;
        case TrashTie::none: break;
    }
}

}  // namespace

Judged judge(const Ground& ground, const Target& target) {
    const Tiers& rules = ground.rules();
    // Only file paths are rewritten; a pseudo-path's text is what names it.
    const std::string text = file_path(target.path) ? canonical(target.path) : target.path;
    Judged out{};
    out.tier = rules.classify(text);
    out.holds_protected = rules.holds_protected(text);
    out.lies_in_protected = rules.is_protected(text);
    out.system_locked = rules.is_system_locked(text);
    out.macos = rules.is_macos(text);
    out.trash_folder = rules.is_trash_folder(text);
    out.holds_trash = rules.holds_trash(text);
    out.rebuilds = rules.rebuilds(text);
    const bool text_in_trash = rules.is_in_trash(text);
    out.in_trash_any = text_in_trash;
    // An unlocated target never counts as wholly in the Trash; only a real location can confirm
    // it.
    out.in_trash_all = false;
    if (!target.location) return out;

    const Location& at = *target.location;
    // Where it really is mostly reads as its text, which the rules answered already.
    if (at.real == text) {
        out.in_trash_all = text_in_trash;
    } else {
        add_real_place(rules, at.real, text_in_trash, out);
    }
    // Identity checks run even when the texts agree, so a Trash that a mount or link shows under
    // another name is still found.
    add_trash_identity(ground, at, out);
    // With no entry status (nothing was there when located), there is no identity to compare, and
    // the text answers stand.
    if (!at.entry) return out;
    out.holds_protected = out.holds_protected || is_or_holds_place(ground, *at.entry);
    // at.actual is used because it is written from the root, which real_path needs.
    if (S_ISLNK(at.entry->st_mode)) out.leads_to_protected = leads_to_protected(ground, at.actual);
    return out;
}

// A non-folder is never a place. A folder's identity is looked up among the places read when the
// job started.
bool is_or_holds_place(const Ground& ground, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return false;
    return safety::places::is_or_holds(ground.places(), fs::open::identity_of(status));
}

// ENOENT gives "already gone". EINVAL, which locate sets for NUL, relative, ".." or nameless
// paths, gives "not removable". Any other error number is passed into the sentence.
std::string unreached(const Target& target) {
    if (target.unreached == ENOENT) return refusal::already_gone();
    if (target.unreached == EINVAL) return refusal::not_removable(target.path);
    return refusal::unresolved(target.path, target.unreached);
}

Listing listing_of(const Ground& ground, std::string_view folder) {
    const Tiers& rules = ground.rules();
    Listing out;
    out.folder = std::string(folder);
    out.shown = rules.answers_inside(folder);
    out.holds_trash = rules.holds_trash(folder);
    out.mounted.emplace();
    // If the folder cannot be resolved, actual stays empty and judge_entry skips the identity and
    // link checks. mounted stays an empty set, so holds_disk answers false for every entry.
    auto resolved = fs::open::real_path(out.folder);
    if (!resolved) return out;
    out.actual = std::move(*resolved);
    std::string written = ground.as_home(out.actual);
    // A second answer set is kept only when the real location reads otherwise, so judge_entry asks
    // the rules twice only in that case.
    if (!paths::equal(written, folder)) {
        out.real = rules.answers_inside(written);
        out.holds_trash = out.holds_trash || rules.holds_trash(written);
        out.real_folder = std::move(written);
    }
    struct stat status {};
    // stat follows links, so a folder given through a link is compared by what it leads to.
    const bool listed = ::stat(out.actual.c_str(), &status) == 0;
    out.holds_place = listed && is_or_holds_place(ground, status);
    out.holds_trash_by_identity =
        listed && S_ISDIR(status.st_mode) &&
        safety::places::trash_tie(ground.places(), fs::open::identity_of(status)) == safety::places::TrashTie::holds;
    // The table the ground read when it was made, which is this listing's moment.
    const auto& mounts = ground.mounts();
    // With no mount table, mounted becomes none, and holds_disk falls back to treating every real
    // folder as possibly holding a disk.
    if (!mounts) {
        out.mounted.reset();
        return out;
    }
    // The first component below the listed folder names the entry that holds each mount. For
    // example, with actual "/Users/me" and a mount at "/Users/me/Media/Disk", "Media" is marked. A
    // mount at the folder itself marks nothing.
    for (const auto& mount : *mounts) {
        auto below = paths::below(out.actual, mount.point);
        if (below && !below->empty()) out.mounted->emplace(below->front());
    }
    return out;
}

Judged judge_entry(const Ground& ground, const Listing& listing, std::string_view name, bool folder, bool link) {
    const Tiers& rules = ground.rules();
    const std::string path = paths::join(listing.folder, name);
    Judged out{};
    out.holds_protected = holds(rules, listing.shown, path);
    out.system_locked = locked(rules, listing.shown, path);
    out.macos = macos(rules, listing.shown, path);
    // The Trash questions are asked only when the folder may hold the Trash, which spares a rules
    // call per entry otherwise.
    out.trash_folder = listing.holds_trash && rules.is_trash_folder(path);
    out.holds_trash = listing.holds_trash && rules.holds_trash(path);
    if (listing.real_folder) {
        const std::string real = paths::join(*listing.real_folder, name);
        out.holds_protected = out.holds_protected || holds(rules, listing.real, real);
        out.system_locked = out.system_locked || locked(rules, listing.real, real);
        out.macos = out.macos || macos(rules, listing.real, real);
        out.trash_folder = out.trash_folder || (listing.holds_trash && rules.is_trash_folder(real));
        out.holds_trash = out.holds_trash || (listing.holds_trash && rules.holds_trash(real));
    }
    if (listing.actual.empty()) return out;
    const std::string actual = paths::join(listing.actual, name);
    struct stat status {};
    // lstat runs only for real folders in folders that are or hold a place, or hold the Trash by
    // identity. Links are judged by where they lead, below.
    const bool compared = listing.holds_place || listing.holds_trash_by_identity;
    if (folder && !link && compared && ::lstat(actual.c_str(), &status) == 0) {
        out.holds_protected = out.holds_protected || is_or_holds_place(ground, status);
        switch (safety::places::trash_tie(ground.places(), fs::open::identity_of(status))) {
            case safety::places::TrashTie::trash: out.trash_folder = true; break;
            case safety::places::TrashTie::holds: out.holds_trash = true; break;
            // Unlike judge, judge_entry sets no in-Trash flags, so inside is ignored.
            case safety::places::TrashTie::inside:
            case safety::places::TrashTie::none: break;
        }
    }
    // The path is joined onto actual so real_path resolves the link from the root.
    if (link) out.leads_to_protected = leads_to_protected(ground, actual);
    return out;
}

bool holds_disk(const Listing& listing, std::string_view name, bool folder, bool link) {
    // With no table, only a real folder is assumed possibly to hold a disk. With a table, only the
    // entries it marked hold one.
    if (!listing.mounted) return folder && !link;
    return listing.mounted->contains(name);
}

}  // namespace clean::guard
