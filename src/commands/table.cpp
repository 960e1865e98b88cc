// The command table: every name the web view may call, how it runs, the argument keys it
// reads (in this order) and what it answers. A body takes the call and one decoded value per
// key (a path argument arrives decoded from its wire form to its bytes); the names, keys,
// kinds and run modes are checked against wire-contract.json.
#include <string>
#include <vector>

#include "clean/admin_delete.h"
#include "clean/clean.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "clean/records.h"
#include "commands/dispatch.h"
#include "core/wire_path.h"
#include "explain.h"
#include "lib/weblink.h"
#include "lib/windows.h"
#include "menubar/click.h"
#include "menubar/quick_clean.h"
#include "monitor/actions.h"
#include "monitor/health.h"
#include "monitor/mem_stats.h"
#include "safety/tiers.h"
#include "scan/fda.h"
#include "scan/scan.h"
#include "scan/tools/app_icons.h"
#include "scan/tools/breakdown.h"
#include "scan/tools/documents.h"
#include "scan/tools/duplicates.h"
#include "scan/tools/screenshots.h"
#include "scan/tools/spacemap.h"
#include "scan/tools/system_assets.h"
#include "scan/tools/thumbnails.h"
#include "scan/trash_bin.h"
#include "settings.h"
#include "stats/device.h"
#include "stats/disk.h"
#include "stats/home_dir.h"
#include "stats/swap.h"
#include "uninstall/apps.h"
#include "uninstall/uninstall.h"
#include "update/install.h"
#include "update/manifest.h"

