#pragma once
// Why a path the user picks by hand may not go: the reasons the cleaning policy refuses one
// for, which the space map shows beside each entry it locks. The policy answers; the storage
// tools only ask, through a judge the command table hands them.
#include <functional>
#include <string_view>
#include <vector>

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

}  // namespace safety::locks
