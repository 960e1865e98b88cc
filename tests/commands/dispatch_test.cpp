/*
 * Tests the command dispatcher. A table of rows is searched by exact name. Each row is built by
 * commands::row from a name, a run mode, the argument keys and a handler. The value under each key
 * is decoded into the handler's parameter type, and the handler's value or a rejection sentence
 * goes to a reply callback. The local rows echo what they decoded, so the tests can compare
 * decoded values and error texts exactly. The shared counter ran shows whether any handler body
 * was reached. Async rows are sent through dispatch and answer from other threads, with slow_gate
 * holding one of them back. The last two tests check the application's own table from
 * commands::table().
 */
#include "commands/dispatch.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "clean/records.h"
#include "core/wire_path.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/waits.h"

namespace {

using commands::answer;
using commands::Call;
using commands::Command;
using commands::Outcome;
using commands::Runs;

// Counts handler bodies that ran, so a test can show that a rejected call reached none. SetUp
// zeroes it before each test, and it is atomic so a handler running off the test thread can bump
// it too.
std::atomic<int> ran{0};

// The bytes a path argument decoded to, in hex, so that each byte shows.
std::string hex_of(const std::string& bytes) {
    // Two lowercase hex digits per byte. Each byte is read as unsigned char so that a byte such as
    // 0xE9 prints as "e9" rather than as a sign-extended negative value.
    std::string out;
    for (unsigned char byte : bytes) out += fmt::format("{:02x}", byte);
    return out;
}
// Points at a promise owned by the async test. slow_async dereferences it, so it has to point at a
// live promise whenever that row runs.
std::promise<void>* slow_gate = nullptr;

// One row per argument kind and run mode; each echoes what it decoded.
constexpr Command TEST_ROWS[] = {
    commands::row("echo_text", Runs::main, {"value"}, [](Call&, std::string v) { ++ran; return answer(v); }),
    commands::row("echo_bool", Runs::main, {"value"}, [](Call&, bool v) { ++ran; return answer(v); }),
    commands::row("echo_i32", Runs::main, {"pid"}, [](Call&, std::int32_t v) { ++ran; return answer(v); }),
    commands::row("echo_u32", Runs::main, {"size"}, [](Call&, std::uint32_t v) { ++ran; return answer(v); }),
    commands::row("echo_texts", Runs::main, {"paths"}, [](Call&, std::vector<std::string> v) { ++ran; return answer(v); }),
    commands::row("echo_path", Runs::main, {"path"}, [](Call&, wire::Path v) { ++ran; return answer(hex_of(v.bytes)); }),
    commands::row("echo_paths", Runs::main, {"paths"},
                  [](Call&, std::vector<wire::Path> v) {
                      // Answers one hex string per decoded path, in input order. A list that holds
                      // any undecodable path never reaches this body.
                      ++ran;
                      Json out = Json::array();
                      for (const auto& path : v) out.push_back(hex_of(path.bytes));
                      return answer(out);
                  }),
    commands::row("echo_clean", Runs::worker, {"items", "trashConfirmed"},
                  [](Call&, std::vector<clean::CleanRequest> items, bool confirmed) {
                      // Serialises the decoded requests back out, so the test sees which defaults
                      // decoding filled in, such as kind and keeps.
                      ++ran;
                      return answer(Json{{"items", items}, {"trashConfirmed", confirmed}});
                  }),
    commands::row("echo_settings", Runs::main, {"settings"}, [](Call&, settings::Settings v) { ++ran; return answer(v); }),
    commands::row("two_texts", Runs::main, {"first", "second"},
                  [](Call&, std::string first, std::uint32_t second) {
                      // Answers the two-element array [first, second], whatever order the keys
                      // arrived in.
                      ++ran;
                      return answer(Json{first, second});
                  }),
    commands::row("fails", Runs::main,
                  [](Call&) { return answer(std::expected<void, std::string>(std::unexpected("Nothing to remove."))); }),
    commands::row("start_scan", Runs::worker, [](Call&) { ++ran; return answer(); }),
    commands::row("slow_async", Runs::async,
                  [](Call&) {
                      // Blocks this task until the test sets the gate's value.
                      slow_gate->get_future().wait();
                      return answer(std::string("slow"));
                  }),
    commands::row("fast_async", Runs::async, {"value"}, [](Call&, std::string v) { return answer(v); }),
    commands::row("throwing_async", Runs::async, [](Call&) -> Outcome { throw std::runtime_error("boom"); }),
};

// answered is kept apart from outcome because a default-constructed outcome cannot tell "never
// answered" from an answer.
struct Answer {
    bool answered = false;
    Outcome outcome;
};

// Only an answer given before handle returns is captured. Every test that uses this helper relies
// on main and worker rows answering within handle.
Answer call(support::FakeApp& app, std::string_view name, const Json& args) {
    Answer result;
    commands::handle(TEST_ROWS, app, name, args, [&](Outcome outcome) {
        result.answered = true;
        result.outcome = std::move(outcome);
    });
    return result;
}

class DispatchTest : public testing::Test {
protected:
    // Resets the shared counter, since it outlives each test.
    void SetUp() override { ran = 0; }
    support::FakeApp app;
};

TEST_F(DispatchTest, NearMissNamesAreNotFoundAndRunNothing) {
    // Each near miss differs by case, by a leading or trailing space, or by one character too few
    // or too many, or is empty. Matching is therefore exact, with no trimming, case folding or
    // prefix match.
    for (std::string name : {"Start_scan", "start_scan ", "start_sca", "start_scanx", "", " start_scan"}) {
        auto reply = call(app, name, Json::object());
        ASSERT_TRUE(reply.answered) << name;
        // The name is quoted verbatim, so the empty name gives "Command  not found" with two
        // spaces.
        EXPECT_EQ(reply.outcome, std::unexpected("Command " + name + " not found")) << name;
    }
    EXPECT_EQ(ran, 0);
    // Keys a row does not name are ignored: start_scan takes no arguments, yet {"extra":1} is
    // accepted and ran moves from 0 to 1.
    EXPECT_TRUE(call(app, "start_scan", {{"extra", 1}}).outcome.has_value());
    EXPECT_EQ(ran, 1);
}

// One argument-decoding case. expected holds either the compact JSON of the echoed value or, after
// a leading "!", the exact rejection sentence.
struct ArgumentCase {
    const char* command;
    const char* args;  // JSON text
    const char* expected;  // JSON text of the value, or the rejection after "!"
};

TEST_F(DispatchTest, ArgumentKindsAcceptExactlyTheirValues) {
    // The cases show that numbers must fit exactly: i32 takes -2147483648 through 2147483647 and
    // rejects one past either edge. Floating literals are refused even when whole, so 1e3 is
    // reported as 1000.0. Strings are never coerced, so "5" is not an integer. Arguments that are
    // not an object, such as [], report the key as missing.
    const ArgumentCase cases[] = {
        {"echo_text", R"({"value":"a\u0000b"})", R"("a\u0000b")"},
        {"echo_text", R"({"value":null})",
         "!invalid args `value` for command `echo_text`: invalid type: null, expected a string"},
        {"echo_text", R"({})",
         "!invalid args `value` for command `echo_text`: command echo_text missing required key value"},
        {"echo_text", R"([])",
         "!invalid args `value` for command `echo_text`: command echo_text missing required key value"},
        {"echo_bool", R"({"value":false})", "false"},
        {"echo_bool", R"({"value":0})",
         "!invalid args `value` for command `echo_bool`: invalid type: integer `0`, expected a boolean"},
        {"echo_i32", R"({"pid":-2147483648})", "-2147483648"},
        {"echo_i32", R"({"pid":2147483647})", "2147483647"},
        {"echo_i32", R"({"pid":2147483648})",
         "!invalid args `pid` for command `echo_i32`: invalid value: integer `2147483648`, expected i32"},
        {"echo_i32", R"({"pid":-2147483649})",
         "!invalid args `pid` for command `echo_i32`: invalid value: integer `-2147483649`, expected i32"},
        {"echo_i32", R"({"pid":3.5})",
         "!invalid args `pid` for command `echo_i32`: invalid type: floating point `3.5`, expected i32"},
        {"echo_i32", R"({"pid":1e3})",
         "!invalid args `pid` for command `echo_i32`: invalid type: floating point `1000.0`, expected i32"},
        {"echo_i32", R"({"pid":"5"})",
         "!invalid args `pid` for command `echo_i32`: invalid type: string \"5\", expected i32"},
        {"echo_u32", R"({"size":4294967295})", "4294967295"},
        {"echo_u32", R"({"size":4294967296})",
         "!invalid args `size` for command `echo_u32`: invalid value: integer `4294967296`, expected u32"},
        {"echo_u32", R"({"size":-1})",
         "!invalid args `size` for command `echo_u32`: invalid value: integer `-1`, expected u32"},
        {"echo_texts", R"({"paths":["/a","/b"]})", R"(["/a","/b"])"},
        {"echo_texts", R"({"paths":["/a",1]})",
         "!invalid args `paths` for command `echo_texts`: invalid type: integer `1`, expected a string"},
        {"echo_texts", R"({"paths":"/a"})",
         "!invalid args `paths` for command `echo_texts`: invalid type: string \"/a\", expected a sequence"},
        // Paths arrive as the bytes their wire text stands for; a stray '%' makes no path.
        {"echo_path", R"({"path":"/a/caf%E9"})", R"("2f612f636166e9")"},
        {"echo_path", R"({"path":"/a/100%25/%e9"})", R"("2f612f313030252fe9")"},
        {"echo_path", R"({"path":"/a/%zz"})",
         "!invalid args `path` for command `echo_path`: invalid value: string \"/a/%zz\", expected a path"},
        {"echo_path", R"({"path":"/a/%4"})",
         "!invalid args `path` for command `echo_path`: invalid value: string \"/a/%4\", expected a path"},
        {"echo_path", R"({"path":1})",
         "!invalid args `path` for command `echo_path`: invalid type: integer `1`, expected a string"},
        {"echo_paths", R"({"paths":["/a/%FF","/b"]})", R"(["2f612fff","2f62"])"},
        {"echo_paths", R"({"paths":["/a","/b/%"]})",
         "!invalid args `paths` for command `echo_paths`: invalid value: string \"/b/%\", expected a path"},
        // The first failing key in reading order wins, whatever the later keys hold.
        {"two_texts", R"({"first":1})",
         "!invalid args `first` for command `two_texts`: invalid type: integer `1`, expected a string"},
        {"two_texts", R"({"first":"a","second":-1})",
         "!invalid args `second` for command `two_texts`: invalid value: integer `-1`, expected u32"},
        {"two_texts", R"({"second":1,"first":"a","other":null})", R"(["a",1])"},
    };
    // Each case is reported with its command and argument text, so a failing row can be found.
    for (const auto& c : cases) {
        auto reply = call(app, c.command, Json::parse(c.args));
        std::string expected = c.expected;
        // A "!" prefix marks an expected rejection. The bang is stripped before the sentence is
        // compared.
        if (expected.starts_with("!")) {
            EXPECT_EQ(reply.outcome, std::unexpected(expected.substr(1))) << c.command << " " << c.args;
        } else {
            // ASSERT rather than EXPECT, so the value is never dereferenced from an error outcome.
            // The error is printed to explain the failure.
            ASSERT_TRUE(reply.outcome.has_value()) << c.command << " " << c.args << ": " << reply.outcome.error();
            // Compares compact dumps, so key order and number formatting must match too.
            EXPECT_EQ(json::dump(*reply.outcome), expected) << c.command << " " << c.args;
        }
    }
}

// Requests decode from objects with named fields in any order, with extra fields ignored, or from
// positional arrays [path, name, category, size, kind?]. Both forms echo back in one fixed key
// order.
TEST_F(DispatchTest, CleanRequestsAsObjectsOrArraysAndTheFlagReadAfterThem) {
    auto reply = call(app, "echo_clean", Json::parse(R"({
        "items": [{"size": 7, "category": "caches", "name": "A", "path": "/x/A", "extra": true},
                  ["/x/B", "B", "logs", 0],
                  {"path": "/x/C/*", "name": "C", "category": "sandbox_caches", "size": 1, "kind": "contents"},
                  ["/x/D", "D", "manual", 2, "entry"],
                  {"path": "/x/E", "name": "E", "category": "manual", "size": 3,
                   "keeps": [{"path": "/x/caf%E9", "id": "1:2"}]}],
        "trashConfirmed": true})"));
    // Prints the rejection if decoding unexpectedly failed.
    ASSERT_TRUE(reply.outcome.has_value()) << reply.outcome.error();
    // A request without a kind is one entry; one without kept copies names none.
    EXPECT_EQ(json::dump(*reply.outcome),
              R"({"items":[{"path":"/x/A","name":"A","category":"caches","size":7,"kind":"entry","keeps":[]},)"
              R"({"path":"/x/B","name":"B","category":"logs","size":0,"kind":"entry","keeps":[]},)"
              R"({"path":"/x/C/*","name":"C","category":"sandbox_caches","size":1,"kind":"contents","keeps":[]},)"
              R"({"path":"/x/D","name":"D","category":"manual","size":2,"kind":"entry","keeps":[]},)"
              R"({"path":"/x/E","name":"E","category":"manual","size":3,"kind":"entry",)"
              R"("keeps":[{"path":"/x/caf%E9","id":"1:2"}]}],"trashConfirmed":true})");
    // A kept copy without an id rejects the whole items key, not just that entry.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": [{"path": "/x", "name": "x", "category": "c", "size": 1, "keeps": [{"path": "/y"}]}], "trashConfirmed": true})"))
                  .outcome,
              std::unexpected(std::string("invalid args `items` for command `echo_clean`: missing field `id`")));
    // Both forms check kind against the same two variants, so "all" fails in either.
    for (const char* kind : {R"({"path": "/x", "name": "x", "category": "c", "size": 1, "kind": "all"})",
                             R"(["/x", "x", "c", 1, "all"])"}) {
        EXPECT_EQ(call(app, "echo_clean", Json::parse(std::string(R"({"items": [)") + kind + R"(], "trashConfirmed": true})"))
                      .outcome,
                  std::unexpected(std::string("invalid args `items` for command `echo_clean`: "
                                              "unknown variant `all`, expected `entry` or `contents`")));
    }
    // A kind of the wrong JSON type fails before any variant check.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": [{"path": "/x", "name": "x", "category": "c", "size": 1, "kind": true}], "trashConfirmed": true})"))
                  .outcome,
              std::unexpected(std::string("invalid args `items` for command `echo_clean`: "
                                          "invalid type: boolean `true`, expected a string")));

    // An empty items list decodes fine, so the missing flag is what gets reported.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": []})")).outcome,
              std::unexpected(std::string("invalid args `trashConfirmed` for command `echo_clean`: "
                                          "command echo_clean missing required key trashConfirmed")));
    // The flag holds the wrong type (1), but the three-element item fails first because items is
    // read before trashConfirmed.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": [["/x", "x", "caches"]], "trashConfirmed": 1})"))
                  .outcome,
              std::unexpected(std::string("invalid args `items` for command `echo_clean`: "
                                          "invalid length 3, expected struct CleanRequest with 4 elements")));
    // The flag is also missing here, yet the item's missing size is reported, again because items
    // is read first.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": [{"path": "/x", "name": "x", "category": "c"}]})"))
                  .outcome,
              std::unexpected(std::string("invalid args `items` for command `echo_clean`: missing field `size`")));
    // "%G0" is not two hex digits, so the path cannot decode and the whole items key is refused.
    EXPECT_EQ(call(app, "echo_clean", Json::parse(R"({"items": [["/x/%G0", "x", "caches", 1]], "trashConfirmed": true})"))
                  .outcome,
              std::unexpected(std::string("invalid args `items` for command `echo_clean`: "
                                          "invalid value: string \"/x/%G0\", expected a path")));
    // Of all the echo_clean calls, only the first decoded fully, so only it reached the handler.
    EXPECT_EQ(ran, 1);
}

// A local one-row table shows that handle works on any table, not just TEST_ROWS.
TEST_F(DispatchTest, RequestPathsAreTheirBytesAndGoBackAsTheSameWireText) {
    constexpr Command rows[] = {commands::row("keep_clean", Runs::main, {"items"},
                                              [](Call&, std::vector<clean::CleanRequest> items) {
                                                  // Answers the first path's raw bytes beside the
                                                  // re-serialised requests, so both sides of the round
                                                  // trip can be compared.
                                                  return answer(Json{hex_of(items.at(0).path), items});
                                              })};
    // optional stays empty if no answer comes, which the ASSERT below catches.
    std::optional<Outcome> reply;
    commands::handle(rows, app, "keep_clean",
                     Json::parse(R"({"items": [["/c/caf%E9/100%25", "x", "caches", 3]]})"),
                     [&](Outcome outcome) { reply = std::move(outcome); });
    ASSERT_TRUE(reply && reply->has_value());
    // "/c/caf%E9/100%25" decodes to the bytes of "/c/caf", then e9, then "/100%". It serialises
    // back to the identical text, uppercase E9 included.
    EXPECT_EQ(json::dump(**reply),
              R"(["2f632f636166e92f31303025",[{"path":"/c/caf%E9/100%25","name":"x","category":"caches","size":3,"kind":"entry","keeps":[]}]])");
}

// The settings object ignores unknown keys and fills missing fields with defaults. It always
// serialises in the struct's own field order, whatever order the input used.
TEST_F(DispatchTest, SettingsArgumentKeepsKeyOrderAndNamesTheStruct) {
    auto reply = call(app, "echo_settings",
                      Json::parse(R"({"settings": {"whitelist": ["/w"], "unknown": 3, "clean_method": "trash"}})"));
    ASSERT_TRUE(reply.outcome.has_value());
    EXPECT_EQ(json::dump(*reply.outcome),
              R"({"clean_method":"trash","auto_empty_days":0,"whitelist":["/w"],"updates_auto":true,"unprotected":[]})");
    // Whitelisted folders are paths: read from their wire text, sent back in it.
    reply = call(app, "echo_settings", Json::parse(R"({"settings": {"whitelist": ["/w/caf%E9", "/w/100%25"]}})"));
    ASSERT_TRUE(reply.outcome.has_value());
    // %E9 and %25 come back spelled exactly as sent.
    EXPECT_EQ(json::dump(reply.outcome->at("whitelist")), R"(["/w/caf%E9","/w/100%25"])");
    // One undecodable folder rejects the whole settings argument.
    EXPECT_EQ(call(app, "echo_settings", Json::parse(R"({"settings": {"whitelist": ["/w/%"]}})")).outcome,
              std::unexpected(std::string("invalid args `settings` for command `echo_settings`: "
                                          "invalid value: string \"/w/%\", expected a path")));
    // A non-object is reported against the struct name Settings.
    EXPECT_EQ(call(app, "echo_settings", Json::parse(R"({"settings": "x"})")).outcome,
              std::unexpected(std::string("invalid args `settings` for command `echo_settings`: "
                                          "invalid type: string \"x\", expected struct Settings")));
}

TEST_F(DispatchTest, FailureSentencesArriveUnchanged) {
    // A handler's own failure text has no "invalid args" prefix added.
    EXPECT_EQ(call(app, "fails", Json::object()).outcome, std::unexpected(std::string("Nothing to remove.")));
}

TEST_F(DispatchTest, AsyncAnswersCanOvertakeSlowerOnesAndThrowingTasksStillAnswer) {
    // The slow task waits on this gate, so it must be installed before slow_async is dispatched.
    std::promise<void> gate;
    slow_gate = &gate;
    std::mutex mutex;
    std::vector<std::string> order;
    std::promise<void> all_done;
    // Three replies are expected. The callback runs on task threads, so order and pending are only
    // touched under the mutex, and the last reply fulfils all_done.
    int pending = 3;
    auto record = [&](Outcome outcome) {
        std::lock_guard lock(mutex);
        // Successes record their string; failures record "error: " plus the sentence.
        order.push_back(outcome ? outcome->get<std::string>() : "error: " + outcome.error());
        if (--pending == 0) all_done.set_value();
    };
    // The test relies on dispatch returning without waiting for the task. Otherwise this thread
    // would block on a gate it has not yet set.
    EXPECT_TRUE(commands::dispatch(TEST_ROWS, app, "slow_async", Json::object(), record));
    EXPECT_TRUE(commands::dispatch(TEST_ROWS, app, "fast_async", {{"value", "fast"}}, record));
    EXPECT_TRUE(commands::dispatch(TEST_ROWS, app, "throwing_async", Json::object(), record));
    // The fast and the throwing task answer while the slow one still waits.
    for (auto until = std::chrono::steady_clock::now() + support::SYSTEM_WAIT; std::chrono::steady_clock::now() < until;) {
        {
            std::lock_guard lock(mutex);
            if (order.size() == 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Releases the slow task only after the other two have had their chance to answer.
    gate.set_value();
    // Waits for all three callbacks before reading order without the lock.
    all_done.get_future().wait();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), "slow");
    EXPECT_THAT(order, testing::Contains("fast"));
    // The thrown exception's text ("boom") is not passed on; a fixed sentence naming the command
    // replaces it.
    EXPECT_THAT(order, testing::Contains("error: The command throwing_async stopped before it finished."));
}

// Decoding errors for an async row reach the callback like any other answer. A promise is used
// because that callback may run on another thread.
TEST_F(DispatchTest, AsyncArgumentErrorsArriveAsTheTasksRejection) {
    std::promise<Outcome> answered;
    commands::dispatch(TEST_ROWS, app, "fast_async", Json::object(), [&](Outcome o) { answered.set_value(o); });
    EXPECT_EQ(answered.get_future().get(),
              std::unexpected(std::string("invalid args `value` for command `fast_async`: "
                                          "command fast_async missing required key value")));
}

// Checks every row of the real table: names are unique and 8 to 27 bytes long.
TEST(CommandTable, NamesAreUniqueAndBetweenEightAndTwentySevenBytes) {
    std::set<std::string_view> names;
    for (const auto& row : commands::table()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_GE(row.name.size(), 8u) << row.name;
        EXPECT_LE(row.name.size(), 27u) << row.name;
    }
}

TEST(CommandTable, ShowMainShowsUnminimisesAndFocusesInOrder) {
    support::FakeApp app;
    // Registers a fake window named "main", which records each request made of it.
    auto& main = app.add_window("main");
    std::optional<Outcome> reply;
    commands::handle(commands::table(), app, "show_main", Json::object(), [&](Outcome o) { reply = o; });
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(**reply, Json(nullptr));
    // The three window requests arrive in exactly this order, and the command answers null.
    EXPECT_THAT(main.requests, testing::ElementsAre("show", "unminimize", "focus"));
}

}  // namespace
