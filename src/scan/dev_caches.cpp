#include "scan/dev_caches.h"

#include "core/paths.h"
#include "fs/util.h"
#include "scan/ai_models.h"
#include "scan/common.h"

namespace scan::dev_caches {
namespace {

constexpr std::string_view REASON = "Re-downloads packages on demand.";

// Each reported as one item.
constexpr std::string_view TOOL_FOLDERS[] = {
    ".npm/_cacache", ".yarn/cache", "Library/pnpm/store", "anaconda3/pkgs",
    "miniconda3/pkgs", ".conda/pkgs", ".cargo/registry/cache",
};
// Reported entry by entry.
constexpr std::string_view SHARED_CACHE = ".cache";

// An entry that is itself a model folder ("huggingface", "whisper") belongs to the AI-model
// source alone: listed twice, one tick would select it twice and the clean would send it
// twice. Entries that only hold one ("torch", "lm-studio") stay, amber by the tiers.
bool is_model_folder(const safety::tiers::Tiers& tiers, std::string_view entry) {
    for (const auto& model : ai_models::MODEL_FOLDERS) {
        if (paths::equal(common::at_home(tiers, model.folder), entry)) return true;
    }
    return false;
}

}  // namespace

Found scan(const safety::tiers::Tiers& tiers) {
    common::Items items;
    bool found = false;
    for (std::string_view relative : TOOL_FOLDERS) {
        std::string folder = common::at_home(tiers, relative);
        auto entries = fs::util::children(folder);
        if (!entries) continue;
        found = true;
        // A tool folder reached through a link would report (and later free) another
        // place's files: it measures as the link, which gives no item.
        if (!common::is_real_place(tiers, relative)) continue;
        fs::removable::Measured size;
        for (const auto& entry : *entries) size += fs::util::measure_of(entry);
        common::keep(items, tiers, folder, NAME, size, REASON);
    }

    std::string shared = common::at_home(tiers, SHARED_CACHE);
    if (auto entries = fs::util::children(shared)) {
        found = true;
        if (common::is_real_place(tiers, SHARED_CACHE)) {
            for (const auto& entry : *entries) {
                if (is_model_folder(tiers, entry)) continue;
                common::keep_weighed(items, tiers, entry, NAME, REASON);
            }
        }
    }

    if (!found) return std::unexpected(std::string("No developer tool caches on this Mac"));
    return common::by_size(std::move(items));
}

}  // namespace scan::dev_caches
