#include "settings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/build_config.h"
#include "safety/tiers.h"
#include "support/child.h"
#include "support/temp_home.h"

namespace settings {
inline void PrintTo(const Settings& value, std::ostream* out) { *out << Json(value).dump(); }
}  // namespace settings

namespace {

using namespace std::string_literals;
using settings::Settings;

void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Settings record(std::string method, std::uint32_t days, std::vector<std::string> whitelist, bool updates,
                std::vector<std::string> unprotected) {
    return Settings{std::move(method), days, std::move(whitelist), updates, std::move(unprotected)};
}

TEST(SettingsReader, Table) {
    const Settings defaults;
    const Settings full = record("trash", 7, {"/Users/bob/Keep", "/Volumes/Caf\xC3\xA9"}, false, {"Documents"});
    const std::string full_text =
        R"({"clean_method":"trash","auto_empty_days":7,"whitelist":["/Users/bob/Keep","/Volumes/Caf\u00e9"],)"
        R"("updates_auto":false,"unprotected":["Documents"]})";
    struct Case {
        std::string name, text;
        Settings expected;
    } cases[] = {
        {"full object", full_text, full},
        {"surrounding whitespace", " \n\t" + full_text + "\r\n ", full},
        {"one key", R"({"clean_method": "trash"})", record("trash", 0, {}, true, {})},
        {"empty object", "{}", defaults},
        {"short array", R"(["trash", 3])", record("trash", 3, {}, true, {})},
        {"full array", R"(["trash", 7, ["/Users/bob/Keep", "/Volumes/Café"], false, ["Documents"]])", full},
        {"six elements", R"(["trash", 3, [], true, [], 1])", defaults},
        {"largest day count", R"({"auto_empty_days": 4294967295})", record("immediate", 4294967295u, {}, true, {})},
        {"negative days", R"({"whitelist": ["/k"], "auto_empty_days": -1})", defaults},
        {"days out of range", R"({"whitelist": ["/k"], "auto_empty_days": 4294967296})", defaults},
        {"fractional days", R"({"whitelist": ["/k"], "auto_empty_days": 7.5})", defaults},
        {"days with a zero fraction", R"({"auto_empty_days": 7.0})", defaults},
        {"days with an exponent", R"({"auto_empty_days": 1e1})", defaults},
        {"quoted days", R"({"whitelist": ["/k"], "auto_empty_days": "7"})", defaults},
        {"whitelist as one string", R"({"whitelist": "/k"})", defaults},
        {"whitelist with a number", R"({"whitelist": ["/k", 1]})", defaults},
        {"null value", R"({"whitelist": ["/k"], "updates_auto": null})", defaults},
        {"duplicate key", R"({"whitelist": ["/k"], "clean_method": "trash", "clean_method": "trash"})", defaults},
        {"duplicate unknown key", R"({"extra": 1, "extra": 2, "clean_method": "trash"})",
         record("trash", 0, {}, true, {})},
        {"duplicate inside an unknown key", R"({"extra": {"a": 1, "a": 2}, "clean_method": "trash"})",
         record("trash", 0, {}, true, {})},
        {"byte order mark", "\xEF\xBB\xBF" + full_text, defaults},
        {"trailing text", full_text + " x", defaults},
        {"two values", full_text + full_text, defaults},
        {"invalid UTF-8", R"({"whitelist": ["/Volumes/)" "\xFF" R"("], "clean_method": "trash"})", defaults},
        {"unknown key skipped", R"({"clean_method": "trash", "theme": [1, {"x": null}]})",
         record("trash", 0, {}, true, {})},
        {"key in other capitals skipped", R"({"Clean_Method": "trash", "auto_empty_days": 2})",
         record("immediate", 2, {}, true, {})},
        {"a string", R"("trash")", defaults},
        {"empty file", "", defaults},
        {"not JSON", "clean_method = trash", defaults},
        {"a NUL after the value", full_text + "\0"s, defaults},
        {"a NUL and text after the value", full_text + "\0{}"s, defaults},
        {"comment", "/* c */" + full_text, defaults},
    };
    support::TempHome home;
    const std::string path = home / "settings.json";
    for (const auto& c : cases) {
        write(path, c.text);
        EXPECT_EQ(settings::load_from(path), c.expected) << c.name;
        EXPECT_EQ(read(path), c.text) << c.name << ": reading never writes";
    }
}

// The page's record: each field has its kind before any whitelisted folder is read from its
// wire form, so of two faults the one in a later field may be the one named.
TEST(SettingsReader, ThePageFormNamesAKindFaultBeforeAFolderThatIsNoPath) {
    const struct {
        std::string text, reason;
    } cases[] = {
        {R"({"whitelist": ["/w/%"], "updates_auto": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
        {R"({"whitelist": ["/w/%", 3]})", "invalid type: integer `3`, expected a string"},
        {R"({"whitelist": ["/w", "/w/%4"], "unprotected": []})", R"(invalid value: string "/w/%4", expected a path)"},
    };
    for (const auto& c : cases) {
        auto read = decode::as<Settings>(Json::parse(c.text));
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error(), c.reason) << c.text;
    }
}

TEST(SettingsReader, MissingOrUnreadableFilesGiveTheDefaults) {
    support::TempHome home;
    EXPECT_EQ(settings::load_from(home / "missing.json"), Settings{});
    mkdir((home / "folder.json").c_str(), 0755);
    EXPECT_EQ(settings::load_from(home / "folder.json"), Settings{});
    mkfifo((home / "fifo.json").c_str(), 0644);  // must not wait for a writer
    EXPECT_EQ(settings::load_from(home / "fifo.json"), Settings{});
}

TEST(SettingsWriter, ExactLayout) {
    support::TempHome home;
    const std::string path = home / "settings.json";
    settings::save_to(path, record("trash", 30, {"/Users/bob/Projects", "/Users/bob/Caf\xC3\xA9 \"q\"\\"}, false, {}));
    EXPECT_EQ(read(path),
              "{\n"
              "  \"clean_method\": \"trash\",\n"
              "  \"auto_empty_days\": 30,\n"
              "  \"whitelist\": [\n"
              "    \"/Users/bob/Projects\",\n"
              "    \"/Users/bob/Caf\xC3\xA9 \\\"q\\\"\\\\\"\n"
              "  ],\n"
              "  \"updates_auto\": false,\n"
              "  \"unprotected\": []\n"
              "}");
}

TEST(SettingsWriter, LoadReadsBackWhatSaveWrote) {
    support::TempHome home;
    const Settings records[] = {
        Settings{},
        record("", 4294967295u, {"", "/a\nb\t\x01", "/\xE2\x82\xAC/\xF0\x9F\x98\x80"}, false, {"Documents", "Desktop"}),
        record("something else", 1, {"/Users/bob/Keep"}, true, {}),
    };
    for (const auto& value : records) {
        ASSERT_TRUE(settings::save(value).has_value());
        EXPECT_EQ(settings::load(), value);
    }
}

TEST(SettingsWriter, ReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    support::TempHome home;
    const std::string folder = settings::data_folder();
    const std::string path = settings::settings_file();
    write(path, std::string(10000, ' ') + "{}");
    settings::save(record("trash", 0, {}, true, {}));
    EXPECT_EQ(settings::load_from(path).clean_method, "trash");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"settings.json"});

}

