// Who may call the native side, and where pages may go.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "commands/dispatch.h"
#include "harness.h"
#include "lib/app_context.h"
#include "lib/setup.h"
#include "shell/bridge.h"
#include "support/asset_table.h"
#include "support/temp_home.h"

namespace {

const std::string SCRIPT = std::string(gtktest::PRELUDE) + R"js(
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
window.__done = (async () => {
  const results = {};
  results.unknown = await post({ kind: 'invoke', cmd: 'nope', args: {} });
  results.known = await post({ kind: 'invoke', cmd: 'show_main', args: {} });
  results.count = await post({ kind: 'invoke', cmd: 'count' });
  results.late = await Promise.all([post({ kind: 'invoke', cmd: 'late' }), post({ kind: 'invoke', cmd: 'late' })]);
  results.order = JSON.stringify(await post({ kind: 'invoke', cmd: 'order' }));
  results.strange = await post({ kind: 'teleport' });
  results.listen = await post({ kind: 'listen', event: 'x://y' });
  results.unlisten = await post({ kind: 'unlisten', event: 'x://y', id: results.listen.value ?? 0 });
  results.bridgeFixed = (() => { try { window.__quvel = null; } catch (e) {} return typeof window.__quvel.dispatch; })();

  results.opened = window.open('quvel://localhost/index.html') === null;

  window.__inline = false;
  const violation = new Promise((resolve) =>
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true }));
  const script = document.createElement('script');
  script.textContent = 'window.__inline = true;';
  document.head.appendChild(script);
  results.violated = await Promise.race([violation, sleep(3000).then(() => 'none')]);
  results.inline = window.__inline;

  return results;
})();
)js";

// Three ways out, one after the other, each given a moment before the next replaces it; done
// once the last has been tried.
const std::string LEAVE = R"js(
const moment = () => new Promise((resolve) => setTimeout(resolve, 300));
const link = document.createElement('a');
link.href = 'https://example.com/';
document.body.appendChild(link);
link.click();
await moment();
location.href = 'http://127.0.0.1:61999/elsewhere';
await moment();
location.href = 'file:///etc/passwd';
await moment();
return null;
)js";

// Also after plenty of garbage, so that a collection has run: the handler keeps parsing.
const std::string WHERE = R"js(
let sink = 0;
for (let i = 0; i < 60; i++) sink += new Array(200000).fill(i).map(String).length;
const reply = await window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd: 'count' });
const order = JSON.stringify(await window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd: 'order' }));
return { address: location.href, reply, order, linkStillThere: document.querySelectorAll('a').length === 1 };
)js";

// The parent of process `pid`, from its status line; 0 when it is gone.
pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The name in brackets may hold spaces; the fields after it are plain.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// Web content processes below this one (their names are cut to fifteen characters).
int web_processes() {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != "WebKitWebProces") continue;
        for (pid_t up = parent_of(pid); up > 1; up = parent_of(up)) {
            if (up == getpid()) {
                ++count;
                break;
            }
        }
    }
    closedir(proc);
    return count;
}

// Values coming back from a page keep no key order; compare them as plain JSON.
nlohmann::json plain(const Json& value) { return nlohmann::json::parse(json::dump(value)); }

const std::string WAIT = "while (!window.__done) await new Promise((r) => setTimeout(r, 50)); return await window.__done;";

