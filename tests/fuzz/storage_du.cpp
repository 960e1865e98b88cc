// What du prints for the storage breakdown (`du -sk FOLDER`) and for macOS's assets (one
// "kibibytes<TAB>path" line per entry): sizes read exactly or not at all, and the asset list
// is named, sorted and free of empty entries.
#include <limits>

#include "check.h"
#include "scan/tools/breakdown.h"
#include "scan/tools/system_assets.h"
#include "stats/tool_output.h"

namespace assets = scan::system_assets;

namespace {

// The first word as du's kibibytes, when it is plain digits that fit once multiplied.
std::optional<std::uint64_t> plain_kibibytes(std::string_view output) {
    std::size_t start = output.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = output.find_first_of(" \t\n\r\f\v", start);
    std::string_view word = output.substr(start, end == std::string_view::npos ? end : end - start);
    if (word.empty() || word.size() > 15 || word.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoull(std::string(word));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string output = text::lossy(fuzz::bytes(data, size));

    std::uint64_t bytes = scan::breakdown::first_figure(output);
    if (auto kibibytes = plain_kibibytes(output)) fuzz::check(bytes == *kibibytes * 1024, "du's figure in bytes");

    auto found = assets::from_du(fuzz::bytes(data, size));
    for (std::size_t i = 0; i < found.size(); ++i) {
        fuzz::check(found[i].bytes > 0, "no empty entries");
        fuzz::check(!found[i].name.empty() && !found[i].action.empty(), "every entry named and explained");
        fuzz::check(found[i].id.find('/') == std::string::npos, "an id is one name");
        if (i > 0) fuzz::check(found[i - 1].bytes >= found[i].bytes, "largest first");
    }
    (void)Json(found).dump();
    auto one = assets::describe(output, 1);
    fuzz::check(!one.name.empty(), "any id has a name");
    (void)Json(one).dump();
    return 0;
}
