#pragma once
// What may be removed or moved, decided once per request before anything is touched: the
// request is routed, judged where its path really is, and either cleared for its route's act
// or refused with a sentence. The acts take only what this cleared; they keep their checks of
// the disk right before they act, and the decoding of the pseudo-paths that name them.
//
// Where each question goes (policy.cpp unless named), each check in the order it is made; the
// first that applies answers:
//   judge (the clean job)     route_of, then by route:
//     DeleteTrashItem         delete_trash_item_refusal: usable text, confirmed, in the Trash by
//                             its text, the Trash a real folder, protected data, in the Trash
//                             where it really is, no protected place it lies in, reached link-free
//     DeleteSnapshot,
//     CleanAppCaches          pseudo_path_refusal: no NUL byte (the acts decode the rest)
//     EmptyContents           asked by the contents source only, then empty_contents_refusal:
//                             usable text, contents_folder_refusal (below)
//     MoveToTrash             move_to_trash_refusal: protected data, not red, no link on the way,
//                             any_move_to_trash_refusal (not in the Trash, no "..", still there,
//                             reached)
//     ManualTrash             manual_trash_refusal: picked_refusal (usable text, ".." as macOS's,
//                             picked_lock), any_move_to_trash_refusal
//     ManualDelete            manual_delete_refusal: usable text, confirmed, picked_refusal, not in
//                             the Trash, reached
//     DeleteGreen             delete_green_refusal: protected data, green, green_deletion_refusal
//     SkipProtected           always "Protected. Quvel never touches this"
//     then, for the two hand-picked routes, copies::last_copy_refusal
//   green_deletion            green_deletion_refusal: the container tool's prune passes, else
//                             green_junk_refusal: green, not in the Trash, no protected data,
//                             reached link-free
//   contents_folder           contents_folder_refusal: a "/*" pattern of an absolute folder, the
//                             folder neither holds protected data nor is red (its text, where it
//                             really is, what it is), it exists, reached link-free
//   contents_entry            thumbnail_entry_refusal (the thumbnail folder: reached, no
//                             protected data, no protected place); else rebuilt junk only, then
//                             green_junk_refusal
//   uninstall_entry           uninstall_refusal: usable absolute text, protected data, not red,
//                             any_move_to_trash_refusal
//   trash_to_empty            unplaced: the Trash reached link-free
//   due_trash_entry           due_trash_item_refusal: holds no protected data and lies in none
//   admin_trash_item          admin_trash_item_text_refusal (usable text, a top-level entry of the
//                             home folder's Trash, a real Trash folder), then
//                             admin_trash_item_refusal (reached link-free from home, still there,
//                             no protected data in or around it, no disk mounted inside)
//   locks (policy_offers.cpp) picked_lock of each entry, then guard::holds_disk
//   offers (policy_offers.cpp) per offer rules::verdict_at (as judge, confirmed), then the first
//                             check of the route's act, asked with the job's mount table:
//                             removal::first_check (DeleteTrashItem, ManualDelete),
//                             removal::green_first_check (DeleteGreen), trasher::first_check
//                             (MoveToTrash, ManualTrash), contents::first_check (EmptyContents),
//                             app_caches::group_targets and green_deletion of each folder
//                             (CleanAppCaches); what the protected-data source offers red and
//                             the clean only leaves keeps the source's reason
// Each act makes its own first check again when it runs, with the mount table read then, beside
// its `confirm` that the entry is still the one judged.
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
    // The copies the user keeps of a duplicate cleared to go: the act asks again, right
    // before it moves, that one of them is still there.
    const std::vector<KeptCopy>& keeps() const { return keeps_; }

private:
    friend struct policy::Issuer;
    explicit Cleared(Target target) : target_(std::move(target)) {}
    Target target_;
    std::vector<KeptCopy> keeps_;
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
