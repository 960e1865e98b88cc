#include "scan/ai_models.h"

#include "scan/common.h"

namespace scan::ai_models {

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    bool found = false;
    for (const auto& model : MODEL_FOLDERS) {
        std::string folder = common::at_home(tiers, model.folder);
        if (!common::exists(folder)) continue;
        found = true;
        if (common::keep_measured(items, tiers, folder, NAME, model.reason)) items.back().name = model.name;
    }
    if (!found) return std::unexpected(std::string("No AI model caches on this Mac"));
    return common::by_size(std::move(items));
}

}  // namespace scan::ai_models
