// The settings, protection and explanation rows, called the way the bridge calls them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/dispatch.h"
#include "settings.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace {

// answered is kept separately because an empty outcome cannot show whether the callback fired.
struct Answer {
    bool answered = false;
    commands::Outcome outcome;
};

class EngineCommands : public testing::Test {
protected:
    // Calls the real table. An empty object is the default, so rows with required keys report them
    // missing.
    Answer call(std::string_view name, const Json& args = Json::object()) {
        Answer result;
        commands::handle(commands::table(), app, name, args, [&](commands::Outcome outcome) {
            result.answered = true;
            result.outcome = std::move(outcome);
        });
        return result;
    }
    // True when stat finds the settings file at its path.
    bool file_exists() {
        struct stat status {};
        return stat(settings::settings_file().c_str(), &status) == 0;
    }

    // home is declared before app, so it is constructed before app and destroyed after it.
    support::TempHome home;
    support::FakeApp app;
};

TEST_F(EngineCommands, GetSettingsAnswersTheDefaultsWithoutWritingTheFile) {
    // With no settings stored, get_settings answers the defaults.
    auto reply = call("get_settings");
    ASSERT_TRUE(reply.answered);
    ASSERT_TRUE(reply.outcome);
    EXPECT_EQ(reply.outcome->dump(),
              R"({"clean_method":"immediate","auto_empty_days":0,"whitelist":[],"updates_auto":true,"unprotected":[]})");
    struct stat status {};
    // Reading settings creates the data folder but does not write the settings file.
    EXPECT_EQ(stat(settings::data_folder().c_str(), &status), 0);
    EXPECT_FALSE(file_exists());
}

TEST_F(EngineCommands, SetSettingsStoresTheWholeRecord) {
    // Stores a record that differs from the defaults in every field, so the test shows that
    // set_settings replaces the whole record. Fields not passed go back to their defaults rather
    // than keeping the stored values.
    settings::save(settings::Settings{"trash", 5, {"/a"}, false, {"Documents"}});
    auto reply = call("set_settings", {{"settings", {{"whitelist", {home / "Keep"}}}}});
    ASSERT_TRUE(reply.outcome);
    EXPECT_EQ(*reply.outcome, Json(nullptr));
    EXPECT_EQ(settings::load(), (settings::Settings{"immediate", 0, {home / "Keep"}, true, {}}));
    EXPECT_EQ(call("get_settings").outcome->at("whitelist"), Json::array({home / "Keep"}));

    // An empty clean_method is accepted and stored as it is.
    auto odd = call("set_settings", {{"settings", {{"clean_method", ""}}}});
    ASSERT_TRUE(odd.outcome);
    EXPECT_EQ(settings::load().clean_method, "");
}

// The file stays text: a folder whose name is not UTF-8 could only be stored with its bad bytes
// replaced, which would protect nothing, so it is refused and nothing is stored.
TEST_F(EngineCommands, WhitelistedFoldersTravelInTheirWireFormAndAreStoredAsText) {
    // The wire form "%25" decodes to a single '%', so the stored text holds "Keep 100%".
    const std::string percent = home / "Keep 100%";
    auto reply = call("set_settings", {{"settings", {{"whitelist", {home / "Keep 100%25"}}}}});
    ASSERT_TRUE(reply.outcome) << reply.outcome.error();
    EXPECT_EQ(settings::load().whitelist, (std::vector<std::string>{percent}));
    EXPECT_EQ(call("get_settings").outcome->at("whitelist"), Json::array({home / "Keep 100%25"}));

    // One valid folder and one whose %E9 byte is not UTF-8. The error shows the name with U+FFFD
    // in place of that byte.
    auto odd = call("set_settings", {{"settings", {{"whitelist", {home / "Keep 100%25", home / "Caf%E9"}}}}});
    ASSERT_FALSE(odd.outcome);
    EXPECT_EQ(odd.outcome.error(), "Quvel can't protect " + home / "Caf\uFFFD" +
                                       ": its name isn't UTF-8 text, which the settings file can't hold. Rename the "
                                       "folder, then protect it again.");
    // The refusal stores nothing, not even the valid first folder.
    EXPECT_EQ(settings::load().whitelist, (std::vector<std::string>{percent}));

    // A bare '%' not followed by two hex digits fails at decoding, before any UTF-8 check.
    auto bad = call("set_settings", {{"settings", {{"whitelist", {home / "Keep 100%"}}}}});
    ASSERT_FALSE(bad.outcome);
    EXPECT_EQ(bad.outcome.error(), "invalid args `settings` for command `set_settings`: invalid value: string \"" +
                                       home / "Keep 100%" + "\", expected a path");
    EXPECT_EQ(settings::load().whitelist.front(), percent);
}

