#include "uninstall/uninstall.h"

#include <fmt/format.h>

#include <algorithm>

#include "clean/location.h"
#include "clean/log.h"
#include "clean/one_at_a_time.h"
#include "clean/policy.h"
#include "clean/trasher.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "fs/util.h"
#include "uninstall/spotlight.h"

namespace uninstall {
namespace {

using safety::tiers::Tiers;

// Only real file paths are moved: a pseudo-path names no file, and a relative path would
// be taken from wherever the program happens to run.
bool file_path(std::string_view path) { return paths::is_absolute(path) && !paths::has_nul(path); }

std::uint64_t measured(std::string_view path) { return file_path(path) ? fs::util::size_of(path) : 0; }

// What moved: the place, written as the history names it, and its name in the Trash.
struct Moved {
    std::string place;
    std::string trash_name;
};

// Judged as the clean routes judge a move to the Trash, then moved.
std::expected<Moved, std::string> move_one(const clean::Ground& ground, const std::string& path) {
    auto cleared = clean::policy::uninstall_entry(ground, path);
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    auto moved = clean::trasher::move_to_trash(ground, *cleared);
    if (!moved) return std::unexpected(moved.error());
    // Where a link on the way was followed, what moved is named where it really was.
    return Moved{cleared->at().through_link ? cleared->at().real : path, std::move(*moved)};
}

// "1 app uninstalled", "2 apps uninstalled".
std::string apps_uninstalled(std::uint64_t count) {
    return fmt::format("{} app{} uninstalled", count, count == 1 ? "" : "s");
}

std::string display_name(std::string_view path) {
    auto name = paths::file_name(path);
    return text::lossy(name ? *name : path);
}

// Moving a link would move only the link: the app it leads to would stay, installed, while
// the summary told of an uninstall.
std::string link_kept(std::string_view app, std::string_view target) {
    return fmt::format("Not uninstalled: {} is only a link to the app at {}, which stays there. Nothing of it was "
                       "moved; remove the app from there if you no longer want it.",
                       text::lossy(app), text::lossy(target));
}

std::string leftover_kept(std::string_view app, std::string_view target) {
    return fmt::format("Kept with {}, which stays at {}.", display_name(app), text::lossy(target));
}

// A leftover another copy of the app still uses stays with that copy.
std::string still_used(const Leftover& leftover) {
    return fmt::format("Kept: another copy at {} still uses it.", text::lossy(leftover.used_by.front()));
}

// The bundle as requested, then its leftovers, those another copy that stays uses kept.
List plan_of(const Tiers& tiers, const installed::Apps& apps, std::string_view path, const installed::App& app,
             const installed::Apps& going) {
    List list{{std::string(path), measured(path), "", true}};
    for (auto& leftover : installed::leftovers_of(tiers, apps, app, going)) {
        std::string kept = leftover.used_by.empty() ? "" : still_used(leftover);
        list.push_back({std::move(leftover.path), leftover.size, std::move(kept)});
    }
    return list;
}

bool listed_already(const List& list, const Entry& entry) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& one) { return paths::equal(one.path, entry.path); });
}

// The history line of an entry, written as the clean writes its own.
clean::LogEntry log_line(std::string op, const std::string& name, std::string place, std::uint64_t bytes,
                         std::string detail = "", std::string trash_name = "") {
    return clean::LogEntry{clean::log::now_ms(), std::move(op), name, text::lossy(place), bytes, std::move(detail),
                           text::lossy(trash_name)};
}

}  // namespace

std::vector<Leftover> app_leftovers(const Tiers& tiers, std::string_view app_path) {
    // A link moves nothing, so it offers nothing: its app's leftovers stay with that app.
    if (!spotlight::usable_operand(app_path) || installed::linked_app(app_path)) return {};
    const auto apps = installed::current(installed::default_roots(tiers));
    return installed::leftovers_of(tiers, apps, installed::find(apps, app_path));
}

std::vector<Leftover> app_leftovers(std::string_view app_path) {
    return app_leftovers(Tiers::with_real_home(), app_path);
}

List plan(const Tiers& tiers, const installed::Apps& apps, std::string_view app) {
    if (auto target = installed::linked_app(app)) {
        return {{std::string(app), measured(app), link_kept(app, *target), true}};
    }
    if (!spotlight::usable_operand(app)) return {{std::string(app), measured(app), "", true}};
    return plan_of(tiers, apps, app, installed::find(apps, app), {});
}

List plan(const Tiers& tiers, std::string_view app) {
    return plan(tiers, installed::list(installed::default_roots(tiers)), app);
}