// A save that cannot be made says so and leaves the file and the folder as they were.
TEST(SettingsWriter, ASaveThatFailsSaysWhyAndChangesNothing) {
    support::TempHome home;
    const std::string blocked = home / "blocked";
    mkdir(blocked.c_str(), 0755);
    mkdir((blocked + "/settings.json").c_str(), 0755);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        // the rename cannot replace a folder
        {blocked + "/settings.json", "in ~/blocked: a folder stands where the settings file belongs."},
        // nothing to write into
        {home / "no/such/folder/settings.json", "in ~/no/such/folder: that folder is missing."},
    };
    for (const auto& c : cases) {
        auto saved = settings::save_to(c.path, Settings{});
        ASSERT_FALSE(saved.has_value()) << c.path;
        // In plain words: the folder as the screens show it, no system error number.
        EXPECT_EQ(saved.error(), "Quvel couldn't save your settings " + c.reason + " What was saved before still holds.");
    }
    EXPECT_EQ(names_in(blocked), std::vector<std::string>{"settings.json"});
    EXPECT_FALSE(exists(home / "no"));
}

// The new file cannot be written whole, or not flushed to the disk: the save says why, the old
// file stays as it was and the unfinished one goes.
TEST(SettingsWriter, AWriteOrFlushThatFailsSaysWhyAndKeepsTheOldFile) {
    using settings::testing::SaveStep;
    const struct {
        SaveStep step;
        int error;
        std::string reason;
    } cases[] = {
        {SaveStep::write, ENOSPC, "the disk is full"},
        {SaveStep::flush, EIO, "the disk could not be written"},
    };
    for (const auto& c : cases) {
        support::TempHome home;
        const Settings stored = record("trash", 7, {home / "Keep"}, false, {"Desktop"});
        ASSERT_TRUE(settings::save(stored).has_value());
        const std::string before = read(settings::settings_file());

        settings::testing::fail_save_at(c.step, c.error);
        auto saved = settings::set_settings(Settings{});
        settings::testing::fail_save_at(c.step, 0);

        ASSERT_FALSE(saved.has_value()) << c.reason;
        const std::string shown = "~" + settings::data_folder().substr(home.home().size());
        EXPECT_EQ(saved.error(),
                  "Quvel couldn't save your settings in " + shown + ": " + c.reason + ". What was saved before still holds.");
        EXPECT_EQ(read(settings::settings_file()), before) << c.reason;
        EXPECT_EQ(settings::load(), stored) << c.reason;
        EXPECT_EQ(names_in(settings::data_folder()), std::vector<std::string>{"settings.json"}) << c.reason;
        // The step works again: so does the save.
        EXPECT_TRUE(settings::save(Settings{}).has_value()) << c.reason;
        EXPECT_EQ(settings::load(), Settings{}) << c.reason;
    }
}