namespace commands {
namespace {

// What the scan and the Trash listing offer is the cleaning policy's to judge.
safety::locks::Offers judge_offers(const safety::tiers::Tiers& tiers) { return clean::policy::offers(tiers); }

// Built at compile time: each row call checks that its keys match the body's parameters in number
// and stay within MAX_ARGS (3). find_row returns the first row of a name, so a name listed twice
// would only ever reach its first body.
constexpr Command ROWS[] = {
    row("quick_clean", Runs::worker, [](Call& call) { return answer(menubar::quick_clean(call.app)); }),
    row("hide_panel", Runs::main, [](Call& call) {
        menubar::hide_panel(call.app);
        // answer() with no value replies with JSON null.
        return answer();
    }),
    row("show_main", Runs::main, [](Call& call) {
        lib::show_main_window(call.app);
        return answer();
    }),
    row("open_page", Runs::main, {"name"}, [](Call&, std::string name) { return answer(weblink::open_page(name)); }),
    row("start_scan", Runs::worker, [](Call& call) {
        // The scan is given the judging function itself, not offers built here; the row answers
        // null once start_scan returns.
        scan::start_scan(call.app, judge_offers);
        return answer();
    }),
    row("start_clean", Runs::worker, {"items", "trashConfirmed"},
        [](Call& call, std::vector<clean::CleanRequest> items, bool confirmed) {
            // Keys bind by position: "items" decodes into the request list and "trashConfirmed"
            // into confirmed; if both are bad only "items" is named, as decoding stops at the
            // first failure.
            return answer(clean::start_clean(call.app, std::move(items), confirmed));
        }),
    row("has_full_disk_access", Runs::main, [](Call&) { return answer(scan::fda::has_full_disk_access()); }),
    row("open_fda_settings", Runs::main, [](Call&) {
        scan::fda::open_fda_settings();
        return answer();
    }),
    row("read_history", Runs::main, [](Call&) { return answer(clean::log::read_history()); }),
    row("start_app_scan", Runs::worker, [](Call& call) {
        uninstall::apps::start_app_scan(call.app);
        return answer();
    }),
    row("uninstall_apps", Runs::worker, {"paths"}, [](Call& call, std::vector<wire::Path> paths) {
        // wire::bytes_of turns the decoded wire paths into byte paths before the uninstall sees
        // them.
        return answer(uninstall::uninstall_apps(call.app, wire::bytes_of(std::move(paths))));
    }),
    row("uninstall_items", Runs::worker, {"paths"}, [](Call& call, std::vector<wire::Path> paths) {
        return answer(uninstall::uninstall_items(call.app, wire::bytes_of(std::move(paths))));
    }),
    row("app_leftovers", Runs::async, {"appPath"},
        [](Call&, wire::Path app_path) { return answer(uninstall::app_leftovers(app_path.bytes)); }),
    row("get_settings", Runs::main, [](Call&) { return answer(settings::load()); }),
    row("set_settings", Runs::main, {"settings"},
        [](Call&, settings::Settings value) { return answer(settings::set_settings(value)); }),
    row("set_protection", Runs::main, {"key", "on"},
        [](Call&, std::string key, bool on) { return answer(safety::tiers::set_protection(key, on)); }),
    row("builtin_protected", Runs::main, [](Call&) { return answer(safety::tiers::builtin_protected()); }),
    row("explain_path", Runs::main, {"path"},
        [](Call&, wire::Path path) { return answer(explain::explain_path(path.bytes)); }),
    row("list_trash", Runs::main, [](Call&) {
        // An unreadable Trash looks like an empty one; one that shows a protected folder holds
        // protected items, and what the clean would refuse is marked as it is in a scan.
        const auto offers = judge_offers(safety::tiers::Tiers::with_real_home());
        // The offers are built afresh on every call from Tiers::with_real_home(); nothing is kept
        // between listings.
        auto found = scan::trash_bin::scan(offers.rules);
        if (!found) return answer(Json::array());
        scan::refuse(*found, offers);
        return answer(*found);
    }),
    row("open_trash", Runs::main, [](Call&) {
        // Answers null whatever open_trash does.
        scan::trash_bin::open_trash();
        return answer();
    }),
    row("plan_admin_delete", Runs::main, {"paths"},
        [](Call&, std::vector<wire::Path> paths) {
            // A main row, so the reply waits until the whole plan is ready.
            return answer(clean::admin_delete::plan_admin_delete(wire::bytes_of(std::move(paths))));
        }),
    row("delete_trash_items_as_admin", Runs::main, {"paths"}, [](Call&, std::vector<wire::Path> paths) {
        // Also a main row: the whole deletion runs before the reply is sent.
        return answer(clean::admin_delete::delete_trash_items_as_admin(wire::bytes_of(std::move(paths))));
    }),
    row("disk_stats", Runs::main, [](Call&) { return answer(stats::disk_stats()); }),
    row("swap_info", Runs::main, [](Call&) { return answer(stats::swap_info()); }),
    row("home_dir", Runs::main, [](Call&) { return answer(stats::home_dir()); }),
    row("device_info", Runs::main, [](Call&) { return answer(stats::device_info()); }),
    row("mem_stats", Runs::main, [](Call&) { return answer(monitor::mem_stats()); }),
    row("system_health", Runs::main, [](Call&) { return answer(monitor::system_health()); }),
    row("quit_app", Runs::main, {"pid", "startTime", "executable"},
        [](Call&, std::int32_t pid, std::uint64_t start_time, std::string executable) {
            // The keys must keep the body's parameter order: swapping "pid" and "startTime" in the
            // row would decode the start time's value as the int32 pid.
            return answer(monitor::quit_app({pid, start_time, std::move(executable)}));
        }),
    row("purge_memory", Runs::main, [](Call&) { return answer(monitor::purge_memory()); }),
    row("open_activity_monitor", Runs::main, [](Call&) {
        monitor::open_activity_monitor();
        return answer();
    }),
    row("check_update", Runs::async, [](Call&) { return answer(update::check_update()); }),
    row("install_update", Runs::async, [](Call& call) { return answer(update::run_install(call.app)); }),
    row("quit_for_update", Runs::main, [](Call& call) {
        update::quit_for_update(call.app);
        return answer();
    }),
    row("list_space", Runs::async, {"path"},
        [](Call& call, wire::Path path) {
            // On this async row, a body that stops without answering yields "The command
            // list_space stopped before it finished."
            return answer(scan::spacemap::list_space(call.app, path.bytes, clean::policy::locks));
        }),
    row("space_roots", Runs::main, [](Call&) { return answer(scan::spacemap::space_roots()); }),
    row("start_duplicates_scan", Runs::worker, [](Call& call) {
        scan::duplicates::start_duplicates_scan(call.app);
        // Worker row: the body starts the scan and answers null.
        return answer();
    }),
    row("system_assets", Runs::main, [](Call&) { return answer(scan::system_assets::system_assets()); }),
    row("start_breakdown", Runs::worker, [](Call& call) {
        scan::breakdown::start_breakdown(call.app);
        return answer();
    }),
    row("app_icon", Runs::async, {"bundle"},
        [](Call&, wire::Path bundle) { return answer(appicon::app_icon(bundle.bytes)); }),
    row("list_screenshots", Runs::main, [](Call&) { return answer(scan::screenshots::list_screenshots()); }),
    row("screenshot_thumb", Runs::async, {"path", "size"}, [](Call&, wire::Path path, std::uint32_t size) {
        // A call with a good "path" but no "size" is rejected as "invalid args `size` for command
        // `screenshot_thumb`: command screenshot_thumb missing required key size".
        return answer(scan::screenshots::screenshot_thumb(path.bytes, size));
    }),
    row("reveal_screenshot", Runs::main, {"path"}, [](Call&, wire::Path path) {
        scan::screenshots::reveal_screenshot(path.bytes);
        // Answers null whatever reveal_screenshot does.
        return answer();
    }),
    row("open_screenshot_folder", Runs::main, [](Call&) {
        scan::screenshots::open_screenshot_folder();
        return answer();
    }),
    row("screenshot_folder", Runs::main, [](Call&) { return answer(scan::screenshots::screenshot_folder()); }),
    row("scan_downloads_all", Runs::main, [](Call&) { return answer(scan::documents::scan_downloads_all()); }),
    row("scan_unsupported_apps", Runs::main, [](Call&) { return answer(scan::documents::scan_unsupported_apps()); }),
};

}  // namespace

// ROWS is static, so the row pointers that async tasks hold stay valid for the whole program.
std::span<const Command> table() { return ROWS; }

}  // namespace commands
