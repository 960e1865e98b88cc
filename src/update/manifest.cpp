/*
 * Fetches the site's `version.json` within 8 seconds and at most `MANIFEST_BYTES`. Each failure is
 * turned into a sentence for the user, and the body is parsed as JSON. `manifest_from` tests every
 * field on its own and gives a failing field its default, so one bad field never rejects the rest.
 * `update_info` compares the manifest with the running version, and `check_update` runs fetch then
 * compare.
 */
#include "update/manifest.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

#include "core/json_fields.h"
#include "update/https.h"
#include "update/site.h"
#include "update/version.h"

namespace update {
namespace {

constexpr std::chrono::milliseconds MANIFEST_TIME{8'000};
constexpr std::size_t VERSION_CHARS = 32;
constexpr std::size_t NOTES_CHARS = 300;

// The first `limit` code points of valid UTF-8, never cut inside a sequence.
std::string first_chars(const std::string& text, std::size_t limit) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). Example: "héllo" with
    // limit 2 reaches the 'l' at byte 3 with two characters counted and returns the 3 bytes "hé".
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == limit) return text.substr(0, i);
        ++chars;
    }
    return text;
}

// The pointer points into `value` and is valid only while `value` lives.
const std::string* text_at(const Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

// Accepts exactly 64 hex digits in either case; `manifest_from` lowers them afterwards.
bool is_hex_digest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

std::string lower(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::uint64_t size_at(const Json& value) {
    if (!value.is_object()) return 0;
    auto found = value.find("size");
    // Only an unsigned JSON integer counts, so negative and fractional sizes give 0, the same as a
    // missing size.
    if (found == value.end() || !found->is_number_unsigned()) return 0;
    auto size = found->get<std::uint64_t>();
    // 0 and anything above 300 MiB also give 0.
    return size >= 1 && size <= MAX_IMAGE_BYTES ? size : 0;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a parsed address, or nothing when it has none.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // Text that libcurl allocates is copied, then freed with `curl_free`.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

std::string unreachable() { return fmt::format("Could not reach {}. Check your connection.", SITE_HOST); }
std::string unreadable() { return fmt::format("{} sent something this version could not read.", SITE_HOST); }

}  // namespace

void to_json(Json& out, const UpdateInfo& info) {
    static const json::Fields<UpdateInfo> fields{"UpdateInfo", {
        {"current", &UpdateInfo::current},
        {"latest", &UpdateInfo::latest},
        {"newer", &UpdateInfo::newer},
        {"url", &UpdateInfo::url},
        {"notes", &UpdateInfo::notes},
        {"can_install", &UpdateInfo::can_install},
    }};
    out = json::write(fields, info);
}

std::string site_root() { return fmt::format("https://{}/", SITE_HOST); }
std::string download_root() { return fmt::format("https://{}/", DOWNLOAD_HOST); }

bool is_download_address(std::string_view address) {
    std::string root = download_root();
    if (!address.starts_with(root) || address.size() < root.size() + 5 || !address.ends_with(".dmg")) return false;
    // The address as the client will read it must name the same host: no user, no port,
    // nothing the parser reads differently from the plain prefix.
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return false;
    std::string text(address);
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    // Comparing the re-read address with the input text rejects any address that libcurl would
    // rewrite on parsing.
    return url_part(url.get(), CURLUPART_SCHEME) == "https" && url_part(url.get(), CURLUPART_HOST) == DOWNLOAD_HOST &&
           !url_part(url.get(), CURLUPART_PORT) && !url_part(url.get(), CURLUPART_USER) &&
           !url_part(url.get(), CURLUPART_PASSWORD) && url_part(url.get(), CURLUPART_URL) == text;
}

Manifest manifest_from(const Json& value) {
    Manifest manifest;
    if (auto* version = text_at(value, "version")) manifest.version = first_chars(*version, VERSION_CHARS);
    if (auto* notes = text_at(value, "notes")) manifest.notes = first_chars(*notes, NOTES_CHARS);
    auto* url = text_at(value, "url");
    // A page outside the site root is replaced by the site root itself.
    manifest.url = url && url->starts_with(site_root()) ? *url : site_root();
    if (auto* download = text_at(value, "download"); download && is_download_address(*download)) {
        manifest.download = *download;
    }
    if (auto* digest = text_at(value, "sha256"); digest && is_hex_digest(*digest)) manifest.sha256 = lower(*digest);
    manifest.size = size_at(value);
    return manifest;
}

std::expected<Manifest, std::string> manifest_from_body(std::string_view body) {
    // Parsing with exceptions off gives a discarded value for a body that is not JSON, instead of
    // throwing.
    Json value = Json::parse(body, nullptr, false);
    if (value.is_discarded()) return std::unexpected(unreadable());
    return manifest_from(value);
}

std::expected<Manifest, std::string> fetch_manifest() {
    long status = 0;
    bool too_long = false;
    std::string body;
    https::Handler handler{
        [&](long code, std::optional<std::uint64_t>) {
            status = code;
            return code >= 200 && code <= 299;
        },
        [&](std::string_view bytes) {
            // Checked before appending, so `body` never exceeds 65,536 bytes. A longer body stops
            // the exchange, and the caller reports it as unreadable.
            too_long = body.size() + bytes.size() > MANIFEST_BYTES;
            if (!too_long) body.append(bytes);
            return !too_long;
        }};
    https::Request request{site_root() + "version.json", {"Accept: application/json"}, MANIFEST_TIME};
    auto result = https::get(request, handler);
    // Tested first, because refusing a non-2xx status ends the exchange as `stopped`; this way the
    // user sees the status code.
    if (status != 0 && (status < 200 || status > 299)) {
        return std::unexpected(fmt::format("The update check failed ({}).", status));
    }
    if (result.end == https::End::no_answer) return std::unexpected(unreachable());
    if (result.end != https::End::complete) return std::unexpected(unreadable());
    return manifest_from_body(body);
}

UpdateInfo update_info(const Manifest& manifest) {
    return UpdateInfo{std::string(running_version()),
                      manifest.version,
                      is_newer(manifest.version, running_version()),
                      manifest.url,
                      manifest.notes,
                      !manifest.download.empty() && !manifest.sha256.empty()};
}

std::expected<UpdateInfo, std::string> check_update() {
    auto manifest = fetch_manifest();
    if (!manifest) return std::unexpected(manifest.error());
    return update_info(*manifest);
}

}  // namespace update
