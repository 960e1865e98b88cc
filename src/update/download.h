#pragma once
// The disk image a manifest names: downloaded into a private folder in the temporary folder,
// digested while it streams, checked against the manifest, and only then given its name.
// An image already there is reused when it still checks out. What is handed on is the
// checked file itself, held open, never a path alone.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/sha256.h"
#include "fs/open.h"
#include "update/manifest.h"

namespace update {

// The payload of "update://progress".
struct Progress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;  // 0 when neither the manifest nor the server gave a size
};
void to_json(Json& out, const Progress& progress);

using ProgressFn = std::function<void(std::uint64_t received, std::uint64_t total)>;

// The temporary folder joined with "quvel-update".
std::string update_folder();

// The image's file name from the download address: its last segment, kept to
// [A-Za-z0-9._-] and 80 characters, or "Quvel-update.dmg" when that is not a sound name.
std::string image_name(std::string_view download);
// The name the download is written under until it checked out: ".dmg" becomes ".part".
std::string partial_name(std::string_view image);

// The size, then the digest, against the manifest.
std::expected<void, std::string> verify(const Manifest& manifest, std::uint64_t received, const sha256::Digest& digest);

// What a download measures itself with; the program uses the defaults.
struct DownloadOptions {
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    std::uint64_t max_bytes = MAX_IMAGE_BYTES;
};

// The image whose digest was checked, with the descriptors held since the check: the private
// folder it lies in and the file itself, and what the check saw of that file.
struct VerifiedImage {
    fs::open::Fd folder;
    fs::open::Fd file;
    std::string folder_path;
    std::string name;  // in the folder
    std::string path;  // the folder's path joined with the name, as the user sees it
    fs::open::Identity identity;  // of `file`
    std::uint64_t size = 0;            // the bytes that were digested
};

// Whether `image.path` still leads to the very file that was checked, unchanged in size:
// the folder's path names the held folder without a link at its end, and the name in it the
// held file. Otherwise the sentence for the user; nothing is touched either way.
std::expected<void, std::string> still_verified(const VerifiedImage& image);

// The verified image in `folder`, or why there is none. `manifest` names a download and a
// digest. Blocking.
std::expected<VerifiedImage, std::string> fetch_build(const std::string& folder, const Manifest& manifest,
                                                      const ProgressFn& progress, const DownloadOptions& options = {});

}  // namespace update