// Each bad call is rejected at decoding, and the record saved here must survive them all.
TEST_F(EngineCommands, SetSettingsRejectsBadArgumentsBeforeStoringAnything) {
    settings::Settings stored{"trash", 5, {"/a"}, false, {}};
    settings::save(stored);
    auto missing = call("set_settings");
    ASSERT_FALSE(missing.outcome);
    EXPECT_EQ(missing.outcome.error(),
              "invalid args `settings` for command `set_settings`: command set_settings missing required key settings");
    auto wrong = call("set_settings", {{"settings", 5}});
    ASSERT_FALSE(wrong.outcome);
    EXPECT_EQ(wrong.outcome.error(),
              "invalid args `settings` for command `set_settings`: invalid type: integer `5`, expected struct Settings");
    // A negative day count fails to decode, and the stored record is untouched.
    auto bad_field = call("set_settings", {{"settings", {{"auto_empty_days", -1}}}});
    EXPECT_FALSE(bad_field.outcome);
    EXPECT_EQ(settings::load(), stored);
}

TEST_F(EngineCommands, SetProtectionSwitchesAndRefuses) {
    // Switching a protection off adds its key to the unprotected list and answers null.
    auto off = call("set_protection", {{"key", "Pictures"}, {"on", false}});
    ASSERT_TRUE(off.outcome);
    EXPECT_EQ(*off.outcome, Json(nullptr));
    EXPECT_EQ(settings::load().unprotected, std::vector<std::string>{"Pictures"});

    auto listed = call("builtin_protected");
    ASSERT_TRUE(listed.outcome);
    // The built-in list has 8 entries. Entry 2 reflects the switch just made, and entry 7 cannot
    // be removed.
    ASSERT_EQ(listed.outcome->size(), 8u);
    EXPECT_EQ(listed.outcome->at(2).dump(),
              Json({{"key", "Pictures"},
                    {"name", "Pictures"},
                    {"path", home / "Pictures"},
                    {"note", "Your Photos Library lives here."},
                    {"on", false},
                    {"removable", true}})
                  .dump());
    EXPECT_EQ(listed.outcome->at(7).at("removable"), false);

    // Snapshot of the stored record, so the refused calls below can be shown to change nothing.
    std::string before = Json(settings::load()).dump();
    auto unknown = call("set_protection", {{"key", "Downloads"}, {"on", false}});
    ASSERT_FALSE(unknown.outcome);
    EXPECT_EQ(unknown.outcome.error(), "Downloads is not one of the built-in protections");
    auto no_switch = call("set_protection", {{"key", "Desktop"}});
    ASSERT_FALSE(no_switch.outcome);
    // A missing "on" fails at decoding rather than reaching the key lookup.
    EXPECT_EQ(no_switch.outcome.error(),
              "invalid args `on` for command `set_protection`: command set_protection missing required key on");
    EXPECT_EQ(Json(settings::load()).dump(), before);
}

TEST_F(EngineCommands, ExplainPathUsesTheCurrentUsersRules) {
    // Whitelists Projects, so anything beneath it is locked.
    settings::save(settings::Settings{"immediate", 0, {home / "Projects"}, true, {}});
    auto documents = call("explain_path", {{"path", home / "Documents"}});
    ASSERT_TRUE(documents.outcome);
    EXPECT_EQ(documents.outcome->at("what"), "Your documents.");
    EXPECT_EQ(documents.outcome->at("safety"), "caution");
    auto protected_folder = call("explain_path", {{"path", home / "Projects/site/node_modules"}});
    // Even a folder several levels below the whitelisted one reports "locked".
    EXPECT_EQ(protected_folder.outcome->at("safety"), "locked");

    // Only the key "path" is read, so an argument named "file" counts as missing.
    auto missing = call("explain_path", {{"file", "/x"}});
    ASSERT_FALSE(missing.outcome);
    EXPECT_EQ(missing.outcome.error(),
              "invalid args `path` for command `explain_path`: command explain_path missing required key path");
}

}  // namespace
