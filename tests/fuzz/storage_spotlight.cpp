// What mdls and defaults print for the screenshot listing and the app icons, the names the
// listing matches, and the PNG bytes sips leaves behind: flags name only the files asked
// about or their headers, an icon is one file name, names stay text, and data URLs are base64.
#include <span>
#include <string>

#include "check.h"
#include "scan/tools/app_icons.h"
#include "scan/tools/render.h"
#include "scan/tools/screenshots.h"

namespace shots = scan::screenshots;

namespace {

// Accepts the base64 alphabet plus '=' at a length that is a multiple of four. Where the padding
// sits is not checked, so "A=B=" passes.
bool base64_text(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!ok) return false;
    }
    return true;
}

// Each path captures_in flags must be text on one line and must appear verbatim in the printed
// output.
void check_flags(std::string_view output, std::span<const std::string> batch) {
    for (const auto& path : shots::captures_in(output, batch)) {
        fuzz::check_text(path, "flagged paths are text");
        fuzz::check(path.find('\n') == std::string::npos, "a flagged path is one line");
        // In a one-path batch, the flagged path may be the batch's own path without mdls printing
        // it, so that case skips the printed-path check.
        if (batch.size() == 1 && path == batch.front()) continue;
        fuzz::check(output.find(path) != std::string_view::npos, "a flagged path is one mdls printed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view raw = fuzz::bytes(data, size);
    std::string output = text::lossy(raw);

    // One batch holds a single path with spaces and dots, and the other holds two plain paths, so
    // both the single-path and the several-path handling run.
    const std::string one[] = {"/Users/me/Desktop/Screenshot 2024-03-05 at 14.22.10.png"};
    const std::string two[] = {"/Users/me/Desktop/a.png", "/Users/me/Desktop/b.png"};
    check_flags(output, one);
    check_flags(output, two);

    const std::string home = "/Users/me";
    std::string folder = shots::expand_home(output, home);
    // Only input that is exactly "~" or starts with "~/" must land under home; text like "~other"
    // is not constrained.
    if (output == "~" || output.starts_with("~/")) fuzz::check(folder.starts_with(home), "~ is the home folder");

    // The icon name is read from the raw bytes rather than the lossy text, so NUL bytes and
    // invalid UTF-8 reach it.
    if (auto name = appicon::icon_name_from(raw)) {
        fuzz::check(name->find('/') == std::string::npos && name->find('\0') == std::string::npos,
                    "an icon is one file name");
        fuzz::check(name->ends_with(".icns") && *name != "." && *name != "..", "an icon file ends in .icns");
        fuzz::check_text(*name, "the icon name is text");
    }

    std::string lower = shots::lower_case(output);
    fuzz::check_text(lower, "lower case is text");
    // Lowering must be idempotent: lowering an already lowered text changes nothing.
    fuzz::check(shots::lower_case(lower) == lower, "lower case stays lower case");
    (void)shots::looks_like_screenshot(raw);
    (void)shots::has_image_ext(raw);

    std::string url = scan::render::data_url(raw);
    constexpr std::string_view PREFIX = "data:image/png;base64,";
    fuzz::check(url.starts_with(PREFIX) && base64_text(std::string_view(url).substr(PREFIX.size())), "a base64 data URL");
    // Every three bytes become four characters, and a final partial group is padded to four. For
    // example, 5 bytes give (5+2)/3*4 = 8 characters, and empty input leaves only the prefix.
    fuzz::check(url.size() - PREFIX.size() == (size + 2) / 3 * 4, "every byte encoded");
    return 0;
}
