#pragma once
// Why something may not go, as the cleaning policy answers it for what only shows: the lock
// of each entry the space map lists, and the refusal of each item a scan offers. The policy
// answers; the storage tools and the scan only ask, through a judge the command table hands
// them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_kind.h"
#include "fs/removable.h"
#include "safety/tiers.h"

namespace safety::locks {

// In the order the hand-picked routes test them.
enum class Lock {
    none,
    protected_data,  // it is, holds or leads to data Quvel protects (the Trash folder itself too)
    part_of_macos,   // macOS's own, or inside a folder the user protects
    holds_disk,      // another disk is mounted at it or inside it
};

// The reason as the front end reads it.
inline std::string_view text(Lock lock) {
    switch (lock) {
        case Lock::none: return "";
        case Lock::protected_data: return "protected";
        case Lock::part_of_macos: return "macos";
        case Lock::holds_disk: return "disk";
    }
    return "protected";
}

// One entry of a listed folder, as the listing found it.
struct Entry {
    std::string_view name;  // its own bytes
    bool folder = false;    // a folder, following links
    bool link = false;
};

// The lock of each of `entries` of `folder`, in their order, under the job's rules.
using Judge = std::function<std::vector<Lock>(const tiers::Tiers& tiers, std::string_view folder,
                                              const std::vector<Entry>& entries)>;

// One item a scan offers, as a clean of it would be asked for it.
struct Offer {
    std::string_view path;
    std::string_view category;
    items::Kind kind = items::Kind::entry;
    tiers::Tier tier = tiers::Tier::green;  // as the source found it
    std::uint64_t size = 0;                 // as the source measured it
    fs::removable::Stays stays = {};        // what of that the user's own removal would leave
};

// How a clean would take one offer. `refused` is the sentence it would refuse the offer with,
// or the empty text where it takes the offer (or where the offer is red already and the clean
// only leaves it). Where its route leaves behind what the user may not remove, `goes` is what
// it would take (none of it where `refused` says so), and `told` says, of a part, what goes
// and what stays.
struct Answer {
    std::string refused;
    std::optional<std::uint64_t> goes;
    std::string told;

    bool operator==(const Answer&) const = default;
};

// One job's judge of its offers, made once when the job starts, with the protected places, the
// clean method and the mount table as they are then. `rules` are the job's rules with every
// protected place added where it really shows: what the sources look with. `refusals` answers,
// for each offer in its order, the sentence a clean would refuse it with, or the empty text
// where the clean would take it, or where its source offers it red by design (the protected
// data's sizes) and the clean only leaves it, as the source's own reason says; `answers`
// answers the same with what of each offer would go, where the judge tells it (an empty
// `answers` leaves it to `refusals`). Both may be asked from several threads at once.
struct Offers {
    tiers::Tiers rules;
    std::function<std::vector<std::string>(const std::vector<Offer>& offers)> refusals;
    std::function<std::vector<Answer>(const std::vector<Offer>& offers)> answers = {};
};
using OfferJudge = std::function<Offers(const tiers::Tiers& tiers)>;

}  // namespace safety::locks
