// The command table: every name the web view may call, with the arguments it reads (in
// this order), how it runs, and what it answers.
#include "clean/admin_delete.h"
#include "clean/clean.h"
#include "clean/log.h"
#include "commands/dispatch.h"
#include "explain.h"
#include "lib/weblink.h"
#include "lib/windows.h"
#include "menubar/click.h"
#include "menubar/quick_clean.h"
#include "safety/tiers.h"
#include "scan/breakdown.h"
#include "scan/duplicates.h"
#include "scan/fda.h"
#include "scan/scan.h"
#include "scan/spacemap.h"
#include "scan/system_assets.h"
#include "scan/trash_bin.h"
#include "settings.h"
#include "stats/device.h"
#include "stats/disk.h"
#include "stats/home.h"
#include "stats/swap.h"
#include "uninstall/apps.h"
#include "uninstall/uninstall.h"

namespace commands {
namespace {

constexpr Command ROWS[] = {
    {"quick_clean", Runs::worker, [](Call& call) {
         menubar::quick_clean(call.app);
         return answer();
     }},
    {"hide_panel", Runs::main, [](Call& call) {
         menubar::hide_panel(call.app);
         return answer();
     }},
    {"show_main", Runs::main, [](Call& call) {
         lib::show_main_window(call.app);
         return answer();
     }},
    {"open_page", Runs::main, [](Call& call) { return answer(weblink::open_page(call.args.text("name"))); }},
    {"start_scan", Runs::worker, [](Call& call) {
         scan::start_scan(call.app);
         return answer();
     }},
    {"start_clean", Runs::worker, [](Call& call) {
         auto items = call.args.clean_requests("items");
         bool confirmed = call.args.boolean("trashConfirmed");
         clean::start_clean(call.app, std::move(items), confirmed);
         return answer();
     }},
    {"has_full_disk_access", Runs::main, [](Call&) { return answer(scan::fda::has_full_disk_access()); }},
    {"open_fda_settings", Runs::main, [](Call&) {
         scan::fda::open_fda_settings();
         return answer();
     }},
    {"read_history", Runs::main, [](Call&) { return answer(clean::log::read_history()); }},
    {"start_app_scan", Runs::worker, [](Call& call) {
         uninstall::apps::start_app_scan(call.app);
         return answer();
     }},
    {"uninstall_apps", Runs::worker, [](Call& call) {
         uninstall::uninstall_apps(call.app, call.args.texts("paths"));
         return answer();
     }},
    {"uninstall_items", Runs::worker, [](Call& call) {
         uninstall::uninstall_items(call.app, call.args.texts("paths"));
         return answer();
     }},
    {"app_leftovers", Runs::main,
     [](Call& call) { return answer(uninstall::app_leftovers(call.args.text("appPath"))); }},
    {"get_settings", Runs::main, [](Call&) { return answer(settings::load()); }},
    {"set_settings", Runs::main, [](Call& call) {
         settings::set_settings(call.args.settings("settings"));
         return answer();
     }},
    {"set_protection", Runs::main, [](Call& call) {
         auto key = call.args.text("key");
         bool on = call.args.boolean("on");
         return answer(safety::tiers::set_protection(key, on));
     }},
    {"builtin_protected", Runs::main, [](Call&) { return answer(safety::tiers::builtin_protected()); }},
    {"explain_path", Runs::main, [](Call& call) { return answer(explain::explain_path(call.args.text("path"))); }},
    {"list_trash", Runs::main, [](Call&) {
         // An unreadable Trash looks like an empty one.
         auto found = scan::trash_bin::scan(safety::tiers::Tiers::with_real_home());
         return found ? answer(*found) : answer(Json::array());
     }},
    {"open_trash", Runs::main, [](Call&) {
         scan::trash_bin::open_trash();
         return answer();
     }},
    {"plan_admin_delete", Runs::main,
     [](Call& call) { return answer(clean::admin_delete::plan_admin_delete(call.args.texts("paths"))); }},
    {"delete_trash_items_as_admin", Runs::main, [](Call& call) {
         return answer(clean::admin_delete::delete_trash_items_as_admin(call.args.texts("paths")));
     }},
    {"disk_stats", Runs::main, [](Call&) { return answer(stats::disk_stats()); }},
    {"swap_info", Runs::main, [](Call&) { return answer(stats::swap_info()); }},
    {"home_dir", Runs::main, [](Call&) { return answer(stats::home_dir()); }},
    {"device_info", Runs::main, [](Call&) { return answer(stats::device_info()); }},
    {"list_space", Runs::async,
     [](Call& call) { return answer(scan::spacemap::list_space(call.app, call.args.text("path"))); }},
    {"space_roots", Runs::main, [](Call&) { return answer(scan::spacemap::space_roots()); }},
    {"start_duplicates_scan", Runs::worker, [](Call& call) {
         scan::duplicates::start_duplicates_scan(call.app);
         return answer();
     }},
    {"system_assets", Runs::main, [](Call&) { return answer(scan::system_assets::system_assets()); }},
    {"start_breakdown", Runs::worker, [](Call& call) {
         scan::breakdown::start_breakdown(call.app);
         return answer();
     }},
};

}  // namespace

std::span<const Command> table() { return ROWS; }

}  // namespace commands
