#include "safety/tiers.h"

namespace safety::tiers {

std::string_view tier_text(Tier tier) {
    switch (tier) {
        case Tier::green: return "green";
        case Tier::amber: return "amber";
        case Tier::red: return "red";
    }
    return "red";
}

void to_json(Json& out, Tier tier) { out = tier_text(tier); }

}  // namespace safety::tiers
