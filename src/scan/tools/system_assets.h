#pragma once
// macOS's own downloadable assets: each entry of the asset folder measured in one
// disk-usage run, named in plain words, with the switch of macOS that makes it shrink.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace scan::system_assets {

inline constexpr std::string_view ASSETS_FOLDER = "/System/Library/AssetsV2";
inline constexpr std::string_view COMMON_PREFIX = "com_apple_MobileAsset_";
inline constexpr std::string_view UNNAMED = "macOS asset";
inline constexpr std::string_view GENERAL_ACTION =
    "Part of macOS. Quvel cannot remove it and neither can any other app.";

// The command runs on the main thread, which waits for the tool this long at most.
inline constexpr std::chrono::seconds DU_LIMIT{60};

struct SystemAsset {
    std::string id;
    std::string name;
    std::uint64_t bytes = 0;
    std::string action;

    bool operator==(const SystemAsset&) const = default;
};
void to_json(Json& out, const SystemAsset& asset);

struct AssetKind {
    std::string_view prefix;
    std::string_view name;
    std::string_view action;
};

inline constexpr std::array<AssetKind, 11> ASSET_KINDS = {{
    {"com_apple_MobileAsset_MacSoftwareUpdate", "Downloaded macOS update",
     "A macOS update already downloaded and waiting. Installing it frees this space; macOS also clears it on its own."},
    {"com_apple_MobileAsset_UAF_FM", "Apple Intelligence models",
     "The on-device models behind Writing Tools and Image Playground. Turning Apple Intelligence off in System "
     "Settings removes them."},
    {"com_apple_MobileAsset_UAF_Siri", "Siri voices & understanding",
     "Offline Siri speech and voices. Removing unused Siri languages in System Settings → Siri frees most of it."},
    {"com_apple_MobileAsset_Trial_Siri", "Siri voice trials",
     "Alternative Siri voices macOS downloaded. Removed with the Siri languages that use them."},
    {"com_apple_MobileAsset_AppleDeveloperDocumentation", "Xcode documentation",
     "Offline developer docs. Xcode → Settings → Components can remove them."},
    {"com_apple_MobileAsset_LinguisticData", "Language & dictation data",
     "Keyboards, dictionaries and dictation for the languages you have added. Removing a language you do not use "
     "frees its share."},
    {"com_apple_MobileAsset_SpotlightResources", "Spotlight resources",
     "What Spotlight needs to search and suggest. Managed by macOS."},
    {"com_apple_MobileAsset_ContextKit", "On-device suggestions",
     "Data behind Siri Suggestions and predictions. Managed by macOS."},
    {"com_apple_MobileAsset_CoreSuggestionsModels", "Suggestion models",
     "Models behind Mail and Calendar suggestions. Managed by macOS."},
    {"com_apple_MobileAsset_ImageCaptionModel", "Image description model",
     "Describes images for VoiceOver and Photos search. Managed by macOS."},
    {"com_apple_MobileAsset_TTSAXResourceModelAssets", "Speech & VoiceOver voices",
     "Voices for VoiceOver and Spoken Content. Removing unused voices in System Settings → Accessibility frees "
     "them."},
}};

// The entry an id names: a row of the table by prefix, else a name made from the id.
SystemAsset describe(std::string_view id, std::uint64_t bytes);

// The disk-usage tool's "kibibytes<TAB>path" lines as entries, largest first (equal sizes
// in line order), lines that do not read and entries of 0 bytes left out.
std::vector<SystemAsset> from_du(std::string_view output);

// Every entry of `folder`, hidden ones included, measured in one run of the tool; empty
// when the folder cannot be read or the tool cannot run.
std::vector<SystemAsset> system_assets(std::string_view folder);
// The same for macOS's asset folder.
std::vector<SystemAsset> system_assets();

}  // namespace scan::system_assets
