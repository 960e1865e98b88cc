// The per-user cache folder getconf prints, which leads the sandbox-cache source to the
// QuickLook thumbnails it may empty: only an absolute folder of its own is ever used.
#include "check.h"
#include "core/paths.h"
#include "scan/sandbox_caches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto folder = scan::sandbox_caches::cache_folder_from(fuzz::bytes(data, size));
    if (!folder) return 0;
    fuzz::check(paths::is_absolute(*folder) && !paths::has_dotdot(*folder) && !paths::has_nul(*folder),
                "an absolute folder without '..' or NUL");
    fuzz::check(!folder->ends_with('/'), "no slash at the end, so the thumbnail folder is right inside it");
    fuzz::check_text(*folder, "the folder is text");
    return 0;
}
