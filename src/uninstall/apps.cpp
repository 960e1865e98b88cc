/*
 * Describes each installed app for the front end and streams the descriptions out. scan takes one
 * fresh listing from installed::list and describes each app against the rest of that same listing:
 * its leftovers, its size and a last-used time. It emits each description as it is done, then a
 * closing null event. The last-used time comes from Spotlight's date text, turned into
 * milliseconds since 1970 by checked 64-bit steps, or else from a file's access time.
 */
#include "uninstall/apps.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/threads.h"
#include "fs/util.h"
#include "uninstall/spotlight.h"

namespace uninstall::apps {
namespace {

using safety::tiers::Tiers;
using Int = std::int64_t;

// Checked steps: any overflow means the date is not one we can name.
std::optional<Int> add(std::optional<Int> a, std::optional<Int> b) {
    Int out;
    // An empty input passes through as none, so a chain of these steps fails as a whole once any
    // one of them does.
    if (!a || !b || __builtin_add_overflow(*a, *b, &out)) return std::nullopt;
    return out;
}
std::optional<Int> sub(std::optional<Int> a, std::optional<Int> b) {
    Int out;
    if (!a || !b || __builtin_sub_overflow(*a, *b, &out)) return std::nullopt;
    return out;
}
std::optional<Int> mul(std::optional<Int> a, std::optional<Int> b) {
    Int out;
    if (!a || !b || __builtin_mul_overflow(*a, *b, &out)) return std::nullopt;
    return out;
}
// Rounded towards minus infinity, so years before 0 fall into the right era.
std::optional<Int> floor_div(std::optional<Int> a, Int b) {
    if (!a) return std::nullopt;
    Int q = *a / b;
    // Division truncates towards zero, so one step down is taken when there is a remainder and the
    // signs differ: -7 / 400 gives 0, then -1.
    if ((*a % b != 0) && ((*a < 0) != (b < 0))) --q;
    return q;
}
std::optional<Int> floor_mod(std::optional<Int> a, Int b) {
    if (!a) return std::nullopt;
    Int r = *a % b;
    // In the same way, -7 % 12 is -7, which is moved up by 12 to 5, so the result keeps the sign
    // of b.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

// A decimal integer with an optional "+" or "-" in front, and nothing else.
std::optional<Int> piece(std::string_view text) {
    std::string_view digits = text;
    // The sign is set aside only to check that a digit follows it, so "+-5", "-" and "" all give
    // none.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    // from_chars takes a minus but not a plus.
    std::string_view parsed = text.front() == '-' ? text : digits;
    Int value = 0;
    auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    // Trailing text such as "5a" and values beyond 64 bits are both refused here.
    if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
    return value;
}

// The first three pieces of `text` split at `separator`.
std::optional<std::array<Int, 3>> three_pieces(std::string_view text, char separator) {
    std::array<Int, 3> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Fewer than three pieces run `at` past the end, so "2024-01" gives none; anything after
        // the third piece is never read.
        if (at > text.size()) return std::nullopt;
        std::size_t end = text.find(separator, at);
        if (end == std::string_view::npos) end = text.size();
        auto value = piece(text.substr(at, end - at));
        if (!value) return std::nullopt;
        out[i] = *value;
        at = end + 1;
    }
    return out;
}

std::optional<std::uint64_t> first_executable_time(std::string_view app) {
    auto entries = ::fs::util::children(paths::join(app, "Contents/MacOS"));
    // A bundle with no Contents/MacOS, or an empty one, has no time; only the first entry that
    // children gives is read, and stat follows a link to its target.
    if (!entries || entries->empty()) return std::nullopt;
    struct stat status {};
    if (::stat(entries->front().c_str(), &status) != 0) return std::nullopt;
    return numbers::timespec_ms(status.st_atim);
}


}  // namespace

void to_json(Json& out, const AppInfo& info) {
    static const json::Fields<AppInfo> fields{"AppInfo", {
        {"path", &AppInfo::path, json::path},
        {"name", &AppInfo::name, json::lossy},
        {"bundle_id", &AppInfo::bundle_id, json::lossy},
        {"size", &AppInfo::size},
        {"leftover_bytes", &AppInfo::leftover_bytes},
        {"last_used_ms", &AppInfo::last_used_ms},
        {"leftover_count", &AppInfo::leftover_count},
        {"linked_to", &AppInfo::linked_to, json::path},
        {"leftovers", &AppInfo::leftovers},
    }};
    out = json::write(fields, info);
}

// Two spaces are needed: the date comes before the first, the time lies between them, and whatever
// follows the second (the zone) is ignored.
std::optional<std::uint64_t> parse_spotlight_date(std::string_view text) {
    std::size_t first = text.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t second = text.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto date = three_pieces(text.substr(0, first), '-');
    auto time = three_pieces(text.substr(first + 1, second - first - 1), ':');
    if (!date || !time) return std::nullopt;
    auto [year, month, day] = *date;
    auto [hour, minute, second_of_minute] = *time;

    // Days since 1970-01-01 of the proleptic Gregorian date.
    auto y = sub(year, month < 3 ? 1 : 0);
    // Years are counted from March, with y one lower for January and February, so February's leap
    // day ends a year; eras are 400 years of 146097 days. For 1970-01-01: y 1969, era 4, yoe 369,
    // mp 10, doy 306, doe 135080, days 584388 + 135080 - 719468 = 0.
    auto era = floor_div(y, 400);
    auto yoe = sub(y, mul(era, 400));
    auto mp = floor_mod(add(month, 9), 12);
    auto doy = sub(add(floor_div(add(mul(mp, 153), 2), 5), day), 1);
    auto doe = add(sub(add(mul(yoe, 365), floor_div(yoe, 4)), floor_div(yoe, 100)), doy);
    auto days = sub(add(mul(era, 146097), doe), 719468);

    auto seconds = add(add(add(mul(days, 86400), mul(hour, 3600)), mul(minute, 60)), second_of_minute);
    auto ms = mul(seconds, 1000);
    // A date before 1970 gives a negative count and so none: "1970-01-01 00:00:01 +0000" gives
    // 1000, while "1969-12-31 23:59:59 +0000" gives none.
    if (!ms || *ms < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*ms);
}

std::optional<std::uint64_t> last_used_ms(std::string_view app) {
    // Only a missing Spotlight value falls back to the executable's access time; a value that is
    // there but does not parse gives none.
    if (auto value = spotlight::mdls_value(app, "kMDItemLastUsedDate", spotlight::Status::must_succeed)) {
        return parse_spotlight_date(*value);
    }
    return first_executable_time(app);
}

AppInfo describe(const Tiers& tiers, const installed::Apps& apps, const installed::App& app) {
    AppInfo info;
    info.path = app.path;
    info.name = app.name;
    info.bundle_id = app.bundle_id;
    info.linked_to = installed::linked_app(app.path).value_or("");
    if (info.linked_to.empty()) {
        info.leftovers = installed::leftovers_of(tiers, apps, app);
        for (const auto& leftover : info.leftovers) {
            // Leftovers that another copy still uses stay in the list but not in the figures; the
            // count stops at UINT32_MAX and the bytes saturate instead of wrapping.
            if (!leftover.used_by.empty()) continue;
            if (info.leftover_count < UINT32_MAX) ++info.leftover_count;
            info.leftover_bytes = numbers::saturating_sum(info.leftover_bytes, leftover.size);
        }
    }
    info.size = ::fs::util::size_of(app.path);
    info.last_used_ms = last_used_ms(app.path);
    return info;
}

std::optional<AppInfo> describe(const Tiers& tiers, std::string_view entry) {
    // A fresh listing, not the kept one, so the details match the folders as they are now; find
    // takes this app's identifier from it when the app is among them.
    if (!installed::listed(entry)) return std::nullopt;
    const auto apps = installed::list(installed::default_roots(tiers));
    return describe(tiers, apps, installed::find(apps, entry));
}

void scan(shell::App& app, const Tiers& tiers, std::span<const std::string> roots) {
    // Every identifier first: each app's leftovers are told from the others' by them. A
    // listing reads afresh, and its reading is the one the details take theirs from.
    const auto apps = installed::list(roots);
    for (const auto& one : apps) app.emit("apps://item", Json(describe(tiers, apps, one)));
    app.emit("apps://done", Json(nullptr));
}

void start_app_scan(shell::App& app) {
    // `app` is captured by reference and must outlive the thread; the rules and roots are built on
    // the thread itself.
    threads::spawn_detached([&app] {
        Tiers tiers = Tiers::with_real_home();
        scan(app, tiers, installed::default_roots(tiers));
    });
}

}  // namespace uninstall::apps
