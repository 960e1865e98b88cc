#include "clean/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "commands/dispatch.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace {

using clean::LogEntry;

void write_log(const std::string& bytes) {
    std::ofstream out(clean::log::log_file(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_log() {
    std::ifstream in(clean::log::log_file(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

constexpr const char* GOOD = R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":2,"detail":""})";

TEST(HistoryLog, ReadsEachLineOnItsOwn) {
    support::TempHome home;
    const LogEntry a{1, "FREE", "a", "/a", 2, "", ""};
    struct Case {
        std::string line;
        bool readable;
    };
    const Case cases[] = {
        {GOOD, true},
        {"", false},
        {"   ", false},
        {"plain text", false},
        {R"(  {"detail":"","bytes":2,"path":"/a","name":"a","op":"FREE","ts_ms":1}  )", true},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":2,"detail":"","extra":{"x":[1,2]}})", true},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":2})", false},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":-1,"detail":""})", false},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":1.5,"detail":""})", false},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":"2","detail":""})", false},
        {R"({"ts_ms":1,"op":"FREE","name":"a","path":"/a","bytes":2,"detail":"","bytes":2})", false},
        {R"({"ts_ms":1,"op":null,"name":"a","path":"/a","bytes":2,"detail":""})", false},
        {R"([1,"FREE","a","/a",2,""])", true},
        {R"([1,"FREE","a","/a",2])", false},
        {R"([1,"FREE","a","/a",2,"",7])", false},
        {R"([1,"FREE","a","/a",2,"","",""])", false},
        {R"([1,"FREE","a",["/a"],2,""])", false},
        {std::string(GOOD) + " x", false},
        {std::string(GOOD) + std::string(GOOD), false},
        {"\"FREE\"", false},
        {R"({"ts_ms":1,"op":"FREE","name":"a)" "\xFF" R"(","path":"/a","bytes":2,"detail":""})", false},
        {std::string(R"({"ts_ms":1,"op":"FREE","name":"a)") + std::string(1, '\0') +
             R"(","path":"/a","bytes":2,"detail":""})",
         false},
    };
    for (const auto& c : cases) {
        auto entry = clean::entry_from_line(c.line);
        EXPECT_EQ(entry.has_value(), c.readable) << c.line;
        if (entry) {
            EXPECT_EQ(*entry, a) << c.line;
        }
    }

    // The Trash name came later: a line may carry it or not, never twice or as a number.
    const LogEntry moved{1, "TRASH", "a", "/a", 2, "", "a 2"};
    const std::pair<std::string, std::optional<LogEntry>> named[] = {
        {R"({"ts_ms":1,"op":"TRASH","name":"a","path":"/a","bytes":2,"detail":"","trash_name":"a 2"})", moved},
        {R"({"trash_name":"a 2","ts_ms":1,"op":"TRASH","name":"a","path":"/a","bytes":2,"detail":""})", moved},
        {R"([1,"TRASH","a","/a",2,"","a 2"])", moved},
        {R"({"ts_ms":1,"op":"TRASH","name":"a","path":"/a","bytes":2,"detail":"","trash_name":2})", std::nullopt},
        {R"({"ts_ms":1,"op":"TRASH","name":"a","path":"/a","bytes":2,"trash_name":"a 2"})", std::nullopt},
        {R"({"ts_ms":1,"op":"TRASH","name":"a","path":"/a","bytes":2,"detail":"","trash_name":"a","trash_name":"b"})",
         std::nullopt},
    };
    for (const auto& [line, entry] : named) EXPECT_EQ(clean::entry_from_line(line), entry) << line;

    // One bad line, blank lines, CRLF and a missing final line feed hide nothing else.
    write_log(std::string(GOOD) + "\r\n\n" + "{\"ts_ms\":1,\xFF}\n" + R"([3,"DONE","","",0,"0 freed · 0 to Trash · 0 skipped"])" +
              "\r\n" + GOOD);
    EXPECT_THAT(clean::log::read_history(),
                testing::ElementsAre(a, LogEntry{3, "DONE", "", "", 0, "0 freed · 0 to Trash · 0 skipped", ""}, a));
}

TEST(HistoryLog, MissingFileReadsEmptyAndCreatesTheFolder) {
    support::TempHome home;
    std::string folder = home / "Library/Application Support/com.quvel.app";
    EXPECT_TRUE(clean::log::read_history().empty());
    struct stat status {};
    EXPECT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(clean::log::log_file(), folder + "/activity.log.jsonl");
    EXPECT_NE(stat(clean::log::log_file().c_str(), &status), 0);
}

TEST(HistoryLog, AppendWritesCompactLinesThatReadBack) {
    support::TempHome home;
    const LogEntry done{5, "DONE", "", "", 0, "line one\nline \"two\"", ""};
    const LogEntry odd{6, "TRASH", "caf\xC3\xA9", "/x/caf\xC3\xA9", UINT64_MAX, "", "caf\xC3\xA9 2"};
    clean::log::append(done);
    clean::log::append(odd);
    EXPECT_EQ(read_log(),
              "{\"ts_ms\":5,\"op\":\"DONE\",\"name\":\"\",\"path\":\"\",\"bytes\":0,\"detail\":\"line one\\nline "
              "\\\"two\\\"\",\"trash_name\":\"\"}\n"
              "{\"ts_ms\":6,\"op\":\"TRASH\",\"name\":\"caf\xC3\xA9\",\"path\":\"/x/caf\xC3\xA9\",\"bytes\":"
              "18446744073709551615,\"detail\":\"\",\"trash_name\":\"caf\xC3\xA9 2\"}\n");
    EXPECT_THAT(clean::log::read_history(), testing::ElementsAre(done, odd));

    // The command answers the same entries as JSON.
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, "read_history", Json::object(), [&](commands::Outcome o) { reply = o; });
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(json::dump(**reply), "[" + json::dump(Json(done)) + "," + json::dump(Json(odd)) + "]");
}

TEST(HistoryLog, ConcurrentAppendsLeaveWholeLines) {
    support::TempHome home;
    constexpr int THREADS = 8, EACH = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            // Long enough that a torn write would show.
            std::string detail(300, static_cast<char>('a' + t));
            for (int i = 0; i < EACH; ++i)
                clean::log::append(LogEntry{static_cast<std::uint64_t>(i), "FREE", "n", "/p", static_cast<std::uint64_t>(t), detail, ""});
        });
    }
    for (auto& writer : writers) writer.join();
    auto entries = clean::log::read_history();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(THREADS * EACH));
    std::vector<int> per_thread(THREADS);
    for (const auto& entry : entries) {
        ASSERT_LT(entry.bytes, static_cast<std::uint64_t>(THREADS));
        EXPECT_EQ(entry.detail, std::string(300, static_cast<char>('a' + entry.bytes)));
        ++per_thread[entry.bytes];
    }
    EXPECT_THAT(per_thread, testing::Each(EACH));
    std::string text = read_log();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), THREADS * EACH);
}

TEST(HistoryLog, AFolderThatCannotBeMadeLosesEntriesQuietly) {
    support::TempHome home;
    // Library is a file, so the data folder cannot exist.
    std::ofstream(home / "Library") << "not a folder";
    clean::log::append(LogEntry{1, "FREE", "a", "/a", 2, "", ""});
    EXPECT_TRUE(clean::log::read_history().empty());
}

}  // namespace
