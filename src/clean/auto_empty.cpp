#include "clean/auto_empty.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "clean/log.h"
#include "clean/removal.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/fs_util.h"
#include "settings.h"

namespace clean::auto_empty {
namespace {

using safety::tiers::Tiers;

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

std::uint64_t unix_ms(std::chrono::system_clock::time_point when) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

struct Due {
    std::string name;
};

}  // namespace

std::uint64_t run_if_enabled() {
    std::uint32_t days = settings::load_from(settings::settings_file()).auto_empty_days;
    if (days == 0) return 0;
    Tiers tiers = Tiers::with_real_home();
    return empty_older_than(tiers, days, [] { return std::chrono::system_clock::now(); });
}

std::uint64_t empty_older_than(const Tiers& tiers, std::uint32_t days, const Clock& now) {
    if (days == 0) return 0;
    const std::string trash = paths::join(tiers.home(), ".Trash");
    // A Trash that is a link could lead anywhere: then nothing is emptied.
    int fd = ::open(trash.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return 0;
    }
    // Whole seconds on both sides, so an entry changed in the cutoff's own second stays.
    const std::int64_t cutoff =
        std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count() -
        static_cast<std::int64_t>(days) * SECONDS_PER_DAY;
    std::vector<Due> due;
    while (dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::int64_t changed = status.st_ctim.tv_sec < 0 ? 0 : static_cast<std::int64_t>(status.st_ctim.tv_sec);
        if (changed < cutoff) due.push_back(Due{std::string(name)});
    }
    ::closedir(folder);

    std::uint64_t removed = 0;
    for (const auto& entry : due) {
        std::string path = paths::join(trash, entry.name);
        if (tiers.holds_protected(path)) continue;
        std::uint64_t size = scan::fs_util::size_of(path);
        if (!removal::remove(path)) continue;
        log::append(LogEntry{unix_ms(now()), "FREE", text::lossy(entry.name), text::lossy(path), size,
                             fmt::format("auto-empty after {} days", days)});
        removed += size;
    }
    return removed;
}

}  // namespace clean::auto_empty