List measure(const std::vector<std::string>& paths) {
    List list;
    list.reserve(paths.size());
    const auto target = paths.empty() ? std::nullopt : installed::linked_app(paths.front());
    for (const auto& path : paths) {
        std::string kept;
        if (target) kept = list.empty() ? link_kept(path, *target) : leftover_kept(paths.front(), *target);
        list.push_back({path, measured(path), std::move(kept), list.empty()});
    }
    return list;
}

List plan_items(const Tiers& tiers, const std::vector<std::string>& paths) {
    List list = measure(paths);
    if (list.size() < 2 || !list.front().kept.empty() || !spotlight::usable_operand(paths.front())) return list;
    // Whatever the details showed, which copies stay is read now.
    const auto apps = installed::list(installed::default_roots(tiers));
    for (const auto& leftover : installed::leftovers_of(tiers, apps, installed::find(apps, paths.front()))) {
        if (leftover.used_by.empty()) continue;
        for (auto& entry : list) {
            if (!entry.bundle && entry.kept.empty() && paths::equal(entry.path, leftover.path)) {
                entry.kept = still_used(leftover);
            }
        }
    }
    return list;
}

clean::CleanSummary trash_all(shell::App& app, const Tiers& tiers, const List& list, clean::JobId job) {
    clean::CleanSummary summary;
    summary.job = job;
    const clean::Ground ground(tiers);
    const auto total = static_cast<std::uint32_t>(std::min<std::size_t>(list.size(), UINT32_MAX));
    std::uint32_t done = 0;
    std::uint64_t apps_moved = 0;
    for (const auto& entry : list) {
        if (done < UINT32_MAX) ++done;
        std::string name = display_name(entry.path);
        auto moved = entry.kept.empty() ? move_one(ground, entry.path)
                                        : std::expected<Moved, std::string>(std::unexpect, entry.kept);
        clean::CleanProgress progress{entry.path, name, entry.size, "trashed", "", 0, 0, done, total, job};
        if (moved) {
            if (entry.bundle) ++apps_moved;
            summary.trashed_bytes = numbers::saturating_sum(summary.trashed_bytes, entry.size);
            clean::log::append(log_line("TRASH", name, moved->place, entry.size, "uninstalled", moved->trash_name));
        } else {
            progress.verb = "skipped";
            progress.detail = text::lossy(moved.error());
            summary.skipped.push_back(clean::SkippedItem{name, entry.path, progress.detail, entry.size});
            clean::log::append(log_line("SKIP", name, entry.path, entry.size, progress.detail));
        }
        progress.trashed_bytes = summary.trashed_bytes;
        app.emit("clean://progress", Json(progress));
    }
    clean::log::append(log_line("DONE", "", "", summary.trashed_bytes,
                                fmt::format("{} · {} to Trash · {} skipped", apps_uninstalled(apps_moved),
                                            summary.trashed_bytes, summary.skipped.size())));
    return summary;
}

clean::CleanSummary run(shell::App& app, const Tiers& tiers, const std::vector<std::string>& apps, clean::JobId job) {
    // Which apps are installed is read once, afresh, before anything moves, for every plan
    // alike. The apps of this job all go: what only they use goes once, with the first that
    // has it, and stays with none of them.
    const auto installed_apps = installed::list(installed::default_roots(tiers));
    installed::Apps going;
    std::vector<std::optional<std::size_t>> found(apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (!spotlight::usable_operand(apps[i]) || installed::linked_app(apps[i])) continue;
        found[i] = going.size();
        going.push_back(installed::find(installed_apps, apps[i]));
    }
    List list;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        auto one = found[i] ? plan_of(tiers, installed_apps, apps[i], going[*found[i]], going)
                            : plan(tiers, installed_apps, apps[i]);
        for (auto& entry : one) {
            if (!entry.bundle && listed_already(list, entry)) continue;
            list.push_back(std::move(entry));
        }
    }
    return trash_all(app, tiers, list, job);
}

// An uninstall reports through the clean's events, so it waits for a running clean as
// another clean would, and its records never mix with that job's.
clean::JobId uninstall_apps(shell::App& app, std::vector<std::string> paths) {
    const clean::JobId job = clean::next_job_id();
    threads::spawn_detached([&app, paths = std::move(paths), job] {
        clean::one_at_a_time([&] {
            Tiers tiers = Tiers::with_real_home();
            auto summary = run(app, tiers, paths, job);
            app.emit("clean://done", Json(summary));
        });
    });
    return job;
}

clean::JobId uninstall_items(shell::App& app, std::vector<std::string> paths) {
    const clean::JobId job = clean::next_job_id();
    threads::spawn_detached([&app, paths = std::move(paths), job] {
        clean::one_at_a_time([&] {
            Tiers tiers = Tiers::with_real_home();
            auto summary = trash_all(app, tiers, plan_items(tiers, paths), job);
            app.emit("clean://done", Json(summary));
        });
    });
    return job;
}

}  // namespace uninstall
