#include "shell/bridge.h"

#include <gtest/gtest.h>

namespace {

namespace bridge = shell::bridge;

TEST(Bridge, OnlyTheProgramsWindowsOnItsOwnPagesMayCall) {
    struct Case {
        std::string_view label, uri, dev;
        bool accepted;
    };
    const Case cases[] = {
        {"main", "quvel://localhost/index.html", "", true},
        {"panel", "quvel://localhost/index.html?panel=1", "", true},
        {"main", "quvel://localhost", "", true},
        {"other", "quvel://localhost/index.html", "", false},
        {"Main", "quvel://localhost/index.html", "", false},
        {"main ", "quvel://localhost/index.html", "", false},
        {"main", "quvel://localhostevil/index.html", "", false},
        {"main", "quvel://localhost.evil/index.html", "", false},
        {"main", "quvel://localhost@evil/index.html", "", false},
        {"main", "quvel://other/index.html", "", false},
        {"main", "https://example.com/", "", false},
        {"main", "about:blank", "", false},
        {"main", "data:text/html,hi", "", false},
        {"main", "", "", false},
        // Without a development server no other address counts as the program's.
        {"main", "http://localhost:1420/", "", false},
        {"main", "http://localhost:1420/", "http://localhost:1420", true},
        {"panel", "http://localhost:1420/index.html?panel=1", "http://localhost:1420", true},
        {"main", "http://localhost:14200/", "http://localhost:1420", false},
        {"main", "http://localhost:1420.evil.com/", "http://localhost:1420", false},
        {"main", "http://localhost:1420@evil.com/", "http://localhost:1420", false},
        {"main", "quvel://localhost/index.html", "http://localhost:1420", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bridge::accepts(c.label, c.uri, c.dev), c.accepted) << c.label << " " << c.uri << " " << c.dev;
    }
}

TEST(Bridge, NavigationsStayOnTheProgramsPages) {
    using bridge::Navigation;
    const std::tuple<std::string_view, Navigation> cases[] = {
        {"quvel://localhost/index.html", Navigation::allow},
        {"quvel://localhost/index.html?panel=1", Navigation::allow},
        {"mailto:help@quvel.example.com", Navigation::open_externally},
        {"MAILTO:help@quvel.example.com?subject=Hi", Navigation::open_externally},
        {"https://quvel.example.com/download", Navigation::refuse},
        {"http://127.0.0.1:8080/", Navigation::refuse},
        {"file:///etc/passwd", Navigation::refuse},
        {"about:blank", Navigation::refuse},
        {"javascript:alert(1)", Navigation::refuse},
        {"data:text/html,<script>1</script>", Navigation::refuse},
        {"quvel://evil/index.html", Navigation::refuse},
        {"mail:someone", Navigation::refuse},
    };
    for (auto [uri, expected] : cases) EXPECT_EQ(bridge::decide(uri, ""), expected) << uri;
}

TEST(Bridge, PageAddresses) {
    EXPECT_EQ(bridge::page_address("index.html", ""), "quvel://localhost/index.html");
    EXPECT_EQ(bridge::page_address("index.html?panel=1", ""), "quvel://localhost/index.html?panel=1");
    EXPECT_EQ(bridge::page_address("index.html?panel=1", "http://localhost:1420"),
              "http://localhost:1420/index.html?panel=1");
}

TEST(Bridge, MessagesOfTheWireContract) {
    auto invoke = bridge::parse(Json::parse(R"({"kind":"invoke","cmd":"show_main","args":{"a":1}})"));
    ASSERT_TRUE(invoke);
    EXPECT_EQ(invoke->kind, bridge::Message::Kind::invoke);
    EXPECT_EQ(invoke->cmd, "show_main");
    EXPECT_EQ(invoke->args, Json::parse(R"({"a":1})"));

    auto bare = bridge::parse(Json::parse(R"({"kind":"invoke","cmd":"x"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, Json::object());
    // What the page sent goes to the dispatcher unchanged, so its argument errors name the key.
    auto odd = bridge::parse(Json::parse(R"({"kind":"invoke","cmd":"x","args":[1]})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->args, Json::parse("[1]"));

    auto listen = bridge::parse(Json::parse(R"({"kind":"listen","event":"scan://done"})"));
    ASSERT_TRUE(listen);
    EXPECT_EQ(listen->kind, bridge::Message::Kind::listen);
    EXPECT_EQ(listen->event, "scan://done");

    auto unlisten = bridge::parse(Json::parse(R"({"kind":"unlisten","event":"scan://done","id":7})"));
    ASSERT_TRUE(unlisten);
    EXPECT_EQ(unlisten->id, 7u);

    auto dialog = bridge::parse(Json::parse(R"({"kind":"dialog.folder","title":"Protect a folder"})"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Protect a folder");

    EXPECT_EQ(bridge::parse(Json::parse(R"({"kind":"window.drag"})"))->kind, bridge::Message::Kind::window_drag);
    EXPECT_EQ(bridge::parse(Json::parse(R"({"kind":"window.zoom"})"))->kind, bridge::Message::Kind::window_zoom);

    for (std::string_view bad : {R"("invoke")", "null", "[]", R"({})", R"({"kind":1})", R"({"kind":"invoke"})",
                                 R"({"kind":"invoke","cmd":5})", R"({"kind":"listen"})",
                                 R"({"kind":"unlisten","event":"a"})", R"({"kind":"unlisten","event":"a","id":-1})",
                                 R"({"kind":"unlisten","event":"a","id":"1"})", R"({"kind":"eval","code":"1"})"}) {
        EXPECT_FALSE(bridge::parse(Json::parse(bad))) << bad;
    }
}

TEST(Bridge, RepliesAndRecordsKeepTheirKeyOrder) {
    EXPECT_EQ(json::dump(bridge::ok(Json::parse(R"({"b":1,"a":2})"))), R"({"ok":true,"value":{"b":1,"a":2}})");
    EXPECT_EQ(json::dump(bridge::error("Command nope not found")), R"({"ok":false,"error":"Command nope not found"})");
    EXPECT_EQ(json::dump(bridge::record("scan://done", 3, nullptr)), R"({"event":"scan://done","id":3,"payload":null})");
}

TEST(Bridge, RemovingOneListenerLeavesTheOthers) {
    bridge::Subscriptions subscriptions;
    subscriptions.add("clean://done", 1);
    subscriptions.add("clean://done", 2);
    subscriptions.add("scan://done", 3);
    subscriptions.remove("clean://done", 1);
    subscriptions.remove("scan://done", 1);  // not its event: nothing changes
    ASSERT_NE(subscriptions.ids("clean://done"), nullptr);
    EXPECT_EQ(*subscriptions.ids("clean://done"), std::vector<std::uint64_t>{2});
    EXPECT_EQ(*subscriptions.ids("scan://done"), std::vector<std::uint64_t>{3});
    subscriptions.remove("clean://done", 2);
    EXPECT_EQ(subscriptions.ids("clean://done"), nullptr);
}

}  // namespace
