// Events from any thread reach every page that listens, in each thread's order, as data.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "harness.h"
#include "lib/app_context.h"
#include "lib/setup.h"
#include "settings.h"
#include "shell/gtk/testing.h"
#include "support/asset_table.h"
#include "support/temp_home.h"

namespace {

constexpr int PER_THREAD = 1000;

// Quotes, backslashes, a newline, U+2028, U+2029, a closing script tag, and more.
const std::string AWKWARD = "say \"hi\" \\ back\\slash\nnew line \xe2\x80\xa8 sep \xe2\x80\xa9 </script><script>"
                            "window.__pwned=1</script> ${x} `tick` 'single' \t\x01 \xf0\x9f\x98\x80";

const std::string SCRIPT = std::string(gtktest::PRELUDE) + R"js(
const label = new URLSearchParams(location.search).has('panel') ? 'panel' : 'main';
const EXPECTED = 'say "hi" \\ back\\slash\nnew line \u2028 sep \u2029 </script><script>window.__pwned=1</script> ${x} `tick` \'single\' \t\u0001 \u{1F600}';
const numbers = [];
let wrong = 0;
let numberId = -1;
numberId = await listen('test://n', (record) => {
  if (record.event !== 'test://n' || record.id !== numberId) wrong++;
  numbers.push([record.payload.thread, record.payload.n]);
});
await listen('test://payload', (record) => {
  invoke('report', {
    label, numbers, wrong, payload: record.payload, payloadText: JSON.stringify(record.payload),
    same: record.payload.text === EXPECTED && record.payload.list[0] === EXPECTED,
    pwned: window.__pwned === 1,
  });
});
await invoke('ready', { label });
)js";

TEST(Events, TwoThreadsReachBothWindowsInEachThreadsOrder) {
    support::TempHome home;
    support::AssetTable assets({{"/index.html", std::string(gtktest::PAGE)}, {"/test.js", SCRIPT}});
    const Json payload = {{"text", AWKWARD}, {"list", Json::array({AWKWARD})}};

    std::map<std::string, Json> reports;
    int ready = 0;
    std::string storage;
    shell::gtk::Builder builder(gtktest::test_options());
    builder.setup(lib::setup).on_window_event(lib::on_window_event);
    builder.commands([&](shell::App& app, std::string_view name, const Json& args, const shell::Reply& reply) {
        if (name == "ready") {
            reply(Json(nullptr));
            // Emitting waits for the second ready, because each page invokes ready only after both
            // of its listeners are registered, so no event can fall before a listener exists.
            if (++ready < 2) return;
            WebKitWebView* view = shell::gtk::testing::web_view(app, "main");
            if (const char* folder = webkit_website_data_manager_get_base_data_directory(
                    webkit_web_view_get_website_data_manager(view)))
                storage = folder;
            // Emission runs off the main thread; the thread is detached so this handler returns at
            // once, and it captures the payload by value because this frame is gone by the time it
            // runs.
            std::thread([&app, payload] {
                std::vector<std::thread> emitters;
                for (int t = 0; t < 2; ++t) {
                    emitters.emplace_back([&app, t] {
                        // Within one thread n rises from 0 to PER_THREAD - 1; the page records
                        // each event as a [thread, n] pair.
                        for (int n = 0; n < PER_THREAD; ++n) app.emit("test://n", Json{{"thread", t}, {"n", n}});
                    });
                }
                for (auto& emitter : emitters) emitter.join();
                // Both emitters have been joined by now, so the payload is emitted after every
                // numbered event from both threads.
                app.emit("test://payload", payload);
            }).detach();
        } else if (name == "report") {
            reports[args.at("label").get<std::string>()] = args;
            reply(Json(nullptr));
            // Exiting on the second report means each page has delivered its full list.
            if (reports.size() == 2) (void)app.exit(0);
        } else {
            reply(std::unexpected(std::string("unexpected command")));
        }
    });
    auto shell = builder.build(lib::shell_config(lib::app_context(assets.table())));
    ASSERT_TRUE(shell) << shell.error();
    // After 120 seconds the deadline ends the run with status 3 and names how many reports
    // arrived.
    gtktest::Deadline deadline((*shell)->app(), 120, [&] { return fmt::format("the pages' reports ({} of 2 in)", reports.size()); });
    ASSERT_EQ((*shell)->run_loop({}), 0);
    // The pages keep their storage in the data folder the configuration names.
    EXPECT_EQ(storage, settings::data_folder() + "/WebKit");

    for (std::string label : {"main", "panel"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(reports.contains(label));
        const Json& report = reports[label];
        EXPECT_EQ(report.at("wrong"), 0);
        const Json& numbers = report.at("numbers");
        ASSERT_EQ(numbers.size(), 2u * PER_THREAD);
        // next[t] is the n expected next from thread t: the two threads may interleave, but each
        // one's numbers must arrive consecutively. For example [[1,0],[0,0],[0,1]] passes, while
        // [[0,1]] as the first pair fails.
        int next[2] = {0, 0};
        for (const auto& pair : numbers) {
            int thread = pair.at(0).get<int>();
            ASSERT_TRUE(thread == 0 || thread == 1);
            ASSERT_EQ(pair.at(1).get<int>(), next[thread]) << "thread " << thread;
            ++next[thread];
        }
        EXPECT_TRUE(report.at("same").get<bool>());
        EXPECT_FALSE(report.at("pwned").get<bool>());
        // Byte for byte as the page received it, keys in their order...
        EXPECT_EQ(report.at("payloadText").get<std::string>(), json::dump(payload));
        // ...and the same value once sent back.
        EXPECT_EQ(nlohmann::json::parse(json::dump(report.at("payload"))), nlohmann::json::parse(json::dump(payload)));
    }
}

}  // namespace
