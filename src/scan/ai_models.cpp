#include "scan/ai_models.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "scan/common.h"

namespace scan::ai_models {

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    bool found = false;
    for (const auto& model : MODEL_FOLDERS) {
        // Reached without a link on the way; the folder itself may be anything whose status
        // can be read, and is measured as itself.
        auto folder = common::spot(tiers, model.folder);
        struct stat followed;
        if (!folder || fstatat(folder->folder.fd.get(), folder->name.c_str(), &followed, 0) != 0) continue;
        found = true;
        if (common::keep(items, tiers, folder->path, NAME, common::size_of(*folder), model.reason))
            items.back().name = model.name;
    }
    if (!found) return std::unexpected(std::string("No AI model caches on this Mac"));
    return common::by_size(std::move(items));
}

}  // namespace scan::ai_models
