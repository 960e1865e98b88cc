#pragma once
// The installed-app scan: every app bundle in the application folders and the folders below
// them, each described and sent to the front end as soon as it is measured.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "safety/tiers.h"
#include "shell/app.h"
#include "uninstall/installed.h"

namespace uninstall::apps {

// The payload of "apps://item". Path bytes are kept as found; they cross to the page in
// their wire form.
struct AppInfo {
    std::string path;
    std::string name;
    std::string bundle_id;
    std::uint64_t size = 0;
    std::uint64_t leftover_bytes = 0;
    std::optional<std::uint64_t> last_used_ms;
    std::uint32_t leftover_count = 0;
    // Where the app really lies when the entry is only a link to it; empty otherwise.
    std::string linked_to;
    // Every leftover, those another copy still uses too (`used_by`) among them: the figures
    // above count only the others, which go with this app alone.
    std::vector<Leftover> leftovers;

    bool operator==(const AppInfo&) const = default;
};
void to_json(Json& out, const AppInfo& info);

// Spotlight's "year-month-day hour:minute:second zone" read as UTC (the zone is not read);
// none when it does not parse, lies before 1970 or does not fit in 64 bits.
std::optional<std::uint64_t> parse_spotlight_date(std::string_view text);

// Spotlight's last-used date; when Spotlight has none, the access time of the first entry
// of Contents/MacOS.
std::optional<std::uint64_t> last_used_ms(std::string_view app);

// The description of one installed app, its leftovers those no other of `apps` claims. An
// app that is only a link has none: they stay with the app where it lies.
AppInfo describe(const safety::tiers::Tiers& tiers, const installed::Apps& apps, const installed::App& app);

// The description of one folder entry among the apps installed now, or nothing when it is
// not an app this scan lists (not named *.app, the program's own bundle, a macOS installer).
std::optional<AppInfo> describe(const safety::tiers::Tiers& tiers, std::string_view entry);

// Reads the installed apps below the roots afresh (installed::list: one that cannot be
// listed is passed over), then emits "apps://item" for each app in that order, then
// "apps://done" with null.
void scan(shell::App& app, const safety::tiers::Tiers& tiers, std::span<const std::string> roots);

// The command: the scan on a detached thread, with the current user's rules and roots.
void start_app_scan(shell::App& app);

}  // namespace uninstall::apps
