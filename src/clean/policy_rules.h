#pragma once
// What the policy's two halves share, and nothing outside the policy includes: the one counter
// of decisions, the hand-picked routes' lock, and the decision about a request already located.
// The judge and its routes (policy.cpp) own them; the read-only half (policy_offers.cpp) asks
// them, so what shows is judged by the very rules that act.
#include <optional>
#include <string>
#include <string_view>

#include "clean/guard.h"
#include "clean/location.h"
#include "clean/policy.h"
#include "clean/records.h"
#include "safety/locks.h"

namespace clean::policy::rules {

// The sentence that refuses an act; none lets it run.
using Refusal = std::optional<std::string>;

// Counts one decision of the policy (testing::judgements).
void count();

// Why a path picked by hand may not go, in the order the hand-picked routes test it.
safety::locks::Lock picked_lock(const guard::Judged& judged);

// The decision about a request whose path was located already.
Verdict verdict_at(const Ground& ground, const CleanRequest& request, Target target, std::string_view method,
                   bool confirmed);

}  // namespace clean::policy::rules