TEST(BridgeViews, OnlyTheProgramsWindowsMayCallAllFromOneWebProcessAndPagesStayHome) {
    support::TempHome home;
    support::AssetTable assets({{"/index.html", std::string(gtktest::PAGE)}, {"/test.js", SCRIPT}});
    int counted = 0;
    std::map<std::string, Json> results;
    int processes = -1;

    shell::gtk::Builder builder(gtktest::test_options());
    builder.on_window_event(lib::on_window_event);
    builder.setup([](shell::App& app) -> std::expected<void, std::string> {
        shell::WindowConfig other;
        other.label = "other";
        other.page = "index.html";
        other.visible = false;
        if (auto made = app.create_window(other); !made) return made;
        return lib::setup(app);
    });
    builder.commands([&](shell::App& app, std::string_view name, const Json& args, const shell::Reply& reply) {
        if (name == "late") {
            // Answered from the task pool and from the blocking pool, off the main thread.
            app.spawn_task([&app, reply] { app.spawn_blocking([reply] { reply(Json("from a pool")); }); });
            return;
        }
        if (name == "order") {
            reply(Json::parse(R"({"b":1,"a":[{"z":1,"y":2}],"c":{"k":null,"e":"x"}})"));
            return;
        }
        if (name == "count") {
            ++counted;
            reply(Json(nullptr));
            return;
        }
        commands::handle(commands::table(), app, name, args, reply);
    });
    auto shell = builder.build(lib::shell_config(lib::app_context(assets.table())));
    ASSERT_TRUE(shell) << shell.error();
    shell::App& app = (*shell)->app();
    std::string step = "the first round of answers";
    gtktest::Deadline deadline(app, 120, [&] { return fmt::format("{} ({} of 3 pages answered)", step, results.size()); });
    // A navigation drops the page's pending script calls, so pages are sent away only after
    // the first round of answers is in; then, once the page has tried every way out (or has
    // gone, which ends the call), it is asked where it is.
    auto leave = [&] {
        step = "the main page's ways out";
        gtktest::evaluate(app, "main", LEAVE, [&](std::optional<Json>) {
            step = "the main page's address after its ways out";
            gtktest::evaluate(app, "main", WHERE, [&](std::optional<Json> value) {
                results["after"] = value.value_or(Json());
                processes = web_processes();
                (void)app.exit(0);
            });
        });
    };
    auto collect = [&](std::string label) {
        gtktest::evaluate(app, label, WAIT, [&, label](std::optional<Json> value) {
            results[label] = value.value_or(Json());
            if (results.size() == 3) leave();
        });
    };
    ASSERT_EQ((*shell)->run_loop([&](shell::App&, shell::RunEvent event) {
        if (event != shell::RunEvent::ready) return;
        gtktest::when_loaded(app, "main", [&] { collect("main"); });
        gtktest::when_loaded(app, "other", [&] { collect("other"); });
        gtktest::when_loaded(app, "panel", [&] { collect("panel"); });
    }),
              0);

    const Json& main = results["main"];
    ASSERT_TRUE(main.is_object()) << main;
    EXPECT_EQ(plain(main["unknown"]), plain(Json::parse(R"({"ok":false,"error":"Command nope not found"})")));
    EXPECT_EQ(plain(main["known"]), plain(Json::parse(R"({"ok":true,"value":null})")));
    EXPECT_EQ(plain(main["count"]), plain(Json::parse(R"({"ok":true,"value":null})")));
    // Replies reach the page with the keys in the order the native side wrote them.
    EXPECT_EQ(main["order"], R"({"ok":true,"value":{"b":1,"a":[{"z":1,"y":2}],"c":{"k":null,"e":"x"}}})");
    EXPECT_EQ(plain(main["late"]), plain(Json::parse(R"([{"ok":true,"value":"from a pool"},{"ok":true,"value":"from a pool"}])")));
    EXPECT_EQ(main["strange"]["ok"], false);
    EXPECT_EQ(main["listen"]["ok"], true);
    EXPECT_TRUE(main["listen"]["value"].is_number_unsigned());
    EXPECT_EQ(plain(main["unlisten"]), plain(Json::parse(R"({"ok":true,"value":null})")));
    EXPECT_EQ(main["bridgeFixed"], "function");
    EXPECT_EQ(main["opened"], true);
    EXPECT_NE(main["violated"], "none");
    EXPECT_EQ(main["inline"], false);
    const Json& after = results["after"];
    EXPECT_EQ(after["address"], "quvel://localhost/index.html") << after;
    EXPECT_EQ(after["linkStillThere"], true) << after;
    EXPECT_EQ(after["order"], main["order"]);
    EXPECT_EQ(plain(after["reply"]), plain(Json::parse(R"({"ok":true,"value":null})")));

    // Same page, same scheme, but not one of the program's windows: nothing runs.
    const Json& other = results["other"];
    ASSERT_TRUE(other.is_object()) << other;
    const Json refused = shell::bridge::error(shell::bridge::REFUSED);
    EXPECT_EQ(plain(other["unknown"]), plain(refused));
    EXPECT_EQ(plain(other["known"]), plain(refused));
    EXPECT_EQ(plain(other["count"]), plain(refused));
    EXPECT_EQ(plain(other["listen"]), plain(refused));
    EXPECT_EQ(counted, 3);  // the main window's two calls and the panel's one

    // The panel calls from its own page as the main window does.
    const Json& panel = results["panel"];
    ASSERT_TRUE(panel.is_object()) << panel;
    EXPECT_EQ(plain(panel["known"]), plain(Json::parse(R"({"ok":true,"value":null})")));
    EXPECT_EQ(plain(panel["count"]), plain(Json::parse(R"({"ok":true,"value":null})")));
    EXPECT_EQ(panel["listen"]["ok"], true);
    // All three pages, the refused one included, live in one web process.
    EXPECT_EQ(processes, 1);
}

}  // namespace
