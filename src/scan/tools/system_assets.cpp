/*
 * Turns each entry of an asset folder into a named, sized record. system_assets sorts the folder's
 * children and measures them all in one `du -sk` run, bounded by DU_LIMIT. from_du parses that
 * run's lines, and describe names each id. describe takes the name and action from the longest
 * matching ASSET_KINDS prefix, or builds a name from the id itself with the general action. The
 * answer is largest first, and entries of zero bytes are dropped.
 */
#include "scan/tools/system_assets.h"

#include <algorithm>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "fs/util.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace scan::system_assets {
namespace {

// When several prefixes match, the longest wins, so a more specific row outranks a shorter one
// whatever the table order; null when none matches.
const AssetKind* known_kind(std::string_view id) {
    const AssetKind* best = nullptr;
    for (const auto& kind : ASSET_KINDS) {
        if (id.starts_with(kind.prefix) && (!best || kind.prefix.size() > best->prefix.size())) best = &kind;
    }
    return best;
}

// The common prefix is stripped as many times as it repeats, then underscores become spaces:
// "com_apple_MobileAsset_Font_7" gives "Font 7", while an id that is only the prefix or only
// underscores trims to nothing and gets UNNAMED.
std::string made_name(std::string_view id) {
    while (id.starts_with(COMMON_PREFIX)) id.remove_prefix(COMMON_PREFIX.size());
    std::string name(id);
    std::replace(name.begin(), name.end(), '_', ' ');
    if (text::trim(name).empty()) return std::string(UNNAMED);
    return name;
}

}  // namespace

void to_json(Json& out, const SystemAsset& asset) {
    static const json::Fields<SystemAsset> fields{"SystemAsset", {
        {"id", &SystemAsset::id},
        {"name", &SystemAsset::name},
        {"bytes", &SystemAsset::bytes},
        {"action", &SystemAsset::action},
    }};
    out = json::write(fields, asset);
}

SystemAsset describe(std::string_view id, std::uint64_t bytes) {
    SystemAsset asset{std::string(id), {}, bytes, {}};
    if (const AssetKind* kind = known_kind(id)) {
        asset.name = kind->name;
        asset.action = kind->action;
    } else {
        asset.name = made_name(id);
        asset.action = GENERAL_ACTION;
    }
    return asset;
}

std::vector<SystemAsset> from_du(std::string_view output) {
    std::string readable = text::lossy(output);
    std::vector<SystemAsset> assets;
    for (std::string_view line : text::lines(readable)) {
        auto tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        // Trimming absorbs du's padding; a line whose size field is not a plain number is skipped
        // rather than failing the whole run.
        auto kibibytes = numbers::unsigned_number(text::trim(line.substr(0, tab)));
        if (!kibibytes) continue;
        std::string_view path = line.substr(tab + 1);
        auto slash = path.rfind('/');
        // The id is the path's last component, e.g. ".../AssetsV2/com_apple_MobileAsset_Font7"
        // gives "com_apple_MobileAsset_Font7".
        std::string_view id = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // Saturating, so an absurd kibibyte count caps at the largest value instead of wrapping to
        // a small one.
        assets.push_back(describe(id, numbers::saturating_product(*kibibytes, 1024)));
    }
    // Stable, so equal sizes keep du's line order.
    std::stable_sort(assets.begin(), assets.end(),
                     [](const SystemAsset& a, const SystemAsset& b) { return a.bytes > b.bytes; });
    std::erase_if(assets, [](const SystemAsset& asset) { return asset.bytes == 0; });
    return assets;
}

std::vector<SystemAsset> system_assets(std::string_view folder) {
    auto entries = fs::util::children(folder);
    if (!entries || entries->empty()) return {};
    // Sorted so the order du receives its arguments, and with it the order of equal sizes, does
    // not depend on how the folder happens to be read.
    std::sort(entries->begin(), entries->end());
    sysbin::Command du = sysbin::cmd("du").arg("-sk");
    for (auto& entry : *entries) du.arg(std::move(entry));
    // Its exit status is not looked at: an entry it cannot read simply prints no line.
    auto output = sysbin::run(du, DU_LIMIT);
    // A run that timed out yields nothing rather than a partial list.
    if (!output || output->timed_out) return {};
    return from_du(output->out);
}

std::vector<SystemAsset> system_assets() { return system_assets(ASSETS_FOLDER); }

}  // namespace scan::system_assets