// The commands answer the sentence when the data folder cannot be written (as another user:
// root writes anywhere), and what was stored stays stored.
TEST(SettingsWriter, TheCommandsAnswerAFailedSave) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the child must drop to a user the data folder refuses";
    support::TempHome home;
    const Settings stored = record("trash", 7, {home / "Keep"}, true, {"Documents"});
    ASSERT_TRUE(settings::save(stored).has_value());
    const std::string before = read(settings::settings_file());
    support::open_path_to_others(settings::data_folder());
    std::string answer = support::in_child(
        [] {
            auto set = settings::set_settings(Settings{});
            auto protection = safety::tiers::set_protection("Desktop", false);
            if (set || protection) return std::string("a save went through");
            return set.error() + "\n" + protection.error();
        },
        true);
    EXPECT_EQ(answer.find("child failed:"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("a save went through"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Quvel couldn't save your settings in "), std::string::npos) << answer;
    EXPECT_NE(answer.find("Quvel may not write there."), std::string::npos) << answer;
    EXPECT_EQ(answer.find("os error"), std::string::npos) << answer;
    EXPECT_EQ(read(settings::settings_file()), before);
    EXPECT_EQ(settings::load(), stored);
    EXPECT_EQ(names_in(settings::data_folder()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, LivesInTheDataFolderCreatedWithTheUmask) {
    support::TempHome home;
    mode_t previous = umask(027);
    std::string path = settings::settings_file();
    settings::save(Settings{});
    umask(previous);

    std::string folder = home / (std::string("Library/Application Support/") + build::APP_ID);
    EXPECT_EQ(path, folder + "/settings.json");
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    ASSERT_EQ(stat((home / "Library").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(SettingsFile, ReadersDuringSavesNeverSeeTheDefaults) {
    support::TempHome home;
    const Settings first = record("trash", 3, {home / "Keep"}, false, {"Documents"});
    const Settings second = record("immediate", 9, {home / "Keep", home / "Also"}, true, {});
    settings::save(first);
    const std::string path = settings::settings_file();

    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (unsigned i = 0; !done; ++i) settings::save_to(path, i % 2 ? first : second);
    });
    int defaults = 0, other = 0;
    for (int i = 0; i < 2000; ++i) {
        Settings seen = settings::load_from(path);
        if (seen == Settings{}) ++defaults;
        else if (seen != first && seen != second) ++other;
    }
    done = true;
    saver.join();
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(other, 0);
}

}  // namespace
