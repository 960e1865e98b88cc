#pragma once
// The published version manifest: fetched anew for every check, each field held to fixed
// limits, and the answer of the update check built from it.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/json.h"

namespace update {

inline constexpr std::size_t MANIFEST_BYTES = 65'536;
inline constexpr std::uint64_t MAX_IMAGE_BYTES = 314'572'800;  // 300 MiB

// The manifest as validated; never sent to the front end as such.
struct Manifest {
    std::string version;   // at most 32 characters
    std::string notes;     // at most 300 characters
    std::string url;       // a page of the maker's site; the site root by default
    std::string download;  // the disk image on the download host, or ""
    std::string sha256;    // 64 lower-case hexadecimal digits, or ""
    std::uint64_t size = 0;  // 1 to MAX_IMAGE_BYTES; 0 when not given

    bool operator==(const Manifest&) const = default;
};

// The answer of `check_update`.
struct UpdateInfo {
    std::string current;
    std::string latest;
    bool newer = false;
    std::string url;
    std::string notes;
    bool can_install = false;

    bool operator==(const UpdateInfo&) const = default;
};
void to_json(Json& out, const UpdateInfo& info);

// "https://" + host + "/".
std::string site_root();
std::string download_root();

// The manifest a JSON value describes; a field that fails its test takes its default, and
// a value that is not an object gives every default.
Manifest manifest_from(const Json& value);
// The same from the body the site sent, or the sentence for a body that is not JSON.
std::expected<Manifest, std::string> manifest_from_body(std::string_view body);

// The image address is one this version downloads: on the download host, over https.
bool is_download_address(std::string_view address);

// Fetches "/version.json" from the site, or answers why not in the user's words.
std::expected<Manifest, std::string> fetch_manifest();

UpdateInfo update_info(const Manifest& manifest);

// The command: the manifest fetched and compared with this version.
std::expected<UpdateInfo, std::string> check_update();

}  // namespace update
