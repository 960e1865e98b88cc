// The self-update's rows, called the way the bridge calls them.
#include <gtest/gtest.h>

#include <future>

#include "commands/dispatch.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/fixture_tool.h"
#include "support/temp_home.h"
#include "update/install.h"
#include "update/site.h"
#include "update/update_site.h"

namespace {

using update_tests::download;

// `call` works for synchronous and asynchronous rows alike. A `std::promise` throws if set twice,
// so each row must answer exactly once.
class UpdateCommands : public testing::Test {
protected:
    // Answers the call's outcome, waiting for an async row to answer.
    commands::Outcome call(std::string_view name, const Json& args = Json::object()) {
        std::promise<commands::Outcome> answered;
        // The callback may run on another thread; `get` blocks this one until it does.
        commands::handle(commands::table(), app, name, args, [&](commands::Outcome o) { answered.set_value(std::move(o)); });
        return answered.get_future().get();
    }

    support::TempHome home;
    update_tests::UpdateSite site;
    support::FakeApp app;
};

TEST_F(UpdateCommands, CheckAndInstallAnswerFromTheirTasks) {
    // The manifest lists the image's sha256 next to its download path, so install can check the
    // 5000 bytes it receives.
    const std::string bytes = update_tests::image_bytes(5000);
    site.manifest(Json{{"version", "1.0.9"},
                       {"download", download("/Quvel-1.0.9.dmg")},
                       {"sha256", update_tests::sha256_of(bytes)}}
                      .dump());
    site.server.serve("/Quvel-1.0.9.dmg", {.body = bytes});
    support::FixtureTool xattr("xattr");
    support::FixtureTool open("open");

    auto checked = call("check_update", {{"ignored", true}});
    ASSERT_TRUE(checked) << checked.error();
    // `current` is the running build's version, not a manifest value. `notes` is empty because the
    // manifest has none.
    EXPECT_EQ(checked->dump(), R"({"current":"1.0.7","latest":"1.0.9","newer":true,"url":"https://)" +
                                   std::string(update::SITE_HOST) + R"(/","notes":"","can_install":true})");
    auto installed = call("install_update");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(*installed, Json("1.0.9"));
    // The last event is download progress with received equal to total, 5000 of 5000.
    EXPECT_EQ(app.events().back().payload.dump(), R"({"received":5000,"total":5000})");

    // A 302 on the manifest fails both rows with the same message, so install runs the check
    // before downloading.
    site.server.serve("/version.json", {.status = 302});
    EXPECT_EQ(call("check_update"), std::unexpected(std::string("The update check failed (302).")));
    EXPECT_EQ(call("install_update"), std::unexpected(std::string("The update check failed (302).")));
}

TEST_F(UpdateCommands, QuitForUpdateEndsTheProgramWithStatusZero) {
    EXPECT_EQ(call("quit_for_update"), Json(nullptr));
    // The exit is asked of the app shell with status 0.
    EXPECT_EQ(app.exit_requests, std::vector<int>{0});

    // A shell that cannot take the request: the process ends at once, with status 0.
    app.exit_failure = "the event loop is not running";
    std::string answer = support::in_child([&] {
        update::quit_for_update(app);
        return std::string("returned");
    });
    EXPECT_EQ(answer, "");
}

}  // namespace
