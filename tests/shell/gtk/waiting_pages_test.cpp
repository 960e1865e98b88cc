// A hidden window's page waits until the first page speaks, so that the two do not compete
// for their shared web process while the first one draws; showing the window loads it at once.
#include <gtest/gtest.h>

#include "harness.h"
#include "lib/app_context.h"
#include "shell/gtk/testing.h"
#include "support/asset_table.h"
#include "support/temp_home.h"

namespace {

// The main page speaks as soon as its script runs.
const std::string SCRIPT = std::string(gtktest::PRELUDE) + R"js(
if (!location.search.includes('hidden')) invoke('spoke');
)js";

std::string uri_of(shell::App& app, std::string_view label) {
    WebKitWebView* view = shell::gtk::testing::web_view(app, label);
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

shell::WindowConfig hidden(std::string label) {
    shell::WindowConfig config;
    config.label = std::move(label);
    config.page = "index.html?hidden=1";
    config.visible = false;
    return config;
}

TEST(WaitingPages, AHiddenPageLoadsOnceTheFirstPageSpeaksOrItsWindowIsShown) {
    support::TempHome home;
    support::AssetTable assets({{"/index.html", std::string(gtktest::PAGE)}, {"/test.js", SCRIPT}});
    std::map<std::string, std::string> seen;

    shell::gtk::Builder builder(gtktest::test_options());
    builder.setup([&](shell::App& app) -> std::expected<void, std::string> {
        if (auto made = app.create_window(hidden("waits")); !made) return made;
        seen["waits, made"] = uri_of(app, "waits");
        return {};
    });
    builder.commands([&](shell::App& app, std::string_view name, const Json&, const shell::Reply& reply) {
        reply(Json(nullptr));
        if (name != "spoke") return;
        seen["waits, once the main page spoke"] = uri_of(app, "waits");
        // One made later waits too, until its window is shown.
        if (app.create_window(hidden("later"))) {
            seen["later, made"] = uri_of(app, "later");
            app.window("later")->show();
            seen["later, once shown"] = uri_of(app, "later");
        }
        (void)app.exit(0);
    });
    auto shell = builder.build(lib::shell_config(lib::app_context(assets.table())));
    ASSERT_TRUE(shell) << shell.error();
    gtktest::Deadline deadline((*shell)->app(), 60, [] { return std::string("the main page's call"); });
    ASSERT_EQ((*shell)->run_loop([](shell::App&, shell::RunEvent) {}), 0);

    const std::string page = "quvel://localhost/index.html?hidden=1";
    EXPECT_EQ(seen["waits, made"], "");
    EXPECT_EQ(seen["waits, once the main page spoke"], page);
    EXPECT_EQ(seen["later, made"], "");
    EXPECT_EQ(seen["later, once shown"], page);
}

}  // namespace
