#include "clean/copies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "clean/refusals.h"
#include "core/paths.h"
#include "platform/name_case.h"

namespace clean::copies {
namespace {

enum class Kept { there, changed, gone };

// Two names in one folder are one entry: the same name, or on a volume that ignores case,
// the same letters (two names differing only in case cannot both be there).
bool same_name(const std::string& folder, std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (a.size() != b.size() || !platform::names_ignore_case(folder)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The kept copy's entry is the very entry that goes, however its path is written (a doubled
// "/", a "." step, a link to the folder): the same file, named in the same folder. Another
// name of a hard-linked file is an entry of its own, which stays.
bool is_going(const std::string& path, const struct stat& status, const Location& going) {
    if (!going.entry || fs::open::identity_of(status) != fs::open::identity_of(*going.entry)) return false;
    auto folder = paths::parent(path);
    auto name = paths::file_name(path);
    struct stat held {};
    if (!folder || !name || ::stat(folder->c_str(), &held) != 0) return true;
    return fs::open::identity_of(held) == going.parent_id && same_name(*folder, *name, going.name);
}

// How the kept copy stands now: found by the file the finder saw at its path, and unchanged
// since. Only read, so a link on the way to it is as good as the way the finder took.
Kept kept_state(const KeptCopy& copy, const Location* going) {
    if (paths::has_nul(copy.path) || !paths::is_absolute(copy.path)) return Kept::gone;
    const auto seen = fs::open::seen_identity(copy.id);
    struct stat status {};
    if (!seen || ::fstatat(AT_FDCWD, copy.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return Kept::gone;
    if (!S_ISREG(status.st_mode) || fs::open::identity_of(status) != *seen) return Kept::gone;
    if (going && is_going(copy.path, status, *going)) return Kept::gone;
    return fs::open::seen_text(status) == copy.id ? Kept::there : Kept::changed;
}

}  // namespace

std::optional<std::string> last_copy_refusal(const std::vector<KeptCopy>& keeps, std::string_view path,
                                             const Location* going) {
    if (keeps.empty()) return std::nullopt;
    const KeptCopy* changed = nullptr;
    for (const auto& copy : keeps) {
        switch (kept_state(copy, going)) {
            case Kept::there: return std::nullopt;
            case Kept::changed: changed = changed ? changed : &copy; break;
            case Kept::gone: break;
        }
    }
    if (changed) return refusal::kept_copy_changed(changed->path, path);
    return refusal::kept_copy_gone(keeps.front().path, path);
}

}  // namespace clean::copies
