/*
 * Removes Trash entries whose status-change time is older than the configured number of days.
 * `run_if_enabled` reads the setting and passes in the real clock. `empty_older_than` gets the
 * Trash from the policy and lists it through the folder held open. It picks the entries that are
 * due, then has each one cleared by the policy again before removing it. Each entry that lost
 * anything gets a FREE history line, and the answer is the sum of the bytes removed.
 */
#include "clean/auto_empty.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "clean/location.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "clean/removal.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "fs/util.h"
#include "settings.h"

namespace clean::auto_empty {
namespace {

using safety::tiers::Tiers;

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

}  // namespace

std::uint64_t run_if_enabled() {
    std::uint32_t days = settings::load_from(settings::settings_file()).auto_empty_days;
    // A setting of 0 turns the feature off, and nothing is read from disk.
    if (days == 0) return 0;
    Tiers tiers = Tiers::with_real_home();
    return empty_older_than(tiers, days, [] { return std::chrono::system_clock::now(); });
}

std::uint64_t empty_older_than(const Tiers& tiers, std::uint32_t days, const Clock& now) {
    if (days == 0) return 0;
    const Ground ground(tiers);
    auto trash = policy::trash_to_empty(ground);
    if (!trash) return 0;
    const Location& inside = trash->at();
    auto names = fs::util::names_at(inside.parent.get());
    if (!names) return 0;

    // Whole seconds on both sides, so an entry changed in the cutoff's own second stays.
    const std::int64_t cutoff =
        std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count() -
        static_cast<std::int64_t>(days) * SECONDS_PER_DAY;
    std::vector<Location> due;
    for (const auto& name : *names) {
        struct stat status {};
        // An entry that cannot be read, such as one gone since the listing, is skipped; a link is
        // judged by its own status.
        if (::fstatat(inside.parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A time before the epoch counts as 0, so such an entry is due whenever the cutoff lies
        // past the epoch.
        std::int64_t changed = status.st_ctim.tv_sec < 0 ? 0 : static_cast<std::int64_t>(status.st_ctim.tv_sec);
        // With 2 days and now at 1,000,000 s, the cutoff is 827,200: a change at 827,199 is due,
        // and one at 827,200 stays.
        if (changed < cutoff) due.push_back(inside.sibling(name, status, paths::join(inside.folder_real(), name)));
    }

    std::uint64_t removed = 0;
    for (auto& found : due) {
        auto cleared = policy::due_trash_entry(ground, std::move(found));
        // An entry the policy refuses is skipped without a word, and the others go on.
        if (!cleared) continue;
        const Location& entry = cleared->at();
        // What went is counted, whole or in part; an entry of which nothing went stays unheard of.
        auto account = removal::remove(ground, *cleared);
        if (!account::whole(account) && !account::partly(account)) continue;
        std::string detail = fmt::format("auto-empty after {} days", days);
        // When only part went, the reason the rest stayed is added to the history line.
        if (auto told = account::answer(account); !told) detail += " · " + told.error();
        log::append(LogEntry{numbers::unix_ms(now()), "FREE", text::lossy(entry.name), text::lossy(entry.real),
                             account.went.bytes, std::move(detail), ""});
        removed += account.went.bytes;
    }
    return removed;
}

}  // namespace clean::auto_empty
