#include "clean/copies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "clean/refusals.h"
#include "core/paths.h"
#include "fs/open.h"

namespace clean::copies {
namespace {

// Still there: a regular file at the path the finder found it under, the same file and
// unchanged. Only read, so a link on the way to it is as good as the way the finder took.
bool still_there(const KeptCopy& copy) {
    if (paths::has_nul(copy.path) || !paths::is_absolute(copy.path) || copy.id.empty()) return false;
    struct stat status;
    if (fstatat(AT_FDCWD, copy.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(status.st_mode) && fs::open::seen_text(status) == copy.id;
}

}  // namespace

std::optional<std::string> last_copy_refusal(const CleanRequest& request) {
    if (request.keeps.empty()) return std::nullopt;
    for (const auto& copy : request.keeps) {
        // The copy that goes is never the one that stays.
        if (copy.path != request.path && still_there(copy)) return std::nullopt;
    }
    return refusal::kept_copy_gone(request.keeps.front().path);
}

}  // namespace clean::copies
