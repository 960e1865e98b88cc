// The version manifest the update check fetches, the version texts in it and the image name
// taken from its download address: every field keeps to its limits, a version that reads
// compares as its numbers do, and the image is only ever a plain .dmg name.
#include <fmt/format.h>

#include "check.h"
#include "update/download.h"
#include "update/manifest.h"
#include "update/version.h"

namespace {

// Counts UTF-8 code points by skipping continuation bytes of the form 10xxxxxx. For example, "é"
// is the bytes C3 A9, and only C3 counts, giving 1.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// An empty string passes, so the digest check pairs this with its 64-byte length.
bool lower_hex(std::string_view text) { return text.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

// The checks are unconditional, so image_name must produce a valid .dmg name for any address,
// including an empty or hostile one.
void check_image_name(std::string_view address) {
    std::string name = update::image_name(address);
    fuzz::check(name.size() >= 4 && name.size() <= 80 && name.ends_with(".dmg"), "a .dmg name of at most 80 bytes");
    fuzz::check(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                        std::string::npos &&
                    !name.starts_with('.') && name.find("..") == std::string::npos,
                "a plain file name");
    std::string partial = update::partial_name(name);
    // The partial name must end in .part and differ from the image name, so the partial file and
    // the finished image are two different files.
    fuzz::check(partial.ends_with(".part") && partial != name, "the partial file is another name");
}

// A version that parses must survive reformatting: "1.10.0" reads as {1,10,0}, prints as "1.10.0",
// and must read back equal.
void check_version(std::string_view text) {
    auto triple = update::parts(text);
    if (!triple) return;
    std::string plain = fmt::format("{}.{}.{}", triple->major, triple->minor, triple->patch);
    fuzz::check(update::parts(plain) == triple, "a version reads back as its numbers");
    auto running = update::parts(update::running_version());
    // Newer means greater as numbers, so 1.10.0 beats 1.9.9. If the running version does not
    // parse, nothing counts as newer.
    fuzz::check(update::is_newer(text, update::running_version()) == (running && *triple > *running),
                "newer exactly when the numbers are greater");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body = fuzz::bytes(data, size);
    // The whole body is also tried as a version and as a download address, which reaches both
    // parsers with arbitrary bytes.
    check_version(body);
    check_image_name(body);

    auto manifest = update::manifest_from_body(body);
    // A rejected body must still produce an error sentence that is text, and nothing else is
    // checked.
    if (!manifest) {
        fuzz::check_text(manifest.error(), "the sentence is text");
        return 0;
    }
    // The limits count characters, not bytes, and only after the value is confirmed to be UTF-8.
    fuzz::check(characters(manifest->version) <= 32 && text::is_utf8(manifest->version), "a short version");
    fuzz::check(characters(manifest->notes) <= 300 && text::is_utf8(manifest->notes), "short notes");
    fuzz::check(manifest->url.starts_with(update::site_root()), "the page is on the site");
    // An empty download address and an empty digest are both allowed here; the install flag below
    // must then be false.
    fuzz::check(manifest->download.empty() || update::is_download_address(manifest->download),
                "the image is on the download host");
    fuzz::check(manifest->sha256.empty() || (manifest->sha256.size() == 64 && lower_hex(manifest->sha256)),
                "a digest is 64 hexadecimal digits");
    fuzz::check(manifest->size <= update::MAX_IMAGE_BYTES, "the size is within the limit");
    check_version(manifest->version);
    check_image_name(manifest->download);

    auto info = update::update_info(*manifest);
    fuzz::check(!info.can_install || (!manifest->download.empty() && !manifest->sha256.empty()),
                "installable only with an image and its digest");
    (void)Json(info).dump();
    return 0;
}
