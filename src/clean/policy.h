#pragma once
// What may be removed or moved, decided once per request before anything is touched: the
// request is routed, judged where its path really is, and either cleared for its route's act
// or refused with a sentence. The acts take only what this cleared; they keep their checks of
// the disk right before they act, and the decoding of the pseudo-paths that name them.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "clean/guard.h"
#include "clean/location.h"
#include "clean/records.h"
#include "safety/locks.h"

namespace clean {

enum class CleanRoute {
    DeleteTrashItem,
    DeleteSnapshot,
    CleanAppCaches,
    EmptyContents,
    MoveToTrash,
    ManualTrash,
    ManualDelete,
    DeleteGreen,
    SkipProtected,
};
std::string_view route_name(CleanRoute route);

namespace policy {
struct Issuer;
}

// What the rules cleared for one act: the path as the caller gave it and where it really is.
// Only the policy makes one, so no act runs on what was not judged.
class Cleared {
public:
    const std::string& path() const { return target_.path; }
    // The place the act works on: every clearance of a file path has one; a pseudo-path's
    // has none.
    const Location& at() const { return *target_.location; }
    bool has_place() const { return target_.location.has_value(); }

private:
    friend struct policy::Issuer;
    explicit Cleared(Target target) : target_(std::move(target)) {}
    Target target_;
};

// Cleared for the act, or the sentence that refuses it.
using Decision = std::expected<Cleared, std::string>;

// A request's route, taken by the first rule that matches, with where its path really is and
// how the rules read it there (the stricter of the text and the real location winning).
struct Routed {
    CleanRoute route;
    Target target;
    guard::Judged judged;
};
Routed route_for(const Ground& ground, const CleanRequest& request, std::string_view method);

// The one decision about a request: its route, how the rules read its path, and whether its
// act may run.
struct Verdict {
    CleanRoute route;
    guard::Judged judged;
    Decision decision;
};

}  // namespace clean

namespace clean::policy {

// Routes the request and applies that route's refusals, in their order.
Verdict judge(const Ground& ground, const CleanRequest& request, std::string_view method, bool confirmed);

// Permanent removal of green junk outside the Trash, reached without a link: what the route
// `DeleteGreen` asks of a path once it found it green, and what each cache folder of an app's
// cache group must be. The container tool's two pseudo-paths are cleared for its prune
// whatever their tier.
Decision green_deletion(const Ground& ground, Target target);

// Emptying the folder of a path ending "/*": the folder may neither hold protected data nor
// lie in a protected place, and is reached without a link. The route `EmptyContents` asks
// this once the text is usable.
Decision contents_folder(const Ground& ground, Target target);

// The rules for each entry of a request that stands for many, judged right before it goes.
// The QuickLook thumbnail folder macOS names for this user right now: its entries are
// removed without the tier tests.
bool is_thumbnail_folder(const Location& inside);
// A request for all that folder holds, as its source writes it (the folder, then "/*"):
// macOS regenerates every thumbnail, so the quick clean may take them.
bool is_thumbnail_contents(std::string_view path);
// One entry of a folder being emptied (`thumbnails`: the folder is the thumbnail folder).
Decision contents_entry(const Ground& ground, Target entry, bool thumbnails);
// One path of an uninstall, to the Trash: refused where a clean route would refuse it.
Decision uninstall_entry(const Ground& ground, std::string_view path);
// The Trash that automatic emptying lists: the home folder's .Trash reached without a link.
Decision trash_to_empty(const Ground& ground);
// One entry of that Trash found due.
Decision due_trash_entry(const Ground& ground, Location entry);
// One item of the Trash for root's removal: a top-level entry of the home folder's own Trash,
// reached without a link, holding no protected data and lying in none, with no other disk
// mounted at it or inside it. The clearance carries the entry as it was judged.
Decision admin_trash_item(const Ground& ground, std::string_view path);

// The read-only half, for what only shows: the lock of each entry of a listed folder, the
// reason a hand-picked route would refuse it for (safety/locks.h), the folder's own answers
// worked out once. One decision per listing.
std::vector<safety::locks::Lock> locks(const safety::tiers::Tiers& tiers, std::string_view folder,
                                       const std::vector<safety::locks::Entry>& entries);

// The read-only half for what a scan offers (safety/locks.h): each offer judged as the clean
// would judge it, confirmed, by the route its category, kind and the clean method give it,
// with the checks the route's act makes before it touches anything (another disk mounted at or
// inside it; for an app's cache group, each of its folders). The protected places, the clean
// method (from the settings, unless given) and the mount table are read once, here.
safety::locks::Offers offers(const safety::tiers::Tiers& tiers);
safety::locks::Offers offers(const safety::tiers::Tiers& tiers, std::string method);

// Test-only: how many decisions the policy has made in this process, one per call of a
// function above.
namespace testing {
std::uint64_t judgements();
}

}  // namespace clean::policy
